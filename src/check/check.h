// check/: a receipt and its goods, the checks of the goods against the receipt's own sums, and its
// QR code.
#pragma once

#include "goods/goods.h"

#include <vector>

// A receipt: its goods in the order in which they were added.
class Check {
public:
    Check() = default;

    void add_goods(Goods goods);
    std::vector<Goods>& get_goods() { return goods; }
    const std::vector<Goods>& get_goods() const { return goods; }

    // The left-to-right sum of the line totals.
    double calculae_total_price() const;

private:
    std::vector<Goods> goods;
};
