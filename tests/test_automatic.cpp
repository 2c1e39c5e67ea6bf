// The automatic reading: receipts of every layout that registers print, read
// without a store module and confirmed by their arithmetic.

#include "automatic/automatic_reading.h"
#include "check/total_check.h"
#include "utils/utils.h"

#include "support/expected_goods.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The reading, line by line, for failure messages.
std::string describe(const AutomaticReading& r) {
    // Each entry starts with a newline, so the result can follow a receipt's name in a trace or
    // stand alone. The casts print Confirmation and Reason as plain integers; a number in a
    // failure message has to be looked up in the order of the enum's declaration.
    std::ostringstream out;
    // A goods line may have no sum, since sum_kopecks is optional; "?" marks that case and keeps
    // it apart from a sum of 0.
    for (const GoodsLine& g : r.lines)
        out << "\n  goods " << g.first_line << "-" << g.last_line << " [" << g.goods.get_name()
            << "] " << g.goods.get_quantity() << " x " << g.goods.get_price_per_unit() << " = "
            << (g.sum_kopecks ? format_kopecks(*g.sum_kopecks) : "?") << " confirmed "
            << static_cast<int>(g.confirmation);
    // Line numbers are printed as the reading holds them. They count from 0, as the unread lists
    // in the tables of cases do, so the two can be compared directly, while an editor shows one
    // more.
    for (const UnreadLine& u : r.unread)
        out << "\n  unread " << u.line << " (" << static_cast<int>(u.reason) << "): " << u.text;
    // A total that was not found prints as "none", which is a different outcome from a total of 0.
    // The discount is printed raw in kopecks, so 7580 here stands beside a total written in
    // roubles.
    out << "\n  total " << (r.total_kopecks ? format_kopecks(*r.total_kopecks) : "none")
        << ", discount " << r.discount_kopecks << (r.adds_up() ? ", adds up" : ", does not add up");
    return out.str();
}

// Every goods line exactly as expected, each confirmed by its own arithmetic,
// nothing unread, and the goods add up to the receipt's total.
void expect_read_exactly(const std::string& receipt) {
    // The reader takes wide text, hence the conversion from UTF-8. The optional arguments are left
    // at their defaults here, while the tables with a `recognised` field pass it on.
    const AutomaticReading r =
        read_automatically(from_utf8(read_file(test_data(receipt + ".txt"))));
    const std::vector<ExpectedGoods> expected = expected_goods(receipt);
    // The trace is set after the reading and before the first check, so a failure below, the count
    // included, shows the whole reading. Its text is built on passing runs too.
    SCOPED_TRACE(receipt + describe(r));
    // This has to be an ASSERT: the loop indexes r.lines by the expected count, and a shorter
    // reading would be read past its end. It leaves this helper only, not the calling test, which
    // is enough as long as the call is the last thing that test does.
    ASSERT_EQ(r.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GoodsLine& g = r.lines[i];
        SCOPED_TRACE("goods line " + std::to_string(i + 1) + ": " + expected[i].name);
        EXPECT_EQ(g.goods.get_name(), expected[i].name);
        // Prices and quantities are doubles that may come from parsing or division, so they are
        // compared within a few units in the last place. Sums are whole kopecks and are compared
        // exactly.
        EXPECT_DOUBLE_EQ(g.goods.get_price_per_unit(), expected[i].price_per_unit);
        EXPECT_DOUBLE_EQ(g.goods.get_quantity(), expected[i].quantity);
        // The expected goods of these receipts may carry no sum. Then the sum is left unchecked
        // here, though the line still has to be confirmed by its own arithmetic.
        if (expected[i].sum_kopecks) {
            EXPECT_EQ(g.sum_kopecks, expected[i].sum_kopecks);
        }
        // Confirmation through the receipt's total is not enough for these receipts: a line that
        // loses its unit price fails here even when its name and numbers are right.
        EXPECT_EQ(g.confirmation, Confirmation::own_arithmetic);
    }
    // The count above catches missing and extra goods lines; this catches a row the reader set
    // aside as possible goods while still reading the expected ones.
    EXPECT_TRUE(r.unread.empty());
    EXPECT_TRUE(r.adds_up());
}

// The parameter is a name without folder or extension. For "dixy" the text comes from
// receipts/dixy.txt below tests/data, and the expected goods are looked up under "receipts/dixy",
// so a new entry needs both.
class ModuleReceipts : public testing::TestWithParam<const char*> {};

TEST_P(ModuleReceipts, EveryGoodsLineIsReadAsItsModuleReadsIt) {
    expect_read_exactly(std::string("receipts/") + GetParam());
}

// googletest accepts only letters, digits and underscores in a parameter's name and stops on a
// duplicate. Dashes are the one thing replaced: "three-line-items-car-wash" becomes
// "three_line_items_car_wash". A file name with a dot or a blank would need more than this.
std::string file_title(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The instantiation's prefix and the title make up the name to filter by, for instance
// Shipped/ModuleReceipts.EveryGoodsLineIsReadAsItsModuleReadsIt/dixy.
INSTANTIATE_TEST_SUITE_P(
    Shipped, ModuleReceipts,
    testing::Values("dixy", "lenta", "common-layout-grocery", "common-layout-price-first",
                    "common-layout-pharmacy", "common-layout-hypermarket",
                    "three-line-items-market", "three-line-items-fuel", "three-line-items-beer",
                    "three-line-items-car-wash", "discount-columns-discounter",
                    "discount-columns-weights", "discount-columns-minimarket",
                    "discount-columns-fresh", "unit-columns-supermarket", "unit-columns-household",
                    "unit-columns-grocery", "unit-columns-haberdashery", "numbered-lines-store",
                    "numbered-lines-bakery", "numbered-lines-kiosk", "numbered-lines-hardware"),
    file_title);

// A receipt of tests/data/automatic (see its README) and what reading it
// gives besides its expected goods.
struct AutomaticCase {
    // Name below tests/data/automatic without its extension, and the source of the test's title.
    // The cases fill this struct by position, so a new field belongs at the end: one put in the
    // middle would silently shift the values of cases that already name later fields.
    const char* receipt;
    // Goods lines (0-based) that print no unit price, so that only the
    // receipt's total confirms them.
    std::vector<std::size_t> by_total = {};
    // Text lines (0-based) named as unread, and why.
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread = {};
    // In kopecks, so 7580 means 75.80 roubles. The default is an expectation as well: a case that
    // leaves it out demands that no discount was counted.
    long long discount_kopecks = 0;
    // Text recognition made the text.
    bool recognised = false;
    // Goods lines that nothing confirms: they print no unit price, and the
    // goods miss the total.
    std::vector<std::size_t> by_nothing = {};
};

// googletest finds this overload by the argument's type, so it has to stay in the same namespace
// as the struct. Without it a failing case would be printed as a dump of the struct's bytes
// instead of the receipt's name.
void PrintTo(const AutomaticCase& c, std::ostream* out) {
    *out << c.receipt;
}

// Three instantiations feed this fixture: Layouts, LaterFaults and PhotoText. A stricter check in
// the test body therefore applies to typed and recognised receipts alike.
class AutomaticReceipts : public testing::TestWithParam<AutomaticCase> {};

TEST_P(AutomaticReceipts, EveryGoodsLineIsReadAndNoneInvented) {
    const AutomaticCase& c = GetParam();
    // The same string serves as the path of the text, once ".txt" is added, and as the key of the
    // expected goods, so "operator-page" is looked up as "automatic/operator-page" in both places.
    const std::string receipt = std::string("automatic/") + c.receipt;
    // The second argument is passed empty only to reach the third, which tells the reader whether
    // the text came from recognition and so may have its numbers repaired.
    const AutomaticReading r = read_automatically(from_utf8(read_file(test_data(receipt + ".txt"))),
                                                  std::nullopt, c.recognised);
    const std::vector<ExpectedGoods> expected = expected_goods(receipt);
    SCOPED_TRACE(receipt + describe(r));
    // Both a lost and an invented line end the test here, before the loop indexes the reading by
    // the expected count.
    ASSERT_EQ(r.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GoodsLine& g = r.lines[i];
        SCOPED_TRACE("goods line " + std::to_string(i + 1) + ": " + expected[i].name);
        EXPECT_EQ(g.goods.get_name(), expected[i].name);
        EXPECT_DOUBLE_EQ(g.goods.get_price_per_unit(), expected[i].price_per_unit);
        EXPECT_DOUBLE_EQ(g.goods.get_quantity(), expected[i].quantity);
        // Unlike the module receipts above, the sum is compared without a condition: if the
        // expected goods hold no sum, the reading must hold none either.
        EXPECT_EQ(g.sum_kopecks, expected[i].sum_kopecks);
        const bool by_total =
            std::find(c.by_total.begin(), c.by_total.end(), i) != c.by_total.end();
        const bool by_nothing =
            std::find(c.by_nothing.begin(), c.by_nothing.end(), i) != c.by_nothing.end();
        // An index in neither list must be confirmed by its own arithmetic, so a case without
        // lists is the strictest one. If an index stood in both, by_nothing would win. For
        // "old-register" the indices 0 to 4 expect receipt_total; for "photo-old-register-spoilt"
        // 0 to 2 expect none.
        EXPECT_EQ(g.confirmation, by_nothing ? Confirmation::none
                                  : by_total ? Confirmation::receipt_total
                                             : Confirmation::own_arithmetic);
    }
    // Collecting the pairs first compares the whole list in one step, so a missing, extra or
    // reordered entry and a changed reason all fail, and both lists are printed.
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread;
    for (const UnreadLine& u : r.unread)
        unread.emplace_back(u.line, u.reason);
    EXPECT_EQ(unread, c.unread);
    EXPECT_EQ(r.discount_kopecks, c.discount_kopecks);
    // This ties two facts together: a case with an unread row must miss the total, and a case
    // without one must add up. For "broken-line" the row at index 6 is named, so the rest must
    // fall short. A receipt that balances in spite of an unread row, or misses its total with
    // nothing unread, can't be described by this table.
    EXPECT_EQ(r.adds_up(), c.unread.empty());
}

// Titles have to be unique within one instantiation only. That is why "discount-columns-weights"
// can stand both here and among the module receipts, where it names another file.
std::string case_title(const testing::TestParamInfo<AutomaticCase>& info) {
    std::string name = info.param.receipt;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

using Reason = UnreadLine::Reason;

// Empty braces are placeholders on the way to a later field. {"discount-taken-off", {}, {}, 7580}
// expects no line confirmed by the total, nothing unread and 75.80 taken off;
// {"recognised-faults", {}, {}, 0, true} goes on to the flag for recognised text.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AutomaticReceipts,
    testing::Values(
        AutomaticCase{"app-rows-cafe"}, AutomaticCase{"operator-page"},
        AutomaticCase{"old-register", {0, 1, 2, 3, 4}}, AutomaticCase{"numbered-vat"},
        AutomaticCase{"price-and-quantity"}, AutomaticCase{"fuel-three-lines"},
        AutomaticCase{"discount-taken-off", {}, {}, 7580}, AutomaticCase{"price-first-columns"},
        AutomaticCase{"broken-line", {}, {{6, Reason::does_not_add_up}}},
        AutomaticCase{"row-without-price", {}, {{6, Reason::unconfirmed}}},
        AutomaticCase{"delivery-app"},
        // Written after the reading was finished (README).
        AutomaticCase{"pharmacy-to-pay"}, AutomaticCase{"canteen-rows"},
        AutomaticCase{"discount-columns-weights"}, AutomaticCase{"fuel-pump-between"},
        AutomaticCase{"numbered-apostrophes"}, AutomaticCase{"recognised-faults", {}, {}, 0, true},
        AutomaticCase{"old-register-subtotal", {0, 1, 2, 3, 4, 5}, {}, 2000},
        AutomaticCase{"discount-in-words", {}, {}, 15000},
        AutomaticCase{"line-discounts", {}, {}, 5365}, AutomaticCase{"units-pharmacy"},
        AutomaticCase{"units-hardware"}, AutomaticCase{"online-shop-fields"},
        AutomaticCase{"marketplace-fields"}, AutomaticCase{"delivery-counts", {0, 1, 2, 3, 4}},
        AutomaticCase{"old-register-wrapped", {0, 1, 2, 3, 4}},
        AutomaticCase{"old-register-sections", {0, 1, 2, 3, 4}},
        // Written after the second round was finished (README).
        AutomaticCase{"later-old-register-discount", {0, 1, 2, 3, 4}, {}, 1715},
        AutomaticCase{"later-card-discount-columns", {}, {}, 12000},
        AutomaticCase{"later-pharmacy-units"}, AutomaticCase{"later-online-fields"},
        AutomaticCase{"later-delivery-rub", {0, 1, 2, 3}},
        AutomaticCase{"later-line-discounts", {}, {}, 9370},
        AutomaticCase{"later-old-register-wraps", {0, 1, 2, 3, 4}},
        AutomaticCase{"later-subtotal-and-code"},
        AutomaticCase{"after-old-register-date", {0, 1, 2, 3, 4, 5}},
        AutomaticCase{"after-marketplace-weight"},
        AutomaticCase{"after-delivery-glued", {0, 1, 2, 3}},
        AutomaticCase{"after-column-discounts", {}, {}, 11232},
        AutomaticCase{"after-subtotal-coupon", {}, {}, 3000}),
    case_title);

// Receipts of the kinds in which a later set of receipts showed faults.
INSTANTIATE_TEST_SUITE_P(
    LaterFaults, AutomaticReceipts,
    testing::Values(AutomaticCase{"coupon-lines", {}, {}, 9590},
                    AutomaticCase{"coupon-rows", {}, {}, 5000}, AutomaticCase{"marking-tags"},
                    AutomaticCase{"register-line-heading"}, AutomaticCase{"marketplace-suppliers"},
                    AutomaticCase{"wrapped-names", {}, {}, 3019},
                    AutomaticCase{"currency-electronics"}, AutomaticCase{"currency-words"},
                    AutomaticCase{"positions-articles"},
                    AutomaticCase{"delivery-count-header", {0, 1, 2, 3, 4, 5}}),
    case_title);

// Photos' text as recognition breaks its numbers, written after the reading
// of such text was finished (README).
INSTANTIATE_TEST_SUITE_P(
    PhotoText, AutomaticReceipts,
    testing::Values(
        AutomaticCase{"photo-two-lines-broken", {}, {}, 0, true},
        AutomaticCase{
            "photo-old-register-spoilt", {}, {{9, Reason::incomplete}}, 0, true, {0, 1, 2}},
        AutomaticCase{"photo-app-rows-spoilt",
                      {},
                      {{4, Reason::does_not_add_up}, {6, Reason::does_not_add_up}},
                      0,
                      true}),
    case_title);

// Short receipts whose rows the receipt's total, their own labels or the
// lines around them decide.
struct RowCase {
    // Also becomes the test's name through title_of, so two titles in one table must still differ
    // once their punctuation and blanks have turned into underscores.
    const char* title;
    // Handed to the reader as it stands, with no file behind it. Rows are separated by \n and
    // counted from 0, which is how the indices in `unread` are to be worked out.
    std::wstring text;
    // Name and sum of each goods line, "?" after the name where nothing
    // confirms it.
    std::vector<std::pair<std::string, long long>> goods;
    // Left empty, this demands that nothing was named, so a row that should be passed over in
    // silence, such as a matched cancel line, needs no entry of its own.
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread = {};
    // Text recognition made the text.
    bool recognised = false;
};

void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.title;
}

