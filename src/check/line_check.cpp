/*
 * Compares the computed total of each goods line with the sum printed for it and words the outcome
 * for a reader. The constructor does all the comparing and keeps the counts and the mismatches;
 * the describe methods only turn these into text. Sums and goods are paired by position, so
 * nothing is compared unless their counts agree.
 */
#include "check/line_check.h"

#include "check/total_check.h"
#include "utils/number.h"

#include <cstdio>

namespace {

// A number as a receipt prints it, with a point and without trailing zeros.
std::string plain_number(double value) {
    // snprintf takes its decimal mark from the C locale, so a comma is turned into a point before
    // the trimming. 0.7340 becomes 0.734, and 2.0000 loses its zeros and then its point.
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    for (char& c : s) {
        if (c == ',')
            c = '.';
    }
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}

} // namespace

LineCheck::LineCheck(const std::vector<Goods>& goods, const std::vector<std::string>& sum_texts)
    : checked(true)
    , lines(goods.size())
    , sums(sum_texts.size()) {
    // With unequal counts sum_texts[i] could run past the end. The list of mismatches then stays
    // empty, so its emptiness alone does not mean success.
    if (!counts_agree())
        return;
    for (std::size_t i = 0; i < goods.size(); ++i) {
        const std::optional<long long> printed = to_kopecks(parse_amount(sum_texts[i]));
        const std::optional<long long> computed = to_kopecks(goods[i].calculate_total_price());
        // Whole kopecks are compared, not doubles. A line with either side out of range is a
        // mismatch, even when both are.
        if (printed && computed && *printed == *computed)
            continue;
        wrong.push_back({i, goods[i].get_name(), goods[i].get_price_per_unit(),
                         goods[i].get_quantity(), computed, printed});
    }
}

std::string LineCheck::describe() const {
    if (!checked)
        return {};
    if (!counts_agree())
        return "the sum pattern found " + std::to_string(sums) +
               (sums == 1 ? " sum for " : " sums for ") + std::to_string(lines) +
               (lines == 1 ? " goods line" : " goods lines");
    if (wrong.empty())
        return lines == 1 ? "the goods line adds up" : "every goods line adds up";
    std::string numbers;
    for (const LineMismatch& m : wrong)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(m.index + 1);
    return std::to_string(wrong.size()) +
           (wrong.size() == 1 ? " goods line does not add up (line "
                              : " goods lines do not add up (lines ") +
           numbers + ")";
}

std::string LineCheck::describe(const LineMismatch& m) {
    return "line " + std::to_string(m.index + 1) + " \"" + m.name +
           "\": " + plain_number(m.quantity) + " x " + plain_number(m.price_per_unit) + " = " +
           (m.computed_kopecks ? format_kopecks(*m.computed_kopecks) : "out of range") +
           ", printed " + (m.printed_kopecks ? format_kopecks(*m.printed_kopecks) : "out of range");
}
