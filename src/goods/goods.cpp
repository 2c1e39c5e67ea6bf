/*
 * Stores one goods line and computes its sum as unrounded price times quantity.
 */
#include "goods/goods.h"

#include <utility>

Goods::Goods(std::string name, double price_per_unit, double quantity)
    : name(std::move(name))
    , quantity(quantity)
    , price_per_unit(price_per_unit) {}

double Goods::calculate_total_price() const {
    return price_per_unit * quantity;
}
