#pragma once

#include "goods/goods.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// One goods line whose price times quantity does not give the sum printed
// beside it.
struct LineMismatch {
    std::size_t index = 0; // 0-based, in the receipt's order
    std::string name;
    double price_per_unit = 0;
    double quantity = 0;
    std::optional<long long> computed_kopecks; // no value when out of range
    std::optional<long long> printed_kopecks;  // no value: out of range
};

// Whether each goods line adds up to the sum the register printed for it: its
// price times quantity, rounded to the kopeck, must equal that sum. The n-th
// printed sum belongs to the n-th goods line.
class LineCheck {
public:
    // No sums to check against: the module has no sum pattern.
    LineCheck() = default;
    // The sums are read as sums of money (parse_amount). Throws
    // std::invalid_argument or std::out_of_range, naming the text, for a sum
    // that is not a number.
    LineCheck(const std::vector<Goods>& goods, const std::vector<std::string>& sum_texts);

    // Whether there were sums to check the lines against.
    bool available() const { return checked; }
    std::size_t line_count() const { return lines; }
    std::size_t sum_count() const { return sums; }
    // The number of sums equals the number of goods lines.
    bool counts_agree() const { return sums == lines; }
    // Filled only when the counts agree.
    const std::vector<LineMismatch>& mismatches() const { return wrong; }
    // Every line was checked and adds up.
    bool all_add_up() const { return checked && counts_agree() && wrong.empty(); }
    // Nothing contradicts the goods: no sums to check, or all add up.
    bool consistent() const { return !checked || all_add_up(); }

    // "2 goods lines do not add up (lines 3, 7)", "the sum pattern found 11
    // sums for 12 goods lines", "every goods line adds up"; empty when there
    // was nothing to check.
    std::string describe() const;
    // "line 3 "Яблоки Гала вес": 0.734 x 129.99 = 95.41, printed 95.14"
    static std::string describe(const LineMismatch& mismatch);

private:
    bool checked = false;
    std::size_t lines = 0;
    std::size_t sums = 0;
    std::vector<LineMismatch> wrong;
};