// Compares names, sums, the mark for no confirmation and the unread rows. Quantity, unit price and
// the discount are not looked at here; cases about those belong to Orders, Changes or
// AutomaticReceipts.
class Rows : public testing::TestWithParam<RowCase> {};

TEST_P(Rows, AreReadOrNamed) {
    const RowCase& c = GetParam();
    const AutomaticReading r = read_automatically(c.text, std::nullopt, c.recognised);
    SCOPED_TRACE(describe(r));
    // Name and confirmation are folded into one string so that a plain vector comparison covers
    // both. "Чай?" means that nothing confirmed the line; confirmation by its own arithmetic and
    // by the total look the same here. A goods line without a sum appears as 0, which would stand
    // out against the expected kopecks.
    std::vector<std::pair<std::string, long long>> goods;
    for (const GoodsLine& g : r.lines)
        goods.emplace_back(g.goods.get_name() + (g.confirmation == Confirmation::none ? "?" : ""),
                           g.sum_kopecks.value_or(0));
    EXPECT_EQ(goods, c.goods);
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread;
    for (const UnreadLine& u : r.unread)
        unread.emplace_back(u.line, u.reason);
    EXPECT_EQ(unread, c.unread);
}

// The cast is needed because std::isalnum is undefined for negative values, which plain char can
// hold for bytes beyond ASCII. Each rejected byte gives its own underscore: "typed: a digit too
// many" becomes "typed__a_digit_too_many".
std::string title_of(const char* title) {
    std::string name;
    for (const char ch : std::string(title))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// Names each case of a table by its title.
struct ByTitle {
    // The call operator is the template, not the struct, so one ByTitle() serves tables of
    // different case types: the type is deduced from the argument. The one requirement is a member
    // `title` that converts to const char*.
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return title_of(info.param.title);
    }
};

const RowCase row_cases[] = {
    {"labelled fields that do not add up",
     L"Наушники\nТОВАР\nЦена 799.00  Кол-во 2  Стоимость 799.00\nЧехол\nЦена 349.00  Кол-во 1  "
     L"Стоимость 349.00\nИтого 1148.00\n",
     {{"Чехол", 34900}},
     {{2, UnreadLine::Reason::does_not_add_up}}},
    {"a letter glued to digits in a name, and a total the goods miss",
     L"Лампа светодиодная E27 11Вт 119.00 1 119.00\nБатарейки АА 4шт 249.00 1 249.00\n"
     L"Скидка по акции\nИТОГО 350.00\n",
     {{"Лампа светодиодная E27 11Вт", 11900}, {"Батарейки АА 4шт", 24900}}},
    {"recognition faults in the numbers, and a total the goods miss",
     L"Батон нарезной 45.0О 1 45.0О\nМолоко 3,2% 79.90 2 159.80\nИТОГО 300.00\n",
     {{"Батон нарезной?", 4500}, {"Молоко 3,2%", 15980}},
     {},
     true},
    {"a goods line the register cancelled",
     L"ХЛЕБ =27.00\nСТОРНО =27.00\nМОЛОКО =34.90\nИТОГ =34.90\n",
     {{"МОЛОКО", 3490}}},
    {"a cancel line of no goods line above",
     L"ХЛЕБ =27.00\nСТОРНО =50.00\nМОЛОКО =34.90\nИТОГ =61.90\n",
     {{"ХЛЕБ", 2700}, {"МОЛОКО", 3490}}},
    {"a total that goes on to its VAT",
     L"Хлеб 45.50 1 45.50\nПакет =5.00\nИтого: 50.50 в т.ч. НДС 20% 8.42\n",
     {{"Хлеб", 4550}, {"Пакет", 500}}},
    {"a count that does not divide the sum",
     L"3 × Соус сырный 100,00 ₽\n1 × Хлеб 45,00 ₽\nИтого 145,00 ₽\n",
     {{"Хлеб?", 4500}},
     {{0, UnreadLine::Reason::unconfirmed}}},
    {"a weight that does not divide the sum",
     L"0.3 × Сыр Гауда 100,00 ₽\n1 × Хлеб 45,00 ₽\nИтого 145,00 ₽\n",
     {{"Хлеб?", 4500}},
     {{0, UnreadLine::Reason::unconfirmed}}},
    {"a number of the name before the sum",
     L"1 × Набор 6 420,00 ₽\n1 × Чай 100,00 ₽\nИтого 520,00 ₽\n",
     {{"Набор 6", 42000}, {"Чай", 10000}}},
    {"thousands before the sum",
     L"1 × Набор 6 420,00 ₽\n1 × Чай 100,00 ₽\nИтого 6 520,00 ₽\n",
     {{"Набор", 642000}, {"Чай", 10000}}},
    {"an old register's coupon that the total takes off",
     L"ХЛЕБ =27.00\nКУПОН 2024-ТОМСК-5 =-5.00\nМОЛОКО =34.90\nИТОГ =56.90\n",
     {{"ХЛЕБ", 2700}, {"МОЛОКО", 3490}}},
    {"a return in a delivery app's rows",
     L"2 × Шаурма классическая 420,00 ₽\n1 × Возврат: соус -45,00 "
     L"₽\nИтого "
     L"375,00 "
     L"₽\n",
     {{"Шаурма классическая?", 42000}}},
    {"a row's price and sum with a currency sign",
     L"Кабель USB-C 199,00 ₽   1   199,00 ₽\nИтого 199,00 ₽\n",
     {{"Кабель USB-C", 19900}}},
    {"the letter recognition reads for the currency sign",
     L"Кабель USB-C\n199,00 Р x 1   199,00 Р\nИтого 199,00 Р\n",
     {{"Кабель USB-C", 19900}}},
    {"labelled fields with a currency sign",
     L"Наушники TWS\nЦена: 2\u00a0490,00 ₽\nКоличество: 1\nСумма: "
     L"2\u00a0490,00 "
     L"₽\nИтого: "
     L"2\u00a0490,00 "
     L"₽\n",
     {{"Наушники TWS", 249000}}},
    {"a currency glued to the amounts",
     L"Чехол\n349.00р. * 2 = 698.00р.\nИТОГО 698.00р.\n",
     {{"Чехол", 69800}}},
    {"the total's amount below it with its currency",
     L"Чехол\n349,00 руб. x 2 = 698,00 руб.\nМОЛОКО =34.90\nИТОГО К ОПЛАТЕ:\n732,90 руб.\n",
     {{"Чехол", 69800}, {"МОЛОКО", 3490}}},
    {"position numbers before article codes",
     L"1 OC90 Фильтр масляный   689.00 X 1 = 689.00\n2 550046759 Масло 5W-30 4л   3450.00 X 1 = "
     L"3450.00\nИТОГО 4139.00\n",
     {{"OC90 Фильтр масляный", 68900}, {"550046759 Масло 5W-30 4л", 345000}}},
    {"numbers before names that do not rise",
     L"5 OC90 Фильтр масляный   689.00 X 1 = 689.00\n3 H7 Лампа 12V   390.00 X 2 = 780.00\nИТОГО "
     L"1469.00\n",
     {{"5 OC90 Фильтр масляный", 68900}, {"3 H7 Лампа 12V", 78000}}},
    {"a count of the goods above them",
     L"Всего позиций: 2\n2 × Шаурма классическая 420,00 ₽\n1 × "
     L"Лаваш "
     L"45,00 "
     L"₽\nИтого "
     L"465,00 "
     L"₽\n",
     {{"Шаурма классическая", 42000}, {"Лаваш", 4500}}},
    {"a header's total column on a line of its own",
     L"ЧЕК 12\nНАИМЕНОВАНИЕ           СУММА\n                        ИТОГ\nХЛЕБ =27.00\nМОЛОКО "
     L"=34.90\nИТОГ =61.90\n",
     {{"ХЛЕБ", 2700}, {"МОЛОКО", 3490}}},
    {"either sum and no total to tell",
     L"1 × Набор 6 420,00 ₽\n1 × Чай 100,00 ₽\n",
     {{"Чай?", 10000}},
     {{0, UnreadLine::Reason::unconfirmed}}},
    {"a VAT amount after the sum",
     L"1. Молоко 80.00 * 2 = 160.00 НДС 10% =14.55\nИТОГ =160.00\n",
     {{"Молоко", 16000}}},
    {"a VAT amount apart after the sum",
     L"Кефир 1% 2 X 45.50 =91.00   НДС 10%   8.27\nИТОГ 91.00\n",
     {{"Кефир 1%", 9100}}},
    {"a product whose sum is on no line",
     L"1. Молоко 80.00 * 2\n=160.00 -10.00 =150.00\nИТОГ =150.00\n",
     {},
     {{0, UnreadLine::Reason::no_sum}}},
    {"a letter in a typed sum",
     L"Молоко\n2 X 79.90 =159.8О\nИТОГ =159.80\n",
     {},
     {{1, UnreadLine::Reason::no_sum}}},
    {"a typed price without its point",
     L"Хлеб\n2 X 4550 =91.00\nИТОГ =91.00\n",
     {},
     {{1, UnreadLine::Reason::does_not_add_up}}},
    {"a name with a size",
     L"Саморез 3.5x35\n1 X 5.00 =5.00\nИТОГ =5.00\n",
     {{"Саморез 3.5x35", 500}}},
    {"a dash before the quantity",
     L"Круассан — 2 шт × 95,00 = 190,00\nИтого 190,00\n",
     {{"Круассан", 19000}}},
    {"a minus glued to the quantity and sum",
     L"Хлеб\n1 X 30.00 =30.00\nМолоко\n-1 X 80.00 =-80.00\nИТОГ =30.00\n",
     {{"Хлеб", 3000}}},
    {"a minus apart before the quantity and sum",
     L"Хлеб\n1 X 30.00 =30.00\nМолоко\n- 1 X 80.00 = - 80.00\nИТОГ =30.00\n",
     {{"Хлеб", 3000}}},
    {"a minus on the quantity only",
     L"Хлеб\n1 X 30.00 =30.00\nМолоко\n-1 X 80.00 =80.00\nИТОГ =30.00\n",
     {{"Хлеб", 3000}},
     {{3, UnreadLine::Reason::does_not_add_up}}},
    {"a cancel line without an amount over the line it takes back",
     L"Хлеб\n1 X 30.00 =30.00\nСТОРНО\n1 X 80.00 =80.00\nИТОГ =30.00\n",
     {{"Хлеб", 3000}}},
    {"a cancel line without an amount over a name",
     L"Хлеб\n1 X 30.00 =30.00\nСторно\nМолоко\n2 X 40.00 =80.00\nКефир\n1 X 55.00 "
     L"=55.00\nИТОГ =85.00\n",
     {{"Хлеб", 3000}, {"Кефир", 5500}}},
};

