// The built sumtrail-parse program, run as a user or a script runs it.

#include "support/run_program.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Runs the built command-line program as a child process and compares its exit code, standard
// output and standard error with exact expectations. Plain tests spell out one scenario each,
// while the parameterised suites feed tables of cases through one test body, which turns every
// case into an argument list, a run and a few checks. Receipts come from test data, from strings
// piped through standard input, or from files written to a temporary folder that belongs to a
// single test. Goods lines are expected on standard output and remarks about them on standard
// error, so the two streams are checked apart. The tests share constant sample texts and no
// changing state, so they can run in any order.
const std::string tool = SUMTRAIL_PARSE_TOOL;

std::string sample_module(const std::string& name) {
    return std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + name;
}

// Numbers in the expected files are written with a decimal point.
ProgramRun parse(const std::vector<std::string>& arguments, const std::string& input = {}) {
    // The locale is set for the child process alone. A test that needs another locale or another
    // environment variable has to call run_program itself, and then repeat LC_ALL if it still
    // wants decimal points.
    return run_program(tool, arguments, input, {{"LC_ALL", "C.UTF-8"}});
}

// The lines come to 1.20 x 2 = 2.40 and 0.95 x 1 = 0.95, which makes the printed 3.35. Several
// tests search this text for "TOTAL 3.35" and replace it, so a change here must be carried over to
// them.
const std::string corner_shop_receipt =
    "Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x 1 pc\nTOTAL 3.35\n";

// The columns are name, price, quantity, net weight and line total, with six decimals. The empty
// field between the two commas is the net weight, which this receipt does not give.
const std::string corner_shop_goods = "Bread,1.200000,2.000000,,2.400000\n"
                                      "Milk,0.950000,1.000000,,0.950000\n";

// That is 16,777,216 bytes, and the limit itself is still allowed: the cases below expect a
// receipt of this size to be read and one of a single byte more to be refused. It has to move
// together with the program's own limit and the "16 MB" in its messages.
constexpr std::size_t max_receipt = 16 * 1024 * 1024;

// The corner shop's receipt in UTF-16, little-endian, with its byte-order
// mark, as Windows' Notepad saves "Unicode" text.
std::string utf16(const std::string& ascii) {
    // The mark FF FE is the code point U+FEFF with its low byte first, which tells a reader that
    // the text is little-endian.
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        // An ASCII character in UTF-16 is its own byte followed by a zero byte, so "I" becomes 49
        // 00. The zero is appended as a char, because appending the literal "\0" would add
        // nothing. Characters beyond ASCII would come out wrong here.
        out += '\0';
    }
    return out;
}
// Only ASCII text goes in, as utf16() requires. The failure cases use these bytes twice, once
// whole and once without the first two, which are the byte-order mark.
const std::string utf16_receipt =
    utf16("Corner Shop\r\nITEMS\r\nBread 1.20 x 2 pc\r\nTOTAL 2.40\r\n");

// The one line on standard error after the goods: their total agrees with
// the receipt's printed total.
void expect_totals_agree(const std::string& err) {
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for a prefix. It also fails on empty output, which the next check alone would let
    // through.
    EXPECT_EQ(err.rfind("sumtrail-parse: ", 0), 0u) << err;
    // If the first line feed is also the last character, there is exactly one line and it is
    // terminated. On an empty string both sides are npos and compare equal, so the check needs a
    // companion that rules out empty output.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find(": they add up."), std::string::npos) << err;
}

// Tells whether the C library can switch to the named locale by trying it and then going back, so
// the test process keeps the locale it had. The locale is process-wide, so this must not run
// beside threads that depend on it.
bool locale_exists(const char* name) {
    // A null name asks for the current locale without changing it. The answer is copied into a
    // string because the next setlocale call may overwrite the buffer it points to.
    const std::string current = std::setlocale(LC_ALL, nullptr);
    const bool exists = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, current.c_str());
    return exists;
}

} // namespace

// One run on a receipt from the test data. The label becomes the end of the test's name, so it
// must be unique within its suite and hold only letters, digits and underscores. The receipt is
// looked up under receipts/ and the expected output under parse-tool/.
struct SampleCase {
    std::string label;
    std::vector<std::string> options;
    std::string receipt;
    std::string expected;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as the struct. Without it, a failing case would be shown as a dump of the
// object's bytes instead of its label.
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseToolSample : public testing::TestWithParam<SampleCase> {};

// The options go first, then the module, then the receipt. Standard output is compared with the
// stored file byte for byte, so a changed line end or a missing quote fails as surely as a wrong
// number.
TEST_P(ParseToolSample, PrintsTheExportDialogsDefaultCsv) {
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back(sample_module("common-layout.json"));
    arguments.push_back(test_data("receipts/" + GetParam().receipt));
    const ProgramRun run = parse(arguments);
    expect_totals_agree(run.err);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, read_file(test_data("parse-tool/" + GetParam().expected)));
}

// With --exact only the standard output differs. expect_totals_agree() runs for these cases too,
// so the summary line must still say that the goods add up when the products are printed
// unrounded.
INSTANTIATE_TEST_SUITE_P(
    Samples, ParseToolSample,
    testing::Values(SampleCase{"Lenta", {}, "lenta.txt", "lenta.csv"},
                    SampleCase{"DixyWithHeaderAndTotal",
                               {"--header", "--total"},
                               "dixy.txt",
                               "dixy.header-total.csv"},
                    // The products as they are, as before
                    // the line totals were rounded.
                    SampleCase{"LentaExact", {"--exact"}, "lenta.txt", "lenta.exact.csv"},
                    SampleCase{"DixyExactWithHeaderAndTotal",
                               {"--header", "--total", "--exact"},
                               "dixy.txt",
                               "dixy.header-total.exact.csv"}),
    [](const testing::TestParamInfo<SampleCase>& info) { return info.param.label; });

