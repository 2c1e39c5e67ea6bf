#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names of goods lines in receipt text.

struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The name within text[begin, end), the part of a line that names goods:
// without the blanks around it, marking tags ("[М]", "[М+]"), position
// numbers ("1.", "2:", "1*", "З." as recognition reads a 3), a leading "*",
// the VAT rate of column layouts ("НДС 20%"), the mark columns at its right
// ("   Т4") and a dash before the numbers ("Круассан — 2 шт × 95,00"). Article codes stay ("2219
// Огурцы"). No value when no letter remains.
std::optional<TextRange> name_within(const std::wstring& text, std::size_t begin, std::size_t end);

// Position numbers standing apart ("1 АПЕЛЬСИНЫ", "2 550046759 Масло"),
// which look like article codes on a single line: the length of each name's
// number with the blanks after it, when every name begins with one and they
// rise through the receipt; else zeros.
std::vector<std::size_t> position_numbers(const std::vector<std::wstring_view>& names);
