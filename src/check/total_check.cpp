/*
 * Adds up the goods in whole kopecks and puts the comparison with the receipt's own total into
 * words. Each line is rounded before it is added, so the sum is exact integer arithmetic. An empty
 * goods total marks a sum out of range, and it can then never match a known receipt total.
 */
#include "check/total_check.h"

#include <cmath>

std::optional<long long> to_kopecks(double roubles) {
    // Rounding to a millionth of a kopeck first keeps 0.005 roubles, which a
    // double holds as a hair less, from rounding down.
    const double kopecks = std::round(std::round(roubles * 100.0 * 1e6) / 1e6);
    // This must come before the cast: converting a NaN or a value beyond long long is undefined.
    if (!std::isfinite(kopecks) || std::fabs(kopecks) > static_cast<double>(max_money_kopecks))
        return std::nullopt;
    return static_cast<long long>(kopecks);
}

std::string format_kopecks(long long kopecks) {
    // Negating as unsigned also works for the lowest long long, whose magnitude no long long can
    // hold.
    const unsigned long long magnitude = kopecks < 0
                                             ? 0ULL - static_cast<unsigned long long>(kopecks)
                                             : static_cast<unsigned long long>(kopecks);
    std::string cents = std::to_string(magnitude % 100);
    if (cents.size() < 2)
        cents.insert(0, "0");
    // The sign comes from the amount itself, since -1 has a whole part of 0 and would lose it:
    // "-0.01".
    return (kopecks < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

TotalCheck::TotalCheck(const Check& check, std::optional<long long> receipt_total_kopecks,
                       long long discount_kopecks)
    : count(check.get_goods().size())
    , goods_total(0)
    , receipt_total(receipt_total_kopecks)
    , discount(discount_kopecks) {
    for (const Goods& g : check.get_goods()) {
        const std::optional<long long> line = to_kopecks(g.calculate_total_price());
        // Both terms are within the limit, so their sum cannot overflow before it is tested.
        if (!line || std::llabs(*goods_total + *line) > max_money_kopecks) {
            goods_total.reset();
            return;
        }
        *goods_total += *line;
    }
}

std::string TotalCheck::describe() const {
    std::string text = std::to_string(count) + (count == 1 ? " goods line" : " goods lines");
    text += goods_total ? ", total " + format_kopecks(*goods_total) : ", total out of range";
    // adds_up() is also true without a receipt total, so that case has to leave first.
    if (!receipt_total)
        return text + "; the receipt's own total is not known.";
    if (discount != 0 && goods_total)
        text += ", " + format_kopecks(*goods_total - discount) + " after the discount of " +
                format_kopecks(discount);
    text += "; the receipt says " + format_kopecks(*receipt_total);
    if (adds_up())
        return text + ": they add up.";
    if (!goods_total)
        return text + ": they do not add up.";
    // With goods of 100.00, a discount of 10.00 and a receipt of 95.00 this is 9500 - 9000 = 500:
    // "5.00 missing from the goods."
    const long long difference = *receipt_total - (*goods_total - discount);
    return text + ": " + format_kopecks(std::llabs(difference)) +
           (difference > 0 ? " missing from the goods."
                           : " more in the goods than on the receipt.");
}