// Counts must give a price in whole kopecks: 3 × at 100,00 would make 33.33 and a remainder, so
// that row is named, and the bread beside it gets "?" because 45.00 alone misses the total of
// 145.00. Labelled fields are held to their product too: 799.00 × 2 is 1598.00, not the printed
// 799.00, so row 2 is named.
INSTANTIATE_TEST_SUITE_P(Apps, Rows, testing::ValuesIn(row_cases), ByTitle());

// Written after the fourth round was finished and read without changing it.
const std::wstring numbered_with_vat =
    L"КАССОВЫЙ ЧЕК\n1. Кефир 2,5% 900г  95.90 * 2 = 191.80 НДС 10% =17.44\n2. Батон нарезной  "
    L"48.50 * 1 = 48.50 НДС 10% =4.41\n3. Шоколад Аленка  112.00 * 3 = 363.00 НДС 20% "
    L"=60.50\nИТОГ =576.30\n";
// The eggs are printed as 239.30, but 2 × 119.90 is 239.80. The total sides with the product:
// 89.90 + 239.80 + 92.29 = 421.99, with the bag under СТОРНО left out. Read as typed, the eggs'
// numbers at index 5 are named; read as recognised, the sum becomes 239.80.
const std::wstring register_with_cancel =
    L"КАССОВЫЙ ЧЕК\nПРИХОД\nСметана 15% 300г\n1.000 X 89.90 ≡89.90_Б\nЯйцо С1 10шт\n2.000 X "
    L"119.90 ≡239.30_Б\nСТОРНО\nПакет майка\n1.000 X 7.00 ≡7.00_А\nОгурцы вес\n0.486 X "
    L"189.90 ≡92.29_Б\nИТОГ ≡421.99\n";
// Each line multiplies correctly, yet 129.00 + 698.00 + 65.00 is 892.00 against a printed total of
// 957.00. So the lines are right in themselves and the total alone speaks against them.
const std::wstring total_missed =
    L"Чай черный 100г\n1 X 129.00 =129.00\nКофе молотый\n2 X 349.00 =698.00\nПеченье\n1 X "
    L"65.00 =65.00\nИТОГО =957.00\n";

// The same texts run as typed and as recognised to show what the flag changes. In
// numbered_with_vat 112.00 * 3 is 336.00, printed 363.00, and two digits differ, so the row is
// named either way. For recognised text a missed total also withdraws confirmation from quantity 1
// lines, whose price and sum merely repeat each other: bread and biscuits get "?", while 2 ×
// 349.00 = 698.00 keeps its own.
const RowCase later_rows[] = {
    {"typed numbered lines with VAT and a typo",
     numbered_with_vat,
     {{"Кефир 2,5% 900г", 19180}, {"Батон нарезной", 4850}},
     {{3, Reason::does_not_add_up}}},
    {"recognised numbered lines with VAT and a misread",
     numbered_with_vat,
     {{"Кефир 2,5% 900г", 19180}, {"Батон нарезной?", 4850}},
     {{3, Reason::does_not_add_up}},
     true},
    {"typed register lines with a cancel and a misread",
     register_with_cancel,
     {{"Сметана 15% 300г", 8990}, {"Огурцы вес", 9229}},
     {{5, Reason::does_not_add_up}}},
    {"recognised register lines with a cancel and a misread",
     register_with_cancel,
     {{"Сметана 15% 300г", 8990}, {"Яйцо С1 10шт", 23980}, {"Огурцы вес", 9229}},
     {},
     true},
    {"typed lines whose total the goods miss",
     total_missed,
     {{"Чай черный 100г", 12900}, {"Кофе молотый", 69800}, {"Печенье", 6500}}},
    {"recognised lines whose total the goods miss",
     total_missed,
     {{"Чай черный 100г?", 12900}, {"Кофе молотый", 69800}, {"Печенье?", 6500}},
     {},
     true},
    {"a returned deposit with the minus apart",
     L"Вода 1,5л\n1 X 45.00 =45.00\nВозврат тары\n- 1 X 5.00 = - 5.00\nХлеб\n2 X 30.00 "
     L"=60.00\nИТОГ =100.00\n",
     {{"Вода 1,5л", 4500}, {"Хлеб", 6000}}},
};

// A second prefix for the Rows fixture, which must differ from Apps. The same prefix can be used
// again for Orders because prefixes have to be distinct only within one fixture.
INSTANTIATE_TEST_SUITE_P(WrittenAfter, Rows, testing::ValuesIn(later_rows), ByTitle());

// Price and quantity that both look like money add up either way round:
// something on the receipt must say which is which, or the line is unread.
struct OrderCase {
    // Used as the test's name and as the text printed for a failing parameter, so it should say
    // what on the receipt decides the order.
    const char* title;
    std::wstring text;
    // Name, quantity and price of each goods line.
    std::vector<std::tuple<std::string, double, double>> goods;
    // Holds row indices without reasons, unlike the other tables: a case here passes whatever
    // reason the reader gives for leaving the row.
    std::vector<std::size_t> unread = {};
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.title;
}

class Orders : public testing::TestWithParam<OrderCase> {};

// The product cannot reveal a swap, since 150.00 × 2.00 and 2.00 × 150.00 give the same sum. That
// is why quantity and price are compared here and the sum is not.
TEST_P(Orders, AreTheReceiptsOrNamed) {
    const OrderCase& c = GetParam();
    const AutomaticReading r = read_automatically(c.text);
    SCOPED_TRACE(describe(r));
    // The tuple puts the quantity before the price, whatever the receipt prints. Its doubles are
    // compared for exact equality, not within a tolerance as in the receipt tests, so expected
    // values should be written as the plain decimals that are printed.
    std::vector<std::tuple<std::string, double, double>> goods;
    for (const GoodsLine& g : r.lines)
        goods.emplace_back(g.goods.get_name(), g.goods.get_quantity(),
                           g.goods.get_price_per_unit());
    EXPECT_EQ(goods, c.goods);
    std::vector<std::size_t> unread;
    for (const UnreadLine& u : r.unread)
        unread.push_back(u.line);
    EXPECT_EQ(unread, c.unread);
}

// A single whole number is taken for the quantity: 2.50 X 4.00 is four pieces at 2.50. With two
// whole numbers, as in 150.00 X 2.00, the rest of the receipt must tell. A neighbour printed as
// 50.00 X 1.000 shows its quantity by the three decimals and puts the price first, so the coffee
// is 2 at 150.00. Neighbours that disagree, or none at all, leave the row named.
const OrderCase order_cases[] = {
    {"a header with the price first",
     L"Наименование  Цена  Кол-во  Сумма\nСыр Российский 200г  189,90  2,00  379,80\nИтого  "
     L"379,80\n",
     {{"Сыр Российский 200г", 2.0, 189.90}}},
    {"a header with the quantity first",
     L"ТОВАР         КОЛ-ВО   ЦЕНА     СУММА\nКофе зерновой   2,00   150,00   300,00\nИТОГО "
     L"300,00\n",
     {{"Кофе зерновой", 2.0, 150.00}}},
    {"a header over whole numbers",
     L"Наименование   Цена    Количество   Сумма\nКофе зерновой   150,00   2,00   300,00\n"
     L"Пакет   5,00   1,00   5,00\nИтого 305,00\n",
     {{"Кофе зерновой", 2.0, 150.00}, {"Пакет", 1.0, 5.00}}},
    {"a whole quantity after the price",
     L"Сыр Российский 200г  189,90  2,00  379,80\nИтого  379,80\n",
     {{"Сыр Российский 200г", 2.0, 189.90}}},
    {"a whole quantity before the price",
     L"Сыр\n2.00 X 189.90 =379.80\nИТОГ =379.80\n",
     {{"Сыр", 2.0, 189.90}}},
    {"a whole quantity beside a price of kopecks",
     L"Пакет\n2.50 X 4.00 =10.00\nИТОГ =10.00\n",
     {{"Пакет", 4.0, 2.50}}},
    {"two whole numbers and nothing to tell",
     L"Кофе\n150.00 X 2.00 =300.00\nИТОГ =300.00\n",
     {},
     {1}},
    {"the other lines print the price first",
     L"Чай\n50.00 X 1.000 =50.00\nКофе\n150.00 X 2.00 =300.00\nИТОГ =350.00\n",
     {{"Чай", 1.0, 50.00}, {"Кофе", 2.0, 150.00}}},
    {"the other lines print the quantity first",
     L"Чай\n1.000 X 50.00 =50.00\nКофе\n2.00 X 150.00 =300.00\nИТОГ =350.00\n",
     {{"Чай", 1.0, 50.00}, {"Кофе", 2.0, 150.00}}},
    {"the other lines disagree",
     L"Чай\n1.000 X 50.00 =50.00\nКофе\n150.00 X 2.00 =300.00\nСахар\n65.00 X 1.000 "
     L"=65.00\nИТОГ =415.00\n",
     {{"Чай", 1.0, 50.00}, {"Сахар", 1.0, 65.00}},
     {3}},
};

