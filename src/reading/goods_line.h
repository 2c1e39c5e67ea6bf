#pragma once

#include "goods/goods.h"
#include "reading/reading.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// How the numbers of a goods line are confirmed.
enum class Confirmation : int {
    // Nothing confirms them: a store module's reading by count, which checks
    // no line; a line without a unit price whose goods miss the receipt's
    // total; in recognised text, a line of quantity 1 whose goods miss the
    // total, or where no total is known, since a digit misread alike in its
    // price and sum still adds up.
    none = 0,
    // Only the receipt's total: the line prints no unit price (quantity 1
    // implied, or the price derived from the sum), and the goods add up to
    // the receipt's total.
    receipt_total = 1,
    // The line's own arithmetic: its price times its quantity, rounded to the
    // kopeck, is the sum printed on it.
    own_arithmetic = 2,
};

// A number of a goods line read other than the text has it: in recognised
// text, a recognition fault undone because that change alone makes the line
// add up.
struct ChangedNumber {
    enum class Which : int { price = 0, quantity = 1, sum = 2 };
    Which which = Which::price;
    // Its place in the text as recognised, counted in wide characters. A
    // quantity glued to its price ("57.001" for "57.00 *1") is the quantity,
    // at the place of both.
    std::size_t position = 0;
    std::size_t length = 0;
};

// One goods line of a receipt, with the places of what it was read from.
struct GoodsLine {
    Goods goods;
    // The places of the name, price, quantity and line sum in the receipt
    // text, counted in wide characters. A number the receipt does not print
    // (the quantity 1 implied, a price derived from the sum) has length 0 at
    // the place where it would stand.
    FieldMatch name;
    FieldMatch price;
    FieldMatch quantity;
    FieldMatch sum;
    // The sum printed on the line, in kopecks.
    std::optional<long long> sum_kopecks;
    Confirmation confirmation = Confirmation::none;
    // The text lines (0-based) the goods line spans, first to last.
    std::size_t first_line = 0;
    std::size_t last_line = 0;
    // The number changed to make the line add up, where one was, so that it
    // can be shown as changed.
    std::optional<ChangedNumber> changed = std::nullopt;
};

// A line that looks like a goods line but whose numbers nothing confirms, so
// that it is never presented as one.
struct UnreadLine {
    enum class Reason : int {
        // A unit price, a quantity and a sum are printed, but the price times
        // the quantity does not give the sum, or gives it either way round
        // and nothing on the receipt tells which number is the price.
        does_not_add_up = 0,
        // A price and a quantity are printed, but no sum to check them by.
        no_sum = 1,
        // A sum is printed without a price or quantity, and the receipt's
        // goods do not add up to its total with it.
        unconfirmed = 2,
        // The line adds up only with one of its numbers changed, as
        // recognition may have misread it, and the goods do not add up to
        // the receipt's total: the change may be the wrong one.
        total_disagrees = 3,
        // A name is found without all of its numbers, or numbers without
        // their name: `missing` says what is missing.
        incomplete = 4,
    };
    // The parts of a goods line, for saying which are missing.
    enum Part : unsigned { price = 1, quantity = 2, sum = 4, name = 8 };

    std::size_t line = 0; // 0-based text line
    std::string text;     // UTF-8, the whole text line
    Reason reason = Reason::does_not_add_up;
    // With Reason::incomplete, the parts not found or not readable, as a set
    // of Part bits.
    unsigned missing = 0;
    // The line's sum where one was read: with it, the goods and the lines
    // not read may still make up the receipt's total.
    std::optional<long long> sum_kopecks = std::nullopt;
};
