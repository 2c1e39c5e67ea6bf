/*
 * Finds a day in a receipt's text and writes it in ISO form. The scan tries every digit as a
 * possible start: three groups of digits are cut out, their widths decide which is the year, and
 * the result must be a day of the calendar. A start that fails any step only moves the scan on by
 * one character, so the first candidate to pass them all wins. A date from the receipt's code, if
 * it is in the calendar, spares the scan.
 */
#include "check/receipt_date.h"

#include "utils/characters.h"

#include <cstdio>
#include <vector>

namespace {

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool in_calendar(const CalendarDate& date) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it indexes the table below.
    if (date.year < 1990 || date.year > 2099 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    // February 2024 gives 28 + 1 = 29, February 2023 stays at 28.
    const int last = days[date.month - 1] + (date.month == 2 && is_leap(date.year) ? 1 : 0);
    return date.day <= last;
}

bool is_date_separator(wchar_t c) {
    return c == L'.' || c == L'-' || c == L'/';
}

// A run of digits in a date, and where it ends.
struct Group {
    int value = 0;
    std::size_t digits = 0;
    std::size_t end = 0;
};

Group digits_at(const std::wstring& text, std::size_t at) {
    Group group;
    group.end = at;
    // Stopping after five digits keeps the value well within an int, yet still tells "20235" from
    // a four-digit year: five digits fit no layout in date_at.
    while (group.end < text.size() && is_digit(text[group.end]) && group.digits < 5) {
        group.value = group.value * 10 + (text[group.end] - L'0');
        ++group.digits;
        ++group.end;
    }
    return group;
}

// Three groups of digits joined by one and the same separator, starting at
// `at`, standing alone: no digit, and no separator with a digit, on either
// side, so that no part of a longer number or of a price is taken.
std::optional<std::vector<Group>> groups_at(const std::wstring& text, std::size_t at) {
    // In "1.24.03.2023" the start at "24" is refused here, because a digit and a separator stand
    // before it.
    if (at > 0 && (is_digit(text[at - 1]) ||
                   (at > 1 && (is_separator(text[at - 1]) || is_date_separator(text[at - 1])) &&
                    is_digit(text[at - 2]))))
        return std::nullopt;
    std::vector<Group> groups;
    wchar_t separator = 0;
    std::size_t i = at;
    for (int n = 0; n < 3; ++n) {
        const Group group = digits_at(text, i);
        if (group.digits == 0)
            return std::nullopt;
        groups.push_back(group);
        i = group.end;
        if (n == 2)
            break;
        // "24.03-2023" fails at the second separator; zero means that none has been seen yet.
        if (i >= text.size() || !is_date_separator(text[i]) ||
            (separator != 0 && text[i] != separator))
            return std::nullopt;
        separator = text[i];
        ++i;
    }
    // "24.03.2023." at the end of a sentence passes, "24.03.2023.5" does not.
    if (i < text.size() &&
        (is_digit(text[i]) || ((is_separator(text[i]) || is_date_separator(text[i])) &&
                               i + 1 < text.size() && is_digit(text[i + 1]))))
        return std::nullopt;
    return groups;
}

std::optional<CalendarDate> date_at(const std::wstring& text, std::size_t at) {
    const std::optional<std::vector<Group>> groups = groups_at(text, at);
    if (!groups)
        return std::nullopt;
    const Group& a = (*groups)[0];
    const Group& b = (*groups)[1];
    const Group& c = (*groups)[2];
    CalendarDate date;
    // A year of two digits is accepted only in the last place: "24.03.23" becomes 2023, 3, 24,
    // while "1.2.3" fits no layout.
    if (a.digits == 4 && b.digits <= 2 && c.digits <= 2)
        date = {a.value, b.value, c.value};
    else if (a.digits <= 2 && b.digits <= 2 && c.digits == 4)
        date = {c.value, b.value, a.value};
    else if (a.digits <= 2 && b.digits <= 2 && c.digits == 2)
        date = {2000 + c.value, b.value, a.value};
    else
        return std::nullopt;
    if (!in_calendar(date))
        return std::nullopt;
    return date;
}

} // namespace

std::optional<CalendarDate> printed_date(const std::wstring& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!is_digit(text[at]))
            continue;
        if (const std::optional<CalendarDate> date = date_at(text, at))
            return date;
    }
    return std::nullopt;
}

std::optional<CalendarDate> receipt_date(const std::wstring& text,
                                         const std::optional<CalendarDate>& code_date) {
    if (code_date && in_calendar(*code_date))
        return code_date;
    return printed_date(text);
}

std::string iso_date(const CalendarDate& date) {
    // Ten characters and the terminator fit for a year of four digits; the date is not checked
    // here.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}
