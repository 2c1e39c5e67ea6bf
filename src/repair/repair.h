// repair/: recognised receipt text repaired by rules and one table of what recognition confuses.
#pragma once

#include "parser/module.h"
#include "pattern/pattern.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A recognised receipt text after repair_receipt_text.
struct RepairResult {
    std::wstring text;
    // The characters of `text` that the repair changed, in text order, neither
    // overlapping nor touching. Where the repair only removed characters, the
    // character in front of the gap stands for them.
    std::vector<TextMatch> changed;
    // Numbers in which a look-alike letter became a digit or a misread "≡" the
    // "=" again, and numbers that their line's arithmetic repaired.
    std::size_t numbers_repaired = 0;
    // Goods lines whose price times quantity, rounded to the kopeck, still does
    // not give their printed sum. No value when nothing could check them: no
    // module, a module without a sum pattern, one that cannot read the text,
    // or one whose sums do not pair with its goods lines.
    std::optional<std::size_t> lines_not_adding_up;
    // Whether the goods add up to the receipt's own total; no value when the
    // total is unknown or the module finds no goods.
    std::optional<bool> total_adds_up;
};

// Undoes what text recognition typically breaks in a receipt, changing
// nothing else (blank lines stay too):
// 1. quantity lines and totals: letters read for digits in their numbers, a
//    misread multiplication sign, "≡" or tax group mark, total words read in
//    small letters (recognition_faults.h);
// 2. look-alike letters read for digits in numbers that stand on their own;
// 3. Latin look-alike letters in Cyrillic words.
// Then, with a module that has a sum pattern, each goods line whose price
// times quantity does not give its printed sum is repaired when exactly one
// change of one of its three numbers makes it add up (number_changes.h: a
// digit read for the digit printed, 8, 9 or 6 for 0, 3 for 8, 5 for 6; one
// digit lost or one too many; a lost decimal point) and the module then reads
// every other line as before. Changes that give a number the same value count
// as one. A line that no such change repairs, or that several do, stays as it
// is; several such lines are repaired when every other line adds up and
// exactly one combination of their changes gives the receipt's total:
// `code_total_kopecks` (from its QR code) when given, else the total that the
// module's total pattern finds.
//
// `module` may be null. A module that fails on the text (an invalid pattern,
// a match too costly, a match that is no number) leaves the lines unchecked;
// nothing is thrown for it.
RepairResult repair_receipt_text(const std::wstring& text, const StoreModule* module,
                                 std::optional<long long> code_total_kopecks = std::nullopt);