// Runs one receipt in three states: its total agrees, its total is off by a cent, and its total is
// gone. The goods printed stay the same in all three, because the total is a check on the goods
// and not a source for them.
TEST(ParseTool, SaysWhetherTheGoodsAddUpToThePrintedTotal) {
    const ProgramRun agrees =
        parse({"--check", sample_module("corner-shop.json"), "-"}, corner_shop_receipt);
    EXPECT_EQ(agrees.exit_code, 0);
    EXPECT_EQ(agrees.out, corner_shop_goods);
    EXPECT_EQ(agrees.err, "sumtrail-parse: 2 goods lines, total 3.35; the receipt says 3.35: they "
                          "add up.\n");

    // The replaced text is ten characters long, the length of "TOTAL 3.35". If the sample no
    // longer held it, find would return npos and replace would throw, so the test cannot go on
    // with an unchanged receipt by accident.
    std::string misread = corner_shop_receipt;
    misread.replace(misread.find("TOTAL 3.35"), 10, "TOTAL 3.36");
    // The difference is the printed total less the goods: 3.36 - 3.35 = 0.01. The same text is
    // expected with and without --check, since the option changes the exit code and not this
    // message.
    const std::string mismatch = "sumtrail-parse: 2 goods lines, total 3.35; the receipt says "
                                 "3.36: 0.01 missing from the goods.\n";
    // Without --check a mismatch is only reported; with it the exit code tells.
    const ProgramRun told = parse({sample_module("corner-shop.json"), "-"}, misread);
    EXPECT_EQ(told.exit_code, 0);
    EXPECT_EQ(told.err, mismatch);
    const ProgramRun checked = parse({"--check", sample_module("corner-shop.json"), "-"}, misread);
    EXPECT_EQ(checked.exit_code, 7);
    EXPECT_EQ(checked.out, corner_shop_goods);
    EXPECT_EQ(checked.err, mismatch);

    // The word TOTAL stays and only its figure goes, so the receipt has a total line without a
    // number. Under --check that is exit code 8, kept apart from the 7 for goods that contradict a
    // total.
    std::string no_total = corner_shop_receipt;
    no_total.replace(no_total.find("TOTAL 3.35"), 10, "TOTAL");
    const ProgramRun unknown = parse({"--check", sample_module("corner-shop.json"), "-"}, no_total);
    EXPECT_EQ(unknown.exit_code, 8);
    EXPECT_EQ(unknown.out, corner_shop_goods);
    EXPECT_EQ(unknown.err, "sumtrail-parse: 2 goods lines, total 3.35; the receipt's own total is "
                           "not known.\n"
                           "sumtrail-parse: --check: the goods cannot be checked: no total is "
                           "known (no QR code total, and the store module finds no total line)\n");
}

// --check passes only on goods that something checks and that add up.
struct CheckCase {
    std::string label;
    std::string receipt;
    // The code expected with --check: 0 when the goods are confirmed, 7 when a line or the total
    // contradicts them, and 8 when nothing contradicts them but no total confirms them. Without
    // the option the test expects 0 for every case.
    int exit_code;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.label;
}

// Each case gets its own temporary home, so the module it installs cannot be seen by another case.
class ParseToolCheck : public testing::TestWithParam<CheckCase> {
protected:
    TempHome home;
};

