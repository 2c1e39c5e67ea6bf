/*
 * Holds the lookup tables for misread characters and the word lists for units and totals, all free
 * of state that changes. The character functions map one character or test it for a set, and the
 * position and arithmetic checks that decide whether a match counts are left to the callers.
 */
#include "repair/confusions.h"

#include "utils/characters.h"

wchar_t digit_lookalike(wchar_t c) {
    switch (c) {
    case L'О':
    case L'о':
    case L'O':
    case L'o':
    case L'@':
    case L'©':
    case L'®':
        return L'0';
    case L'З':
    case L'з':
        return L'3';
    case L'б':
        return L'6';
    case L'l':
    case L'I':
    case L'|':
        return L'1';
    default:
        // The null character, not the digit L'0', so a caller can tell "no look-alike" from a
        // letter that stands for zero.
        return 0;
    }
}

wchar_t letter_lookalike(wchar_t c) {
    switch (c) {
    case L'0':
        return L'О';
    case L'3':
        return L'З';
    default:
        return 0;
    }
}

// The result is a null-terminated list that callers walk to its end, so the empty string means no
// candidates. The mapping runs one way: a read 8 gives 0, but a read 0 gives nothing.
const wchar_t* printed_digits(wchar_t read) {
    switch (read) {
    case L'6':
    case L'8':
    case L'9':
        return L"0";
    case L'3':
        return L"8";
    case L'5':
        return L"6";
    case L'1':
        return L"7";
    default:
        return L"";
    }
}

// Pairs go by shape and keep the case, so the two cases differ: small r has a twin, capital R has
// none. lookalike_letter_edits leaves a mixed word alone if one of its Latin letters gives 0 here.
wchar_t cyrillic_twin(wchar_t c) {
    switch (c) {
    case L'A':
        return L'А';
    case L'B':
        return L'В';
    case L'C':
        return L'С';
    case L'E':
        return L'Е';
    case L'H':
        return L'Н';
    case L'K':
        return L'К';
    case L'M':
        return L'М';
    case L'O':
        return L'О';
    case L'P':
        return L'Р';
    case L'T':
        return L'Т';
    case L'X':
        return L'Х';
    case L'Y':
        return L'У';
    case L'a':
        return L'а';
    case L'c':
        return L'с';
    case L'e':
        return L'е';
    case L'k':
        return L'к';
    case L'm':
        return L'м';
    case L'o':
        return L'о';
    case L'p':
        return L'р';
    case L'r':
        return L'г';
    case L'x':
        return L'х';
    case L'y':
        return L'у';
    default:
        return 0;
    }
}

wchar_t capital(wchar_t c) {
    // The twin comes first because it may be a small letter: r becomes г, then Г.
    if (const wchar_t twin = cyrillic_twin(c))
        c = twin;
    return cyrillic_capital(c);
}

bool is_multiplication_sign(wchar_t c) {
    return c == L'x' || c == L'х' || c == L'X' || c == L'Х' || c == L'*' || c == L'×';
}

bool is_misread_multiplication_sign(wchar_t c) {
    return c == L'+' || c == L'°';
}

bool is_doubtful_multiplication_sign(wchar_t c) {
    return c == L'«' || c == L'»' || c == L'=' || c == L'ж' || c == L'Ж';
}

// Wider than is_misread_equals: a dash or "<" counts here because equals_before asks only about
// the mark just before a "=" or "≡".
bool is_misread_equals_part(wchar_t c) {
    return c == L'-' || c == L'~' || c == L'>' || c == L'»' || c == L'#' || c == L'—' ||
           c == L'–' || c == L'<' || c == L'«';
}

bool is_misread_equals(wchar_t c) {
    return c == L'#' || c == L'~' || c == L'>' || c == L'»';
}

bool is_misread_equals_letter(wchar_t c) {
    return c == L'Е' || c == L'E';
}

bool is_misread_underscore(wchar_t c) {
    return c == L'`' || c == L'\'' || c == L'.' || c == L',' || c == L'-' || c == L'~';
}

const std::vector<std::wstring>& quantity_units() {
    // The two-letter units must stay ahead of the single letters, as unit_length takes the first
    // match. With "Г" before "КГ", "0.488КГ" would leave "0.488К", which is no number.
    static const std::vector<std::wstring> all = {L"ШТ", L"КГ", L"УП", L"шт", L"кг", L"уп",
                                                  L"Л",  L"М",  L"Г",  L"л",  L"м",  L"г"};
    return all;
}

const std::vector<std::wstring>& total_and_payment_words() {
    static const std::vector<std::wstring> all = {
        L"ИТОГ",      L"ИТОГО",        L"ПОДЫТОГ", L"ВСЕГО",    L"СУММА", L"БЕЗНАЛИЧНЫМИ",
        L"НАЛИЧНЫМИ", L"ЭЛЕКТРОННЫМИ", L"СДАЧА",   L"ПОЛУЧЕНО", L"СКИДКА"};
    return all;
}

const std::vector<std::wstring>& total_words() {
    // Words here have their case repaired by total_word_case; payment words such as "СДАЧА" keep
    // theirs. The line's first word must also be in total_and_payment_words, or total_line gives
    // up before that.
    static const std::vector<std::wstring> all = {L"ИТОГ", L"ИТОГО", L"ПОДЫТОГ", L"ВСЕГО"};
    return all;
}

const std::vector<std::wstring>& total_phrases() {
    static const std::vector<std::wstring> all = {
        L"ИТОГО К ОПЛАТЕ", L"СУММА ПО ЧЕКУ", L"К ОПЛАТЕ", L"ПОДЫТОГ", L"ИТОГО", L"ИТОГ", L"ВСЕГО"};
    return all;
}
