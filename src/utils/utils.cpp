/*
 * Converts between UTF-8 and wide strings with shifts and masks. Both directions build their
 * result in one pass and throw at the first bad character or sequence, so a caller gets a whole
 * result or none.
 */
#include "utils/utils.h"

#include <stdexcept>

static_assert(sizeof(wchar_t) == 4, "wide strings must hold one code point per character");

namespace {

constexpr char32_t max_code_point = 0x10FFFF;

bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Being [[noreturn]], it tells the compiler that `length`, `c` and `min` are set wherever decoding
// goes on.
[[noreturn]] void fail_decoding() {
    throw std::range_error("wstring_convert::from_bytes");
}

} // namespace

std::string to_utf8(std::wstring wide_string) {
    std::string out;
    out.reserve(wide_string.size());
    for (wchar_t wc : wide_string) {
        const auto c = static_cast<char32_t>(wc);
        // As char32_t is unsigned, a negative wchar_t becomes a huge value and fails the first
        // test.
        if (c > max_code_point || is_surrogate(c))
            throw std::range_error("wstring_convert::to_bytes");
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: 0x20AC >> 12 is 2, the middle six bits are
            // 0x02 and the last six 0x2C.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring from_utf8(std::string string) {
    std::wstring out;
    // Enough for any input, as each character takes at least one byte.
    out.reserve(string.size());
    const std::size_t n = string.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(string[i]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }

        std::size_t length;
        char32_t c;
        char32_t min; // the smallest value this length may encode; less is overlong
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
            min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            min = 0x10000;
        } else {
            fail_decoding(); // a continuation byte, C0, C1 or F5 to FF
        }
        // Checked before the loop below, which reads string[i + k] without a bounds test of its
        // own.
        if (n - i < length)
            fail_decoding();
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(string[i + k]);
            if ((b & 0xC0) != 0x80)
                fail_decoding();
            c = (c << 6) | (b & 0x3F);
        }
        // The lead byte alone doesn't rule these out: E0 80 80 decodes to 0, below the 0x800 that
        // three bytes must reach, and ED A0 80 decodes to the surrogate 0xD800.
        if (c < min || c > max_code_point || is_surrogate(c))
            fail_decoding();
        out += static_cast<wchar_t>(c);
        i += length;
    }
    return out;
}
