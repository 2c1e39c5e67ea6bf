/*
 * Checks the way from a receipt's text to its goods: a module's start and end patterns cut out the
 * body, its name, price and quantity patterns are run over it, and equal numbers of matches are
 * paired in order. Tests write a module under a TempHome and use it as a StoreModule for one step
 * or through a Parser for the whole path. The number tests call parse_decimal and parse_amount
 * directly. Exception types carry meaning: runtime_error for a pattern that is invalid or too
 * costly, invalid_argument for text that is no number, out_of_range for a value no double holds.
 */
#include "parser/parser.h"
#include "utils/number.h"

#include "support/store_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 64 characters: 18 up to the end of the ITEMS line, 35 for the two goods lines and 11 for the
// total line.
const std::wstring corner_receipt = L"Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x 1 pc\n"
                                    L"TOTAL 3.35\n";

// The module is written under the caller's home, so each test declares its TempHome first and
// keeps it to the end. Brace lists passed as patterns are in the order start, end, name, price,
// quantity.
Parser parser_for(const TempHome& home, const Patterns& patterns) {
    Parser parser;
    parser.set_module(write_store(home, patterns));
    return parser;
}

TEST(WorkedExample, TrimsToTheTwoGoodsLines) {
    TempHome home;
    const StoreModule module = load_store(home, corner_shop);
    ASSERT_EQ(corner_receipt.size(), 64u);
    std::wstring text = corner_receipt;
    const std::wstring body = module.trim_check(text);
    // The line feed after "1 pc" is gone as well: the body stops one character before the end
    // match.
    EXPECT_EQ(text, L"Bread 1.20 x 2 pc\nMilk 0.95 x 1 pc");
    EXPECT_EQ(body, text);
}

TEST(WorkedExample, GivesTwoGoodsInDoublePrecision) {
    TempHome home;
    Parser parser = parser_for(home, corner_shop);
    const std::wstring text = corner_receipt;
    const std::vector<Goods> goods = parser.parse(text);
    EXPECT_EQ(text, corner_receipt); // the caller's text is not changed
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods[0].get_name(), "Bread");
    EXPECT_EQ(goods[0].get_price_per_unit(), 1.2);
    EXPECT_EQ(goods[0].get_quantity(), 2.0);
    EXPECT_EQ(goods[1].get_name(), "Milk");
    EXPECT_EQ(goods[1].get_price_per_unit(), 0.95);
    EXPECT_EQ(goods[1].get_quantity(), 1.0);
}

// The "^" match is empty, so cutting up to its end removes nothing and the shop's heading stays
// in. It yields a third name, which leaves the counts unequal, and parse then returns no goods at
// all rather than a shifted pairing.
TEST(WorkedExample, WithoutTrimmingTheHeadAddsAName) {
    TempHome home;
    Patterns untrimmed = corner_shop;
    untrimmed.start = "^";
    untrimmed.end = "$";
    const StoreModule module = load_store(home, untrimmed);
    EXPECT_EQ(module.parse_name(corner_receipt).size(), 3u);
    Parser parser = parser_for(home, untrimmed);
    EXPECT_TRUE(parser.parse(corner_receipt).empty());
}

// Expected results follow two steps. Everything through the first start match is cut; then, if the
// end pattern matches at position p > 0 of what is left, the first p - 1 characters are kept. For
// "aSxEb" the rest is "xEb" with p = 1, so the body is empty; for "aSEb" p is 0 and "Eb" stays
// whole.
struct TrimCase {
    const char* title;
    std::string start;
    std::string end;
    std::wstring text;
    std::wstring body;
};

class Trimming : public testing::TestWithParam<TrimCase> {};

