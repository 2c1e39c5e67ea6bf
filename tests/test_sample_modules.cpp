// The store modules shipped in modules/stores, run on the sample receipts and
// on the text that recognition makes of such receipts.

#include "check/check.h"
#include "check/total_check.h"
#include "goods/goods.h"
#include "parser/module.h"
#include "parser/parser.h"
#include "utils/utils.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string sample_module(const std::string& name) {
    return std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + name;
}

const std::string common_layout = "common-layout.json";
const std::string corner_shop = "corner-shop.json";

// Splits CSV text (RFC 4180) into records of fields: a field in double quotes
// may hold commas, line ends and doubled quotes; records end with CR LF or LF.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r')
                ++i;
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty() || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

double number(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    EXPECT_TRUE(in.eof() && !in.fail()) << "not a number: " << text;
    return value;
}

struct ExpectedGoods {
    std::string name;
    double price_per_unit;
    double quantity;
};

std::vector<Goods> parse_with(const std::string& module, const std::string& receipt) {
    Parser parser;
    parser.set_module(sample_module(module));
    return parser.parse(from_utf8(receipt));
}

void expect_goods(const std::vector<Goods>& goods, const std::vector<ExpectedGoods>& expected) {
    ASSERT_EQ(goods.size(), expected.size());
    for (std::size_t i = 0; i < goods.size(); ++i) {
        SCOPED_TRACE("goods record " + std::to_string(i + 1) + ": " + expected[i].name);
        EXPECT_EQ(goods[i].get_name(), expected[i].name);
        EXPECT_DOUBLE_EQ(goods[i].get_price_per_unit(), expected[i].price_per_unit);
        EXPECT_DOUBLE_EQ(goods[i].get_quantity(), expected[i].quantity);
    }
}

} // namespace

TEST(SampleModules, EveryShippedModuleLoadsWithItsDisplayName) {
    EXPECT_EQ(StoreModule(sample_module(common_layout)).get_name(), L"Типовой кассовый чек");
    EXPECT_EQ(StoreModule(sample_module(corner_shop)).get_name(), L"Corner Shop");
}

class SampleReceipt : public testing::TestWithParam<std::string> {};

TEST_P(SampleReceipt, CommonLayoutFindsEveryExpectedGoodsRecord) {
    const std::string base = "receipts/" + GetParam();
    const auto rows = read_csv(read_file(test_data(base + ".expected.csv")));
    ASSERT_GE(rows.size(), 2u);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"name", "price", "quantity"}));

    std::vector<ExpectedGoods> expected;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << "line " << i + 1 << " of the expected list";
        expected.push_back({rows[i][0], number(rows[i][1]), number(rows[i][2])});
    }
    expect_goods(parse_with(common_layout, read_file(test_data(base + ".txt"))), expected);
}

// The total printed on each sample is what its goods lines add up to, once
// each line is rounded to the kopeck as the register did.
TEST_P(SampleReceipt, PrintedTotalAgreesWithTheGoods) {
    const std::wstring text = from_utf8(read_file(test_data("receipts/" + GetParam() + ".txt")));
    Parser parser;
    parser.set_module(sample_module(common_layout));
    const std::optional<double> printed = parser.printed_total(text);
    ASSERT_TRUE(printed.has_value());
    Check check;
    for (const Goods& g : parser.parse(text))
        check.add_goods(g);
    const TotalCheck total(check, to_kopecks(*printed));
    EXPECT_TRUE(total.adds_up()) << total.describe();
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleReceipt, testing::Values("dixy", "lenta"));

