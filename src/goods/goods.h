// goods/: one goods line of a receipt.
#pragma once

#include <string>

// The unit that a receipt prints beside a goods line's quantity ("1.734КГ",
// "1ШТ.", "2 шт"), where it prints one that sumtrail knows.
enum class QuantityUnit : int {
    none = 0,
    pieces,
    packs,
    kilograms,
    grams,
    litres,
    millilitres,
    metres,
};

// One line of a receipt: what was bought, how much, and the price of one unit.
class Goods {
public:
    Goods(std::string name, double price_per_unit, double quantity);

    std::string get_name() const { return name; }
    double get_quantity() const { return quantity; }
    double get_price_per_unit() const { return price_per_unit; }
    QuantityUnit get_unit() const { return unit; }

    void set_name(std::string name) { this->name = std::move(name); }
    void set_quantity(double quantity) { this->quantity = quantity; }
    void set_price_per_unit(double price_per_unit) { this->price_per_unit = price_per_unit; }
    void set_unit(QuantityUnit unit) { this->unit = unit; }

    double calculate_total_price() const;

private:
    std::string name;
    double quantity;
    double price_per_unit;
    QuantityUnit unit = QuantityUnit::none;
};
