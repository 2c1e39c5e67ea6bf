#pragma once

#include "check/check.h"

#include <optional>
#include <string>

// The largest sum of money sumtrail reckons with: ten trillion roubles.
constexpr long long max_money_kopecks = 1'000'000'000'000'000;

// Money in whole kopecks, rounded half away from zero as registers print it;
// no value for amounts that are not finite or beyond ten trillion roubles.
std::optional<long long> to_kopecks(double roubles);
// "853.56", "-0.01": always a point, whatever the locale.
std::string format_kopecks(long long kopecks);

// Whether the parsed goods add up to the total the receipt itself states.
// Each goods line's total is rounded to the kopeck first, as registers print
// it: 1.035 x 53.90 is 55.79.
class TotalCheck {
public:
    // `discount_kopecks`: what the receipt takes off its goods' sums before
    // its total, where it prints that apart from the goods lines.
    TotalCheck(const Check& check, std::optional<long long> receipt_total_kopecks,
               long long discount_kopecks = 0);

    std::size_t goods_count() const { return count; }
    // No value when a line's total is out of range.
    std::optional<long long> goods_total_kopecks() const { return goods_total; }
    std::optional<long long> receipt_total_kopecks() const { return receipt_total; }
    long long discount_kopecks() const { return discount; }
    // The receipt's total is known and the goods add up to it.
    bool confirmed() const { return count > 0 && receipt_total && adds_up(); }
    // True when the receipt's total is unknown: nothing contradicts the goods.
    bool adds_up() const {
        return !receipt_total || (goods_total && *goods_total - discount == *receipt_total);
    }

    // "12 goods lines, total 853.56; the receipt says 853.56: they add up."
    std::string describe() const;

private:
    std::size_t count;
    std::optional<long long> goods_total;
    std::optional<long long> receipt_total;
    long long discount = 0;
};