TEST_P(Trimming, CutsTheBody) {
    TempHome home;
    const StoreModule module = load_store(home, {GetParam().start, GetParam().end, "x", "x", "x"});
    std::wstring text = GetParam().text;
    // trim_check works on its argument in place and also returns the body, so both results are
    // compared.
    EXPECT_EQ(module.trim_check(text), GetParam().body);
    EXPECT_EQ(text, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trimming,
    testing::Values(
        TrimCase{"start occurs twice: only the first counts", "S", "E", L"aSbSc\nE", L"bSc"},
        TrimCase{"end match at position 0 removes nothing", "S", "E", L"aSEb", L"Eb"},
        TrimCase{"end match at position 1 leaves an empty body", "S", "E", L"aSxEb", L""},
        TrimCase{"start match ending at the last character", "S", "E", L"abS", L""},
        TrimCase{"no start match keeps the head", "S", "E", L"ab\ncd\nE", L"ab\ncd"},
        TrimCase{"no end match keeps the tail", "S", "E", L"aS\nbc\n", L"\nbc\n"},
        TrimCase{"neither matches", "S", "E", L"abc", L"abc"},
        TrimCase{"end searched after the cut", "S", "E", L"EaS\nbc\nE", L"\nbc"},
        TrimCase{"empty text", "S", "E", L"", L""},
        TrimCase{"Cyrillic markers", "ПРИХОД\n", "ИТОГ", L"ЧЕК\nПРИХОД\nХлеб\nИТОГ =1", L"Хлеб"}),
    [](const testing::TestParamInfo<TrimCase>& info) { return std::to_string(info.index); });

struct ScanCase {
    const char* title;
    std::string pattern;
    std::wstring text;
    std::vector<std::string> matches;
};

class Scanning : public testing::TestWithParam<ScanCase> {};

TEST_P(Scanning, FindsEveryWholeMatch) {
    SCOPED_TRACE(GetParam().title);
    TempHome home;
    const std::string& p = GetParam().pattern;
    // One pattern serves as name, price and quantity, so the three scans must give identical
    // lists.
    const StoreModule module = load_store(home, {"S", "E", p, p, p});
    EXPECT_EQ(module.parse_name(GetParam().text), GetParam().matches);
    EXPECT_EQ(module.parse_price(GetParam().text), GetParam().matches);
    EXPECT_EQ(module.parse_quantity(GetParam().text), GetParam().matches);
}

// Expected matches are UTF-8 although the searched text is wide, hence the byte escapes. In "ёлка"
// only the last three letters match, because ё is U+0451 and the range а-я ends at U+044F. For
// "x*" on "ab" there is an empty match at 0, at 1 and at the end, 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scanning,
    testing::Values(
        ScanCase{"matches never overlap", "aa", L"aaaa", {"aa", "aa"}},
        ScanCase{"a capture group: the whole match is taken",
                 "([A-Z][a-z]+) (?=[0-9])",
                 L"Bread 1\nMilk 2",
                 {"Bread ", "Milk "}},
        ScanCase{"^ only at the start of the text", "^[A-Z][a-z]+", L"Bread\nMilk", {"Bread"}},
        ScanCase{"$ only at the end of the text", "[0-9]+$", L"1\n2\n3", {"3"}},
        ScanCase{"$ not before a final line end", "[0-9]+$", L"1\n2\n", {}},
        ScanCase{". does not cross a line end", "a.b", L"a\nb a-b", {"a-b"}},
        ScanCase{"Cyrillic letters",
                 "[А-Я][а-я]+",
                 L"Хлеб 1 Молоко 2",
                 {"\xD0\xA5\xD0\xBB\xD0\xB5\xD0\xB1",
                  "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE"}},
        ScanCase{"[а-я] leaves out ё", "[а-я]+", L"ёлка", {"\xD0\xBB\xD0\xBA\xD0\xB0"}},
        ScanCase{"case matters", "milk", L"Milk milk", {"milk"}},
        ScanCase{"empty matches step one character on", "x*", L"ab", {"", "", ""}},
        ScanCase{"nothing matches", "[0-9]", L"abc", {}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::to_string(info.index); });

TEST(Pairing, DifferentCountsGiveNoGoods) {
    TempHome home;
    // three names, three prices, two quantities
    Parser parser =
        parser_for(home, {"^", "END", "[A-Z][a-z]+", "[0-9]+\\.[0-9]+", "[0-9]+(?= pc)"});
    EXPECT_TRUE(parser.parse(L"Tea 1.5 2 pc\nCake 2.5 1 pc\nJam 3.5\n").empty());
}

// Here the counts are equal, at zero each, so the empty result comes from having nothing to pair
// and not from a mismatch.
TEST(Pairing, NoMatchesGiveNoGoods) {
    TempHome home;
    Parser parser = parser_for(home, corner_shop);
    EXPECT_TRUE(parser.parse(L"ITEMS\nnothing here\nTOTAL").empty());
}

TEST(Pairing, CyrillicNamesAreUtf8) {
    TempHome home;
    // After trimming, the body is "ЁЖИК\n2 x 7.19 =14.38". The look-aheads tell the numbers apart:
    // 2 stands before " x", 7.19 before " =", and 14.38 before neither.
    Parser parser = parser_for(
        home, {"ПРИХОД\n", "ИТОГ", "[А-ЯЁа-яё ]+(?=\n)", "[0-9.]+(?= =)", "[0-9.]+(?= x)"});
    const std::vector<Goods> goods = parser.parse(L"ПРИХОД\nЁЖИК\n2 x 7.19 =14.38\nИТОГ =14.38");
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_EQ(goods[0].get_name(), "\xD0\x81\xD0\x96\xD0\x98\xD0\x9A");
    EXPECT_EQ(goods[0].get_price_per_unit(), 7.19);
    EXPECT_EQ(goods[0].get_quantity(), 2.0);
}

TEST(Pairing, ManyGoodsBeyondSixteenBitCounters) {
    TempHome home;
    Parser parser = parser_for(home, {"^", "END", "tea", "[0-9]+(?=p)", "[0-9]+(?=q)"});
    std::wstring text;
    // Above 32767, the largest signed 16-bit value, so a counter of that width would overflow
    // before the last item.
    const std::size_t n = 40000;
    for (std::size_t i = 0; i < n; ++i)
        text += L"tea 5p 2q\n";
    const std::vector<Goods> goods = parser.parse(text);
    ASSERT_EQ(goods.size(), n);
    EXPECT_EQ(goods.back().get_price_per_unit(), 5.0);
}

// Each set breaks one pattern: start, end, name, then quantity. "SaE" trims to an empty body, so
// an invalid pattern has to fail even where there is no text to search.
TEST(ParseFailures, InvalidPatternsFail) {
    TempHome home;
    for (const Patterns& p :
         {Patterns{"(", "E", "a", "a", "a"}, Patterns{"S", "(", "a", "a", "a"},
          Patterns{"S", "E", "[a-", "a", "a"}, Patterns{"S", "E", "a", "a", "a{2,1}"}}) {
        SCOPED_TRACE(p.start + " " + p.end + " " + p.name + " " + p.quantity);
        Parser parser = parser_for(home, p);
        EXPECT_THROW(parser.parse(L"SaE"), std::runtime_error);
    }
}

// The start pattern does match, at position 1. Cutting before the end pattern is compiled would
// leave the caller with "b" instead of the untouched "aSb".
TEST(ParseFailures, InvalidEndPatternFailsBeforeTheTextIsCut) {
    TempHome home;
    const StoreModule module = load_store(home, {"S", "(", "a", "a", "a"});
    std::wstring text = L"aSb";
    EXPECT_THROW(module.trim_check(text), std::runtime_error);
    EXPECT_EQ(text, L"aSb");
}

TEST(ParseFailures, PriceThatIsNotANumber) {
    TempHome home;
    Parser parser = parser_for(home, {"^", "END", "[A-Z][a-z]+", "x[0-9]+", "[0-9]+(?= pc)"});
    try {
        parser.parse(L"Tea x12 1 pc");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("x12"), std::string::npos) << e.what();
    }
}

