/*
 * Turns the query string of a receipt's QR code into checked fields and formats them for display.
 * Parsing first splits the text into a map, then reads the date, the total, the three numbers and
 * the operation in that order, so with several bad fields the exception names the first one
 * reached. Digits and lengths are checked before a conversion, which keeps std::stoi and
 * std::stoll from throwing errors of their own.
 */
#include "check/receipt_code.h"

#include "check/total_check.h"

#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

bool all_digits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The caller has already checked that the range holds only digits, at most four, so stoi can
// neither fail nor overflow.
int number(const std::string& text, std::size_t from, std::size_t length) {
    return std::stoi(text.substr(from, length));
}

[[noreturn]] void malformed(const std::string& field, const std::string& value) {
    throw std::invalid_argument("the receipt's QR code has a malformed \"" + field +
                                "\" field: \"" + value + "\"");
}

// Splits at '&' and then at the first '=', so later '=' signs stay in the value. Pieces without
// '=' are dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> fields_of(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos)
            fields[pair.substr(0, equals)] = pair.substr(equals + 1);
        start = end + 1;
    }
    return fields;
}

// The returned reference points into the map, which must outlive it.
const std::string& field(const std::map<std::string, std::string>& fields, const std::string& key) {
    const auto it = fields.find(key);
    if (it == fields.end())
        throw std::invalid_argument("the receipt's QR code has no \"" + key + "\" field");
    return it->second;
}

void read_date_time(ReceiptCode& code, const std::string& t) {
    // YYYYMMDDTHHMM or YYYYMMDDTHHMMSS, the "T" in either case
    const bool seconds = t.size() == 15;
    // The length is tested first, so t[8] and substr(9) are within range.
    if ((t.size() != 13 && !seconds) || (t[8] != 'T' && t[8] != 't') ||
        !all_digits(t.substr(0, 8)) || !all_digits(t.substr(9)))
        malformed("t", t);
    code.year = number(t, 0, 4);
    code.month = number(t, 4, 2);
    code.day = number(t, 6, 2);
    code.hour = number(t, 9, 2);
    code.minute = number(t, 11, 2);
    code.second = seconds ? number(t, 13, 2) : 0;
    // February allows 29 here, and the leap-year test below refuses that day in other years: 2000
    // is a leap year, 1900 is not. The month is tested before it indexes this table.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (code.year % 4 == 0 && code.year % 100 != 0) || code.year % 400 == 0;
    if (code.month < 1 || code.month > 12 || code.day < 1 || code.day > days[code.month - 1] ||
        (code.month == 2 && code.day == 29 && !leap) || code.hour > 23 || code.minute > 59 ||
        code.second > 59)
        malformed("t", t);
}

// Works in whole kopecks without floating point: "1113.99" gives 111300 + 99 = 111399, "5.5" gives
// 550 and "5" gives 500. "5." is refused, since a point needs digits after it. Twelve digits of
// roubles times 100 still fit in a long long.
long long read_total(const std::string& s) {
    const std::size_t point = s.find('.');
    const std::string roubles = s.substr(0, point);
    const std::string kopecks = point == std::string::npos ? "" : s.substr(point + 1);
    if (!all_digits(roubles) || roubles.size() > 12 || kopecks.size() > 2 ||
        (point != std::string::npos && !all_digits(kopecks)))
        malformed("s", s);
    long long total = std::stoll(roubles) * 100;
    if (kopecks.size() == 1)
        total += (kopecks[0] - '0') * 10;
    else if (kopecks.size() == 2)
        total += std::stoi(kopecks);
    return total;
}

} // namespace

ReceiptCode ReceiptCode::parse(const std::string& text) {
    const std::map<std::string, std::string> fields = fields_of(text);
    ReceiptCode code;
    read_date_time(code, field(fields, "t"));
    code.total_kopecks = read_total(field(fields, "s"));
    for (const auto& [key, target] :
         {std::pair<const char*, std::string*>{"fn", &code.fiscal_drive},
          std::pair<const char*, std::string*>{"i", &code.document},
          std::pair<const char*, std::string*>{"fp", &code.fiscal_sign}}) {
        // Kept as text, so leading zeros survive; 20 digits can exceed a 64-bit integer.
        const std::string& value = field(fields, key);
        if (!all_digits(value) || value.size() > 20)
            malformed(key, value);
        *target = value;
    }
    const std::string& n = field(fields, "n");
    if (n.size() != 1 || n[0] < '1' || n[0] > '4')
        malformed("n", n);
    code.operation = n[0] - '0';
    return code;
}

std::string ReceiptCode::describe() const {
    return date_time() + ", total " + format_kopecks(total_kopecks) + ", FN " + fiscal_drive +
           ", FD " + document + ", FP " + fiscal_sign;
}

// The seconds are left out, so codes that differ only in them read the same.
std::string ReceiptCode::date_time() const {
    char when[32];
    std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d", day, month, year, hour, minute);
    return when;
}