// A header decides before any guess from the digits is needed: with КОЛ-ВО ahead of ЦЕНА, 2,00 and
// 150,00 are read as two at 150.00, although both numbers are whole and no other line helps.
INSTANTIATE_TEST_SUITE_P(EitherWay, Orders, testing::ValuesIn(order_cases), ByTitle());

// Written after the fourth round was finished and read without changing it.
const OrderCase later_order_cases[] = {
    {"a header over a weight and whole numbers",
     L"ООО \"Лавка\"\nКАССОВЫЙ ЧЕК\nНаименование          Цена     Кол-во    Сумма\nСыр Гауда "
     L"45%        612,50      0,50    306,25\nМолоко 3,2% 1л        89,90      2,00    "
     L"179,80\nХлеб Дарницкий        42,00      1,00     42,00\nИтого                         "
     L"           528,05\n",
     {{"Сыр Гауда 45%", 0.5, 612.50},
      {"Молоко 3,2% 1л", 2.0, 89.90},
      {"Хлеб Дарницкий", 1.0, 42.00}}},
};

// Here the cheese has no whole number at all: 612,50 and 0,50 give 306,25 in either order, and the
// header's Цена before Кол-во makes it half a unit at 612.50. The three sums, 306.25 + 179.80 +
// 42.00, give the printed 528,05.
INSTANTIATE_TEST_SUITE_P(WrittenAfter, Orders, testing::ValuesIn(later_order_cases), ByTitle());

// Only recognised text has its numbers changed, and only by the likeliest
// faults of recognition, where one change alone makes the line add up;
// typed text is read as it stands, typos and all.
struct ChangeCase {
    // Titles start with "typed" or "recognised" to match the flag below. Nothing checks that the
    // two agree, so they have to be changed together.
    const char* title;
    // Must be the very string the reader gets, because line_and_change cuts the changed number out
    // of it by position.
    std::wstring text;
    // Has no default, unlike in the other tables, so a case has to state it: the same text can
    // have opposite outcomes for the two values.
    bool recognised;
    // Each goods line: "NAME QUANTITY x PRICE = SUM", "changed WHICH TEXT"
    // where a number was changed, TEXT being what its place holds, and "by
    // nothing" where nothing confirms it.
    std::vector<std::string> goods;
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread = {};
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.title;
}

// Two tables feed this fixture: change_cases for faults in single digits and points, and
// photo_fault_cases for broken spacing, stray letters and lost quantities.
class Changes : public testing::TestWithParam<ChangeCase> {};

// Turns a goods line into the text the tables hold. Quantity and price go through the stream's
// default format, which drops trailing zeros, while the sum keeps two decimals: 2 at 79.90 gives
// "2 x 79.9 = 159.80". Expected strings must be written the same way.
std::string line_and_change(const std::wstring& text, const GoodsLine& g) {
    std::ostringstream out;
    out << g.goods.get_name() << " " << g.goods.get_quantity() << " x "
        << g.goods.get_price_per_unit() << " = "
        << (g.sum_kopecks ? format_kopecks(*g.sum_kopecks) : "?");
    // `changed` is set only when a number was altered. Its position and length count characters of
    // the wide text, so the slice is taken before the conversion to UTF-8; cutting the UTF-8
    // string instead would go wrong after the first Cyrillic letter.
    if (g.changed) {
        // Indexed by the value of `which`, so the words must stay in the enum's order: 0 price, 1
        // quantity, 2 sum. A new enumerator needs a word here, or the lookup runs past the array.
        const char* which[] = {"price", "quantity", "sum"};
        // Prints what the receipt holds, not the new value. "= 159.80 changed sum 159.30"
        // therefore shows both: the corrected sum first and the text it replaced after.
        out << " changed " << which[static_cast<int>(g.changed->which)] << " "
            << to_utf8(text.substr(g.changed->position, g.changed->length));
    }
    // Lines confirmed by their own arithmetic and by the total look alike in this text; the suffix
    // marks only those that have neither.
    if (g.confirmation == Confirmation::none)
        out << " by nothing";
    return out.str();
}

TEST_P(Changes, AreMadeOnlyWhereRecognitionMayHaveMisread) {
    const ChangeCase& c = GetParam();
    // The flag is the point of this test: with the same text, false must leave the numbers as
    // printed and true may alter one of them.
    const AutomaticReading r = read_automatically(c.text, std::nullopt, c.recognised);
    SCOPED_TRACE(describe(r));
    std::vector<std::string> goods;
    for (const GoodsLine& g : r.lines)
        goods.push_back(line_and_change(c.text, g));
    EXPECT_EQ(goods, c.goods);
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread;
    for (const UnreadLine& u : r.unread)
        unread.emplace_back(u.line, u.reason);
    EXPECT_EQ(unread, c.unread);
}

// Two single changes would make the cheese add up: a lost first digit of the price, 2 × 3837.96 =
// 7675.92, or another first digit in the sum, 2 × 837.96 = 1675.92. Although 1675.92 + 45.00 is
// the printed total, the row is expected to be named in both modes rather than changed.
const std::wstring lost_digit =
    L"Сыр\n2.000 X 837.96 =7675.92\nХлеб\n1.000 X 45.00 =45.00\nИТОГ =1720.92\n";
// 1 × 89.90 is 89.90, but both the sum and the total say 899.00. Agreement of those two must not
// be enough to move the price's point, so the row is named in both modes.
const std::wstring digit_too_many = L"Пиво\n1 X 89.90 =899.00\nИТОГ =899.00\n";
// 2 × 79.90 is 159.80 and the sum shows 159.30, one digit off, with 159.80 as the total. Typed,
// the row is named; recognised, the sum is changed.
const std::wstring misread_eight = L"Молоко\n2 X 79.90 =159.30\nИТОГ =159.80\n";
// The sum ends in the letter О, not a zero. For recognised text it is read as 159.80, and the
// expected string has no "changed" part: a letter standing for a digit is not reported as an
// altered number.
const std::wstring zero_as_letter = L"Молоко\n2 X 79.90 =159.8О\nИТОГ =159.80\n";
// The lines give 45.00 + 159.80 = 204.80 and the total says 300.00. Neither line holds a fault of
// its own, so the text isolates what a missed total does to a quantity 1 line.
const std::wstring quantity_one_lines =
    L"Хлеб\n1 X 45.00 =45.00\nМолоко\n2 X 79.90 =159.80\nИТОГ =300.00\n";

const ChangeCase change_cases[] = {
    {"typed: a digit the sum holds that the price does not",
     lost_digit,
     false,
     {"Хлеб 1 x 45 = 45.00"},
     {{1, Reason::does_not_add_up}}},
    {"recognised: a digit the sum holds that the price does not",
     lost_digit,
     true,
     {"Хлеб 1 x 45 = 45.00 by nothing"},
     {{1, Reason::does_not_add_up}}},
    {"typed: a digit too many", digit_too_many, false, {}, {{1, Reason::does_not_add_up}}},
    {"recognised: a digit too many", digit_too_many, true, {}, {{1, Reason::does_not_add_up}}},
    {"typed: a digit of the confusion table",
     misread_eight,
     false,
     {},
     {{1, Reason::does_not_add_up}}},
    {"recognised: a digit of the confusion table",
     misread_eight,
     true,
     {"Молоко 2 x 79.9 = 159.80 changed sum 159.30"}},
    {"recognised: a lost decimal point",
     L"Хлеб\n2 X 4550 =91.00\nИТОГ =91.00\n",
     true,
     {"Хлеб 2 x 45.5 = 91.00 changed price 4550"}},
    {"recognised: a decimal point too many",
     L"Гвозди\n1.2 X 35.00 =420.00\nИТОГ =420.00\n",
     true,
     {"Гвозди 12 x 35 = 420.00 changed quantity 1.2"}},
    {"recognised: a seven read as a one",
     L"Йогурт\n1 X 45.00 =315.00\nИТОГ =315.00\n",
     true,
     {"Йогурт 7 x 45 = 315.00 changed quantity 1"}},
    {"recognised: the price and sum of a quantity 1 differ",
     L"Хлеб\n1 X 45.80 =45.00\nИТОГ =45.00\n",
     true,
     {},
     {{1, Reason::does_not_add_up}}},
    {"recognised: a letter for a zero", zero_as_letter, true, {"Молоко 2 x 79.9 = 159.80"}},
    {"recognised: a changed line where the total disagrees",
     L"Молоко\n2 X 79.90 =159.30\nХлеб\n2 X 30.00 =60.00\nИТОГ =300.00\n",
     true,
     {"Хлеб 2 x 30 = 60.00"},
     {{1, Reason::total_disagrees}}},
    {"recognised: a changed line where the total agrees",
     L"Молоко\n2 X 79.90 =159.30\nХлеб\n2 X 30.00 =60.00\nИТОГ =219.80\n",
     true,
     {"Молоко 2 x 79.9 = 159.80 changed sum 159.30", "Хлеб 2 x 30 = 60.00"}},
    {"typed: quantity 1 lines where the total disagrees",
     quantity_one_lines,
     false,
     {"Хлеб 1 x 45 = 45.00", "Молоко 2 x 79.9 = 159.80"}},
    {"recognised: quantity 1 lines where the total disagrees",
     quantity_one_lines,
     true,
     {"Хлеб 1 x 45 = 45.00 by nothing", "Молоко 2 x 79.9 = 159.80"}},
};

// Several texts appear twice, typed and recognised. Keep such pairs together when editing: the
// typed half is what shows that a repair has not leaked into text that must be read as printed.
INSTANTIATE_TEST_SUITE_P(Recognition, Changes, testing::ValuesIn(change_cases), ByTitle());