TEST_P(ParseToolCheck, FailsOnWhatItCannotVerify) {
    const CheckCase& c = GetParam();
    // The text is unescaped twice: four backslashes and an n here are two and an n in the JSON,
    // and \n in the pattern. In "Bread\n2 x 1.20 =2.40" the name is the line before the figures,
    // the quantity 2 stands before " x ", the price 1.20 between " x " and " =", and the sum 2.40
    // after " =". The sum pattern is what allows each line to be checked by itself.
    const std::string module = home.add_store(
        "sums.json", "{\"name\": \"Sums\", \"check_start_regex\": \"ITEMS\\\\n\", "
                     "\"check_end_regex\": \"TOTAL\", "
                     "\"goods_name_regex\": \"[^\\\\n]+(?=\\\\n[0-9.]+ x [0-9.]+ =)\", "
                     "\"goods_price_regex\": \"(?<= x )[0-9.]+(?= =)\", "
                     "\"goods_quantity_regex\": \"[0-9.]+(?= x )\", "
                     "\"goods_sum_regex\": \"(?<= =)[0-9.]+\", "
                     "\"check_total_regex\": \"(?<=TOTAL )[0-9.]+\"}");
    const ProgramRun checked = parse({"--check", module, "-"}, c.receipt);
    EXPECT_EQ(checked.exit_code, c.exit_code) << checked.err;
    EXPECT_FALSE(checked.out.empty()) << "the goods are printed all the same";
    // Compares two truth values, so it works both ways: the message must be there when the code is
    // 8 and must be absent for every other code.
    EXPECT_EQ(checked.err.find("--check: the goods cannot be checked") != std::string::npos,
              c.exit_code == 8)
        << checked.err;
    // Runs the same receipt again without the option. Equal output shows that --check neither
    // drops nor changes a goods line, even one that does not add up.
    const ProgramRun told = parse({module, "-"}, c.receipt);
    EXPECT_EQ(told.exit_code, 0) << "without --check only the lines tell";
    EXPECT_EQ(told.out, checked.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseToolCheck,
    testing::Values(
        CheckCase{"AddsUp", "ITEMS\nBread\n2 x 1.20 =2.40\nMilk\n1 x 0.95 =0.95\nTOTAL 3.35\n", 0},
        CheckCase{"TotalDiffers",
                  "ITEMS\nBread\n2 x 1.20 =2.40\nMilk\n1 x 0.95 =0.95\nTOTAL 3.36\n", 7},
        CheckCase{"ALineDoesNotAddUp",
                  "ITEMS\nBread\n2 x 1.20 =2.40\nMilk\n1 x 0.95 =0.59\nTOTAL 3.35\n", 7},
        CheckCase{"NoTotalAndALineDoesNotAddUp",
                  "ITEMS\nBread\n2 x 1.20 =2.40\nMilk\n1 x 0.95 =0.59\nTOTAL\n", 7},
        CheckCase{"NoTotalLine", "ITEMS\nBread\n2 x 1.20 =2.40\nMilk\n1 x 0.95 =0.95\nTOTAL\n", 8},
        // What a photo gave: one of its two goods lines, and no total.
        CheckCase{"OneOfTwoLinesAndNoTotal",
                  "ITEMS\nBread\n2 x 1.20 =2.40\nMi1k\n1x0.95 0.95\nTOTAL\n", 8}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.label; });

// A total that the module's pattern finds but that is no number: the goods
// stand, as in the window, and the exit code says the module is at fault.
TEST(ParseTool, ATotalThatIsNoNumberLeavesTheGoodsStanding) {
    TempHome home;
    nlohmann::json module = nlohmann::json::parse(read_file(sample_module("corner-shop.json")));
    // The pattern now matches the word itself instead of the figure after it, while the rest of
    // the sample module stays as shipped. The goods are therefore read as usual and only the total
    // fails to convert.
    module["check_total_regex"] = "TOTAL";
    const std::string path = home.add_store("total-word.json", module.dump());
    const ProgramRun run = parse({path, "-"}, corner_shop_receipt);
    // The code is 4 even without --check, because a module that yields text where a number belongs
    // is a failure of the module and not a mismatch in the receipt.
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.out, corner_shop_goods);
    EXPECT_NE(run.err.find("total-word.json\" fails on receipt \"-\": in check_total_regex: not a "
                           "number: \"TOTAL\"\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("the receipt's own total is not known"), std::string::npos) << run.err;
}

// Receipts of layouts no shipped module describes: "auto" reads them by
// their arithmetic, a folder of modules falls back to that and says so, and a
// line that does not add up is named, never printed.
TEST(ParseTool, ReadsAnyReceiptAutomatically) {
    const std::string page = test_data("automatic/operator-page.txt");
    const ProgramRun automatic = parse({"--check", "auto", page});
    EXPECT_EQ(automatic.exit_code, 0) << automatic.err;
    // Neither a header nor a total was asked for, so each line feed ends one goods row and the
    // count is the number of rows.
    EXPECT_EQ(std::count(automatic.out.begin(), automatic.out.end(), '\n'), 5) << automatic.out;
    // The name contains a comma, the separator of the columns, so it must come out in quotes. The
    // numbers need none under this locale.
    EXPECT_NE(automatic.out.find("\"Торт Медовик 1,2 кг\",1010.000000,1.000000,"),
              std::string::npos)
        << automatic.out;
    EXPECT_NE(automatic.err.find("5 goods lines: 5 confirmed by their own arithmetic"),
              std::string::npos)
        << automatic.err;

    const ProgramRun folder = parse({"--check", SUMTRAIL_SAMPLE_MODULES, page});
    EXPECT_EQ(folder.exit_code, 0) << folder.err;
    // Falling back from a folder must give the very rows that "auto" gives. The difference between
    // the two runs shows on standard error alone.
    EXPECT_EQ(folder.out, automatic.out);
    EXPECT_NE(folder.err.find("no store module finds goods: read automatically"), std::string::npos)
        << folder.err;

    // A module reads a part of it, the automatic reading all of it to the
    // total: the folder takes the automatic reading.
    const ProgramRun partly = parse(
        {"--check", SUMTRAIL_SAMPLE_MODULES, test_data("automatic/numbered-apostrophes.txt")});
    EXPECT_EQ(partly.exit_code, 0) << partly.err;
    EXPECT_NE(partly.err.find("read automatically"), std::string::npos) << partly.err;
    // The expected rows come from a second run with "auto" and not from a stored file, so this
    // checks that the two ways agree and not what the rows contain.
    EXPECT_EQ(partly.out, parse({"auto", test_data("automatic/numbered-apostrophes.txt")}).out);

    // The bad line is 0.734 x 149.99 = 110.09 after rounding, but 110.90 is printed. Nothing tells
    // which of the three figures was misread, so the product is left out of the output and
    // reported, and --check ends with 7.
    const ProgramRun broken = parse({"--check", "auto", test_data("automatic/broken-line.txt")});
    EXPECT_EQ(broken.exit_code, 7);
    EXPECT_EQ(broken.out.find("Груши"), std::string::npos) << broken.out;
    EXPECT_NE(broken.err.find("text line 7 \"0.734 X 149.99             ≡110.90_Б\": not read: "
                              "its price times its quantity is not its sum"),
              std::string::npos)
        << broken.err;

    // With the one module given, that the receipt reads automatically is said.
    const ProgramRun corner = parse({sample_module("corner-shop.json"), page});
    // A single named module is not replaced behind the user's back. The run fails with 6 as if no
    // other way existed, and the hint names the argument that would have worked.
    EXPECT_EQ(corner.exit_code, 6);
    EXPECT_NE(corner.err.find("this receipt reads automatically (give auto for MODULE): 5 goods "
                              "lines that add up to 1858.50"),
              std::string::npos)
        << corner.err;

    // The corner shop prints a price and a quantity but no sum per line. The automatic reading has
    // nothing to multiply out and compare, so it gives no goods at all instead of guessing, and
    // the code is 6.
    const ProgramRun none = parse({"auto", "-"}, corner_shop_receipt);
    EXPECT_EQ(none.exit_code, 6);
    EXPECT_EQ(none.out, "");
}

// The expected file is the one that the sample case with the options in front uses, so both orders
// of arguments must give identical bytes. The two options are swapped here as well.
TEST(ParseTool, OptionsMayFollowTheFiles) {
    const ProgramRun run = parse({sample_module("common-layout.json"),
                                  test_data("receipts/dixy.txt"), "--total", "--header"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, read_file(test_data("parse-tool/dixy.header-total.csv")));
}

TEST(ParseTool, ReadsTheWorkedExampleFromStandardInput) {
    const ProgramRun plain = parse({sample_module("corner-shop.json"), "-"}, corner_shop_receipt);
    EXPECT_EQ(plain.exit_code, 0);
    EXPECT_EQ(plain.out, corner_shop_goods);

    const ProgramRun full =
        parse({"--header", "--total", sample_module("corner-shop.json"), "-"}, corner_shop_receipt);
    EXPECT_EQ(full.exit_code, 0);
    // The total line ends without a line feed, unlike the goods rows. Other tests depend on this
    // when they take everything after the last line feed as the total.
    EXPECT_EQ(full.out, "Name,Price,Quantity,Net weight,Total price\n" + corner_shop_goods +
                            "Total: 3.350000");
}

// The common layout's patterns look for a line feed after each sum, so any
// other line end left in the text would hide every goods record.
struct LineEndCase {
    std::string label;
    // The bytes written in place of each line feed. It is a string because some ends are longer
    // than one byte: CR LF is two, and in UTF-8 U+0085 takes two and U+2028 three.
    std::string line_end;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseToolLineEnd : public testing::TestWithParam<LineEndCase> {};

TEST_P(ParseToolLineEnd, ReadsAsTheWindowsEditorHandsItOver) {
    std::string receipt;
    // Copies the receipt byte by byte and swaps only the line feeds. That is sound for UTF-8,
    // where the byte 0A never occurs inside a longer character.
    for (char c : read_file(test_data("receipts/dixy.txt")))
        receipt += c == '\n' ? GetParam().line_end : std::string(1, c);
    const ProgramRun run =
        parse({"--header", "--total", sample_module("common-layout.json"), "-"}, receipt);
    // The expectations are those of the untouched receipt, so the kind of line end must leave no
    // trace in the goods, the total or the summary.
    expect_totals_agree(run.err);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, read_file(test_data("parse-tool/dixy.header-total.csv")));
}

// The three Unicode ends are written as escapes and reach the program as UTF-8. A single CR
// without an LF counts as a line end too, so a reader that merely dropped each CR would join the
// whole receipt into one line.
INSTANTIATE_TEST_SUITE_P(Kinds, ParseToolLineEnd,
                         testing::Values(LineEndCase{"CrLf", "\r\n"}, LineEndCase{"Cr", "\r"},
                                         LineEndCase{"NextLine", "\u0085"},
                                         LineEndCase{"LineSeparator", "\u2028"},
                                         LineEndCase{"ParagraphSeparator", "\u2029"}),
                         [](const testing::TestParamInfo<LineEndCase>& info) {
                             return info.param.label;
                         });

TEST(ParseTool, NoBreakSpacesReadAsBlanks) {
    const ProgramRun run =
        parse({sample_module("corner-shop.json"), "-"},
              "Corner Shop\nITEMS\nBread\u00a01.20 x 2 pc\nMilk\u00a00.95 x 1 pc\nTOTAL 3.35\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, corner_shop_goods);
}

TEST(ParseTool, FollowsTheEnvironmentsDecimalCommaAsTheWindowDoes) {
    if (!locale_exists("ru_RU.UTF-8"))
        GTEST_SKIP() << "the ru_RU.UTF-8 locale is not generated (scripts/install-deps.sh does it)";
    // Calls run_program directly because parse() would force the decimal point. The receipt is
    // still written with points, so the locale changes the output and not how the receipt is read.
    const ProgramRun run = run_program(tool, {"--total", sample_module("corner-shop.json"), "-"},
                                       corner_shop_receipt, {{"LC_ALL", "ru_RU.UTF-8"}});
    EXPECT_EQ(run.exit_code, 0);
    // With a decimal comma each number contains the column separator and has to be quoted, and so
    // does the total line. The empty net weight stays bare between its two commas.
    EXPECT_EQ(run.out, "Bread,\"1,200000\",\"2,000000\",,\"2,400000\"\n"
                       "Milk,\"0,950000\",\"1,000000\",,\"0,950000\"\n"
                       "\"Total: 3,350000\"");
}

TEST(ParseTool, HelpExplainsUsageAndEveryExitCode) {
    const ProgramRun run = parse({"--help"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Usage: sumtrail-parse [--header] [--total] [--exact] [--exact-names] "
                           "[--image] [--photo] [--text] [--check] [--jobs N] MODULE.json|DIR|auto "
                           "RECEIPT...\n"),
              std::string::npos);
    // The searched text is a line start, two blanks, the code and two more blanks. A digit
    // elsewhere in the help, such as in an example, therefore does not count as an explanation. A
    // new exit code means raising the upper bound here.
    for (int code = 0; code <= 8; ++code)
        EXPECT_NE(run.out.find("\n  " + std::to_string(code) + "  "), std::string::npos)
            << "exit code " << code << " is not explained";
}

// Each kind of failure: its exit code, nothing on standard output and one
// line on standard error that names what failed.
struct FailureCase {
    std::string label;
    // Arguments are written in a short form, since the temporary folder does not exist yet when
    // the table is built. "@name" stands for a file in that folder, "module:name" for a shipped
    // sample module, and anything else is passed on as it is.
    std::vector<std::string> arguments;
    std::string input;
    int exit_code;
    // Only a part is compared, because the full message may hold the path of the temporary folder,
    // which differs from run to run.
    std::string message_part;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseToolFailure : public testing::TestWithParam<FailureCase> {
protected:
    // Lays out every file before each case, whichever of them the case uses. A case can thus name
    // any file by "@" without preparing it, at the price of writing the large ones each time.
    void SetUp() override {
        // These three patterns read the corner shop's receipt, so each module below has one thing
        // wrong and the failure can be put down to it. The name pattern would also match "Corner"
        // in the heading, which the start pattern "ITEMS" keeps out.
        const std::string good_name = "[A-Z][a-z]+(?= )";
        const std::string good_price = "[0-9]+\\.[0-9]{2}(?= x)";
        const std::string good_quantity = "[0-9]+(?= pc)";
        files = home.path() + "/";
        write_file(files + "bad-json.json", "{\"name\": \"Broken\",");
        // Has every pattern but the end of the goods section, so the error can name
        // check_end_regex and nothing else.
        write_file(files + "no-end.json", "{\"name\": \"A\", \"goods_name_regex\": \"a\", "
                                          "\"goods_price_regex\": \"b\", "
                                          "\"goods_quantity_regex\": \"c\", "
                                          "\"check_start_regex\": \"d\"}");
        // The price pattern is a group that is never closed. The module still loads, and the
        // pattern fails only when it is applied to a receipt, which is why the case expects code 4
        // and not 3.
        write_file(files + "bad-pattern.json",
                   store_json("Bad pattern", good_name, "(", good_quantity, "ITEMS\n", "TOTAL"));
        // In "Bread x 12 1.20 x 2 pc" this pattern matches "x 12", because a blank and a digit
        // follow. "x 2" is followed by " pc" and does not match. One price is found, as many as
        // there are names, so the run gets as far as converting it and fails there.
        write_file(files + "letter-price.json",
                   store_json("Letter price", good_name, "x [0-9]+(?= [0-9])", good_quantity,
                              "ITEMS\n", "TOTAL"));
        // The added alternative also matches the word Milk, so the corner shop's receipt gives the
        // quantities 2, Milk and 1 beside two names and two prices. That makes the counts differ
        // without any pattern failing.
        write_file(files + "two-quantities.json",
                   store_json("Two quantities", good_name, good_price, good_quantity + "|Milk",
                              "ITEMS\n", "TOTAL"));
        // The byte FF cannot occur anywhere in UTF-8. The blank after it also ends the \x escape,
        // which would otherwise go on taking hexadecimal digits.
        write_file(files + "not-utf8.txt", "ITEMS\nBread \xff 1.20 x 2 pc\nTOTAL\n");
        // The length is given because the text holds zero bytes, and a string built from the bare
        // literal would stop at the first one. It counts 8 bytes of PNG signature, 4 of length, 4
        // of "IHDR" and one FF, so 17. Adding a byte means changing the number.
        write_file(files + "real.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\xff", 17));
        write_file(files + "photo.png", "this is text, not an image");
        std::filesystem::create_directory(files + "folder");
        // A FIFO that nothing writes to: opening it to read would wait forever.
        ::mkfifo((files + "fifo").c_str(), 0600);
        // The link has an ordinary module's name and leads to the pipe, so the program must judge
        // what the link points to and not the link itself.
        std::filesystem::create_symlink(files + "fifo", files + "fifo-link.json");
        // One byte above the limit, and nothing but line feeds, so size is the only ground for
        // refusing it: the same content one byte shorter is read.
        write_file(files + "big.txt", std::string(max_receipt + 1, '\n'));
        // Blanks between braces are valid JSON, so the parser would have nothing to object to. At
        // 1,048,578 bytes the file is two above a megabyte, and the message must be about its
        // size.
        write_file(files + "big.json", "{" + std::string(1024 * 1024, ' ') + "}");
        write_file(files + "utf16.txt", utf16_receipt);
        // Cutting off the two mark bytes leaves text that can be recognised as UTF-16 only by its
        // pattern of zero bytes.
        write_file(files + "utf16-without-mark.txt", utf16_receipt.substr(2));
    }

    TempHome home;
    // The path of the temporary folder with a slash at its end, filled in by SetUp, so that a
    // file's name can be appended directly.
    std::string files;
};

TEST_P(ParseToolFailure, ExitsWithItsCodeAndOneLineOnStandardError) {
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments) {
        // Works on a copy, because the parameter is constant and shared. The number 7 below is the
        // length of "module:", and a changed prefix needs a changed number.
        std::string expanded = argument;
        if (expanded.rfind("@", 0) == 0)
            expanded = files + expanded.substr(1);
        else if (expanded.rfind("module:", 0) == 0)
            expanded = sample_module(expanded.substr(7));
        arguments.push_back(expanded);
    }
    const ProgramRun run = parse(arguments, GetParam().input);
    EXPECT_EQ(run.exit_code, GetParam().exit_code);
    // Failing runs must print nothing here, not even a header, so that a script which saves the
    // output never takes a partial result for a full one.
    EXPECT_EQ(run.out, "");
    // Stops the test on empty output. Without it the next check would compare npos with size() -
    // 1, which wraps round to the same value, and would pass.
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind("sumtrail-parse: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().message_part), std::string::npos) << run.err;
}

// These cases guard against endless reading. A pipe without a writer would block, /dev/zero never
// ends, and an oversized file costs memory, so each must be refused by its kind or size. The
// receipt of exactly sixteen megabytes expects 6 and not 5: it was read in full and merely held no
// goods. Its suite prefix must differ from the one below, because both use the same fixture.
INSTANTIATE_TEST_SUITE_P(
    Limits, ParseToolFailure,
    testing::Values(
        FailureCase{"ReceiptAboveSixteenMegabytes",
                    {"module:corner-shop.json", "@big.txt"},
                    "",
                    5,
                    "big.txt\": it is larger than 16 MB, more than any receipt needs"},
        FailureCase{"StandardInputAboveSixteenMegabytes",
                    {"module:corner-shop.json", "-"},
                    std::string(max_receipt + 1, '\n'),
                    5,
                    "cannot read receipt \"-\": it is larger than 16 MB, more than any "
                    "receipt needs"},
        FailureCase{"StandardInputOfSixteenMegabytesIsRead",
                    {"module:corner-shop.json", "-"},
                    std::string(max_receipt, '\n'),
                    6,
                    "no goods found in receipt \"-\""},
        FailureCase{"ReceiptDevNull",
                    {"module:corner-shop.json", "/dev/null"},
                    "",
                    5,
                    "cannot read receipt \"/dev/null\": it is a device, not a regular file"},
        FailureCase{"ModuleLinkToAFifo",
                    {"@fifo-link.json", "-"},
                    "",
                    3,
                    "fifo-link.json\": is a named pipe (FIFO), not a regular file"},
        FailureCase{"ReceiptFifo",
                    {"module:corner-shop.json", "@fifo"},
                    "",
                    5,
                    "fifo\": it is a named pipe (FIFO), not a regular file"},
        FailureCase{"ReceiptZero",
                    {"module:corner-shop.json", "/dev/zero"},
                    "",
                    5,
                    "cannot read receipt \"/dev/zero\": it is a device, not a regular file"},
        FailureCase{"ModuleFifo",
                    {"@fifo", "-"},
                    "",
                    3,
                    "fifo\": is a named pipe (FIFO), not a regular file"},
        FailureCase{"ModuleUrandom",
                    {"/dev/urandom", "-"},
                    "",
                    3,
                    "bad store module \"/dev/urandom\": is a device, not a regular file"},
        FailureCase{"ModuleAboveAMegabyte",
                    {"@big.json", "-"},
                    "",
                    3,
                    "big.json\": is larger than 1 MB, more than any module needs"},
        FailureCase{"ImageFifo",
                    {"--image", "module:corner-shop.json", "@fifo"},
                    "",
                    5,
                    "cannot read receipt image \""},
        FailureCase{"PhotoZero",
                    {"--photo", "module:corner-shop.json", "/dev/zero"},
                    "",
                    5,
                    "cannot read receipt image \"/dev/zero\": it is a device, not a regular file"},
        FailureCase{"Utf16Receipt",
                    {"module:corner-shop.json", "@utf16.txt"},
                    "",
                    5,
                    "utf16.txt\" is not UTF-8 text; it looks like UTF-16 text: save it as UTF-8"},
        FailureCase{"Utf16ReceiptWithoutByteOrderMark",
                    {"module:corner-shop.json", "@utf16-without-mark.txt"},
                    "",
                    5,
                    "it looks like UTF-16 text: save it as UTF-8"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

// The codes follow the stage that fails: 2 for the command line, 3 for loading the module, 4 for a
// module that breaks on a receipt, 5 for reading the receipt or image, and 6 when no goods come
// out. Standard input counts as a receipt once only, and not as an image. The two 6 cases differ
// in cause: no pattern matched, or the patterns matched unequal numbers of times and could not be
// paired into lines.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ParseToolFailure,
    testing::Values(
        FailureCase{"NoArguments", {}, "", 2, "expected MODULE.json (or a directory) and RECEIPT"},
        FailureCase{"OneFile", {"module:corner-shop.json"}, "", 2, "got 1 file argument;"},
        FailureCase{"StandardInputTwice",
                    {"module:corner-shop.json", "-", "-"},
                    "",
                    2,
                    "standard input \"-\" can be read only once"},
        FailureCase{"JobsNotANumber",
                    {"--jobs", "many", "module:corner-shop.json", "-"},
                    "",
                    2,
                    "--jobs needs a number"},
        FailureCase{"UnknownOption",
                    {"--frobnicate", "module:corner-shop.json", "-"},
                    "",
                    2,
                    "\"--frobnicate\""},
        FailureCase{"ImageFromStandardInput",
                    {"--image", "module:corner-shop.json", "-"},
                    "",
                    2,
                    "--image"},
        FailureCase{"MissingModule", {"@absent.json", "-"}, "", 3, "No such file or directory"},
        FailureCase{"ModuleIsADirectory", {"@folder", "-"}, "", 3, "folder"},
        FailureCase{"ModuleNotJson", {"@bad-json.json", "-"}, "", 3, "bad-json.json"},
        FailureCase{"ModuleWithoutEndPattern",
                    {"@no-end.json", "-"},
                    "",
                    3,
                    "no-end.json\": member \"check_end_regex\" is missing"},
        FailureCase{"InvalidPattern",
                    {"@bad-pattern.json", "-"},
                    corner_shop_receipt,
                    4,
                    "bad-pattern.json\" fails on receipt \"-\": in goods_price_regex: "},
        FailureCase{"PriceThatIsNoNumber",
                    {"@letter-price.json", "-"},
                    "ITEMS\nBread x 12 1.20 x 2 pc\nTOTAL\n",
                    4,
                    "not a number: \"x 12\""},
        FailureCase{"MissingReceipt",
                    {"module:corner-shop.json", "@absent.txt"},
                    "",
                    5,
                    "absent.txt\": No such file or directory"},
        FailureCase{
            "ReceiptIsADirectory", {"module:corner-shop.json", "@folder"}, "", 5, "Is a directory"},
        FailureCase{"ReceiptNotUtf8",
                    {"module:corner-shop.json", "@not-utf8.txt"},
                    "",
                    5,
                    "not-utf8.txt\" is not UTF-8 text; it may be in another encoding such as "
                    "Windows-1251: save it as UTF-8"},
        FailureCase{
            "ImageWithoutImageOption",
            {"module:corner-shop.json", "@real.png"},
            "",
            5,
            "real.png\" is not UTF-8 text; it looks like an image: give --image or --photo"},
        FailureCase{"MissingImage",
                    {"--image", "module:corner-shop.json", "@absent.png"},
                    "",
                    5,
                    "absent.png"},
        FailureCase{"FileThatIsNoImage",
                    {"--image", "module:corner-shop.json", "@photo.png"},
                    "",
                    5,
                    "photo.png"},
        FailureCase{"NothingMatches",
                    {"module:corner-shop.json", "-"},
                    "ITEMS\nnothing\nTOTAL\n",
                    6,
                    "0 names, 0 prices, 0 quantities"},
        FailureCase{"CountsDiffer",
                    {"@two-quantities.json", "-"},
                    corner_shop_receipt,
                    6,
                    "2 names, 2 prices, 3 quantities"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

namespace {

// Receipts in files of a throwaway folder.
class ParseToolFiles : public testing::Test {
protected:
    // Returns the full path, which serves twice: as the argument for the program, and as the text
    // expected in the receipt column and in the messages, where the program repeats it as given.
    std::string file(const std::string& name, const std::string& content) {
        const std::string path = home.path() + "/" + name;
        write_file(path, content);
        return path;
    }

    TempHome home;
};

// One goods line, 0.95 x 3 = 2.85, against the two of the corner shop's receipt, so the rows of
// the two cannot be mistaken for each other. The corner shop's module reads both.
const std::string milk_receipt = "Corner Shop\nITEMS\nMilk 0.95 x 3 pc\nTOTAL 2.85\n";

TEST_F(ParseToolFiles, SeveralReceiptsGetAReceiptColumnOneHeaderAndOneTotal) {
    const std::string a = file("a.txt", corner_shop_receipt);
    // The comma in the file's name makes the program quote this path in the first column, while
    // the path of the first receipt stays bare.
    const std::string b = file("b, c.txt", milk_receipt);
    const ProgramRun run = parse({"--header", "--total", sample_module("corner-shop.json"), a, b});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The header appears once, with a Receipt column in front, and each row repeats its receipt's
    // path. The single total covers both receipts, 3.35 + 2.85 = 6.20, and its line has no receipt
    // column.
    EXPECT_EQ(run.out, "Receipt,Name,Price,Quantity,Net weight,Total price\n" + a +
                           ",Bread,1.200000,2.000000,,2.400000\n" + a +
                           ",Milk,0.950000,1.000000,,0.950000\n\"" + b +
                           "\",Milk,0.950000,3.000000,,2.850000\n"
                           "Total: 6.200000");
    // With more than one receipt each summary starts with the quoted path, in the order of the
    // arguments. A single receipt gets the same sentence without it.
    EXPECT_EQ(run.err, "sumtrail-parse: \"" + a +
                           "\": 2 goods lines, total 3.35; the receipt says 3.35: they add up.\n"
                           "sumtrail-parse: \"" +
                           b +
                           "\": 1 goods line, total 2.85; the receipt says 2.85: they add up.\n");
}

// Three receipts whose printed totals come to 7273.00 + 853.56 + 561.00: the
// total line says what they add up to, as does every receipt's own line.
TEST(ParseTool, TheTotalOfSeveralReceiptsIsWhatTheyPrinted) {
    std::vector<std::string> arguments = {"--total", sample_module("common-layout.json")};
    for (const char* receipt : {"lenta.txt", "dixy.txt", "common-layout-grocery.txt"})
        arguments.push_back(test_data(std::string("receipts/") + receipt));
    const ProgramRun run = parse(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Takes the text after the last line feed, which is the total because that line is not
    // terminated.
    EXPECT_EQ(run.out.substr(run.out.rfind('\n') + 1), "Total: 8687.560000");
    for (const char* said : {"total 7273.00; the receipt says 7273.00: they add up.",
                             "total 853.56; the receipt says 853.56: they add up.",
                             "total 561.00; the receipt says 561.00: they add up."})
        EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;

    arguments.insert(arguments.begin(), "--exact");
    const ProgramRun exact = parse(arguments);
    // The unrounded products come to 8687.541510, which is 0.01849 less than the 8687.56 printed
    // on the receipts. Rounding each line before adding is what makes the total agree with the
    // paper.
    EXPECT_EQ(exact.out.substr(exact.out.rfind('\n') + 1), "Total: 8687.541510");
}

// Names a spreadsheet would run as formulas get a "'" in front, as in the
// export dialog; --exact-names writes them as they are.
TEST_F(ParseToolFiles, NamesAreSafeForSpreadsheetsUnlessAskedForExactly) {
    const std::string receipt =
        "Corner Shop\nITEMS\n=Bread 1.20 x 2 pc\n@Milk 0.95 x 1 pc\nTOTAL\n";
    // The optional first character lets the names come out as "=Bread" and "@Milk". A module
    // without it would leave the sign behind, and there would be nothing to escape.
    const std::string module = file(
        "formula.json", store_json("Formula", "[=@]?[A-Z][a-z]+(?= )", "[0-9]+\\.[0-9]{2}(?= x)",
                                   "[0-9]+(?= pc)", "ITEMS\\n", "TOTAL"));
    const ProgramRun safe = parse({module, "-"}, receipt);
    EXPECT_EQ(safe.exit_code, 0) << safe.err;
    EXPECT_EQ(safe.out,
              "'=Bread,1.200000,2.000000,,2.400000\n'@Milk,0.950000,1.000000,,0.950000\n");
    const ProgramRun exact = parse({"--exact-names", module, "-"}, receipt);
    EXPECT_EQ(exact.out, "=Bread,1.200000,2.000000,,2.400000\n@Milk,0.950000,1.000000,,0.950000\n");

    // With several receipts, standard input is named "-" as it is.
    const std::string other = file("other.txt", receipt);
    // A leading "-" can also start a formula, but here it names standard input and must not get
    // the quote mark. The goods name in the same row still gets it.
    const ProgramRun several = parse({module, "-", other}, receipt);
    EXPECT_EQ(several.out.substr(0, several.out.find('\n')),
              "-,'=Bread,1.200000,2.000000,,2.400000");
}

TEST_F(ParseToolFiles, FailingReceiptsAreNamedAndTheOthersStillComeOut) {
    const std::string good = file("good.txt", corner_shop_receipt);
    const std::string empty = file("empty.txt", "ITEMS\nnothing\nTOTAL\n");
    // The file is never created, so opening it fails, while the file called empty can be read and
    // simply has no goods. The two give different codes, 5 and 6.
    const std::string missing = home.path() + "/missing.txt";
    const ProgramRun run = parse({sample_module("corner-shop.json"), empty, good, missing});
    // The arguments are the empty receipt (6), the good one (0) and the missing one (5). The
    // result is neither the largest nor the last code, but the one of the first receipt that
    // failed.
    EXPECT_EQ(run.exit_code, 6) << "the first failure in argument order decides";
    EXPECT_EQ(run.out, good + ",Bread,1.200000,2.000000,,2.400000\n" + good +
                           ",Milk,0.950000,1.000000,,0.950000\n");
    EXPECT_NE(run.err.find("no goods found in receipt \"" + empty), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(missing + "\": No such file or directory"), std::string::npos)
        << run.err;

    // Swapping the two failing receipts changes the exit code to 5 and leaves the output alone,
    // since the good receipt is the only one with rows.
    const ProgramRun reordered = parse({sample_module("corner-shop.json"), missing, good, empty});
    EXPECT_EQ(reordered.exit_code, 5);
    EXPECT_EQ(reordered.out, run.out);
}

TEST_F(ParseToolFiles, ManyReceiptsKeepTheirOrderWithAnyNumberOfJobs) {
    std::vector<std::string> receipts;
    std::string expected;
    for (int i = 0; i < 24; ++i) {
        // Starting at 100 gives the names r100.txt to r123.txt, all of equal length. Even receipts
        // have two rows and odd ones have one, so results put in the wrong order would show in the
        // rows as well as in the paths.
        const std::string path = file("r" + std::to_string(100 + i) + ".txt",
                                      i % 2 == 0 ? corner_shop_receipt : milk_receipt);
        receipts.push_back(path);
        expected += i % 2 == 0 ? path + ",Bread,1.200000,2.000000,,2.400000\n" + path +
                                     ",Milk,0.950000,1.000000,,0.950000\n"
                               : path + ",Milk,0.950000,3.000000,,2.850000\n";
    }
    // One job reads the receipts in sequence. Seven let later receipts finish before earlier ones,
    // and the output must still follow the order of the arguments.
    for (const char* jobs : {"1", "7"}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> arguments = {"--jobs", jobs, sample_module("corner-shop.json")};
        arguments.insert(arguments.end(), receipts.begin(), receipts.end());
        const ProgramRun run = parse(arguments);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
}

TEST_F(ParseToolFiles, ADirectoryOfModulesReadsEachReceiptWithTheModuleThatFits) {
    const std::string modules = home.path() + "/modules";
    std::filesystem::create_directory(modules);
    for (const char* name : {"common-layout.json", "corner-shop.json"})
        std::filesystem::copy_file(sample_module(name), modules + "/" + name);
    // The same module again under a later name: ties go to the first.
    std::filesystem::copy_file(sample_module("corner-shop.json"), modules + "/z-copy.json");
    // A broken module in a folder is reported and passed over, and the run still ends with 0.
    // Given by itself, a module that does not load ends the run with 3.
    write_file(modules + "/broken.json", "{\"name\": \"Broken\"}");

    const std::string corner = file("corner.txt", corner_shop_receipt);
    const ProgramRun run = parse({modules, corner, test_data("receipts/dixy.txt")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(corner + ",Bread,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("dixy.txt,БЗМЖ БИОЙОГУРТ АКТИВИА ПИТ.2%,"), std::string::npos);
    EXPECT_NE(run.err.find("skipped 1 store module that does not load: broken.json (member "
                           "\"goods_name_regex\" is missing)"),
              std::string::npos)
        << run.err;
    // z-copy.json reads this receipt equally well, so the path in the message proves which of the
    // two was taken. The message also gives the module's own name and the sum that speaks for the
    // choice.
    EXPECT_NE(run.err.find("\"" + corner + "\": read with \"Corner Shop\" (" + modules +
                           "/corner-shop.json): 2 goods lines that add up to 3.35\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("dixy.txt\": read with \"Типовой кассовый чек\" (" + modules +
                           "/common-layout.json): 12 goods lines that add up to 853.56\n"),
              std::string::npos)
        << run.err;

    const std::string nothing = file("nothing.txt", "no receipt at all\n");
    const ProgramRun none = parse({modules, nothing});
    // A folder that has modules but none that fits is a matter of the receipt and gives 6. A
    // folder without any module, further down, is a matter of the modules and gives 3, although
    // its receipt is a good one.
    EXPECT_EQ(none.exit_code, 6);
    EXPECT_NE(none.err.find("no store module finds goods in receipt \"" + nothing + "\""),
              std::string::npos)
        << none.err;

    const std::string empty_folder = home.path() + "/none";
    std::filesystem::create_directory(empty_folder);
    const ProgramRun no_modules = parse({empty_folder, corner});
    EXPECT_EQ(no_modules.exit_code, 3);
    EXPECT_NE(no_modules.err.find("the directory is empty"), std::string::npos) << no_modules.err;
}

// A receipt that no module of a folder reads: one line per module says what
// it found, so that a module's author sees why.
TEST_F(ParseToolFiles, SaysWhatEachModuleFoundInAReceiptThatNoneReads) {
    const std::string modules = home.path() + "/modules";
    std::filesystem::create_directory(modules);
    for (const char* name : {"common-layout.json", "corner-shop.json"})
        std::filesystem::copy_file(sample_module(name), modules + "/" + name);
    // The unclosed group makes this module fail on every receipt. Its name sorts before the
    // others, which puts its line first in the list checked below.
    write_file(modules + "/a-bad.json",
               store_json("Bad", "[A-Z][a-z]+", "(", "[0-9]+", "ITEMS\n", "TOTAL"));
    // The corner shop finds a quantity too few.
    const std::string receipt =
        "Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x pc\nTOTAL 3.35\n";
    // Only the start of the line is fixed, because the pattern library's own description of the
    // error follows it.
    const std::string said =
        "sumtrail-parse: \"" + modules + "/a-bad.json\" (Bad) fails: in goods_price_regex: ";
    const std::string common = "\"" + modules +
                               "/common-layout.json\" (Типовой кассовый чек) found 0 names, 0 "
                               "prices, 0 quantities; check_start_regex found nothing; "
                               "check_end_regex found nothing\n";
    // "Milk 0.95 x pc" has lost the number before "pc", so the quantity pattern matches only for
    // Bread, while both names and both prices are found. The same text is used again below with a
    // receipt's path in front.
    const std::string corner = "\"" + modules +
                               "/corner-shop.json\" (Corner Shop) found 2 names, 2 prices, 1 "
                               "quantities\n";

    const ProgramRun run = parse({modules, "-"}, receipt);
    EXPECT_EQ(run.exit_code, 6);
    EXPECT_EQ(run.out, "");
    // Splits standard error into lines. getline removes the line feed, so it is put back, and the
    // expected texts can then be used both for whole lines here and for searches in the full
    // output.
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> all;
        std::istringstream in(run.err);
        for (std::string line; std::getline(in, line);)
            all.push_back(line + "\n");
        return all;
    }();
    ASSERT_EQ(lines.size(), 5u) << run.err;
    EXPECT_EQ(lines[0], "sumtrail-parse: no store module finds goods in receipt \"-\", nor the "
                        "automatic reading\n");
    EXPECT_EQ(lines[1].rfind(said, 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "sumtrail-parse: " + common);
    EXPECT_EQ(lines[3], "sumtrail-parse: " + corner);
    // The automatic reading names the product it has no sum to check by.
    EXPECT_EQ(lines[4], "sumtrail-parse: text line 3 \"Bread 1.20 x 2 pc\": not read: no sum to "
                        "check its price and quantity by\n");

    // Among several receipts, each line names its receipt.
    const std::string good = file("good.txt", corner_shop_receipt);
    const std::string bad = file("bad.txt", receipt);
    const ProgramRun several = parse({modules, good, bad});
    EXPECT_EQ(several.exit_code, 6);
    EXPECT_NE(several.err.find("sumtrail-parse: \"" + bad + "\": " + corner), std::string::npos)
        << several.err;
    // The good receipt was read, so its path must not be followed by a report on any module of the
    // folder. Such reports are for receipts that no module reads.
    EXPECT_EQ(several.err.find("\"" + good + "\": \"" + modules), std::string::npos) << several.err;
}

TEST_F(ParseToolFiles, NamesEveryGoodsLineThatDoesNotAddUpToItsSum) {
    // There is no check_total_regex here, so the only check left is each line against its own
    // printed sum.
    const std::string module =
        file("sums.json", "{\"name\": \"Sums\", \"check_start_regex\": \"ITEMS\\\\n\", "
                          "\"check_end_regex\": \"TOTAL\", "
                          "\"goods_name_regex\": \"[^\\\\n]+(?=\\\\n[0-9.]+ x [0-9.]+ =)\", "
                          "\"goods_price_regex\": \"(?<= x )[0-9.]+(?= =)\", "
                          "\"goods_quantity_regex\": \"[0-9.]+(?= x )\", "
                          "\"goods_sum_regex\": \"(?<= =)[0-9.]+\"}");
    const std::string receipt = "ITEMS\nBread\n2 x 1.20 =2.40\nЯблоки Гала вес\n0.734 x 129.99 "
                                "=95.14\nTOTAL\n";
    const ProgramRun told = parse({module, "-"}, receipt);
    EXPECT_EQ(told.exit_code, 0);
    EXPECT_EQ(told.err, "sumtrail-parse: 2 goods lines, total 97.81; the receipt's own total is "
                        "not known.\n"
                        "sumtrail-parse: line 2 \"Яблоки Гала вес\": 0.734 x 129.99 = 95.41, "
                        "printed 95.14 (does not add up)\n");
    const ProgramRun checked = parse({"--check", module, "-"}, receipt);
    EXPECT_EQ(checked.exit_code, 7);
    EXPECT_EQ(checked.out, told.out);

    // Corrects the printed sum and nothing else. The total stays 97.81, since it came from the
    // product in the first place, and the remark about the line disappears.
    std::string right = receipt;
    right.replace(right.find("95.14"), 5, "95.41");
    const ProgramRun fine = parse({module, "-"}, right);
    EXPECT_EQ(fine.exit_code, 0);
    EXPECT_EQ(fine.err, "sumtrail-parse: 2 goods lines, total 97.81; the receipt's own total is "
                        "not known.\n");
    // Every line adds up, but no total checks the goods as a whole.
    EXPECT_EQ(parse({"--check", module, "-"}, right).exit_code, 8);
}

} // namespace

namespace {

// Goes through four libraries that cannot be used: a path with no file, a text file under a
// library's name, and two that the build supplies. For each, reading text must work as if nothing
// were wrong, and reading an image must fail with one line.
TEST_F(ParseToolFiles, RecognitionIsLoadedOnlyForPhotosAndItsAbsenceIsOneLine) {
    const std::string receipt = file("r.txt", corner_shop_receipt);
    const std::string broken = file("libsumtrail_ocr.so", "not a library");
    for (const std::string& library :
         {home.path() + "/missing.so", broken, std::string(SUMTRAIL_OTHER_BUILD_OCR),
          std::string(SUMTRAIL_OLDER_BUILD_OCR)}) {
        SCOPED_TRACE(library);
        // Passes the library's path through the environment, which parse() has no way to do, and
        // so sets the locale here as well. Success shows that the text path does not depend on the
        // library.
        const ProgramRun text =
            run_program(tool, {sample_module("corner-shop.json"), receipt}, "",
                        {{"LC_ALL", "C.UTF-8"}, {"SUMTRAIL_OCR_LIBRARY", library}});
        EXPECT_EQ(text.exit_code, 0) << text.err;
        EXPECT_EQ(text.out, corner_shop_goods);

        // The receipt is a text file and no image, but the library is what gets reported. The
        // messages would differ if the program looked into the image first.
        const ProgramRun photo =
            run_program(tool, {"--image", sample_module("corner-shop.json"), receipt}, "",
                        {{"LC_ALL", "C.UTF-8"}, {"SUMTRAIL_OCR_LIBRARY", library}});
        EXPECT_EQ(photo.exit_code, 5);
        EXPECT_EQ(photo.out, "");
        EXPECT_EQ(photo.err.rfind("sumtrail-parse: Text recognition is not available: ", 0), 0u)
            << photo.err;
        // The path must appear in the message, so that a user can see which library was tried. The
        // single line also has to hold when the loader's own message is part of it.
        EXPECT_NE(photo.err.find(library), std::string::npos) << photo.err;
        EXPECT_EQ(photo.err.find('\n'), photo.err.size() - 1) << photo.err;
    }
}

} // namespace
