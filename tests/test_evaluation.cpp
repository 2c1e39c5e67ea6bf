// Reading a receipt with the places of its matches, the line sums, how well a
// module fits a receipt, and why a module does not load.
#include "reading/diagnosis.h"
#include "reading/evaluation.h"
#include "reading/reading.h"

#include "support/store_file.h"
#include "support/sums_module.h"
#include "utils/utils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Test names may hold only letters, digits and underscores, so "a kopeck off" becomes
// "a_kopeck_off". Titles that differ only in other characters would give the same name, which the
// framework refuses.
std::string test_name(const char* title) {
    std::string name;
    // The cast matters for bytes above 127: isalnum is undefined for negative values, and plain
    // char may be signed.
    for (const char* c = title; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Writes the document into the home's store folder and loads it from there; an exception from
// loading goes on to the caller. Tests that compare several modules give each a file name of its
// own.
StoreModule module_from(const TempHome& home, const nlohmann::json& document,
                        const std::string& file = "sums.json") {
    return StoreModule(home.add_store(file, document.dump()));
}

const std::wstring two_lines = L"Shop\nITEMS\nBread\n2 x 1.20 =2.40\nApples\n0.238 x 189.99 "
                               L"=45.22\nTOTAL 47.62\n";

TEST(Reading, PlacesEveryMatchInTheWholeText) {
    TempHome home;
    const ReceiptReading r = read_receipt(module_from(home, sums_module()), two_lines);
    EXPECT_TRUE(r.body.start_found);
    EXPECT_TRUE(r.body.end_found);
    EXPECT_EQ(two_lines.substr(r.body.start, 5), L"Bread");
    ASSERT_EQ(r.goods.size(), 2u);
    ASSERT_EQ(r.sums.size(), 2u);
    // Positions count from the start of the whole text, not of the body. The body begins after
    // "Shop" and "ITEMS" with their line ends, at 11, so positions within the body would all be 11
    // too small. They count wide characters while the text of a match is UTF-8, hence the
    // conversion.
    for (const auto* list : {&r.names, &r.prices, &r.quantities, &r.sums}) {
        for (const FieldMatch& m : *list)
            EXPECT_EQ(to_utf8(two_lines.substr(m.position, m.length)), m.text);
    }
    EXPECT_EQ(r.names[1].text, "Apples");
    EXPECT_EQ(r.sums[1].text, "45.22");
}

TEST(Reading, SaysWhichEndPatternsFoundNothing) {
    TempHome home;
    const StoreModule module = module_from(home, sums_module());
    // With neither marker present the text is still read as a whole, so the one goods line is
    // found; the flags are what tells this case from a proper body.
    const ReceiptReading r = read_receipt(module, L"Bread\n2 x 1.20 =2.40");
    EXPECT_FALSE(r.body.start_found);
    EXPECT_FALSE(r.body.end_found);
    EXPECT_EQ(r.goods.size(), 1u);
}

TEST(SumPattern, OptionalMember) {
    TempHome home;
    nlohmann::json without = sums_module();
    without.erase("goods_sum_regex");
    const Evaluation plain = evaluate(module_from(home, without, "plain.json"), two_lines);
    EXPECT_FALSE(plain.reading.has_sum_pattern);
    // Without the pattern there is nothing to check: the line check is not available, yet it
    // counts as consistent, since nothing contradicts the goods.
    EXPECT_FALSE(plain.lines.available());
    EXPECT_TRUE(plain.lines.consistent());
    EXPECT_EQ(plain.lines.describe(), "");

    // The member may be left out, but if it is there it must be a string. Even null is refused at
    // loading and not taken as absent.
    for (const char* bad : {"5", "null", "[\"x\"]"}) {
        SCOPED_TRACE(bad);
        nlohmann::json m = sums_module();
        m["goods_sum_regex"] = nlohmann::json::parse(bad);
        EXPECT_THROW(module_from(home, m, "bad.json"), nlohmann::json::type_error);
    }
}

struct LineCase {
    const char* title;
    std::wstring items;             // the lines between ITEMS and TOTAL
    std::vector<std::size_t> wrong; // 0-based lines that do not add up
    // False when the number of sums found differs from the number of goods lines.
    bool counts_agree;
    std::string describe;
};

// The framework finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase; without it a failing case would not be shown by its title.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.title;
}

class LineSums : public testing::TestWithParam<LineCase> {};

TEST_P(LineSums, EachLineAgainstItsPrintedSum) {
    TempHome home;
    const LineCase& c = GetParam();
    const Evaluation e =
        evaluate(module_from(home, sums_module()), L"ITEMS\n" + c.items + L"\nTOTAL 0\n");
    // Without goods there would be no mismatches either, and a case that expects none could pass
    // on an empty reading.
    ASSERT_FALSE(e.reading.goods.empty());
    EXPECT_EQ(e.lines.counts_agree(), c.counts_agree);
    std::vector<std::size_t> wrong;
    for (const LineMismatch& m : e.lines.mismatches())
        wrong.push_back(m.index);
    EXPECT_EQ(wrong, c.wrong);
    EXPECT_EQ(e.lines.describe(), c.describe);
    // Both conditions count: when a sum is missing no mismatch is listed, and still the lines do
    // not all add up.
    EXPECT_EQ(e.lines.all_add_up(), c.counts_agree && c.wrong.empty());
}

// The product is rounded to the kopeck and then has to match exactly: 1.035 x 53.90 is 55.7865, so
// 55.79 is right, while 45.21 for 45.21762 is already wrong. With one sum for two goods lines it
// is not known which line lacks its sum, so only the counts are reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSums,
    testing::Values(
        LineCase{"all add up",
                 L"Bread\n2 x 1.20 =2.40\nApples\n0.238 x 189.99 =45.22",
                 {},
                 true,
                 "every goods line adds up"},
        LineCase{"one line", L"Bread\n2 x 1.20 =2.40", {}, true, "the goods line adds up"},
        LineCase{"weighed line rounded half up",
                 L"Cheese\n1.035 x 53.90 =55.79",
                 {},
                 true,
                 "the goods line adds up"},
        LineCase{"a kopeck off",
                 L"Bread\n2 x 1.20 =2.40\nApples\n0.238 x 189.99 =45.21",
                 {1},
                 true,
                 "1 goods line does not add up (line 2)"},
        LineCase{"two lines off",
                 L"Bread\n2 x 1.20 =2.41\nMilk\n1 x 0.95 =0.95\nApples\n0.238 x 189.99 =4.52",
                 {0, 2},
                 true,
                 "2 goods lines do not add up (lines 1, 3)"},
        LineCase{"a sum missing",
                 L"Bread\n2 x 1.20 =2.40\nApples\n0.238 x 189.99 =",
                 {},
                 false,
                 "the sum pattern found 1 sum for 2 goods lines"}),
    [](const auto& info) { return test_name(info.param.title); });

