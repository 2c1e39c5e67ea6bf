#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fuzz input as receipt text: `raw`, the bytes as 32-bit characters, which may
// be no Unicode values at all; otherwise UTF-8 where it is valid and one
// character per byte where it is not.
std::wstring receipt_text(const std::uint8_t* data, std::size_t size, bool raw);