// What recognition does to a line's numbers besides single digits: a blank
// at the decimal separator, stray letters before a unit, a mark read as a
// dash, a "з" for a 3 and a "ж" for a "*". A line is read so only where its
// arithmetic then confirms it; a line that shows a quantity it cannot read
// is named, never read as a quantity 1.
const ChangeCase photo_fault_cases[] = {
    {"recognised: a blank before the decimal point of a price",
     L"Кефир 1% 900г\n2 X 64 .90 =129.80\nИТОГ =129.80\n",
     true,
     {"Кефир 1% 900г 2 x 64.9 = 129.80"}},
    {"typed: a blank before the decimal point of a price",
     L"Кефир 1% 900г\n2 X 64 .90 =129.80\nИТОГ =129.80\n",
     false,
     {},
     {{1, Reason::does_not_add_up}}},
    {"recognised: a blank after the decimal comma of a sum",
     L"Печенье овсяное\n3 X 42,50 =127, 50\nИТОГ =127,50\n",
     true,
     {"Печенье овсяное 3 x 42.5 = 127.50"}},
    {"recognised: a broken price of thousands in an app row",
     L"1. Сковорода 28 см   1 249 ,00   2   2 498,00\nИтого: 2 498,00\n",
     true,
     {"Сковорода 28 см 2 x 1249 = 2498.00"}},
    {"recognised: a blank inside a quantity",
     L"Яблоки Голден\n1 .500 X 124.90 =187.35\nИТОГ =187.35\n",
     true,
     {"Яблоки Голден 1.5 x 124.9 = 187.35"}},
    {"recognised: broken sums of an old register and its total",
     L"Пакет\n1 X 6.99 =6.99\nХЛЕБ РЖАНОЙ =34 .50\nИТОГ =41 .49\n",
     true,
     {"Пакет 1 x 6.99 = 6.99", "ХЛЕБ РЖАНОЙ 1 x 34.5 = 34.50"}},
    {"recognised: a weight broken after its zero at the line's beginning",
     L"Яблоки Гала вес\n0. 734 Х 129.99 =95.41\nИТОГ =95.41\n",
     true,
     {"Яблоки Гала вес 0.734 x 129.99 = 95.41"}},
    {"recognised: a position number before an article code",
     L"1. 100 Сыр Тильзитэр\n2 X 150.00 =300.00\nИТОГ =300.00\n",
     true,
     {"100 Сыр Тильзитэр 2 x 150 = 300.00"}},
    {"recognised: a broken number where the line adds up as recognised",
     L"Гайка М8\n1 X 5.00 =5.00 12 .50\nИТОГ =5.00\n",
     true,
     {"Гайка М8 1 x 5 = 5.00"}},
    {"recognised: stray letters before a weight's unit",
     L"Помидоры сливка\n1.250лКГ X 219.00 =273.75\nИТОГ =273.75\n",
     true,
     {"Помидоры сливка 1.25 x 219 = 273.75"}},
    {"recognised: a dash read before a quantity",
     L"Кабель ВВГ 3х1.5 38.40 —7.5М 288.00\nИтого 288.00\n",
     true,
     {"Кабель ВВГ 3х1.5 7.5 x 38.4 = 288.00"}},
    {"recognised: a discount with its minus between amounts",
     L"Сок яблочный\n139.99 -40.00 99.99 * 1 99.99\nИТОГ 99.99\n",
     true,
     {"Сок яблочный 1 x 99.99 = 99.99"}},
    {"recognised: a star read as a letter between price and quantity",
     L"2.БАТОН НАРЕЗНОЙ        32.90ж2.000= 65.80\nИТОГ =65.80\n",
     true,
     {"БАТОН НАРЕЗНОЙ 2 x 32.9 = 65.80"}},
    {"recognised: a three read as a letter in an old register's quantity",
     L"МУКА ПШЕНИЧНАЯ 2КГ\n*з.000 =231.00\nИТОГ =231.00\n",
     true,
     {"МУКА ПШЕНИЧНАЯ 2КГ 3 x 77 = 231.00"}},
    {"recognised: a three read as a letter with a blank after its point",
     L"ЗЕФИР ВАНИЛЬНЫЙ\n*З. 000 =147.00\nИТОГ =147.00\n",
     true,
     {"ЗЕФИР ВАНИЛЬНЫЙ 3 x 49 = 147.00"}},
    {"recognised: a letter read for the sign of an old register's quantity",
     L"ХЛЕБ БЕЛЫЙ =28.50\nМОЛОКО 3.2%\nв 2.000 =91.80\nИТОГ =120.30\n",
     true,
     {"ХЛЕБ БЕЛЫЙ 1 x 28.5 = 28.50 by nothing"},
     {{2, Reason::incomplete}}},
    {"recognised: an old register's quantity spoilt after its sign",
     L"ХЛЕБ БЕЛЫЙ =28.50\nСАХАР 1КГ\nхз. 0б0 =174.00\nИТОГ =202.50\n",
     true,
     {"ХЛЕБ БЕЛЫЙ 1 x 28.5 = 28.50 by nothing"},
     {{2, Reason::incomplete}}},
    {"recognised: what is left of a total's words under a spoilt quantity",
     L"ХЛЕБ БЕЛЫЙ =28.50\nСАХАР 1КГ\nхз. 0б0 =174.00\nие =202.50\nСДАЧА =0.00\n",
     true,
     {"ХЛЕБ БЕЛЫЙ 1 x 28.5 = 28.50 by nothing"},
     {{2, Reason::incomplete}, {3, Reason::unconfirmed}}},
    {"typed: a name of two small letters",
     L"ХЛЕБ БЕЛЫЙ =28.50\nие =202.50\n",
     false,
     {"ХЛЕБ БЕЛЫЙ 1 x 28.5 = 28.50 by nothing", "ие 1 x 202.5 = 202.50 by nothing"}},
    {"recognised: an old register's quantity lost after its sign",
     L"МАСЛО 82.5%\n* ?.000 =389.70\nИТОГ =389.70\n",
     true,
     {},
     {{1, Reason::incomplete}}},
    {"recognised: a numbered row whose quantity is lost",
     L"1. Чай черный 60,00 2 120,00\n2. Пирожок с луком 65,00 Za 195,00\nИтого: 315,00\n",
     true,
     {"Чай черный 2 x 60 = 120.00"},
     {{1, Reason::does_not_add_up}}},
    {"recognised: a row whose quantity is lost among rows",
     L"Пельмени домашние 250,00 2 500,00\nМорс клюквенный 90,00 ii 270,00\nКомпот 60,00 1 "
     L"60,00\nИтого: 830,00\n",
     true,
     {"Пельмени домашние 2 x 250 = 500.00", "Компот 1 x 60 = 60.00 by nothing"},
     {{1, Reason::does_not_add_up}}},
    {"recognised: a payment line with two amounts after the rows",
     L"Пельмени домашние 250,00 2 500,00\nИтого: 500,00\nКартой 500,00 Сдача 0,00\n",
     true,
     {"Пельмени домашние 2 x 250 = 500.00"}},
    {"recognised: a numbered row of thousands whose sum is misread",
     L"1. Торт \"Прага\" 1 290,00 11290, 00\n2. Сок 2,00 1 2,00\nИтого: 1 292,00\n",
     true,
     {"Сок 1 x 2 = 2.00 by nothing"},
     {{0, Reason::does_not_add_up}}},
    // The total confirms the lines that print no unit price; a price after
    // the sign whose quantity was lost behind a misread unit is none of them.
    {"recognised: a quantity and its misread unit before the sign",
     L"Шампунь 400мл\n1 wT X 449.99 =449.99\nЩетка зубная\n2 wт X 189.99 =379.98\n"
     L"Мыло\n2 шт X 45.50 =91.00\nИТОГ =920.97\n",
     true,
     {"Мыло 2 x 45.5 = 91.00"},
     {{1, Reason::does_not_add_up}, {3, Reason::does_not_add_up}}},
    // A quantity cut off with the paper's edge: the sum, a whole number of
    // times the price, tells it, and the receipt's total alone confirms it.
    {"recognised: quantities cut off at the paper's edge",
     L"Пакет ЛЕНТА майка\nx 6.99 =20.97\nБатон нарезной\n$ x 129.99 =129.99\nАрбуз ВЕС\n"
     L"1.925 x 39.99 =76.98\nИТОГ =227.94\n",
     true,
     {"Пакет ЛЕНТА майка 3 x 6.99 = 20.97", "Батон нарезной 1 x 129.99 = 129.99",
      "Арбуз ВЕС 1.925 x 39.99 = 76.98"}},
    {"recognised: quantities cut off where the goods miss the total",
     L"Пакет ЛЕНТА майка\nx 6.99 =20.97\nБатон нарезной\n$ x 129.99 =129.99\nАрбуз ВЕС\n"
     L"1.925 x 39.99 =76.98\nИТОГ =228.94\n",
     true,
     {"Арбуз ВЕС 1.925 x 39.99 = 76.98"},
     {{1, Reason::unconfirmed}, {3, Reason::unconfirmed}}},
    {"recognised: a unit column's quantity misread with its unit",
     L"ЦЕНА ЦЕНА СО СКИДКОЙ КОЛ-ВО ИТОГ\nЛампа светодиодная E27 10Вт\n189.00\n"
     L"151.20    зат.      453.60\nШланг поливочный\n42.50\n42.50 12.5М     531.25\n"
     L"ВСЕГО                       984.85\n",
     true,
     {"Лампа светодиодная E27 10Вт 3 x 151.2 = 453.60", "Шланг поливочный 12.5 x 42.5 = 531.25"}},
    {"recognised: unit columns' quantities of pieces and packs misread with their units",
     L"ЦЕНА ЦЕНА СО СКИДКОЙ КОЛ-ВО ИТОГ\nЧай ГРИНФИЛД 100пак x 2г\n399.00\n299.00    лит.     "
     L"299.00\nЯйцо куриное C1 10шт\n99.90\n99.90    ayn.      99.90\nИТОГ:          398.90\n",
     true,
     {"Чай ГРИНФИЛД 100пак x 2г 1 x 299 = 299.00", "Яйцо куриное C1 10шт 1 x 99.9 = 99.90"}},
    {"recognised: a unit column's misread quantity where the goods miss the total",
     L"ЦЕНА ЦЕНА СО СКИДКОЙ КОЛ-ВО ИТОГ\nЛампа светодиодная E27 10Вт\n189.00\n"
     L"151.20    зат.      453.60\nШланг поливочный\n42.50\n42.50 12.5М     531.25\n"
     L"ВСЕГО                       985.85\n",
     true,
     {"Шланг поливочный 12.5 x 42.5 = 531.25"},
     {{3, Reason::unconfirmed}}},
    {"recognised: a quantity cut off where the sum is no whole number of prices",
     L"Сыр\nx 6.99 =20.00\nИТОГ =20.00\n",
     true,
     {},
     {{1, Reason::incomplete}}},
    {"typed: a bonus line's numbers after the total",
     L"Хлеб\n1 X 45.00 =45.00\nИТОГО =45.00\nБонусы начислены\n3 X 5.00 =15.00\n",
     false,
     {"Хлеб 1 x 45 = 45.00"}},
    {"typed: a price after the sign with no quantity",
     L"ХЛЕБ БЕЛЫЙ =28.50\nСЫР\n* 350.00 =350.00\nИТОГ =378.50\n",
     false,
     {"ХЛЕБ БЕЛЫЙ 1 x 28.5 = 28.50 by nothing"},
     {{2, Reason::incomplete}}},
};

INSTANTIATE_TEST_SUITE_P(PhotoFaults, Changes, testing::ValuesIn(photo_fault_cases), ByTitle());

// Old registers wrap a name that does not fit wherever it ends; a line
// above a name joins it only where nothing else may stand there.
struct WrapCase {
    // Says which line above the name is at stake, since the expected names alone do not show why a
    // join was made or refused.
    const char* title;
    std::wstring text;
    // One name for each goods line, in the receipt's order. Joined parts are separated by a single
    // blank, as in "МАСЛО ПОДСОЛН. РАФИНИР. 1Л".
    std::vector<std::string> names;
};

void PrintTo(const WrapCase& c, std::ostream* out) {
    *out << c.title;
}

