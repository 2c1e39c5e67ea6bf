// automatic/: any receipt read without a store module, each goods line found and confirmed by its
// own arithmetic.
#pragma once

#include "reading/goods_line.h"
#include "reading/reading.h"

#include <optional>
#include <string>
#include <vector>

// What the automatic reading finds in a receipt text. It needs no store
// module: every goods line of a Russian receipt prints a quantity, a price
// and their product rounded to the kopeck, in one of the arrangements that
// registers use, so that arithmetic tells goods lines from the rest.
struct AutomaticReading {
    // In receipt order. Lines confirmed only by the receipt's total print no
    // unit price or lost their quantity; lines confirmed by nothing print no
    // unit price, or, in recognised text, are of quantity 1 on a receipt
    // whose goods miss its total.
    std::vector<GoodsLine> lines;
    // By text line: lines that look like goods lines but that nothing
    // confirms, so that they are named instead of read.
    std::vector<UnreadLine> unread;
    // The receipt's total line, where found.
    std::optional<long long> printed_total_kopecks;
    FieldMatch total;
    // What the goods were checked against: the QR code's total, else the
    // printed one.
    std::optional<long long> total_kopecks;
    // Discounts printed apart from the goods lines that the total takes off
    // their sums; 0 where the goods add up to the total without them.
    long long discount_kopecks = 0;

    // Whether there are goods and their sums, less the discounts, give the
    // total.
    bool adds_up() const;
};

// Reads the goods of `text` by their arithmetic (see README, "The automatic
// reading"). A goods line is one whose price times quantity gives its sum;
// where text recognition made the text (`recognised`: a photo's text, not a
// typed, pasted or loaded one), perhaps after one recognition fault is undone
// where exactly one change makes it add up. A line that prints no unit price
// is kept only when the goods then add up to the total, or when no line of
// the receipt prints one. Never throws for any text.
AutomaticReading read_automatically(const std::wstring& text,
                                    std::optional<long long> code_total_kopecks = std::nullopt,
                                    bool recognised = false);