// The cases above run as "Cases/LineSums", so this plain test can use the same suite name without
// their fixture.
TEST(LineSums, DescribesTheLineWithItsNumbers) {
    TempHome home;
    const Evaluation e = evaluate(module_from(home, sums_module()),
                                  L"ITEMS\nЯблоки Гала вес\n0.734 x 129.99 =95.14\nTOTAL 95.14\n");
    ASSERT_EQ(e.lines.mismatches().size(), 1u);
    // 0.734 x 129.99 is 95.41266, so the line should read 95.41; the printed 95.14 has two digits
    // swapped.
    EXPECT_EQ(LineCheck::describe(e.lines.mismatches()[0]),
              "line 1 \"Яблоки Гала вес\": 0.734 x 129.99 = 95.41, printed 95.14");

    // A printed sum of twenty digits does not fit a 64-bit integer. It is reported as a mismatch
    // of its line and does not end the evaluation. The description also shows that the price loses
    // its trailing zero, 1.2, while the product keeps two decimals, 2.40.
    const Evaluation huge =
        evaluate(module_from(home, sums_module()),
                 L"ITEMS\nBread\n2 x 1.20 =99999999999999999999.00\nTOTAL 2.40\n");
    ASSERT_EQ(huge.lines.mismatches().size(), 1u);
    EXPECT_EQ(LineCheck::describe(huge.lines.mismatches()[0]),
              "line 1 \"Bread\": 2 x 1.2 = 2.40, printed out of range");
}

