#pragma once

#include "goods/goods.h"
#include "parser/module.h"

#include <cstddef>
#include <string>
#include <vector>

// One match of a goods pattern, placed in the whole receipt text.
struct FieldMatch {
    std::size_t position = 0;
    std::size_t length = 0;
    std::string text; // UTF-8
};

// Everything a store module finds in one receipt text: where the body lies,
// every match of each goods pattern and, when the names, prices and quantities
// agree in number, the goods they make.
struct ReceiptReading {
    BodyRange body;
    std::vector<FieldMatch> names;
    std::vector<FieldMatch> prices;
    std::vector<FieldMatch> quantities;
    // Empty when the module has no sum pattern.
    std::vector<FieldMatch> sums;
    bool has_sum_pattern = false;
    std::vector<Goods> goods;

    bool counts_agree() const {
        return names.size() == prices.size() && names.size() == quantities.size();
    }
};

// Every match of the module's patterns in the body of `text`, as
// read_receipt finds them, and no goods: the start and end patterns are
// compiled first, then the names, prices, quantities and sums are scanned in
// that order. Throws what compiling or matching a pattern throws.
ReceiptReading find_matches(const StoreModule& module, const std::wstring& text);

// Reads `text` with `module` the way Parser::parse does, and fails the same
// way: the start and end patterns are compiled first, then the names, prices,
// quantities and sums are scanned in that order, and each line's price is read
// before its quantity.
ReceiptReading read_receipt(const StoreModule& module, const std::wstring& text);
