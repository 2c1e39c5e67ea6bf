// from_utf8 and to_utf8 on arbitrary input. from_utf8 must accept exactly the
// well-formed UTF-8 of RFC 3629 and give it back byte for byte through
// to_utf8; to_utf8 must accept exactly the Unicode scalar values and give them
// back through from_utf8. Every failure is a std::range_error.
#include "require.h"
#include "utils/utils.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Surrogates, 0xD800 to 0xDFFF, are excluded: UTF-16 uses them in pairs, and they stand for no
// character alone.
bool is_scalar(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

bool in(unsigned char b, unsigned char low, unsigned char high) {
    return b >= low && b <= high;
}

// The well-formed byte sequences of the Unicode standard, table 3-7, written
// out independently of the converter under test.
bool is_well_formed(const std::string& bytes) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    // Where char is signed, a byte such as 0xC3 would be negative and miss every range below
    // without this cast.
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        const unsigned char b = at(i);
        std::size_t length = 0;
        // The lead byte settles the length and may narrow the range of the second byte; later
        // bytes take the full 0x80 to 0xBF.
        unsigned char second_low = 0x80;
        unsigned char second_high = 0xBF;
        if (b <= 0x7F) {
            length = 1;
        } else if (in(b, 0xC2, 0xDF)) {
            length = 2;
        } else if (b == 0xE0) {
            length = 3;
            // Below 0xA0 the value would fit in two bytes: E0 9F BF would be 0x7FF.
            second_low = 0xA0;
        } else if (in(b, 0xE1, 0xEC) || in(b, 0xEE, 0xEF)) {
            length = 3;
        } else if (b == 0xED) {
            length = 3;
            // From 0xA0 on the sequence would be a surrogate: ED A0 80 would be 0xD800.
            second_high = 0x9F;
        } else if (b == 0xF0) {
            length = 4;
            // Below 0x90 three bytes would do: F0 8F BF BF would be 0xFFFF.
            second_low = 0x90;
        } else if (in(b, 0xF1, 0xF3)) {
            length = 4;
        } else if (b == 0xF4) {
            length = 4;
            // F4 90 80 80 would be 0x110000, just past the last code point.
            second_high = 0x8F;
        } else {
            // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF: a stray continuation, an overlong form or
            // a value too large.
            return false;
        }
        // Comes before the reads at i + 1 and beyond, which it keeps inside the string; since i <
        // n, the subtraction cannot wrap.
        if (n - i < length)
            return false;
        if (length > 1 && !in(at(i + 1), second_low, second_high))
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (!in(at(i + k), 0x80, 0xBF))
                return false;
        i += length;
    }
    return true;
}

// Values past 0x10FFFF count as 4 too, but check_to_utf8 compares the length only once the text
// has proved to be all scalars.
std::size_t encoded_length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

void check_from_utf8(const std::string& bytes) {
    std::wstring wide;
    try {
        wide = from_utf8(bytes);
    } catch (const std::range_error& e) {
        require_message(e, "wstring_convert::from_bytes");
        require(!is_well_formed(bytes), "from_utf8 rejects well-formed UTF-8");
        return;
    }
    require(is_well_formed(bytes), "from_utf8 accepts malformed UTF-8");
    for (const wchar_t c : wide)
        require(is_scalar(static_cast<char32_t>(c)), "from_utf8 yields a non-scalar value");
    require(to_utf8(wide) == bytes, "from_utf8 then to_utf8 changes the bytes");
}

// Judges the input before converting it, so that both outcomes can be checked: a throw needs at
// least one non-scalar, a result needs none. Empty text counts as all scalars and must give empty
// bytes.
void check_to_utf8(const std::wstring& wide) {
    bool all_scalars = true;
    std::size_t length = 0;
    for (const wchar_t c : wide) {
        const auto value = static_cast<char32_t>(c);
        all_scalars = all_scalars && is_scalar(value);
        length += encoded_length(value);
    }

    std::string bytes;
    try {
        bytes = to_utf8(wide);
    } catch (const std::range_error& e) {
        require_message(e, "wstring_convert::to_bytes");
        require(!all_scalars, "to_utf8 rejects Unicode scalar values");
        return;
    }
    require(all_scalars, "to_utf8 accepts a value that is not a Unicode scalar");
    require(bytes.size() == length, "to_utf8 writes sequences of the wrong length");
    require(is_well_formed(bytes), "to_utf8 writes malformed UTF-8");
    require(from_utf8(bytes) == wide, "to_utf8 then from_utf8 changes the text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check_from_utf8(bytes);

    // The same bytes read as wide characters, four to a character.
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    // Copied rather than cast, since data need not be aligned for wchar_t; up to three trailing
    // bytes are left out.
    std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
    check_to_utf8(wide);
    return 0;
}