TEST(SampleModules, PrintedTotalAsRecognitionReadsIt) {
    Parser parser;
    parser.set_module(sample_module(common_layout));
    for (const char* line : {"ИТОГ =853.56", "ИТОГ=853.56", "ИТОГ = 853.56", "ИТОГ =853,56"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(parser.printed_total(from_utf8(std::string("ПРИХОД\nЧАЙ\n1 x 853.56 =853.56\n") +
                                                 line + "\nБЕЗНАЛИЧНЫМИ =853.56\n")),
                  853.56);
    }
    parser.set_module(sample_module(corner_shop));
    EXPECT_EQ(parser.printed_total(L"Corner Shop\nITEMS\nBread 1.20 x 2 pc\nTOTAL 2.40\n"), 2.4);
}

TEST(SampleModules, LentaSampleGivesFiftyGoods) {
    EXPECT_EQ(parse_with(common_layout, read_file(test_data("receipts/lenta.txt"))).size(), 50u);
}

TEST(SampleModules, CornerShopParsesTheWorkedExample) {
    const std::string receipt = "Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x 1 pc\n"
                                "TOTAL 3.35\n";
    ASSERT_EQ(from_utf8(receipt).size(), 64u);
    expect_goods(parse_with(corner_shop, receipt), {{"Bread", 1.2, 2}, {"Milk", 0.95, 1}});
}

// One goods record between the common head and tail, written the way a
// register prints it or the way recognition reads a photo of it.
struct LayoutCase {
    std::string label;
    std::string goods_lines;
    std::vector<ExpectedGoods> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

class CommonLayoutLine : public testing::TestWithParam<LayoutCase> {};

TEST_P(CommonLayoutLine, FindsNamePriceAndQuantity) {
    const std::string receipt = "ООО \"Магазин\"\nКАССОВЫЙ ЧЕК\nПРИХОД\n" + GetParam().goods_lines +
                                "\nИТОГ =14.38\nБЕЗНАЛИЧНЫМИ =14.38\nСПАСИБО ЗА ПОКУПКУ\n";
    expect_goods(parse_with(common_layout, receipt), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, CommonLayoutLine,
    testing::Values(
        LayoutCase{
            "LatinXWithBlanks", "Молоко 3,2% 1л\n2 x 7.19 =14.38", {{"Молоко 3,2% 1л", 7.19, 2}}},
        LayoutCase{"CyrillicXWithBlanks",
                   "Молоко 3,2% 1л\n2 х 7.19 =14.38",
                   {{"Молоко 3,2% 1л", 7.19, 2}}},
        LayoutCase{"CyrillicXWithoutBlankBefore",
                   "Молоко 3,2% 1л\n2х 7.19 =14.38",
                   {{"Молоко 3,2% 1л", 7.19, 2}}},
        LayoutCase{"LatinXWithoutBlankBefore",
                   "Молоко 3,2% 1л\n2x 7.19 =14.38",
                   {{"Молоко 3,2% 1л", 7.19, 2}}},
        LayoutCase{
            "NoBlankBeforeTheSum", "Молоко 3,2% 1л\n2 х 7.19=14.38", {{"Молоко 3,2% 1л", 7.19, 2}}},
        LayoutCase{"DecimalCommasReadFromAPhoto",
                   "Молоко 3,2% 1л\n2 х 7,19 =14,38",
                   {{"Молоко 3,2% 1л", 7.19, 2}}},
        LayoutCase{"WeightWithThreeDecimals",
                   "Черешня вес 1кг\n0.458 х 179.99 =82.44",
                   {{"Черешня вес 1кг", 179.99, 0.458}}},
        LayoutCase{"NameWithXBetweenNumbers",
                   "Пакет 40х60 см 2x3 шт\n1 x 6.99 =6.99\nЁлка \"Ёжик\" 2 x 3.50 руб\n"
                   "2 x 7.39 =14.78",
                   {{"Пакет 40х60 см 2x3 шт", 6.99, 1}, {"Ёлка \"Ёжик\" 2 x 3.50 руб", 7.39, 2}}},
        LayoutCase{"NameThatLooksLikeAQuantityLine",
                   "1 x 9.99 упаковка\n3 x 1.00 =3.00",
                   {{"1 x 9.99 упаковка", 1.0, 3}}},
        LayoutCase{
            "TrailingBlanksFromRecognition", "Хлеб\n1 x 30.79 =30.79  ", {{"Хлеб", 30.79, 1}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.label; });