// Three tables feed this fixture: old registers, layouts that print the name over its numbers, and
// payment-object lines. A change to the joining rule has to satisfy all three, as they pull in
// opposite directions.
class Wraps : public testing::TestWithParam<WrapCase> {};

TEST_P(Wraps, JoinOnlyWhereSafe) {
    const WrapCase& c = GetParam();
    const AutomaticReading r = read_automatically(c.text);
    SCOPED_TRACE(describe(r));
    // Only names are compared. A wrong sum or a row named as unread would not fail here, but a
    // lost or invented goods line would, since the vectors must have the same length.
    std::vector<std::string> names;
    for (const GoodsLine& g : r.lines)
        names.push_back(g.goods.get_name());
    EXPECT_EQ(names, c.names);
}

// A name may go up one line only after something that closes what came before: goods with a sum, a
// section heading or the register's data. A seller's line, a department or a bar code is left out.
// The broken =4S.8O is the subtle case: СОСИСКИ gives no goods line, and its words must not slide
// down into МАСЛО.
const WrapCase wrap_cases[] = {
    {"a name over its sum alone",
     L"ЧЕК 12\nХЛЕБ =27.00\nКОНСЕРВЫ \"ТУШЕНКА\"\nВЫСШИЙ СОРТ\n=124.10\nИТОГ =151.10\n",
     {"ХЛЕБ", "КОНСЕРВЫ \"ТУШЕНКА\" ВЫСШИЙ СОРТ"}},
    {"a name over its quantity",
     L"ЧЕК 12\nХЛЕБ =27.00\nСЫР \"ГОЛЛАНДСКИЙ\"\nВЕСОВОЙ\n*0.412 =131.84\nИТОГ =158.84\n",
     {"ХЛЕБ", "СЫР \"ГОЛЛАНДСКИЙ\" ВЕСОВОЙ"}},
    {"a name over a line with its sum",
     L"ЧЕК 12\nХЛЕБ =27.00\nМАСЛО ПОДСОЛН.\nРАФИНИР. 1Л =64.50\nИТОГ =91.50\n",
     {"ХЛЕБ", "МАСЛО ПОДСОЛН. РАФИНИР. 1Л"}},
    {"under a heading",
     L"СЕКЦИЯ 1\nМАСЛО ПОДСОЛН.\nРАФИНИР. 1Л =64.50\nИТОГ =64.50\n",
     {"МАСЛО ПОДСОЛН. РАФИНИР. 1Л"}},
    {"under the register's data",
     L"ККМ 00077135\nЧЕК N 2201   КАССИР 1\nКОЛБАСА \"ДОКТОРСКАЯ\"\nГОСТ 400Г\n=118.40\nИТОГ "
     L"=118.40\n",
     {"КОЛБАСА \"ДОКТОРСКАЯ\" ГОСТ 400Г"}},
    {"a seller's line above the first goods",
     L"ООО \"РОМАШКА\"\nСЫР ГОЛЛАНДСКИЙ\n*0.412 =131.84\nИТОГ =131.84\n",
     {"СЫР ГОЛЛАНДСКИЙ"}},
    {"a department above",
     L"ХЛЕБ =27.00\nСЕКЦИЯ 2\nМАСЛО =64.50\nИТОГ =91.50\n",
     {"ХЛЕБ", "МАСЛО"}},
    {"a bar code above",
     L"ХЛЕБ =27.00\nШТРИХКОД 4607001234567\nМАСЛО =64.50\nИТОГ =91.50\n",
     {"ХЛЕБ", "МАСЛО"}},
    {"a broken numbers line above",
     L"ХЛЕБ =27.00\nСОСИСКИ\n=4S.8O\nМАСЛО =64.50\nИТОГ =91.50\n",
     {"ХЛЕБ", "МАСЛО"}},
    {"a name and a broken quantity line above",
     L"ХЛЕБ =27.00\nСОСИСКИ\n*2.000 =4S.8O\nМАСЛО\n*2.000 =129.00\nИТОГ =156.00\n",
     {"ХЛЕБ", "МАСЛО"}},
};

// In both cases with broken numbers the receipt's total leaves the sausages out, 27.00 + 64.50 =
// 91.50 and 27.00 + 129.00 = 156.00, so the total gives no hint of the lost line and the names
// alone show whether it was handled.
INSTANTIATE_TEST_SUITE_P(OldRegisters, Wraps, testing::ValuesIn(wrap_cases), ByTitle());

// Layouts that print a name over its numbers wrap a long name onto the next
// line; the lines join where the lower goes on with the name above.
const WrapCase two_line_wraps[] = {
    {"a volume under the name",
     L"КАССОВЫЙ ЧЕК\nВино игристое Абрау-Дюрсо Брют белое\n0,75л\n1 * 549.00 =549.00 А\nИТОГ "
     L"=549.00\n",
     {"Вино игристое Абрау-Дюрсо Брют белое 0,75л"}},
    {"a small letter going on after goods",
     L"Багет\n1 * 79.00 =79.00 Б\nСыр Пармиджано Реджано 24 мес.\nвыдержки вес\n0.234 кг * "
     L"1290.00 =301.86 Б\nИТОГ =380.86\n",
     {"Багет", "Сыр Пармиджано Реджано 24 мес. выдержки вес"}},
    {"three lines",
     L"Багет\n1 * 79.00 =79.00 Б\nВода минеральная Нарзан\nгазированная\n1,5л\n2 * 89.00 "
     L"=178.00 Б\nИТОГ =257.00\n",
     {"Багет", "Вода минеральная Нарзан газированная 1,5л"}},
    {"after the VAT and discount lines of the goods before",
     L"Багет\n1 * 79.00                    =79.00 Б\nНДС 10%                       =7.18\nСкидка "
     L"5% "
     L"                    -3.95\nКофе молотый Жокей\nв/у 250г\n1 * 389.00                  "
     L"=389.00 А\nИТОГ                          =464.05\n",
     {"Багет", "Кофе молотый Жокей в/у 250г"}},
    {"over a payment-object line",
     L"Багет\n1 * 79.00 =79.00 Б\nСигареты Петр I Эталон\nкомпакт 20 шт\nПОДАКЦИЗНЫЙ "
     L"ТОВАР\n1 * 215.00 =215.00 А\nИТОГ =294.00\n",
     {"Багет", "Сигареты Петр I Эталон компакт 20 шт"}},
    {"a name of its own under an information line",
     L"Багет\n1 * 79.00 =79.00 Б\nАкция недели\nМолоко 3,2%\n1 * 89.90 =89.90 Б\nИТОГ "
     L"=168.90\n",
     {"Багет", "Молоко 3,2%"}},
    {"the next item's position number",
     L"1. чай черный\n1 * 99.00 =99.00 Б\nакция недели\n2. кофе молотый\n1 * 389.00 "
     L"=389.00 А\nИТОГ =488.00\n",
     {"чай черный", "кофе молотый"}},
    {"an information line with a label",
     L"Багет\n1 * 79.00 =79.00 Б\nСтрана: Италия\nмасло оливковое 0,5л\n1 * 689.00 =689.00 "
     L"А\nИТОГ =768.00\n",
     {"Багет", "масло оливковое 0,5л"}},
    {"the seller's lines above the first goods",
     L"ООО \"Ромашка\"\nг. Томск\nмолоко 3,2%\n1 * 89.90 =89.90 Б\nИТОГ =89.90\n",
     {"молоко 3,2%"}},
    {"more lines than a name wraps onto",
     L"Багет\n1 * 79.00 =79.00 Б\nНабор\nконфет\nассорти\n300г\n1 * 399.00 =399.00 А\nИТОГ "
     L"=478.00\n",
     {"Багет", "300г"}},
};

// Three lines still join, as in "Вода минеральная Нарзан газированная 1,5л". With four, only the
// nearest line is kept: Набор, конфет, ассорти, 300г gives "300г". A small first letter is no
// proof by itself: "кофе молотый" starts a new item because of its number 2., and "масло
// оливковое" stays apart from the labelled line above it.
INSTANTIATE_TEST_SUITE_P(TwoLineLayouts, Wraps, testing::ValuesIn(two_line_wraps), ByTitle());

// Payment-object and marking lines, and such words printed after a name,
// are never a name nor part of one.
const WrapCase mark_cases[] = {
    {"a tagged payment-object line under a name as wide as the receipt",
     L"КАССОВЫЙ ЧЕК\nТерафлю порошок д/приг.р-ра лимон №10\n[М] ТОВАР\n1 X 589.00          "
     L"    ≡589.00_Б\nЛоратадин таблетки 10мг №30 Озон\n[М] ТОВАР\n1 X 139.00              "
     L"≡139.00_Б\nИТОГ                            ≡728.00\n",
     {"Терафлю порошок д/приг.р-ра лимон №10", "Лоратадин таблетки 10мг №30 Озон"}},
    {"tags with a sign",
     L"КАССОВЫЙ ЧЕК\nСигареты Петр I Эталон\n[М+] ПОДАКЦИЗНЫЙ ТОВАР\n2 X 215.00 ≡430.00_А\nПиво "
     L"Жигулевское 0,45л\n[М-] ПОДАКЦИЗНЫЙ ТОВАР\n3 X 79.90 ≡239.70_А\nИТОГ ≡669.70\n",
     {"Сигареты Петр I Эталон", "Пиво Жигулевское 0,45л"}},
    {"a tag after the payment object",
     L"Бинт стерильный 7мх14см\nТОВАР [М]\n1 X 45.50 ≡45.50_Б\nИТОГ ≡45.50\n",
     {"Бинт стерильный 7мх14см"}},
    {"a Latin tag",
     L"Вода питьевая 0,5л\n[M] ТОВАР\n1 X 45.50 ≡45.50_Б\nИТОГ ≡45.50\n",
     {"Вода питьевая 0,5л"}},
    {"payment object and way of payment on one line",
     L"Чехол для телефона\nТОВАР   ПОЛНЫЙ РАСЧЕТ\n1 X 450.00 ≡450.00_А\nИТОГ ≡450.00\n",
     {"Чехол для телефона"}},
    {"the payment object after the name",
     L"Ингавирин капс. 90мг №10          ТОВАР\n1 X 499.00 ≡499.00_Б\nСигареты Ява Золотая   "
     L"[М] ПОДАКЦИЗНЫЙ ТОВАР\n1 X 189.00 ≡189.00_А\nИТОГ ≡688.00\n",
     {"Ингавирин капс. 90мг №10", "Сигареты Ява Золотая"}},
    {"a name ending in the word for goods",
     L"Сопутствующий товар\n1 X 99.00 ≡99.00_Б\nИТОГ ≡99.00\n",
     {"Сопутствующий товар"}},
    {"a tagged name",
     L"[М] Сигареты ЛАЙТ 20 шт\nПОДАКЦИЗНЫЙ ТОВАР\n1 X 189.00 ≡189.00_А\nИТОГ "
     L"≡189.00\n",
     {"Сигареты ЛАЙТ 20 шт"}},
};

// ТОВАР is dropped when it stands on a line of its own, carries a tag or is set off from the name
// by a run of blanks. "Сопутствующий товар" must keep the word, as it belongs to the name there,
// so the word alone can't be the criterion.
INSTANTIATE_TEST_SUITE_P(MarkLines, Wraps, testing::ValuesIn(mark_cases), ByTitle());

