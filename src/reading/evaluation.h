#pragma once

#include "check/check.h"
#include "check/line_check.h"
#include "check/total_check.h"
#include "parser/module.h"
#include "reading/reading.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// How well a store module reads a receipt, by the receipt's own arithmetic,
// from best to worst.
enum class Fit : int {
    no_goods = 0,
    goods = 1,         // goods, but nothing confirms them
    lines_add_up = 2,  // every goods line adds up to its printed sum
    total_adds_up = 3, // the goods add up to the receipt's own total
};

// A number that the store module found but could not read: the goods stand,
// and only the check that needs it is missing.
struct ReadingNote {
    enum class Kind { sum_not_a_number, total_not_a_number };
    Kind kind = Kind::sum_not_a_number;
    std::string member; // the pattern member that matched it
    std::string reason; // "not a number: "ИТОГ""
};

// A receipt read with one store module and checked against its own sums.
struct Evaluation {
    ReceiptReading reading;
    LineCheck lines;
    // The QR code's total when there is one, else the printed total.
    std::optional<long long> receipt_total_kopecks;
    // The line sums or the printed total that could not be read, sums first.
    std::vector<ReadingNote> notes;

    Check check() const;
    TotalCheck total() const { return TotalCheck(check(), receipt_total_kopecks); }
    // The goods add up to the receipt's total and every line to its sum,
    // wherever the receipt states them.
    bool adds_up() const { return total().adds_up() && lines.consistent(); }
    Fit fit() const;
};

// Reads `text` with `module` and checks the goods against the total the
// receipt states: `code_total_kopecks` (from its QR code) when given, else the
// one the module's total pattern finds. Throws what read_receipt throws, and
// what compiling the total pattern throws; a printed total or sum that is not
// a number is noted instead.
Evaluation evaluate(const StoreModule& module, const std::wstring& text,
                    std::optional<long long> code_total_kopecks = std::nullopt);

// The total the receipt states: `code_total_kopecks` (from its QR code) when
// given, else the one the module's total pattern finds in `text`. A printed
// total that is not a number is noted in `notes` and gives none. Throws what
// compiling the total pattern throws.
std::optional<long long> receipt_total(const StoreModule& module, const std::wstring& text,
                                       std::optional<long long> code_total_kopecks,
                                       std::vector<ReadingNote>& notes);

// Whether `a` reads its receipt strictly better than `b`: a better fit, or
// with goods that nothing confirms, more of them.
bool reads_better(const Evaluation& a, const Evaluation& b);

// The index of the evaluation that reads best: the first whose goods add up
// to the receipt's own total, else the first whose lines all add up, else the
// first with the most goods. No value when none has goods. Missing
// evaluations (modules that failed) are passed over.
std::optional<std::size_t> best_reading(const std::vector<std::optional<Evaluation>>& evaluations);

// "12 goods lines that add up to 853.56", "12 goods lines whose sums all add up",
// "12 goods lines"
std::string describe_fit(const Evaluation& evaluation);
