/*
 * Stores a receipt's goods and sums their totals anew on each call, 0 when empty.
 */
#include "check/check.h"

#include <utility>

void Check::add_goods(Goods goods) {
    this->goods.push_back(std::move(goods));
}

double Check::calculae_total_price() const {
    double total = 0.0;
    for (const Goods& g : goods)
        total += g.calculate_total_price();
    return total;
}
