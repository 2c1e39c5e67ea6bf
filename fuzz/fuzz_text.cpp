/*
 * Gives each input some text: bytes that from_utf8 rejects with a range_error are widened one by
 * one instead.
 */
#include "fuzz_text.h"

#include "utils/utils.h"

#include <cstring>
#include <stdexcept>

std::wstring receipt_text(const std::uint8_t* data, std::size_t size, bool raw) {
    if (raw) {
        // The division rounds down: with four-byte characters, 10 bytes give two and the last 2
        // are ignored.
        std::wstring wide(size / sizeof(wchar_t), L'\0');
        std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
        return wide;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        return from_utf8(bytes);
    } catch (const std::range_error&) {
        std::wstring latin1; // each byte its own character
        for (const unsigned char c : bytes)
            latin1 += static_cast<wchar_t>(c);
        return latin1;
    }
}
