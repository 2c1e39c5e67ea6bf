#pragma once

// The day a receipt was printed, for naming the file it is exported to.

#include <optional>
#include <string>

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const CalendarDate& other) const {
        return year == other.year && month == other.month && day == other.day;
    }
};

// The first date that the receipt text prints, as registers print it:
// "24.03.2023", "24.03.23" (this century), "24-03-2023", "24/03/2023" or
// "2023-03-24"; only a day that is in the calendar. No value when the text
// prints none.
std::optional<CalendarDate> printed_date(const std::wstring& text);

// The receipt's day: the date of its QR code when a photo showed one, else
// the first date printed in its text.
std::optional<CalendarDate> receipt_date(const std::wstring& text,
                                         const std::optional<CalendarDate>& code_date);

// "2023-03-24".
std::string iso_date(const CalendarDate& date);
