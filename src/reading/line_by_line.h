#pragma once

#include "parser/module.h"
#include "reading/goods_line.h"
#include "reading/reading.h"

#include <optional>
#include <string>
#include <vector>

// A store module's patterns read goods line by goods line, for text that
// recognition made from a photo: there one misread line must not lose the
// others, as it does when the counts of names, prices and quantities differ.
// Each name is taken with the first price, quantity and sum that follow it
// before the next name; the line is a goods line where its price times its
// quantity, rounded to the kopeck, is its sum, and an unread line otherwise,
// naming what is missing or what does not add up.
struct LineByLineReading {
    // The body and every match, as read_receipt finds them.
    ReceiptReading matches;
    std::vector<GoodsLine> lines;
    std::vector<UnreadLine> unread;
    // The lines whose price times quantity is not their printed sum, as
    // read; each is named in `unread` as well.
    std::vector<GoodsLine> disagreeing;
};

// Throws what compiling the module's patterns throws, and a match too
// costly; a number that does not read makes its line unread. A module
// without a sum pattern confirms nothing: its complete lines are goods
// lines confirmed by nothing, as a plain reading gives them.
LineByLineReading read_line_by_line(const StoreModule& module, const std::wstring& text);
