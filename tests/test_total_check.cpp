/*
 * Tests how a receipt's total is obtained and compared with the goods on it. The text of a
 * receipt's code is parsed into fields, with the total in whole kopecks; that total, or none, is
 * then set against a Check whose lines are rounded to kopecks before they are summed. The last
 * test takes a total from the printed text instead, through an optional regular expression in the
 * store module. The first two parts are tables: a row is one case, and the parameterised test
 * above the table runs it.
 */
#include "check/receipt_code.h"
#include "check/total_check.h"
#include "parser/parser.h"

#include "support/store_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

// The title labels a row for the reader; the test names come from the row's index, so inserting a
// row renumbers those after it.
struct CodeCase {
    const char* title;
    std::string text;
    std::string describe; // empty: the text must be rejected
    std::string error;    // what the error must name
};

class ReceiptCodes : public testing::TestWithParam<CodeCase> {};

TEST_P(ReceiptCodes, ParseOrFail) {
    const CodeCase& c = GetParam();
    // For a row that must be rejected, only std::invalid_argument counts. An exception of another
    // type leaves the test body and fails it, and a parse that succeeds is reported by
    // ADD_FAILURE.
    if (c.describe.empty()) {
        try {
            ReceiptCode::parse(c.text);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        return;
    }
    EXPECT_EQ(ReceiptCode::parse(c.text).describe(), c.describe);
}

const std::string example =
    "t=20201225T1016&s=1113.99&fn=9282440300829880&i=10556&fp=189504453&n=1";
const std::string example_described =
    "25.12.2020 10:16, total 1113.99, FN 9282440300829880, FD 10556, FP 189504453";

// Accepted rows show what is ignored: seconds, the order of fields, the case of T, and unknown
// fields, even without a name or a value. 540 and 540.5 both come out with two decimals. Rejected
// rows name the field at fault: month 13, 29 February 2021 and 24:60 all blame t. The garbage and
// empty rows lack all the fields and still name t, so a missing t is reported first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiptCodes,
    testing::Values(
        CodeCase{"example", example, example_described, ""},
        CodeCase{"seconds",
                 "t=20201225T101659&s=1113.99&fn=9282440300829880&i=10556&fp=189504453&n=1",
                 example_described, ""},
        CodeCase{"lower-case t",
                 "t=20201225t1016&s=1113.99&fn=9282440300829880&i=10556&fp=189504453&n=1",
                 example_described, ""},
        CodeCase{"reordered",
                 "n=1&fp=189504453&i=10556&fn=9282440300829880&s=1113.99&t=20201225T1016",
                 example_described, ""},
        CodeCase{"unknown field", example + "&x=whatever&=&flag", example_described, ""},
        CodeCase{"whole roubles", "t=20201225T1016&s=540&fn=1&i=2&fp=3&n=2",
                 "25.12.2020 10:16, total 540.00, FN 1, FD 2, FP 3", ""},
        CodeCase{"one kopeck digit", "t=20201225T1016&s=540.5&fn=1&i=2&fp=3&n=3",
                 "25.12.2020 10:16, total 540.50, FN 1, FD 2, FP 3", ""},
        CodeCase{"missing s", "t=20201225T1016&fn=9282440300829880&i=10556&fp=189504453&n=1", "",
                 "\"s\""},
        CodeCase{"malformed s", "t=20201225T1016&s=11,13&fn=1&i=2&fp=3&n=1", "", "\"s\""},
        CodeCase{"malformed date", "t=20201325T1016&s=1.00&fn=1&i=2&fp=3&n=1", "", "\"t\""},
        CodeCase{"not a leap year", "t=20210229T1016&s=1.00&fn=1&i=2&fp=3&n=1", "", "\"t\""},
        CodeCase{"short date", "t=2020122T1016&s=1.00&fn=1&i=2&fp=3&n=1", "", "\"t\""},
        CodeCase{"bad time", "t=20201225T2460&s=1.00&fn=1&i=2&fp=3&n=1", "", "\"t\""},
        CodeCase{"letters in fn", "t=20201225T1016&s=1.00&fn=12a&i=2&fp=3&n=1", "", "\"fn\""},
        CodeCase{"operation out of range", "t=20201225T1016&s=1.00&fn=1&i=2&fp=3&n=5", "", "\"n\""},
        CodeCase{"missing fp", "t=20201225T1016&s=1.00&fn=1&i=2&n=1", "", "\"fp\""},
        CodeCase{"garbage", "https://example.org/?q=1", "", "\"t\""},
        CodeCase{"empty", "", "", "\"t\""}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::to_string(info.index); });

TEST(ReceiptCodes, Fields) {
    const ReceiptCode code = ReceiptCode::parse(example);
    // 1113.99 is held as 111399, an integer, so later comparisons need no tolerance. The numbers
    // of the drive, document and sign are compared as text.
    EXPECT_EQ(code.total_kopecks, 111399);
    EXPECT_EQ(code.fiscal_drive, "9282440300829880");
    EXPECT_EQ(code.document, "10556");
    EXPECT_EQ(code.fiscal_sign, "189504453");
    EXPECT_EQ(code.operation, 1);
}

// Builds a Check inside an expression, so that a table row can hold it.
Check check_of(std::initializer_list<Goods> goods) {
    Check check;
    for (const Goods& g : goods)
        check.add_goods(g);
    return check;
}

// A receipt of nullopt means that the receipt's total is unknown; adds_up is then expected to be
// true, since nothing contradicts the goods.
struct TotalCase {
    const char* title;
    Check check;
    std::optional<long long> receipt;
    bool adds_up;
    std::string describe;
};

class TotalChecks : public testing::TestWithParam<TotalCase> {};

