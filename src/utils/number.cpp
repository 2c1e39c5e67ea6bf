/*
 * Turns the start of a string into a double in two layers. parse_decimal copies the parts of a
 * number it recognises into a buffer of its own and gives that to std::from_chars. parse_amount
 * skips the leading signs, drops the thousands marks and passes the result to parse_decimal, then
 * rethrows its errors with the caller's own text. Neither keeps state between calls.
 */
#include "utils/number.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace {

// Comparing directly, unlike std::isdigit, also works for the bytes of UTF-8 text, which are
// negative where char is signed.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const std::string identical_to = u8"\u2261"; // ≡
const std::string right_quote = u8"\u2019";  // ’

// compare stops at the end of `text`, so a tail shorter than `part` is just unequal. `i` must not
// exceed text.size(), or compare throws.
bool starts_with_at(const std::string& text, std::size_t i, const std::string& part) {
    return text.compare(i, part.size(), part) == 0;
}

} // namespace

double parse_decimal(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && is_space(text[i]))
        ++i;

    // Collect the number in the form std::from_chars reads: no "+", a point.
    std::string number;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            number += '-';
        ++i;
    }
    std::size_t digits = 0;
    for (; i < n && is_digit(text[i]); ++i, ++digits)
        number += text[i];
    if (i < n && (text[i] == '.' || text[i] == ',')) {
        std::size_t fraction = 0;
        std::string part = ".";
        // `k` runs ahead while `i` stays on the separator, so a rejected fraction consumes
        // nothing. For ".5", `digits` is 0 and `fraction` 1, which is enough to accept it.
        for (std::size_t k = i + 1; k < n && is_digit(text[k]); ++k, ++fraction)
            part += text[k];
        // "5." reads as 5; a lone separator is no number.
        if (digits > 0 || fraction > 0) {
            number += part;
            digits += fraction;
            i += 1 + fraction;
        }
    }
    if (digits == 0)
        throw std::invalid_argument("not a number: \"" + text + "\"");
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        std::string exponent = "e";
        if (k < n && (text[k] == '+' || text[k] == '-'))
            exponent += text[k++];
        const std::size_t start = k;
        for (; k < n && is_digit(text[k]); ++k)
            exponent += text[k];
        // An "e" without digits after it is left out of the number: "12e" and "12e+" both read as
        // 12.
        if (k > start)
            number += exponent;
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports this for values too small as well as too large, such as 1e-999 and 1e999.
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("number out of range: \"" + text + "\"");
    if (error != std::errc() || end != number.data() + number.size())
        throw std::invalid_argument("not a number: \"" + text + "\"");
    return value;
}

double parse_amount(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (is_space(text[i]) || text[i] == '=' || text[i] == ':')
            ++i;
        else if (starts_with_at(text, i, identical_to))
            i += identical_to.size();
        else
            break;
    }

    std::string number;
    for (; i < n; ++i) {
        if (is_digit(text[i])) {
            number += text[i];
            continue;
        }
        const std::size_t mark = text[i] == '\''                        ? 1
                                 : starts_with_at(text, i, right_quote) ? right_quote.size()
                                                                        : 0;
        // A mark counts only between two digits: "1'714" gives "1714", while "1''714" stops at the
        // first mark and reads as 1.
        if (mark == 0 || number.empty() || i + mark >= n || !is_digit(text[i + mark]))
            break;
        // The loop's own ++i takes the last byte of the mark, which is three bytes long for "’".
        i += mark - 1;
    }
    number.append(text, i, std::string::npos);

    try {
        return parse_decimal(number);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("not a number: \"" + text + "\"");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("number out of range: \"" + text + "\"");
    }
}