TEST(LineSums, SumOrTotalThatIsNoNumberIsAProblemButTheGoodsStand) {
    TempHome home;
    nlohmann::json m = sums_module();
    // Both patterns compile and match, but what they match is no number: this one takes all that
    // follows " =", here "abc", and the next one the word TOTAL itself.
    m["goods_sum_regex"] = "(?<= =)[^\n]+";
    m["check_total_regex"] = "TOTAL";
    const Evaluation e =
        evaluate(module_from(home, m), L"ITEMS\nBread\n2 x 1.20 =abc\nTOTAL 2.40\n");
    EXPECT_EQ(e.reading.goods.size(), 1u);
    // The notes come in a fixed order, the sum before the total, and each names the member whose
    // pattern matched the text.
    ASSERT_EQ(e.notes.size(), 2u);
    EXPECT_EQ(e.notes[0].kind, ReadingNote::Kind::sum_not_a_number);
    EXPECT_EQ(e.notes[0].member, "goods_sum_regex");
    EXPECT_EQ(e.notes[0].reason, "not a number: \"abc\"");
    EXPECT_EQ(e.notes[1].kind, ReadingNote::Kind::total_not_a_number);
    EXPECT_EQ(e.notes[1].member, "check_total_regex");
    EXPECT_EQ(e.notes[1].reason, "not a number: \"TOTAL\"");
    EXPECT_FALSE(e.lines.available());
    // An unreadable total is the same as no total; it must not turn into 0, which the goods would
    // then be compared with.
    EXPECT_EQ(e.receipt_total_kopecks, std::nullopt);
}

// Four modules on one receipt: which fits, by the receipt's own arithmetic.
TEST(ModuleFit, RanksByTotalThenLinesThenGoods) {
    TempHome home;
    const std::wstring receipt =
        L"ITEMS\nBread\n2 x 1.20 =2.40\nMilk\n1 x 0.95 =0.95\nTOTAL 3.35\n";
    // Each module can prove less than the one before: first the total goes, then the line sums,
    // and the last one ends the body at "Milk" and so reads only the bread. The goods come to 2.40
    // + 0.95 = 3.35, the printed total.
    nlohmann::json total_and_lines = sums_module();
    nlohmann::json lines_only = sums_module();
    lines_only.erase("check_total_regex");
    nlohmann::json goods_only = lines_only;
    goods_only.erase("goods_sum_regex");
    nlohmann::json first_line_only = goods_only;
    first_line_only["check_end_regex"] = "Milk";

    const Evaluation total = evaluate(module_from(home, total_and_lines, "a.json"), receipt);
    const Evaluation lines = evaluate(module_from(home, lines_only, "b.json"), receipt);
    const Evaluation goods = evaluate(module_from(home, goods_only, "c.json"), receipt);
    const Evaluation fewer = evaluate(module_from(home, first_line_only, "d.json"), receipt);
    EXPECT_EQ(total.fit(), Fit::total_adds_up);
    EXPECT_EQ(lines.fit(), Fit::lines_add_up);
    EXPECT_EQ(goods.fit(), Fit::goods);
    EXPECT_EQ(fewer.fit(), Fit::goods);
    EXPECT_EQ(describe_fit(total), "2 goods lines that add up to 3.35");
    EXPECT_EQ(describe_fit(lines), "2 goods lines whose sums all add up");
    EXPECT_EQ(describe_fit(fewer), "1 goods line");

    EXPECT_TRUE(reads_better(total, lines));
    EXPECT_TRUE(reads_better(lines, goods));
    // These two have the same fit, so the number of goods lines decides, 2 against 1.
    EXPECT_TRUE(reads_better(goods, fewer));
    // The order is strict: an evaluation is not better than itself, which lets the first of equals
    // keep its place.
    EXPECT_FALSE(reads_better(goods, goods));

    using Row = std::vector<std::optional<Evaluation>>;
    EXPECT_EQ(best_reading(Row{fewer, goods, lines, total}), 3u);
    // An empty entry is passed over but still counts in the index, so the answer 3 points into the
    // row as it was given.
    EXPECT_EQ(best_reading(Row{fewer, std::nullopt, goods, lines}), 3u);
    EXPECT_EQ(best_reading(Row{fewer, goods, goods}), 1u) << "ties go to the first";
    EXPECT_EQ(best_reading(Row{std::nullopt}), std::nullopt);

    // A module that reads no goods is never chosen, even when no other one is left.
    const Evaluation none = evaluate(module_from(home, goods_only, "e.json"), L"nothing here");
    EXPECT_EQ(none.fit(), Fit::no_goods);
    EXPECT_EQ(best_reading(Row{none, std::nullopt}), std::nullopt);
}

