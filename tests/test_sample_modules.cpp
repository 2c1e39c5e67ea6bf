// The store modules shipped in modules/stores, run on the sample receipts and
// on the text that recognition makes of such receipts.

#include "check/check.h"
#include "check/total_check.h"
#include "goods/goods.h"
#include "parser/module.h"
#include "parser/parser.h"
#include "reading/evaluation.h"
#include "utils/number.h"
#include "utils/utils.h"

#include "support/expected_goods.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The directory comes from a macro that must expand to something a std::string can be built from.
// A wrong name shows up only when the path is loaded.
std::string sample_module(const std::string& name) {
    return std::string(SUMTRAIL_SAMPLE_MODULES) + "/" + name;
}

// Bare file names: sample_module puts the directory in front. A module added to the directory
// joins the best-reading test by itself, but its display name and its own receipts need entries in
// the tests below.
const std::string common_layout = "common-layout.json";
const std::string corner_shop = "corner-shop.json";
const std::string three_line_items = "three-line-items.json";
const std::string discount_columns = "discount-columns.json";
const std::string unit_columns = "unit-columns.json";
const std::string numbered_lines = "numbered-lines.json";

// Every shipped module, in the order a directory of them is tried: by file name.
std::vector<std::string> shipped_modules() {
    std::vector<std::string> paths;
    // Entries are not filtered, so the directory must hold nothing but modules: the best-reading
    // test loads whatever is listed here.
    for (const auto& entry : std::filesystem::directory_iterator(SUMTRAIL_SAMPLE_MODULES))
        paths.push_back(entry.path().string());
    // directory_iterator promises no order. The paths share one directory prefix, so sorting them
    // whole sorts them by file name.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A new Parser for each call keeps one case's module out of the next. The receipt comes in as
// UTF-8 and is widened here, so callers pass file contents or literals unconverted.
std::vector<Goods> parse_with(const std::string& module, const std::string& receipt) {
    Parser parser;
    parser.set_module(sample_module(module));
    return parser.parse(from_utf8(receipt));
}

void expect_goods(const std::vector<Goods>& goods, const std::vector<ExpectedGoods>& expected) {
    // This check has to be fatal, because the loop indexes expected by the positions of goods. A
    // failed ASSERT leaves only this function, not the calling test, so callers make it their last
    // step.
    ASSERT_EQ(goods.size(), expected.size());
    for (std::size_t i = 0; i < goods.size(); ++i) {
        SCOPED_TRACE("goods record " + std::to_string(i + 1) + ": " + expected[i].name);
        EXPECT_EQ(goods[i].get_name(), expected[i].name);
        EXPECT_DOUBLE_EQ(goods[i].get_price_per_unit(), expected[i].price_per_unit);
        EXPECT_DOUBLE_EQ(goods[i].get_quantity(), expected[i].quantity);
    }
}

} // namespace

// A file that cannot be loaded throws from the constructor, which ends the test before any later
// name is compared.
TEST(SampleModules, EveryShippedModuleLoadsWithItsDisplayName) {
    EXPECT_EQ(StoreModule(sample_module(common_layout)).get_name(), L"Типовой кассовый чек");
    EXPECT_EQ(StoreModule(sample_module(corner_shop)).get_name(), L"Corner Shop");
    EXPECT_EQ(StoreModule(sample_module(three_line_items)).get_name(), L"Чек: товар в три строки");
    EXPECT_EQ(StoreModule(sample_module(discount_columns)).get_name(), L"Чек: колонки со скидкой");
    EXPECT_EQ(StoreModule(sample_module(unit_columns)).get_name(), L"Чек: колонки с единицами");
    EXPECT_EQ(StoreModule(sample_module(numbered_lines)).get_name(), L"Чек: нумерованные строки");
}

// A receipt in tests/data/receipts and the shipped module written for its
// layout.
struct SampleCase {
    // Base name without ".txt". It leads to the receipt text, the expected goods and the test's
    // name, so it must be unique in the list below.
    std::string receipt;
    std::string module;
};

// Googletest finds this by argument-dependent lookup, so it has to stand in the namespace of
// SampleCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.receipt << " with " << c.module;
}

class SampleReceipt : public testing::TestWithParam<SampleCase> {
protected:
    std::wstring text() const {
        return from_utf8(read_file(test_data("receipts/" + GetParam().receipt + ".txt")));
    }
};

TEST_P(SampleReceipt, ItsModuleFindsEveryExpectedGoodsRecord) {
    expect_goods(parse_with(GetParam().module,
                            read_file(test_data("receipts/" + GetParam().receipt + ".txt"))),
                 expected_goods("receipts/" + GetParam().receipt));
}

