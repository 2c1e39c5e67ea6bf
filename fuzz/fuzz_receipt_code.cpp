// ReceiptCode::parse on arbitrary text, as a receipt's QR code may carry it: it
// reads the fiscal data or fails with std::invalid_argument, and nothing else.
// What it reads is a real date and time, a total, digit strings and a known
// operation, and written out again as a query string it reads back the same.
#include "check/receipt_code.h"
#include "require.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

bool digits_only(const std::string& text) {
    // An empty string would pass the loop below without a single test, so it is refused here. The
    // numbers stay strings, so leading zeros count towards the 20 characters.
    if (text.empty() || text.size() > 20)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The month must already be 1 to 12, because it indexes the table as month - 1. The century rule
// matters for February: 1900 gives 28 days, 2000 gives 29.
int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Needs a total that is not negative: 123405 kopecks become "1234.05" and 5 become "0.05", while
// -150 would come out as "-1.-50". The zero padding keeps the date and time at fixed widths.
std::string query_of(const ReceiptCode& code) {
    char text[64];
    std::snprintf(text, sizeof text, "t=%04d%02d%02dT%02d%02d%02d&s=%lld.%02lld", code.year,
                  code.month, code.day, code.hour, code.minute, code.second,
                  code.total_kopecks / 100, code.total_kopecks % 100);
    // The three numbers are joined unescaped, which works because the caller has checked that they
    // hold digits only, with no "&" or "=".
    return std::string(text) + "&fn=" + code.fiscal_drive + "&i=" + code.document +
           "&fp=" + code.fiscal_sign + "&n=" + std::to_string(code.operation);
}

bool same(const ReceiptCode& a, const ReceiptCode& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.total_kopecks == b.total_kopecks &&
           a.fiscal_drive == b.fiscal_drive && a.document == b.document &&
           a.fiscal_sign == b.fiscal_sign && a.operation == b.operation;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReceiptCode code;
    try {
        code = ReceiptCode::parse(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    require(code.year >= 0 && code.year <= 9999, "the year has more than four digits");
    require(code.month >= 1 && code.month <= 12, "the month is no month");
    // Comes after the month's check, since days_in_month would read outside its table for month 0
    // or 13.
    require(code.day >= 1 && code.day <= days_in_month(code.year, code.month),
            "the day is not in its month");
    require(code.hour >= 0 && code.hour <= 23 && code.minute >= 0 && code.minute <= 59 &&
                code.second >= 0 && code.second <= 59,
            "the time of day is no time");
    require(code.total_kopecks >= 0, "the total is negative");
    require(digits_only(code.fiscal_drive) && digits_only(code.document) &&
                digits_only(code.fiscal_sign),
            "a fiscal number is not up to 20 digits");
    require(code.operation >= 1 && code.operation <= 4, "the operation is unknown");
    require(!code.describe().empty(), "the description is empty");
    // This second parse stands outside the try block, so a refusal of the rewritten query ends the
    // run as a failure too. Fields are compared, not the query text.
    require(same(ReceiptCode::parse(query_of(code)), code),
            "the fiscal data written out reads back differently");
    return 0;
}