TEST_P(TotalChecks, CompareInKopecks) {
    const TotalCheck result(GetParam().check, GetParam().receipt);
    EXPECT_EQ(result.adds_up(), GetParam().adds_up);
    EXPECT_EQ(result.describe(), GetParam().describe);
}

// Goods take a price and a quantity: 4 x 54.99 = 219.96, and with 134.90 that makes 354.86, or
// 35486 kopecks. The weighed goods tell the order of rounding: 55.79 + 45.22 = 101.01, while the
// unrounded sum, 101.00412, would give 101.00. In the last row the product overflows a double, so
// the total is described as out of range and never adds up.
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalChecks,
    testing::Values(
        TotalCase{"add up", check_of({Goods("a", 54.99, 4), Goods("b", 134.90, 1)}), 35486, true,
                  "2 goods lines, total 354.86; the receipt says 354.86: they add up."},
        TotalCase{"one kopeck short", check_of({Goods("a", 54.99, 4)}), 21997, false,
                  "1 goods line, total 219.96; the receipt says 219.97: 0.01 missing from the "
                  "goods."},
        TotalCase{"one kopeck over", check_of({Goods("a", 54.99, 4)}), 21995, false,
                  "1 goods line, total 219.96; the receipt says 219.95: 0.01 more in the goods "
                  "than on the receipt."},
        // 1.035 x 53.90 = 55.7865 and 0.238 x 189.99 = 45.21762: lines round first
        TotalCase{"weighed goods", check_of({Goods("a", 53.90, 1.035), Goods("b", 189.99, 0.238)}),
                  10101, true,
                  "2 goods lines, total 101.01; the receipt says 101.01: they add up."},
        TotalCase{"half a kopeck rounds up", check_of({Goods("a", 0.01, 0.5)}), 1, true,
                  "1 goods line, total 0.01; the receipt says 0.01: they add up."},
        TotalCase{"unknown total", check_of({Goods("a", 1.5, 2)}), std::nullopt, true,
                  "1 goods line, total 3.00; the receipt's own total is not known."},
        TotalCase{"refund line", check_of({Goods("a", 10, 1), Goods("b", -2.5, 1)}), 750, true,
                  "2 goods lines, total 7.50; the receipt says 7.50: they add up."},
        TotalCase{"absurd amounts", check_of({Goods("a", 1e300, 1e300)}), 100, false,
                  "1 goods line, total out of range; the receipt says 1.00: they do not add up."}),
    [](const testing::TestParamInfo<TotalCase>& info) { return std::to_string(info.index); });

TEST(Kopecks, RoundingAndFormatting) {
    // Halves round away from zero: -0.005 is -0.5 kopecks and becomes -1, while 0.004999 is 0.4999
    // kopecks and becomes 0. NaN has no amount and gives nullopt.
    EXPECT_EQ(to_kopecks(55.7865), 5579);
    EXPECT_EQ(to_kopecks(-0.005), -1);
    EXPECT_EQ(to_kopecks(0.004999), 0);
    EXPECT_EQ(to_kopecks(std::nan("")), std::nullopt);
    EXPECT_EQ(format_kopecks(5), "0.05");
    EXPECT_EQ(format_kopecks(-123456), "-1234.56");
    EXPECT_EQ(format_kopecks(0), "0.00");
}

// total_member is JSON text, not a plain string: "5" becomes a number and a quoted pattern a
// string, so a test can also supply a member of the wrong type. Empty text leaves the member out.
std::string module_with_total(const std::string& total_member) {
    nlohmann::json document =
        nlohmann::json::parse(store_json("Shop", "[A-Z][a-z]+(?= )", "[0-9]+\\.[0-9]{2}(?= x)",
                                         "[0-9]+(?= pc)", "ITEMS\n", "TOTAL"));
    if (!total_member.empty())
        document["check_total_regex"] = nlohmann::json::parse(total_member);
    return document.dump();
}

TEST(PrintedTotal, OptionalMember) {
    TempHome home;
    const std::wstring receipt = L"ITEMS\nBread 1.20 x 2 pc\nTOTAL =2,40\n";
    Parser parser;

    // Without the member there is no printed total, yet the goods are still parsed.
    parser.set_module(home.add_store("none.json", module_with_total("")));
    EXPECT_EQ(parser.printed_total(receipt), std::nullopt);
    EXPECT_EQ(parser.parse(receipt).size(), 1u);

    // The lookbehind keeps "TOTAL =" out of the match, leaving "2,40"; the decimal comma is read
    // as a point. Text without a match gives nullopt rather than an error.
    parser.set_module(home.add_store("total.json", module_with_total("\"(?<=TOTAL =)[0-9,]+\"")));
    EXPECT_EQ(parser.printed_total(receipt), 2.4);
    EXPECT_EQ(parser.printed_total(L"no total here"), std::nullopt);

    // A member that is present but not a string, null included, fails as soon as the module is
    // built.
    for (const char* bad : {"5", "null", "[\"x\"]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StoreModule(home.add_store("bad.json", module_with_total(bad))),
                     nlohmann::json::type_error);
    }

    // Here the expression matches, but the matched word is not a number, which is an error and not
    // an unknown total.
    parser.set_module(home.add_store("letters.json", module_with_total("\"TOTAL\"")));
    EXPECT_THROW(parser.printed_total(receipt), std::invalid_argument);
    // An expression that does not compile passes set_module, which stands outside EXPECT_THROW,
    // and fails only when the total is looked for.
    parser.set_module(home.add_store("invalid.json", module_with_total("\"(\"")));
    EXPECT_THROW(parser.printed_total(receipt), std::runtime_error);
}

} // namespace
