/*
 * Tests whether a line's quantity, price and sum agree, and generates the nearby readings that
 * might make them agree. Both generators pass each candidate through is_plain_number and collect
 * it in a set, which drops repeats. changes_to_add_up joins the two halves by feeding the
 * single_changes of one number at a time to adds_up, while confusion_changes offers a narrower
 * choice to other callers.
 */
#include "repair/number_changes.h"

#include "check/total_check.h"
#include "repair/confusions.h"
#include "utils/characters.h"
#include "utils/number.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {

std::optional<double> value_of(const std::wstring& number) {
    // Must come before the narrowing to char below, which then meets only digits and a separator.
    if (!is_plain_number(number))
        return std::nullopt;
    try {
        return parse_decimal(std::string(number.begin(), number.end()));
    } catch (const std::out_of_range&) {
        // A number too large to parse becomes no value, which adds_up treats as a mismatch.
        return std::nullopt;
    }
}

} // namespace

bool is_plain_number(const std::wstring& n) {
    std::size_t separator = std::wstring::npos;
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (is_separator(n[i])) {
            if (separator != std::wstring::npos)
                return false;
            separator = i;
        } else if (!is_digit(n[i])) {
            return false;
        }
    }
    // Counts the digits before the separator. "0.386" has one and may start with 0, "09.90" has
    // two and may not, and ".5" or an empty string has none and fails.
    const std::size_t whole = separator == std::wstring::npos ? n.size() : separator;
    if (whole == 0 || (whole > 1 && n[0] == L'0'))
        return false;
    return separator == std::wstring::npos || separator + 1 < n.size();
}

std::vector<std::wstring> single_changes(const std::wstring& n) {
    std::set<std::wstring> out;
    const auto add = [&](const std::wstring& candidate) {
        if (candidate != n && is_plain_number(candidate))
            out.insert(candidate);
    };
    const bool has_separator = std::any_of(n.begin(), n.end(), is_separator);
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (!is_digit(n[i]))
            continue;
        for (const wchar_t* printed = printed_digits(n[i]); *printed; ++printed) {
            std::wstring s = n;
            s[i] = *printed;
            add(s);
        }
        // Undoes a digit too many. Dropping either 5 of "55" gives "5", which the set keeps once.
        add(n.substr(0, i) + n.substr(i + 1));
    }
    // Runs one past the last character so that a lost digit can also be put back at the end; the
    // point below goes only between two digits.
    for (std::size_t i = 0; i <= n.size(); ++i) {
        for (wchar_t d = L'0'; d <= L'9'; ++d)
            add(n.substr(0, i) + d + n.substr(i));
        if (!has_separator && i > 0 && i < n.size())
            add(n.substr(0, i) + L'.' + n.substr(i));
    }
    return std::vector<std::wstring>(out.begin(), out.end());
}

std::vector<std::wstring> confusion_changes(const std::wstring& n) {
    std::set<std::wstring> out;
    const auto add = [&](const std::wstring& candidate) {
        if (candidate != n && is_plain_number(candidate))
            out.insert(candidate);
    };
    // Equals n.size() when there is no separator, which the branch below relies on.
    const std::size_t separator =
        static_cast<std::size_t>(std::find_if(n.begin(), n.end(), is_separator) - n.begin());
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (!is_digit(n[i]))
            continue;
        for (const wchar_t* printed = printed_digits(n[i]); *printed; ++printed) {
            std::wstring s = n;
            s[i] = *printed;
            add(s);
        }
    }
    // "5499" gives "5.499", "54.99" and "549.9" here, besides "6499", "5409" and "5490" from the
    // loop above. With a separator, "1.346" gives "1346", while "0.50" would give "050", which add
    // rejects.
    if (separator == n.size()) {
        for (std::size_t i = 1; i < n.size(); ++i)
            add(n.substr(0, i) + L'.' + n.substr(i));
    } else {
        add(n.substr(0, separator) + n.substr(separator + 1));
    }
    return std::vector<std::wstring>(out.begin(), out.end());
}

bool adds_up(const std::wstring& quantity, const std::wstring& price, const std::wstring& sum) {
    const std::optional<double> q = value_of(quantity);
    const std::optional<double> p = value_of(price);
    const std::optional<double> s = value_of(sum);
    if (!q || !p || !s)
        return false;
    const std::optional<long long> printed = to_kopecks(*s);
    // Compared in whole kopecks: 0.386 times 54.99 is 21.22614, which matches 21.23. The test of
    // printed is needed because two empty optionals compare equal.
    return printed && to_kopecks(*q * *p) == printed;
}

std::optional<int> changes_to_add_up(const std::wstring& quantity, const std::wstring& price,
                                     const std::wstring& sum) {
    if (adds_up(quantity, price, sum))
        return 0;
    // The other two numbers stay as read, so a line with faults in two numbers gets no value. For
    // 2, 45.90 and 91.30, reading the sum's 3 as 8 gives 91.80, and the answer is 1.
    for (const std::wstring& q : single_changes(quantity))
        if (adds_up(q, price, sum))
            return 1;
    for (const std::wstring& p : single_changes(price))
        if (adds_up(quantity, p, sum))
            return 1;
    for (const std::wstring& s : single_changes(sum))
        if (adds_up(quantity, price, s))
            return 1;
    return std::nullopt;
}