// The total printed on each sample is what its goods lines add up to, once
// each line is rounded to the kopeck as the register did.
TEST_P(SampleReceipt, PrintedTotalAgreesWithTheGoods) {
    Parser parser;
    parser.set_module(sample_module(GetParam().module));
    const std::optional<double> printed = parser.printed_total(text());
    // The optional is empty when the module finds no total, and the dereference below needs this
    // stop.
    ASSERT_TRUE(printed.has_value());
    Check check;
    for (const Goods& g : parser.parse(text()))
        check.add_goods(g);
    // Rounding decides whether the sum agrees: a line of 64.50 * 1.250 is 80.625 and is printed as
    // 80.63.
    const TotalCheck total(check, to_kopecks(*printed));
    EXPECT_TRUE(total.adds_up()) << total.describe();
}

// The sum pattern finds one sum per goods line, the one printed on it.
TEST_P(SampleReceipt, EveryLineAddsUpToItsPrintedSum) {
    const Evaluation e = evaluate(StoreModule(sample_module(GetParam().module)), text());
    ASSERT_TRUE(e.lines.available());
    EXPECT_TRUE(e.lines.all_add_up()) << e.lines.describe();
    const std::vector<ExpectedGoods> expected = expected_goods("receipts/" + GetParam().receipt);
    // Equal counts make the index below valid for both vectors. They also catch a sum that is
    // missed, or one found on a line that is no goods line.
    ASSERT_EQ(e.reading.sums.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A record without an expected sum is passed over here, though the count above still
        // includes it.
        if (expected[i].sum_kopecks) {
            EXPECT_EQ(to_kopecks(parse_amount(e.reading.sums[i].text)), expected[i].sum_kopecks)
                << "sum of line " << i + 1 << ": " << e.reading.sums[i].text;
        }
    }
}

// Trying every shipped module on a receipt, as a directory of modules is
// tried, picks one that reads it exactly right: no module reads another
// layout's receipt better than the module written for it.
TEST_P(SampleReceipt, BestOfAllShippedModulesReadsItRight) {
    const std::vector<std::string> modules = shipped_modules();
    // Filled in step with modules, one entry for each path in the same order, so the index from
    // best_reading fits both vectors.
    std::vector<std::optional<Evaluation>> evaluations;
    std::string readings;
    for (const std::string& path : modules) {
        evaluations.push_back(evaluate(StoreModule(path), text()));
        readings += "\n  " + path + ": " + describe_fit(*evaluations.back());
    }
    const std::optional<std::size_t> best = best_reading(evaluations);
    // Without a best reading there is nothing to index, so the test stops and prints how each
    // module fared.
    ASSERT_TRUE(best.has_value()) << readings;
    SCOPED_TRACE("chosen: " + modules[*best] + readings);
    const Evaluation& chosen = *evaluations[*best];
    EXPECT_EQ(chosen.fit(), Fit::total_adds_up);
    EXPECT_TRUE(chosen.lines.all_add_up()) << chosen.lines.describe();
    expect_goods(chosen.reading.goods, expected_goods("receipts/" + GetParam().receipt));
}

// Twenty-two receipts run through the four SampleReceipt tests, which makes 88 tests. The corner
// shop's module has no receipt here but still competes in BestOfAllShippedModulesReadsItRight. A
// new sample needs a text and expected goods under the same base name.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleReceipt,
    testing::Values(SampleCase{"dixy", common_layout}, SampleCase{"lenta", common_layout},
                    SampleCase{"common-layout-grocery", common_layout},
                    SampleCase{"common-layout-price-first", common_layout},
                    SampleCase{"common-layout-pharmacy", common_layout},
                    SampleCase{"common-layout-hypermarket", common_layout},
                    SampleCase{"three-line-items-market", three_line_items},
                    SampleCase{"three-line-items-fuel", three_line_items},
                    SampleCase{"three-line-items-beer", three_line_items},
                    SampleCase{"three-line-items-car-wash", three_line_items},
                    SampleCase{"discount-columns-discounter", discount_columns},
                    SampleCase{"discount-columns-weights", discount_columns},
                    SampleCase{"discount-columns-minimarket", discount_columns},
                    SampleCase{"discount-columns-fresh", discount_columns},
                    SampleCase{"unit-columns-supermarket", unit_columns},
                    SampleCase{"unit-columns-household", unit_columns},
                    SampleCase{"unit-columns-grocery", unit_columns},
                    SampleCase{"unit-columns-haberdashery", unit_columns},
                    SampleCase{"numbered-lines-store", numbered_lines},
                    SampleCase{"numbered-lines-bakery", numbered_lines},
                    SampleCase{"numbered-lines-kiosk", numbered_lines},
                    SampleCase{"numbered-lines-hardware", numbered_lines}),
    [](const testing::TestParamInfo<SampleCase>& info) {
        std::string name = info.param.receipt;
        // Googletest allows only letters, digits and underscores in these names:
        // "three-line-items-fuel" becomes "three_line_items_fuel". Receipts that differ only in
        // '-' and '_' would collide.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(SampleModules, PrintedTotalAsRecognitionReadsIt) {
    Parser parser;
    parser.set_module(sample_module(common_layout));
    // A blank before the sign, no blanks, blanks on both sides and a decimal comma: each spelling
    // must give the same number.
    for (const char* line : {"ИТОГ =853.56", "ИТОГ=853.56", "ИТОГ = 853.56", "ИТОГ =853,56"}) {
        SCOPED_TRACE(line);
        // The optional compares directly with a double, and an empty one equals no number, so a
        // total that is not found fails here instead of throwing.
        EXPECT_EQ(parser.printed_total(from_utf8(std::string("ПРИХОД\nЧАЙ\n1 x 853.56 =853.56\n") +
                                                 line + "\nБЕЗНАЛИЧНЫМИ =853.56\n")),
                  853.56);
    }
    // The same parser takes a second module, so the total must now come from that module's
    // pattern: 1.20 x 2 gives 2.40.
    parser.set_module(sample_module(corner_shop));
    EXPECT_EQ(parser.printed_total(L"Corner Shop\nITEMS\nBread 1.20 x 2 pc\nTOTAL 2.40\n"), 2.4);
}

