// The automatic reading: receipts of every layout that registers print, read
// without a store module and confirmed by their arithmetic.

#include "automatic/automatic_reading.h"
#include "check/total_check.h"
#include "utils/utils.h"

#include "support/expected_goods.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The reading, line by line, for failure messages.
std::string describe(const AutomaticReading& r) {
    std::ostringstream out;
    for (const GoodsLine& g : r.lines)
        out << "\n  goods " << g.first_line << "-" << g.last_line << " [" << g.goods.get_name()
            << "] " << g.goods.get_quantity() << " x " << g.goods.get_price_per_unit() << " = "
            << (g.sum_kopecks ? format_kopecks(*g.sum_kopecks) : "?") << " confirmed "
            << static_cast<int>(g.confirmation);
    for (const UnreadLine& u : r.unread)
        out << "\n  unread " << u.line << " (" << static_cast<int>(u.reason) << "): " << u.text;
    out << "\n  total " << (r.total_kopecks ? format_kopecks(*r.total_kopecks) : "none")
        << ", discount " << r.discount_kopecks << (r.adds_up() ? ", adds up" : ", does not add up");
    return out.str();
}

// Every goods line exactly as expected, each confirmed by its own arithmetic,
// nothing unread, and the goods add up to the receipt's total.
void expect_read_exactly(const std::string& receipt) {
    const AutomaticReading r =
        read_automatically(from_utf8(read_file(test_data(receipt + ".txt"))));
    const std::vector<ExpectedGoods> expected = expected_goods(receipt);
    SCOPED_TRACE(receipt + describe(r));
    ASSERT_EQ(r.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GoodsLine& g = r.lines[i];
        SCOPED_TRACE("goods line " + std::to_string(i + 1) + ": " + expected[i].name);
        EXPECT_EQ(g.goods.get_name(), expected[i].name);
        EXPECT_DOUBLE_EQ(g.goods.get_price_per_unit(), expected[i].price_per_unit);
        EXPECT_DOUBLE_EQ(g.goods.get_quantity(), expected[i].quantity);
        if (expected[i].sum_kopecks) {
            EXPECT_EQ(g.sum_kopecks, expected[i].sum_kopecks);
        }
        EXPECT_EQ(g.confirmation, Confirmation::own_arithmetic);
    }
    EXPECT_TRUE(r.unread.empty());
    EXPECT_TRUE(r.adds_up());
}

class ModuleReceipts : public testing::TestWithParam<const char*> {};

TEST_P(ModuleReceipts, EveryGoodsLineIsReadAsItsModuleReadsIt) {
    expect_read_exactly(std::string("receipts/") + GetParam());
}

std::string file_title(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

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
    const char* receipt;
    // Goods lines (0-based) that print no unit price, so that only the
    // receipt's total confirms them.
    std::vector<std::size_t> by_total = {};
    // Text lines (0-based) named as unread, and why.
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread = {};
    long long discount_kopecks = 0;
};

void PrintTo(const AutomaticCase& c, std::ostream* out) {
    *out << c.receipt;
}

class AutomaticReceipts : public testing::TestWithParam<AutomaticCase> {};

TEST_P(AutomaticReceipts, EveryGoodsLineIsReadAndNoneInvented) {
    const AutomaticCase& c = GetParam();
    const std::string receipt = std::string("automatic/") + c.receipt;
    const AutomaticReading r =
        read_automatically(from_utf8(read_file(test_data(receipt + ".txt"))));
    const std::vector<ExpectedGoods> expected = expected_goods(receipt);
    SCOPED_TRACE(receipt + describe(r));
    ASSERT_EQ(r.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const GoodsLine& g = r.lines[i];
        SCOPED_TRACE("goods line " + std::to_string(i + 1) + ": " + expected[i].name);
        EXPECT_EQ(g.goods.get_name(), expected[i].name);
        EXPECT_DOUBLE_EQ(g.goods.get_price_per_unit(), expected[i].price_per_unit);
        EXPECT_DOUBLE_EQ(g.goods.get_quantity(), expected[i].quantity);
        EXPECT_EQ(g.sum_kopecks, expected[i].sum_kopecks);
        const bool by_total =
            std::find(c.by_total.begin(), c.by_total.end(), i) != c.by_total.end();
        EXPECT_EQ(g.confirmation,
                  by_total ? Confirmation::receipt_total : Confirmation::own_arithmetic);
    }
    std::vector<std::pair<std::size_t, UnreadLine::Reason>> unread;
    for (const UnreadLine& u : r.unread)
        unread.emplace_back(u.line, u.reason);
    EXPECT_EQ(unread, c.unread);
    EXPECT_EQ(r.discount_kopecks, c.discount_kopecks);
    EXPECT_EQ(r.adds_up(), c.unread.empty());
}

std::string case_title(const testing::TestParamInfo<AutomaticCase>& info) {
    std::string name = info.param.receipt;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

using Reason = UnreadLine::Reason;

INSTANTIATE_TEST_SUITE_P(
    Layouts, AutomaticReceipts,
    testing::Values(AutomaticCase{"app-rows-cafe"}, AutomaticCase{"operator-page"},
                    AutomaticCase{"old-register", {0, 1, 2, 3, 4}}, AutomaticCase{"numbered-vat"},
                    AutomaticCase{"price-and-quantity"}, AutomaticCase{"fuel-three-lines"},
                    AutomaticCase{"discount-taken-off", {}, {}, 7580},
                    AutomaticCase{"price-first-columns"},
                    AutomaticCase{"broken-line", {}, {{6, Reason::does_not_add_up}}},
                    AutomaticCase{"row-without-price", {}, {{6, Reason::unconfirmed}}}),
    case_title);

} // namespace
