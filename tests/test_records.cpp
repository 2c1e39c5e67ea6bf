/*
 * Pins down the arithmetic and the storage of goods and receipts. Totals are compared exactly, as
 * plain double results without rounding to kopecks, and the goods list can be changed through its
 * accessor.
 */
#include "check/check.h"
#include "goods/goods.h"

#include <gtest/gtest.h>

namespace {

TEST(Goods, ConstructorTakesNamePriceQuantity) {
    const Goods g("Bread", 89.5, 2);
    EXPECT_EQ(g.get_name(), "Bread");
    EXPECT_EQ(g.get_price_per_unit(), 89.5);
    EXPECT_EQ(g.get_quantity(), 2);
    EXPECT_EQ(g.calculate_total_price(), 179.0);
}

TEST(Check, TotalOfNoGoodsIsZero) {
    EXPECT_EQ(Check().calculae_total_price(), 0.0);
}

// 2.4000000953674316 + 0.94999998807907104 must give the last digit shown, so rounding a line or
// adding in single precision would fail.
TEST(Check, TotalIsTheOrderedSumOfLineTotals) {
    // The single-precision readings of 1.20 and 0.95.
    Check check;
    check.add_goods(Goods("Bread", 1.2000000476837158, 2));
    check.add_goods(Goods("Milk", 0.94999998807907104, 1));
    EXPECT_EQ(check.get_goods()[0].calculate_total_price(), 2.4000000953674316);
    EXPECT_EQ(check.calculae_total_price(), 3.3500000834465027);
}

// Neither value is refused: a zero quantity adds nothing, and a negative price lowers the total, 0
// - 3.5 = -3.5.
TEST(Check, ZeroQuantityAndNegativePrice) {
    Check check;
    check.add_goods(Goods("Bag", 5.0, 0));
    EXPECT_EQ(check.calculae_total_price(), 0.0);
    check.add_goods(Goods("Discount", -3.5, 1));
    EXPECT_EQ(check.calculae_total_price(), -3.5);
}

TEST(Check, AddGoodsStoresACopy) {
    Check check;
    Goods g("Tea", 10, 1);
    check.add_goods(g);
    g.set_price_per_unit(99);
    g.set_name("Coffee");
    EXPECT_EQ(check.get_goods()[0].get_name(), "Tea");
    EXPECT_EQ(check.calculae_total_price(), 10.0);
}

// get_goods() hands out the stored list itself, and the total is worked out anew from it: 10 x 3 +
// 2.5 x 2 = 35.
TEST(Check, ChangesThroughGetGoodsAreSeen) {
    Check check;
    check.add_goods(Goods("Tea", 10, 1));
    check.get_goods()[0].set_quantity(3);
    check.get_goods().push_back(Goods("Cake", 2.5, 2));
    EXPECT_EQ(check.get_goods().size(), 2u);
    EXPECT_EQ(check.get_goods()[0].get_quantity(), 3);
    EXPECT_EQ(check.calculae_total_price(), 35.0);
}

} // namespace