// Only the count is compared here; the records themselves are checked by the "lenta" case above.
TEST(SampleModules, LentaSampleGivesFiftyGoods) {
    EXPECT_EQ(parse_with(common_layout, read_file(test_data("receipts/lenta.txt"))).size(), 50u);
}

TEST(SampleModules, CornerShopParsesTheWorkedExample) {
    const std::string receipt = "Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x 1 pc\n"
                                "TOTAL 3.35\n";
    // Pins the text of the example: 12 + 6 + 18 + 17 + 11 characters, line breaks included. Its
    // total holds as well: 1.20 x 2 + 0.95 = 3.35.
    ASSERT_EQ(from_utf8(receipt).size(), 64u);
    expect_goods(parse_with(corner_shop, receipt), {{"Bread", 1.2, 2}, {"Milk", 0.95, 1}});
}

// One goods record between the common head and tail, written the way a
// register prints it or the way recognition reads a photo of it.
struct LayoutCase {
    // Becomes the test's name unchanged, so it may hold only letters, digits and underscores, and
    // no two labels may be equal.
    std::string label;
    // Has no line break at the end, because the test adds one before the total line.
    std::string goods_lines;
    std::vector<ExpectedGoods> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

class CommonLayoutLine : public testing::TestWithParam<LayoutCase> {};

TEST_P(CommonLayoutLine, FindsNamePriceAndQuantity) {
    // The total is fixed at 14.38, which suits only the cases with 2 x 7.19. The other goods do
    // not add up to it, so parsing must return them without regard to the printed total.
    const std::string receipt = "ООО \"Магазин\"\nКАССОВЫЙ ЧЕК\nПРИХОД\n" + GetParam().goods_lines +
                                "\nИТОГ =14.38\nБЕЗНАЛИЧНЫМИ =14.38\nСПАСИБО ЗА ПОКУПКУ\n";
    expect_goods(parse_with(common_layout, receipt), GetParam().expected);
}

// "1 x 9.99 упаковка" looks like a quantity line but ends without a sum, so it must be taken as
// the name that "3 x 1.00 =3.00" prices. "2:18844 Бананы 1кг" loses its position "2:" and keeps
// the article 18844; the line under it has the price first, 64.50 for a quantity of 1.250. Blank
// lines and information lines must neither become goods nor end up in a name.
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
            "TrailingBlanksFromRecognition", "Хлеб\n1 x 30.79 =30.79  ", {{"Хлеб", 30.79, 1}}},
        LayoutCase{
            "NameWithoutItsTrailingBlanks", "Хлеб   \n1 x 30.79 =30.79", {{"Хлеб", 30.79, 1}}},
        LayoutCase{"VatLetterAfterTheSum",
                   "Хлеб\n1 X 15.00 =15.00 Б\nСок 1л\n1.000 X 44.90              ≡44.90_А",
                   {{"Хлеб", 15.0, 1}, {"Сок 1л", 44.9, 1}}},
        LayoutCase{"StarWithoutBlanks", "Хлеб\n2*7.19=14.38", {{"Хлеб", 7.19, 2}}},
        LayoutCase{"PriceFirstUnderPositionAndArticle",
                   "2:18844 Бананы 1кг\n        64.50 *   1.250≡               80.63 С\n"
                   "14*3051277 Сок яблочный 1л\n  89.99 * 2 =179.98",
                   {{"18844 Бананы 1кг", 64.5, 1.25}, {"3051277 Сок яблочный 1л", 89.99, 2}}},
        LayoutCase{"BlankLinesThatRecognitionPutsUnderAName",
                   "Хлеб\n\n1 x 30.79 =30.79\n\nСок 1л\n  \n\n1 x 44.90 =44.90",
                   {{"Хлеб", 30.79, 1}, {"Сок 1л", 44.9, 1}}},
        LayoutCase{"InformationLinesAreNoGoods",
                   "Хлеб\n1 x 30.79 =30.79\nПолучена скидка 10.00\nВаша выгода составила = 1.50\n"
                   "Сок 1л\n1 x 44.90 =44.90",
                   {{"Хлеб", 30.79, 1}, {"Сок 1л", 44.9, 1}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.label; });
