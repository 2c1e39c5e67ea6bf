// read_automatically over arbitrary receipt text, with or without a QR code's
// total. It never throws or crashes, and:
// - every goods line confirmed by its own arithmetic has price times quantity,
//   rounded to the kopeck, equal to its sum, and a sum above 0;
// - every place (name, price, quantity, sum, total) lies inside the text and
//   holds the text it claims; the sum's place begins with a digit or a zero
//   that recognition read as a letter, and no minus stands glued before it
//   as a sign ("≡-50.00", " -50,00");
// - goods lines come in receipt order and span lines of the text; unread
//   lines are in order, each a line of the text with its text;
// - the total checked against is the QR code's where one is given;
// - the result adds up only when the goods' sums less the discounts give it;
// - typed text has no number changed and no look-alike read as a digit; in
//   recognised text a changed number's place is that of the goods line's
//   number it names.
//
// The first input byte tells whether a QR code's total is given (bit 0: then
// the next three bytes are its kopecks, little-endian), how the rest becomes
// wide text (bit 1): as UTF-8 when it is valid and one character per byte
// when not, or as raw 32-bit characters, which may be no Unicode values at
// all, and whether text recognition made it (bit 2).
#include "automatic/automatic_reading.h"
#include "check/total_check.h"
#include "fuzz_text.h"
#include "repair/confusions.h"
#include "require.h"
#include "utils/characters.h"
#include "utils/utils.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    std::wstring part = text;
    for (wchar_t& c : part)
        if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
    return to_utf8(part);
}

void check_place(const std::wstring& text, const FieldMatch& m, const char* what) {
    require(m.position <= text.size() && m.length <= text.size() - m.position, what);
    require(m.text == utf8(text.substr(m.position, m.length)), what);
}

bool is_minus(wchar_t c) {
    return c == L'-' || c == L'\u2212' || c == L'–' || c == L'—';
}

// A minus before the number at `position` that is its sign: glued to it at
// the line's beginning or after a blank, an equals sign, a colon or a
// bracket; apart from it at the line's beginning or right after an equals
// sign.
bool negative_at(const std::wstring& text, std::size_t position) {
    std::size_t apart = position;
    while (apart > 0 && is_blank(text[apart - 1]))
        --apart;
    if (apart < position && apart > 0 && is_minus(text[apart - 1])) {
        std::size_t before = apart - 1;
        while (before > 0 && is_blank(text[before - 1]))
            --before;
        return before == 0 || text[before - 1] == L'\n' ||
               (before == apart - 1 && (text[before - 1] == L'=' || text[before - 1] == L'≡'));
    }
    if (position == 0 || !is_minus(text[position - 1]))
        return false;
    if (position == 1)
        return true;
    const wchar_t before = text[position - 2];
    return before == L'\n' || is_blank(before) || before == L'=' || before == L'≡' ||
           before == L':' || before == L'(';
}

std::size_t line_count(const std::wstring& text) {
    std::size_t lines = 1;
    for (const wchar_t c : text)
        lines += c == L'\n';
    return lines;
}

std::size_t line_of(const std::wstring& text, std::size_t position) {
    std::size_t line = 0;
    for (std::size_t i = 0; i < position && i < text.size(); ++i)
        line += text[i] == L'\n';
    return line;
}

std::wstring line_text(const std::wstring& text, std::size_t line) {
    std::size_t begin = 0;
    for (std::size_t l = 0; l < line; ++l)
        begin = text.find(L'\n', begin) + 1;
    const std::size_t end = text.find(L'\n', begin);
    return text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::optional<long long> code_total;
    std::size_t start = 1;
    if ((data[0] & 1) != 0) {
        if (size < 4)
            return 0;
        code_total = data[1] | (data[2] << 8) | (data[3] << 16);
        start = 4;
    }
    const std::wstring text = receipt_text(data + start, size - start, (data[0] & 2) != 0);

    const bool recognised = (data[0] & 4) != 0;
    const AutomaticReading r = read_automatically(text, code_total, recognised);
    const std::size_t lines = line_count(text);
    std::size_t previous = 0;
    long long sum = 0;
    bool sums_known = true;
    for (const GoodsLine& g : r.lines) {
        check_place(text, g.name, "a name's place holds other text");
        check_place(text, g.price, "a price's place holds other text");
        check_place(text, g.quantity, "a quantity's place holds other text");
        check_place(text, g.sum, "a sum's place holds other text");
        require(g.sum.length > 0, "a goods line without its printed sum");
        // A zero recognition read as a letter begins a number as it is read.
        require(is_digit(text[g.sum.position]) ||
                    (recognised && digit_lookalike(text[g.sum.position]) == L'0'),
                "a sum's place that does not begin with a digit");
        if (g.changed) {
            require(recognised, "a number of typed text changed");
            const FieldMatch& number = g.changed->which == ChangedNumber::Which::price ? g.price
                                       : g.changed->which == ChangedNumber::Which::sum ? g.sum
                                                                                       : g.quantity;
            require(g.changed->position <= number.position &&
                        number.position + number.length <= g.changed->position + g.changed->length,
                    "a changed number's place that is not its number's");
        }
        require(!negative_at(text, g.sum.position), "a negative sum read as a goods line's");
        require(g.first_line <= g.last_line && g.last_line < lines, "a goods line off the text");
        require(g.first_line >= previous, "goods lines out of order");
        require(line_of(text, g.sum.position) == g.last_line, "a sum off its goods line");
        previous = g.last_line;
        require(g.sum_kopecks && *g.sum_kopecks > 0, "a goods line without a sum above 0");
        if (g.confirmation == Confirmation::own_arithmetic)
            require(to_kopecks(g.goods.get_price_per_unit() * g.goods.get_quantity()) ==
                        g.sum_kopecks,
                    "a confirmed line whose price times quantity is not its sum");
        if (g.sum_kopecks)
            sum += *g.sum_kopecks;
        else
            sums_known = false;
    }
    for (std::size_t i = 0; i < r.unread.size(); ++i) {
        const UnreadLine& u = r.unread[i];
        require(u.line < lines, "an unread line off the text");
        require(u.text == utf8(line_text(text, u.line)), "an unread line with other text");
        require(i == 0 || r.unread[i - 1].line < u.line, "unread lines out of order or twice");
    }
    if (r.printed_total_kopecks)
        check_place(text, r.total, "the total's place holds other text");
    if (code_total)
        require(r.total_kopecks == code_total, "the QR code's total not taken");
    else
        require(r.total_kopecks == r.printed_total_kopecks, "a total from nowhere");
    require(r.adds_up() == (!r.lines.empty() && sums_known && r.total_kopecks &&
                            sum - r.discount_kopecks == *r.total_kopecks),
            "adds_up disagrees with the goods and the total");
    return 0;
}