// Both numbers are bad, and the exception type shows which was read first: "x12" gives
// invalid_argument, while 1e400 alone would give out_of_range.
TEST(ParseFailures, PriceIsReadBeforeQuantity) {
    TempHome home;
    Parser parser = parser_for(home, {"^", "END", "[A-Z][a-z]+", "x[0-9]+", "1e[0-9]+"});
    EXPECT_THROW(parser.parse(L"Tea x12 1e400"), std::invalid_argument);
}

TEST(ParseFailures, QuantityOutOfRange) {
    TempHome home;
    Parser parser = parser_for(home, {"^", "END", "[A-Z][a-z]+", "[0-9]+(?= x)", "1e[0-9]+"});
    // 1e39 is beyond a float's largest value, about 3.4e38, but fits a double, so this fails if
    // the quantity passes through a float.
    EXPECT_EQ(parser.parse(L"Tea 5 x 1e39").at(0).get_quantity(), 1e39);
    EXPECT_THROW(parser.parse(L"Tea 5 x 1e400"), std::out_of_range);
}

// A receipt of megabytes and a line of a million characters under greedy
// patterns: the matcher must neither overflow the stack nor give up.
TEST(Robustness, LongTextsWithGreedyPatterns) {
    TempHome home;
    std::wstring receipt = L"ITEMS\n";
    while (receipt.size() < 3'000'000)
        receipt += L"Bread 1.20 x 2 pc\n";
    receipt += L"TOTAL\n";
    Parser parser = parser_for(
        home, {"ITEMS\n", "TOTAL", "[A-Z][a-z]+(?= )", "[0-9.]+(?= x)", "[0-9]+(?= pc)"});
    EXPECT_EQ(parser.parse(receipt).size(), (receipt.size() - 12) / 18);

    const std::wstring line(1'000'000, L'x');
    // These patterns swallow everything in one match. As the start pattern, "[\\s\\S]*" cuts the
    // whole receipt; "$" then matches at position 0 of the empty rest and removes nothing more.
    const StoreModule module = load_store(home, {"[\\s\\S]*", "$", ".*", "[\\s\\S]*", "x"});
    EXPECT_EQ(module.parse_name(line).at(0).size(), line.size());
    EXPECT_EQ(module.parse_price(receipt).at(0).size(), receipt.size());
    std::wstring text = receipt;
    EXPECT_EQ(module.trim_check(text), L"");
}