TEST(ModuleFit, QrCodeTotalComesBeforeThePrintedOne) {
    TempHome home;
    const StoreModule module = module_from(home, sums_module());
    EXPECT_EQ(evaluate(module, two_lines).fit(), Fit::total_adds_up);
    // The total passed in is in kopecks, 48.00 against the printed 47.62. The goods come to 4762,
    // so they miss it, and the fit falls back to the line sums, which still hold.
    const Evaluation e = evaluate(module, two_lines, 4800);
    EXPECT_EQ(e.receipt_total_kopecks, 4800);
    EXPECT_EQ(e.fit(), Fit::lines_add_up);
    EXPECT_FALSE(e.adds_up());
}

struct LoadCase {
    const char* title;
    std::string content; // empty: a directory takes the file's place
    std::string problem;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.title;
}

class ModuleLoadProblem : public testing::TestWithParam<LoadCase> {};

TEST_P(ModuleLoadProblem, NamesWhatIsWrongInTheFilesWords) {
    TempHome home;
    const LoadCase& c = GetParam();
    // Used as it stands for the directory case, where a folder is made under the module's own file
    // name; otherwise the path of the written file replaces it.
    std::string path = home.stores() + "/m.json";
    if (c.content.empty())
        std::filesystem::create_directories(path);
    else
        path = home.add_store("m.json", c.content);
    try {
        StoreModule module(path);
        // FAIL returns from the test and throws nothing, so the handler below does not catch it.
        FAIL() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_EQ(module_load_problem(e), c.problem) << e.what();
    }
}

// Gives the text of the sample module with one member changed. The value is JSON text, so "5"
// becomes a number and "null" a null; an empty value removes the member.
std::string with(const std::string& key, const std::string& value) {
    nlohmann::json m = sums_module();
    if (value.empty())
        m.erase(key);
    else
        m[key] = nlohmann::json::parse(value);
    return m.dump();
}

// A missing member and a null one are told apart. In the broken JSON the error is at column 9
// because the unexpected "goods" with its quotes fills columns 3 to 9. The empty file holds one
// space, since empty content means a directory here, and so its input ends at column 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleLoadProblem,
    testing::Values(
        LoadCase{"missing", with("goods_price_regex", ""),
                 "member \"goods_price_regex\" is missing"},
        LoadCase{"null", with("goods_price_regex", "null"),
                 "member \"goods_price_regex\" is not a string"},
        LoadCase{"number name", with("name", "5"), "member \"name\" is not a string"},
        LoadCase{"optional not a string", with("goods_sum_regex", "[1]"),
                 "member \"goods_sum_regex\" is not a string"},
        LoadCase{"array", "[1, 2]", "the top-level value is not an object"},
        LoadCase{"not JSON", "{\n  \"name\": \"x\"\n  \"goods\": 1}",
                 "not valid JSON: parse error at line 3, column 9: syntax error while parsing "
                 "object - unexpected string literal; expected '}'"},
        LoadCase{"empty file", " ",
                 "not valid JSON: parse error at line 1, column 2: syntax error while parsing "
                 "value - unexpected end of input; expected '[', '{', or a literal"},
        LoadCase{"directory", "", "is a directory, not a module file"}),
    [](const auto& info) { return test_name(info.param.title); });

