#pragma once

// Kinds of characters in receipt text, as the repair and the readings of
// receipts tell them apart. Wide characters hold one code point each.

inline bool is_digit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// A decimal separator: receipts print a point, some views of them a comma.
inline bool is_separator(wchar_t c) {
    return c == L'.' || c == L',';
}

inline bool is_latin(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

inline bool is_cyrillic(wchar_t c) {
    return c >= 0x400 && c <= 0x4FF;
}

inline bool is_cyrillic_capital(wchar_t c) {
    return (c >= L'А' && c <= L'Я') || c == L'Ё';
}

// Blanks within a line, the no-break and figure spaces that registers and
// copies of receipts use among them; never a line feed.
inline bool is_blank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0xA0 ||
           c == 0x2007 || c == 0x202F;
}

inline bool is_letter(wchar_t c) {
    return is_latin(c) || is_cyrillic(c) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// The capital of a Cyrillic small letter; any other character as it is.
inline wchar_t cyrillic_capital(wchar_t c) {
    if (c >= L'а' && c <= L'я')
        return static_cast<wchar_t>(c - (L'а' - L'А'));
    if (c == L'ё')
        return L'Ё';
    return c;
}
