#pragma once

#include <optional>
#include <string>
#include <vector>

// The changes that text recognition makes to the numbers of a receipt, for
// undoing them. Numbers here are plain: digits with at most one decimal
// separator ("." or ","), as receipts print them.

// Digits with at most one separator between digits and no needless leading
// zero: "0.386", "54.99", "1", not "09.90" or "5.".
bool is_plain_number(const std::wstring& number);

// Every plain number one recognition fault away from `number`: one digit read
// for another that looks like it, one digit lost, one digit too many, or a
// lost decimal point. In text order of no particular meaning; without
// repeats and without `number` itself.
std::vector<std::wstring> single_changes(const std::wstring& number);

// The plain numbers that the likeliest recognition faults make of `number`,
// undone: one digit read for another that looks like it, as the confusion
// table has them (printed_digits), or a decimal point lost or one too many.
// A digit lost or one too many is left out: undoing those would find a
// number for almost any line, typos and all. In text order of no particular
// meaning; without repeats and without `number` itself.
std::vector<std::wstring> confusion_changes(const std::wstring& number);

// Whether quantity times price, rounded to the kopeck, gives the sum. False
// for numbers that are not plain or beyond what a double holds.
bool adds_up(const std::wstring& quantity, const std::wstring& price, const std::wstring& sum);

// The fewest changes of single_changes, to any one of the three numbers, after
// which the line adds up: 0 or 1, or no value when it takes more.
std::optional<int> changes_to_add_up(const std::wstring& quantity, const std::wstring& price,
                                     const std::wstring& sum);