TEST(ModuleLoadProblem, MissingFileGivesTheSystemsReason) {
    TempHome home;
    const std::string path = home.stores() + "/gone.json";
    try {
        StoreModule module(path);
        FAIL() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_EQ(module_load_problem(e), "cannot be read: No such file or directory");
    }
}

// Reading a receipt with a module one of whose patterns does not compile:
// the failure names that member and the engine's reason.
TEST(PatternProblem, NamesTheMemberThatDoesNotCompile) {
    TempHome home;
    // Shows first that the unchanged module reads this receipt, so that a failure in the loop
    // comes from the one pattern replaced there.
    EXPECT_NO_THROW(evaluate(module_from(home, sums_module()), two_lines));
    for (const std::string key : {"check_start_regex", "check_end_regex", "goods_name_regex",
                                  "goods_quantity_regex", "goods_sum_regex", "check_total_regex"}) {
        SCOPED_TRACE(key);
        nlohmann::json m = sums_module();
        // An unclosed group is a valid JSON string but not a valid pattern.
        m[key] = "(";
        try {
            evaluate(module_from(home, m), two_lines);
            FAIL() << "read";
        } catch (const std::exception& e) {
            const std::optional<PatternProblem> problem = pattern_problem(e);
            ASSERT_TRUE(problem.has_value()) << e.what();
            EXPECT_EQ(problem->member, key);
            EXPECT_EQ(problem->reason, e.what());
        }
    }
}

// A receipt whose price is no number, read with a module whose total pattern
// does not compile: the failure is the number's, and no pattern is blamed;
// a good receipt fails on the total pattern, which is named.
TEST(PatternProblem, NamesAMemberOnlyForItsOwnFailure) {
    TempHome home;
    nlohmann::json m = sums_module();
    m["check_total_regex"] = "(";
    // Loading succeeds although one pattern is broken; the fault comes out only when a receipt is
    // evaluated.
    const StoreModule module = module_from(home, m);
    // Keeps the exception with its real type beyond the handler, so the test can first assert that
    // there was one and then ask what it says.
    const auto failure_of = [&](const std::wstring& text) -> std::exception_ptr {
        try {
            evaluate(module, text);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    const auto problem_of = [](std::exception_ptr failure) {
        try {
            // Rethrowing is how the stored exception becomes a reference again. The pointer must
            // not be null here, which is why each call comes after an ASSERT_TRUE.
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return pattern_problem(e);
        }
    };

    const std::exception_ptr total = failure_of(two_lines);
    ASSERT_TRUE(total);
    const std::optional<PatternProblem> named = problem_of(total);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->member, "check_total_regex");
    EXPECT_FALSE(named->reason.empty());

    // The price is a lone dot, which the price pattern accepts but which is no number. The reading
    // fails on it before the total pattern is tried.
    const std::exception_ptr number = failure_of(L"ITEMS\nBread\n2 x . =2.40\nTOTAL 2.40\n");
    ASSERT_TRUE(number);
    EXPECT_FALSE(problem_of(number).has_value());
    // A pattern error on its own, not tied to a member, gives no answer either: the type of the
    // exception alone is not enough to blame a pattern.
    EXPECT_FALSE(pattern_problem(
        PatternError(PatternError::Kind::too_costly, "matching the pattern takes too long")));
}

} // namespace