struct Runaway {
    std::string name_pattern;
    std::wstring text;
};

// Only the name pattern is costly. "^" cuts nothing and "END" is not in the texts, so it runs over
// the full text. parse has to throw, because an empty list would look like a receipt without
// goods.
class RunawayPattern : public testing::TestWithParam<Runaway> {};

// Runs of 22 letters, each of which costs millions of steps to give up on.
std::wstring runs_of_a(int count) {
    // With 22 letters and two equal alternatives for each, "(?:a|a)+" has 2^22, about 4.2 million,
    // ways through one run. A count of 200 gives 4600 characters.
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += std::wstring(22, L'a') + L"b";
    return text;
}

TEST_P(RunawayPattern, FailsInsteadOfHanging) {
    TempHome home;
    Parser parser = parser_for(home, {"^", "END", GetParam().name_pattern, "a", "a"});
    EXPECT_THROW(parser.parse(GetParam().text), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Robustness, RunawayPattern,
                         testing::Values(
                             // Backtracking that doubles with every letter, in one match attempt.
                             Runaway{"^(\\w+\\s?)*$", std::wstring(40, L'a') + L"!"},
                             Runaway{"(a|aa)+(?:x|y)", std::wstring(5000, L'a')},
                             // Two repeats that share the text between them in every possible way.
                             Runaway{"[ab]*[ab]*(?:x|y)", std::wstring(200'000, L'a')},
                             // Every attempt reads to the end of the text: no single one is too
                             // costly, the search is.
                             Runaway{"(?=[ab]*(?:x|y))", std::wstring(200'000, L'a')},
                             // The same where a backtracking verb or \\G makes the search one
                             // call of the engine.
                             Runaway{"(?:a|a)+b\\d(*COMMIT)", runs_of_a(200)},
                             Runaway{"(?:\\G|b)(?:a|a)+b\\d", runs_of_a(200)}));

struct NumberCase {
    std::string text;
    double value;
};

// Parameters are a locale name and a number case. The plain TESTs named NumberReading further down
// do not use this fixture and run in whatever locale is current.
class NumberReading : public testing::TestWithParam<std::tuple<const char*, NumberCase>> {
protected:
    void SetUp() override {
        // Copied into a string at once, since a later setlocale call may overwrite the buffer
        // returned here. It is set before the skip because TearDown runs for skipped tests too.
        saved = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, std::get<0>(GetParam())) == nullptr)
            GTEST_SKIP() << "locale " << std::get<0>(GetParam()) << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }
    std::string saved;
};

TEST_P(NumberReading, ReadsEitherSeparatorInEveryLocale) {
    const NumberCase& c = std::get<1>(GetParam());
    EXPECT_EQ(parse_decimal(c.text), c.value) << c.text;
}

// Two locales times 16 texts. Reading stops where the number does: "1.2.3" gives 1.2, "1 000"
// gives 1, and an exponent without digits is left out, so "7e" is 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberReading,
    testing::Combine(testing::Values("C", "ru_RU.UTF-8"),
                     testing::Values(NumberCase{"12.50 RUB", 12.5}, NumberCase{"12,50", 12.5},
                                     NumberCase{" 7", 7}, NumberCase{"\t\n-3.25x", -3.25},
                                     NumberCase{"+2", 2}, NumberCase{"0.458", 0.458},
                                     NumberCase{"89.99", 89.99}, NumberCase{"5.", 5},
                                     NumberCase{".5", 0.5}, NumberCase{"1e3", 1000},
                                     NumberCase{"2E-2kg", 0.02}, NumberCase{"7e", 7},
                                     NumberCase{"3e+", 3}, NumberCase{"1.2.3", 1.2},
                                     NumberCase{"1,5кг", 1.5}, NumberCase{"1 000", 1})));

TEST(NumberReading, RejectsTextThatIsNoNumber) {
    for (const std::string text : {"x12", "", " ", ".", ",", "-", "+.", "e5", "inf", "nan", "0x"}) {
        SCOPED_TRACE(text);
        // The one text in the list that does hold a number: the 0 is read and the x ends it.
        if (text == "0x") {
            EXPECT_EQ(parse_decimal(text), 0.0);
            continue;
        }
        try {
            parse_decimal(text);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            // The quotes matter for the empty text: searching for a bare empty string would
            // succeed in every message.
            EXPECT_NE(std::string(e.what()).find("\"" + text + "\""), std::string::npos)
                << e.what();
        }
    }
}

// Too small counts as out of range as well: 1e-400 is reported and not rounded to zero.
TEST(NumberReading, RejectsValuesOutsideADouble) {
    for (const std::string text : {"1e400", "-1e400", "1e-400"}) {
        SCOPED_TRACE(text);
        try {
            parse_decimal(text);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
}

// Printed totals and line sums: the sign and blanks of a right-aligned column
// in front, a thousands mark inside.
TEST(AmountReading, SkipsTheSignInFrontAndTheThousandsMark) {
    // A thousands mark, straight or typographic, is skipped only between digits. "1'714.91" is
    // 1714.91, but in "1' 714.91" a blank follows the mark, so reading ends at 1. A blank is no
    // thousands mark, so "1 714.91" is 1 too.
    const std::vector<std::pair<std::string, double>> cases = {
        {"853.56", 853.56},          {" =853.56", 853.56},   {"=   159.80", 159.8},
        {"  ≡ 80.63 С", 80.63},      {"≡44.90_А", 44.9},     {": 1714.91", 1714.91},
        {"1'714.91", 1714.91},       {"=1'714.91", 1714.91}, {"1’714,91", 1714.91},
        {"1'000'000.00", 1000000.0}, {"12,50", 12.5},        {"-5.00", -5.0},
        {"1' 714.91", 1.0},          {"1714.91'", 1714.91},  {"1 714.91", 1.0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parse_amount(text), value) << text;
}

TEST(AmountReading, RejectsTextThatIsNoNumberAndNamesIt) {
    // Signs and blanks may stand in front, letters may not, and a mark with no digit before it is
    // refused. The message has to quote the text as passed in, with its sign and blanks.
    for (const std::string text : {"", "=", " ≡ ", "ИТОГ 5.00", "'714.91", "x12"}) {
        SCOPED_TRACE(text);
        try {
            parse_amount(text);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + text + "\""), std::string::npos)
                << e.what();
        }
    }
    // The value is 10e400 once the mark is skipped; stopping at the mark would return 1 without an
    // error.
    EXPECT_THROW(parse_amount("=1'0e400"), std::out_of_range);
}

} // namespace