// The seller's, the supplier's and the register's lines hold words of a
// name's look; printed as wide as the receipt right above a name, between
// goods or under the heading, they are never part of one.
struct InformationLine {
    const char* title;
    // Its length matters as well as its words: the test pads the goods' number lines to the same
    // width, so this line looks as wide as the printed receipt.
    std::wstring line;
};

void PrintTo(const InformationLine& c, std::ostream* out) {
    *out << c.title;
}

// A name that fills the printing width is likely to wrap, so a full-width line above a name is the
// strongest invitation to join them. The fixture sets up just that situation for lines that must
// stay out.
class InformationLines : public testing::TestWithParam<InformationLine> {};

// "PRICE * QTY" and "=SUM" apart by blanks, so that the line is `width`
// characters long, as registers align sums to the printing width.
std::wstring aligned(const std::wstring& product, const std::wstring& sum, std::size_t width) {
    // The subtraction is unsigned, so both parts together must not be longer than `width`;
    // otherwise the count wraps round to a huge number and the constructor throws. With a width of
    // 36, "1 * 7.00" has 8 characters and "=7.00 Б" has 7, which leaves 21 blanks.
    return product + std::wstring(width - product.size() - sum.size(), L' ') + sum;
}

TEST_P(InformationLines, AreNoPartOfAName) {
    const std::wstring& info = GetParam().line;
    // The widest pair below, "1 * 199.00" and "=199.00 Б", takes 19 characters, so an information
    // line shorter than that cannot be used in the table.
    const std::size_t width = info.size();
    // The line is tried in both places a wrapped name could start: right under the heading, and
    // after finished goods. The reader may treat the two differently, so one passing does not
    // imply the other.
    for (const bool under_heading : {true, false}) {
        std::wstring text = L"КАССОВЫЙ ЧЕК\n";
        if (!under_heading)
            text += L"Пакет-майка\n" + aligned(L"1 * 7.00", L"=7.00 Б", width) + L"\n";
        // ИТОГ is printed without an amount on purpose of the layout only: there is no total to
        // check against, so the result rests on how the lines are read. Three goods follow, which
        // gives the receipt several lines of the same width.
        text += info + L"\nМолоко 2,5%\n" + aligned(L"1 * 89.90", L"=89.90 Б", width) +
                L"\nБатон\n" + aligned(L"1 * 42.50", L"=42.50 Б", width) + L"\nСыр\n" +
                aligned(L"1 * 199.00", L"=199.00 Б", width) + L"\nИТОГ\n";
        const AutomaticReading r = read_automatically(text);
        SCOPED_TRACE(describe(r));
        std::vector<std::string> names;
        for (const GoodsLine& g : r.lines)
            names.push_back(g.goods.get_name());
        // The goods after the information line are the same in both rounds; the bag printed before
        // it exists only in the second and is inserted at the front to keep the receipt's order.
        std::vector<std::string> expected = {"Молоко 2,5%", "Батон", "Сыр"};
        if (!under_heading)
            expected.insert(expected.begin(), "Пакет-майка");
        EXPECT_EQ(names, expected);
    }
}

const InformationLine information_lines[] = {
    {"a heading with the register's number", L"ПРИХОД                    Касса 0047"},
    {"a seller", L"Продавец: ООО \"Техника плюс\", г. Москва"},
    {"an agent", L"Платежный агент: ООО \"Маркет Онлайн\""},
    {"receipt and shift numbers after a word", L"Продажа        Чек № 58    Смена 214"},
    {"a seller's tax number inside a line", L"ООО \"Маркет Онлайн\", ИНН 7703123456"},
    {"a supplier and its tax number", L"Поставщик: ИП Смирнов А.А., ИНН 502912345678"},
};

// The entries mix words with numbers, quotes and wide gaps. To add one, give the line as the
// register prints it, inner blanks included, since they count towards the width.
INSTANTIATE_TEST_SUITE_P(SellersAndRegisters, InformationLines,
                         testing::ValuesIn(information_lines), ByTitle());

// An old register prints a weight's sum without its price, and several
// prices give the same sum: the roundest is read.
struct DerivedPrice {
    const char* title;
    // Text as printed, three decimals included, because it is pasted into the receipt. A count is
    // written the same way: 3.000.
    std::wstring quantity;
    std::wstring sum;
    // The expected unit price in roubles, which the receipt itself does not show.
    double price;
};

void PrintTo(const DerivedPrice& c, std::ostream* out) {
    *out << c.title;
}

// Each case becomes a receipt with one item, so the derived price is the one thing that can vary.
class DerivedPrices : public testing::TestWithParam<DerivedPrice> {};

TEST_P(DerivedPrices, AreTheRoundestThatGiveTheSum) {
    const DerivedPrice& c = GetParam();
    // The sum is used twice, for the item and for the total, so the two agree by construction. The
    // first case reads ЧЕК 5, СЫР, *0.756 =98.28, ИТОГ =98.28.
    const AutomaticReading r = read_automatically(L"ЧЕК 5\nСЫР\n*" + c.quantity + L" =" + c.sum +
                                                  L"\nИТОГ =" + c.sum + L"\n");
    SCOPED_TRACE(describe(r));
    // Without this the accesses to r.lines[0] below would be out of range when the item is not
    // read.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(r.lines[0].goods.get_price_per_unit(), c.price);
    // Closes the circle: the rounded price times the quantity must give back the printed sum to
    // the kopeck. A rounder price that misses the sum would pass no case here.
    EXPECT_EQ(to_kopecks(r.lines[0].goods.calculate_total_price()), r.lines[0].sum_kopecks);
}

// For 0.634 and 119.83, both 189.00 (119.826) and 189.01 (119.832) round to the sum, and 189.00 is
// wanted. For 0.756 and 98.28 only 130.00 fits: one kopeck either way gives 98.27 or 98.29. The
// smaller the weight, the more prices fit: at 0.087 a kopeck in the price moves the sum by less
// than a tenth of a kopeck, so 1290.00 has many rivals.
const DerivedPrice derived_prices[] = {
    {"one price gives the sum", L"0.756", L"98.28", 130.00},
    {"whole roubles beside a kopeck more", L"0.634", L"119.83", 189.00},
    {"whole roubles beside kopecks less", L"0.348", L"104.05", 299.00},
    {"tens of kopecks", L"0.500", L"44.95", 89.90},
    {"a small weight that many prices give", L"0.087", L"112.23", 1290.00},
    {"a count", L"3.000", L"59.70", 19.90},
};

INSTANTIATE_TEST_SUITE_P(OldRegisters, DerivedPrices, testing::ValuesIn(derived_prices), ByTitle());

// Old registers print no unit price, so that a subtotal whose words
// recognition broke looks like a goods line: its sum is that of the goods
// above it.
struct SubtotalCase {
    const char* title;
    std::wstring text;
    // Sums in kopecks in the receipt's order. Names are not compared, so a subtotal taken for
    // goods shows up as one number too many.
    std::vector<long long> sums;
    // Row indices from 0. An entry here means the subtotal could not be told from goods and was
    // named, not that it was passed over.
    std::vector<std::size_t> unread = {};
};

void PrintTo(const SubtotalCase& c, std::ostream* out) {
    *out << c.title;
}

class Subtotals : public testing::TestWithParam<SubtotalCase> {};

// The texts are read with the flag for recognition left at its default, so the broken word
// П0ДЬ1Т0Г has to be seen through by its sum and place and not by repairs to numbers.
TEST_P(Subtotals, AreNoGoodsLines) {
    const SubtotalCase& c = GetParam();
    const AutomaticReading r = read_automatically(c.text);
    SCOPED_TRACE(describe(r));
    std::vector<long long> sums;
    for (const GoodsLine& g : r.lines)
        sums.push_back(g.sum_kopecks.value_or(0));
    EXPECT_EQ(sums, c.sums);
    std::vector<std::size_t> unread;
    for (const UnreadLine& u : r.unread)
        unread.push_back(u.line);
    EXPECT_EQ(unread, c.unread);
}

// 32.50 + 78.40 + 170.00 is 280.90, the broken subtotal, and 20.00 off gives the total of 260.90.
// A second subtotal counts from the last one: 170.00 + 42.00 = 212.00. The sum alone is no proof,
// though: the cheese at 110.90 also equals 32.50 + 78.40, but the total of 221.80 needs it, so it
// stays goods. With no total the row is named.
const SubtotalCase subtotal_cases[] = {
    {"the total agrees without it",
     L"ЧЕК 2214\nХЛЕБ =32.50\nКЕФИР =78.40\nГРЕЧКА\n*2.000 =170.00\nП0ДЬ1Т0Г =280.90\n"
     L"СКИДКА =20.00\nИТОГ =260.90\n",
     {3250, 7840, 17000}},
    {"of the goods since the last one",
     L"ХЛЕБ =32.50\nКЕФИР =78.40\nП0ДЬ1Т0Г =110.90\nГРЕЧКА\n*2.000 =170.00\nСАХАР =42.00\n"
     L"П0ДЬ1Т0Г =212.00\nИТОГ =322.90\n",
     {3250, 7840, 17000, 4200}},
    {"no total to tell", L"ХЛЕБ =32.50\nКЕФИР =78.40\nП0ДЬ1Т0Г =110.90\n", {3250, 7840}, {2}},
    {"one that says what a discount without its amount took off",
     L"ХЛЕБ\n1 X 32.50 ≡32.50\nПАКЕТ ≡5.00\nПОДЫТОГ ≡37.50\nСКИДКА ПО КАРТЕ 5%\nИТОГ ≡35.63\n",
     {3250, 500}},
    {"a goods line that the total confirms",
     L"ХЛЕБ =32.50\nКЕФИР =78.40\nСЫР =110.90\nИТОГ =221.80\n",
     {3250, 7840, 11090}},
};

// In the case of a discount without its amount, the lines make 37.50 and the total is 35.63, which
// is 5% less, rounded. The subtotal of 37.50 is what explains the gap, so the goods must be kept
// although they miss the total.
INSTANTIATE_TEST_SUITE_P(OldRegisters, Subtotals, testing::ValuesIn(subtotal_cases), ByTitle());

// Lines with numbers that are no goods, between two goods lines: they must
// give no goods line and change neither goods line.
struct NearMiss {
    const char* title;
    // May hold more than one row, separated by \n, where a row is misleading only together with
    // the next, as with a negative price over its sum.
    std::wstring line;
};

void PrintTo(const NearMiss& m, std::ostream* out) {
    *out << m.title;
}

// Two tests share this fixture, so each entry of the table runs twice: between two goods lines,
// where arithmetic and a total can help, and alone, where they cannot.
class NearMisses : public testing::TestWithParam<NearMiss> {};

TEST_P(NearMisses, GiveNoGoodsLine) {
    // The goods make 45.50 + 159.80 = 205.30. Several entries repeat 45.50 or 205.30 on purpose of
    // the case, since a line whose amount equals a goods sum or the total is the easiest to take
    // for something it is not.
    const std::wstring text = L"КАССОВЫЙ ЧЕК\nХлеб Бородинский\n1 X 45.50 ≡45.50_А\n" +
                              GetParam().line +
                              L"\nМолоко 3,2%\n2 X 79.90 ≡159.80_Б\nИТОГ ≡205.30\n";
    const AutomaticReading r = read_automatically(text);
    SCOPED_TRACE(describe(r));
    // Stops before the fixed indices below are used. It also fails for both ways of going wrong:
    // the line read as goods, or a real item swallowed by it.
    ASSERT_EQ(r.lines.size(), 2u);
    // The name is checked as well as the sum, because the line in between stands right under this
    // item's numbers and right above the next item's name, where it could be joined to one.
    EXPECT_EQ(r.lines[0].goods.get_name(), "Хлеб Бородинский");
    EXPECT_EQ(r.lines[0].sum_kopecks, 4550);
    EXPECT_EQ(r.lines[1].goods.get_name(), "Молоко 3,2%");
    EXPECT_EQ(r.lines[1].sum_kopecks, 15980);
    // The printed total is the same for each entry, so a coupon of -50.00 must not upset the
    // balance either. The unread list is not checked: a line may be named, as long as it gives no
    // goods.
    EXPECT_TRUE(r.adds_up());
}

// A line alone is a receipt that prints no unit price: nothing checks a line
// there but its words.
TEST_P(NearMisses, GiveNoGoodsLineAlone) {
    // No heading, neighbours or total surround the line here. An entry that passes only because
    // the total rules it out in the other test is caught by this one.
    const AutomaticReading r = read_automatically(GetParam().line + L"\n");
    SCOPED_TRACE(describe(r));
    EXPECT_TRUE(r.lines.empty());
}

// clang-format off
const NearMiss near_misses[] = {
    {"change", L"СДАЧА 7.60"},
    {"change with its sign", L"СДАЧА =7.60"},
    {"bank slip balance", L"Бал=0.00"},
    {"cash", L"НАЛИЧНЫМИ =1000.00"},
    {"card payment", L"Оплата картой =205.30"},
    {"card number", L"Карта ****1234"},
    {"VAT sum", L"СУММА НДС 20% ≡30.95"},
    {"VAT of a line", L"НДС 10%                  8.18"},
    {"VAT included", L"в том числе НДС 18 % =7.59"},
    {"bonus points", L"Бонусы начислено: 12.00"},
    {"points spent", L"Списано баллов =50.00"},
    {"a discount", L"Получена скидка 10.00"},
    {"a saving", L"Ваша выгода составила = 1.50"},
    {"a phone number", L"Тел. 8 (800) 555-35-35"},
    {"date and time", L"24.03.2023 18:42"},
    {"ИНН", L"ИНН 3525001234"},
    {"fiscal numbers", L"ФН:9289000100123456 ФД:12345 ФП:1234567890"},
    {"register number", L"РН ККТ:0001234567012345"},
    {"shift and receipt numbers", L"СМЕНА:112 ЧЕК:58"},
    {"a subtotal", L"ПОДЫТОГ =45.50"},
    {"a total word inside a name", L"Журнал ИТОГИ недели №12"},
    {"a name with a multiplication sign", L"Пакет x3 ПВД 30л"},
    {"a name with a sum", L"Набор 1+1=2"},
    {"a marking code", L"Код маркировки 0104600439931256"},
    {"rounding", L"Округление -0.40"},
    {"a price per kilo", L"Цена за кг 129.99"},
    {"a weight", L"Вес: 0.734 кг"},
    {"a time and two amounts", L"18:42 45.50 45.50"},
    {"a count among words", L"Принято 3 шт на 150.00 из 150.00"},
    {"a card slip", L"Сумма: 205.30 Комиссия: 0.00"},
    {"a receipt number and an amount", L"Чек №58 =205.30"},
    {"the QR code's text", L"t=20230422T1408&s=205.30&fn=9961440300776120&i=33419&fp=2971843056&n=1"},
    {"a subtotal in its other spelling", L"ПОДИТОГ =45.50"},
    {"a subtotal in two words", L"ПРОМ. ИТОГ =45.50"},
    {"a subtotal with zeros for its letters", L"П0ДЫТ0Г ≡45.50"},
    {"a subtotal with its Ы read as two letters", L"ПОДЬIТОГ =45.50"},
    {"a subtotal before discounts", L"Сумма без скидки: 45.50"},
    {"a discount on the receipt in words", L"Скидка на чек (карта покупателя): 0.00"},
    {"a price label alone", L"Цена: 45.50"},
    {"a card slip's sum and count", L"Сумма: 205.30 Кол-во операций: 1"},
    {"VAT with its label", L"Сумма НДС 20%: 30.95"},
    {"a count before a payment", L"1 × Оплата картой 205,30 ₽"},
    {"a cancel line of another sum", L"СТОРНО =12.00"},
    {"VAT with its currency sign", L"НДС 20%                 2\u00a0499,83 ₽"},
    {"a coupon", L"КУПОН 2024-ТОМСК-50     ≡-50.00"},
    {"a coupon with its own arithmetic", L"Купон 2024-ТОМСК-50 -50,00   1   -50,00"},
    {"a return with its own arithmetic", L"Возврат тары 1 X -15.00 = -15.00"},
    {"a correction of a price", L"Корректировка цены         =-12.40"},
    {"a negative price over its sum", L"1 X -50.00\n≡-50.00_А"},
    {"a promo code's row", L"1 × Промокод ВЕСНА -100,00 ₽"},
    {"a negative sum with thousands", L"Сертификат подарочный =-1 000,00"},
    {"a labelled negative sum", L"Купон\nЦена: -50,00\nКоличество: 1\nСумма: -50,00"},
};
// clang-format on

std::string near_miss_title(const testing::TestParamInfo<NearMiss>& info) {
    // Gives the same result as title_of for the same title: "the QR code's text" becomes
    // "the_QR_code_s_text". A Cyrillic title turns into underscores alone, one for each byte, so
    // two such titles of equal length would clash.
    std::string name;
    for (const char c : std::string(info.param.title))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// A new entry has to fail to be goods in both tests of the fixture; a line that needs its
// neighbours to be understood fits Rows better.
INSTANTIATE_TEST_SUITE_P(ServiceLines, NearMisses, testing::ValuesIn(near_misses), near_miss_title);

// Receipt texts as tesseract recognised them from rendered receipts
// (tests/data/recognised/README.md): every goods line presented as confirmed
// has the numbers of the receipt as printed, in its order.
struct RecognisedCase {
    // The recognised text, below tests/data/recognised. It also supplies the test's title, so it
    // must not be repeated in the table.
    const char* file;
    // The same receipt as it was printed, in the same folder. Several recognised texts can share
    // it: two-line-1 to two-line-4 do.
    const char* printed;
};

class RecognisedReceipts : public testing::TestWithParam<RecognisedCase> {};

// The text as the photo recogniser hands it over: without blank lines.
std::wstring without_blank_lines(const std::string& text) {
    // Lines are tested as bytes before decoding, which works because the characters that count as
    // blank here are ASCII, form feed and carriage return included. Kept lines are copied
    // unchanged, and a last line without a newline gains one. Positions and row numbers in the
    // result therefore differ from those in the raw text.
    std::istringstream in(text);
    std::string line;
    std::string out;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\f\r") != std::string::npos)
            out += line + "\n";
    return from_utf8(out);
}

std::string numbers_of(const GoodsLine& g) {
    // Names are left out because recognition may misspell them; the numbers are what a confirmed
    // line vouches for. Formatting both sides the same way lets them be compared as text, for
    // instance "0.734 x 129.99 = 95.41".
    std::ostringstream out;
    out << g.goods.get_quantity() << " x " << g.goods.get_price_per_unit() << " = "
        << (g.sum_kopecks ? format_kopecks(*g.sum_kopecks) : "?");
    return out.str();
}

void expect_confirmed_as_printed(const AutomaticReading& printed,
                                 const AutomaticReading& recognised) {
    // `next` is the first printed line still free to be matched. It moves forward only, which is
    // what enforces the order and makes this a check for a subsequence, not for equality.
    std::size_t next = 0;
    for (const GoodsLine& g : recognised.lines) {
        // Lines that nothing confirms may hold any numbers, and lines that are missing altogether
        // are no failure either. A reading without a single confirmed line passes.
        if (g.confirmation == Confirmation::none)
            continue;
        // Printed lines that the recognised reading lacks are skipped. With A, B, C printed and A,
        // C confirmed, A leaves `next` at 1, the loop passes over B, and C matches at 2.
        while (next < printed.lines.size() && numbers_of(printed.lines[next]) != numbers_of(g))
            ++next;
        EXPECT_LT(next, printed.lines.size())
            << "a confirmed line that the printed receipt does not hold in this order: "
            << numbers_of(g) << " from line " << g.last_line;
        // Uses up the matched line, so a goods line read twice needs two equal lines on the
        // receipt. After a failure `next` is past the end, and the bounds test in the loop keeps
        // it from indexing there; confirmed lines that follow then fail too, so the first message
        // is the one to look at.
        ++next;
    }
}

TEST_P(RecognisedReceipts, ConfirmedLinesHaveThePrintedNumbers) {
    const RecognisedCase& c = GetParam();
    // The expected numbers come from the reader itself, run on the printed text in its default
    // mode, and not from a list of goods. A change to the reader therefore moves both sides, which
    // is why the checks that follow pin the reference down first.
    const AutomaticReading printed =
        read_automatically(from_utf8(read_file(test_data(std::string("recognised/") + c.printed))));
    // An empty reference would give nothing to compare with, so there is no point in going on. The
    // two checks after it only report, and the comparison still runs.
    ASSERT_FALSE(printed.lines.empty());
    // The reference has to reach the printed total with nothing left unread; otherwise a mismatch
    // below could come from the printed side as well as from the recognised one.
    EXPECT_TRUE(printed.adds_up()) << describe(printed);
    EXPECT_TRUE(printed.unread.empty()) << describe(printed);

    const std::string raw = read_file(test_data(std::string("recognised/") + c.file));
    // Both forms are read because blank lines can separate rows or shift their numbers: the raw
    // text as stored, and the form without them. A fault in one alone points to how the reader
    // treats blank lines.
    for (const std::wstring& text : {from_utf8(raw), without_blank_lines(raw)}) {
        const AutomaticReading r = read_automatically(text, std::nullopt, true);
        SCOPED_TRACE(describe(r));
        expect_confirmed_as_printed(printed, r);
        // Positions refer to the string that was read, so they are checked against `text` of this
        // round and not against `raw`. The slice must equal the stored text of the sum exactly,
        // including what recognition garbled.
        for (const GoodsLine& g : r.lines)
            EXPECT_EQ(g.sum.text, to_utf8(text.substr(g.sum.position, g.sum.length)));
    }
}

// Built from the recognised file, since the printed one repeats and would give duplicate names.
// The dot is replaced too: "two-line-1.txt" becomes "two_line_1_txt".
std::string recognised_title(const testing::TestParamInfo<RecognisedCase>& info) {
    std::string name;
    for (const char c : std::string(info.param.file))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Each entry needs both files in place. The printed one must add up with nothing unread when read
// as typed text, or the entry fails before recognition is judged.
INSTANTIATE_TEST_SUITE_P(
    Tesseract, RecognisedReceipts,
    testing::Values(RecognisedCase{"two-line-1.txt", "two-line.printed.txt"},
                    RecognisedCase{"two-line-2.txt", "two-line.printed.txt"},
                    RecognisedCase{"two-line-3.txt", "two-line.printed.txt"},
                    RecognisedCase{"two-line-4.txt", "two-line.printed.txt"},
                    RecognisedCase{"three-line-1.txt", "three-line.printed.txt"},
                    RecognisedCase{"one-line-1.txt", "one-line.printed.txt"},
                    RecognisedCase{"price-first-1.txt", "price-first.printed.txt"}),
    recognised_title);

} // namespace
