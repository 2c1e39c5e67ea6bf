#include "automatic/line_items.h"

#include "repair/confusions.h"
#include "utils/characters.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Units that pharmacies, hardware stores and shop apps print after a
// quantity, besides those of the column layouts (quantity_units), in
// capitals: bottles, packs, sets, pairs, rolls, square metres.
const std::wstring_view more_units[] = {
    L"ГР",   L"МЛ",   L"ФЛ",  L"ФЛАК", L"УПАК", L"ПАЧ",   L"БУТ",      L"ПАК", L"КОМПЛ",
    L"КОМП", L"ПАРА", L"ПАР", L"РУЛ",  L"М2",   L"М3",    L"БАН",      L"КОР", L"ТУБ",
    L"АМП",  L"ПОРЦ", L"ПОР", L"НАБ",  L"ЕД",   L"БЛИСТ", L"КОМПЛЕКТ",
};

constexpr std::size_t longest_unit = 8;

bool is_thousands_mark(wchar_t c) {
    return c == L'\'' || c == L'’';
}

// Characters that hold together in one piece of a line: letters, digits,
// what recognition reads for digits, separators and thousands marks.
inline bool in_chunk(wchar_t c) {
    if (is_cyrillic(c) || is_digit(c) || is_latin(c))
        return true;
    return is_letter(c) || is_separator(c) || is_thousands_mark(c) || digit_lookalike(c) != 0;
}

bool is_sign_letter(wchar_t c) {
    return is_multiplication_sign(c) && c != L'*';
}

// Recognition reads a "*" glued to digits as a "ж" ("32.90ж2.000").
bool is_misread_star(wchar_t c) {
    return c == L'ж' || c == L'Ж';
}

// Whether the look-alike at `j` stands beside a letter that is no look-alike: then it is a letter
// of a word ("ООО", "МОЛОКО"), not a digit.
bool is_letter_beside(const std::wstring& t, std::size_t j, std::size_t to) {
    const bool letter_before = j > 0 && is_letter(t[j - 1]) && digit_lookalike(t[j - 1]) == 0;
    const bool letter_after = j + 1 < to && is_letter(t[j + 1]) && digit_lookalike(t[j + 1]) == 0;
    return letter_before || letter_after;
}

struct Number {
    std::size_t end = 0;
    std::string digits;
    bool lookalike = false;
};

// The number that starts at `i` and ends before `to`: digits, at most one
// separator between digits, thousands marks between digits and, where
// `lookalikes` allows, look-alike letters. A look-alike needs real digits
// around it ("1О9", "®.608"), and in a decimal more real digits than
// look-alikes, as the repair of recognised text has it.
std::optional<Number> number_at(const std::wstring& t, std::size_t i, std::size_t to,
                                bool lookalikes) {
    Number n;
    std::size_t real = 0;
    std::size_t alike = 0;
    std::size_t separators = 0;
    std::size_t j = i;
    for (; j < to; ++j) {
        const wchar_t c = t[j];
        if (is_digit(c)) {
            n.digits += static_cast<char>(c);
            ++real;
        } else if (is_separator(c) || is_thousands_mark(c)) {
            // Only between digits; a date's second point makes it no number.
            if (n.digits.empty() || j + 1 >= to)
                break;
            const wchar_t next = t[j + 1];
            if (!is_digit(next) && !(lookalikes && digit_lookalike(next)))
                break;
            if (is_separator(c)) {
                if (++separators > 1)
                    return std::nullopt;
                n.digits += static_cast<char>(c);
            }
        } else if (lookalikes && digit_lookalike(c) != 0 && !is_letter_beside(t, j, to)) {
            n.digits += static_cast<char>(digit_lookalike(c));
            ++alike;
        } else {
            break;
        }
    }
    // Look-alikes at either end must be zeros; an integer holds them only
    // between its digits.
    while (alike > 0 && !n.digits.empty() && !is_digit(t[j - 1]) && !is_separator(t[j - 1]) &&
           digit_lookalike(t[j - 1]) != L'0') {
        n.digits.pop_back();
        --j;
        --alike;
    }
    if (real == 0)
        return std::nullopt;
    if (alike > 0) {
        if (!is_digit(t[i]) && digit_lookalike(t[i]) != L'0')
            return std::nullopt;
        if (separators == 1) {
            if (real <= alike)
                return std::nullopt;
        } else if (!is_digit(t[i]) || !is_digit(t[j - 1])) {
            return std::nullopt;
        }
    }
    n.end = j;
    n.lookalike = alike > 0;
    return n;
}

class ChunkReader {
public:
    ChunkReader(const std::wstring& text, bool recognised, std::vector<LineItem>& out)
        : t(text)
        , recognised(recognised)
        , items(out) {}

    // Reads t[b, e), a run of chunk characters.
    void read(std::size_t b, std::size_t e) {
        // Most chunks are words: a letter that stands for no digit or sign.
        if (is_letter(t[b]) && !sign_letter(t[b]) &&
            (!recognised || (digit_lookalike(t[b]) == 0 && !is_misread_equals_letter(t[b])))) {
            word(b, e);
            return;
        }
        const std::size_t first = items.size();
        if (!read_parts(b, e)) {
            items.resize(first);
            word(b, e);
        }
    }

private:
    bool sign_letter(wchar_t c) const {
        return is_sign_letter(c) || (recognised && is_misread_star(c));
    }

    // "з.000": a 3 read as the letter before a quantity's three decimals,
    // which no word of a receipt looks like.
    bool misread_three(std::size_t b, std::size_t e) const {
        return recognised && e - b == 5 && digit_lookalike(t[b]) == L'3' &&
               is_separator(t[b + 1]) && is_digit(t[b + 2]) && is_digit(t[b + 3]) &&
               is_digit(t[b + 4]);
    }

    // The letters t[b, e) after a quantity as a unit; in recognised text
    // also with one or two stray letters glued before it ("0.750кКГ"), where
    // the unit has two letters or more. The length of the stray letters.
    std::optional<std::size_t> unit_letters(std::size_t b, std::size_t e) const {
        const std::wstring_view letters = std::wstring_view(t).substr(b, e - b);
        if (is_quantity_unit(letters))
            return 0;
        if (!recognised)
            return std::nullopt;
        for (std::size_t stray = 1; stray <= 2 && e - b >= stray + 2; ++stray)
            if (is_quantity_unit(letters.substr(stray)))
                return stray;
        return std::nullopt;
    }

    bool read_parts(std::size_t b, std::size_t e) {
        std::size_t i = b;
        if (misread_three(b, e)) {
            LineItem n = item(LineItem::Kind::number, b, e);
            n.digits = "3";
            for (std::size_t k = b + 1; k < e; ++k)
                n.digits += static_cast<char>(t[k]);
            n.lookalike = true;
            items.push_back(std::move(n));
            return true;
        }
        // "ЗХ 70.80", "lх 7.19": a quantity read as a look-alike letter before
        // the sign.
        if (recognised && e - b >= 2 && digit_lookalike(t[b]) > L'0' && is_sign_letter(t[b + 1]) &&
            (e - b == 2 || is_digit(t[b + 2]))) {
            LineItem n = item(LineItem::Kind::number, b, b + 1);
            n.digits = std::string(1, static_cast<char>(digit_lookalike(t[b])));
            n.lookalike = true;
            items.push_back(std::move(n));
            items.push_back(item(LineItem::Kind::sign, b + 1, b + 2));
            i = b + 2;
        } else if (recognised && e - b >= 2 && is_misread_equals_letter(t[b]) &&
                   is_digit(t[b + 1])) {
            // "Е59.90": the "≡" read as a letter.
            LineItem equals = item(LineItem::Kind::equals, b, b + 1);
            equals.lookalike = true;
            items.push_back(equals);
            i = b + 1;
        } else if (e - b >= 2 && sign_letter(t[b]) && is_digit(t[b + 1])) {
            items.push_back(item(LineItem::Kind::sign, b, b + 1));
            i = b + 1;
        } else if (e - b >= 2 && sign_letter(t[b]) && misread_three(b + 1, e)) {
            items.push_back(item(LineItem::Kind::sign, b, b + 1));
            return read_parts(b + 1, e);
        } else if (e - b == 1 && is_sign_letter(t[b])) {
            items.push_back(item(LineItem::Kind::sign, b, b + 1));
            return true;
        }
        while (i < e) {
            if (!is_digit(t[i]) && (!recognised || digit_lookalike(t[i]) == 0))
                return false;
            std::optional<Number> n;
            if (recognised)
                n = number_at(t, i, e, true);
            if (!n)
                n = number_at(t, i, e, false);
            if (!n)
                return false;
            LineItem number = item(LineItem::Kind::number, i, n->end);
            number.digits = std::move(n->digits);
            number.digits_end = n->end;
            number.lookalike = n->lookalike;
            i = n->end;
            if (i == e) {
                items.push_back(std::move(number));
                return true;
            }
            // A point or comma after the number and nothing more: a mark.
            if (is_separator(t[i]) && i + 1 == e) {
                items.push_back(std::move(number));
                items.push_back(mark(i));
                return true;
            }
            std::size_t letters = i;
            while (letters < e && is_letter(t[letters]))
                ++letters;
            if (letters == i)
                return false;
            if (letters - i == 1 && sign_letter(t[i])) {
                items.push_back(std::move(number));
                items.push_back(item(LineItem::Kind::sign, i, i + 1));
                i = letters;
                continue;
            }
            std::size_t unit_end = letters;
            // "4.256м2": square and cubic metres.
            if (unit_end < e && (t[unit_end] == L'2' || t[unit_end] == L'3'))
                ++unit_end;
            const std::size_t unit_letters_end = unit_end;
            if (unit_end + 1 == e && t[unit_end] == L'.')
                ++unit_end;
            const std::optional<std::size_t> stray =
                unit_end == e ? unit_letters(i, unit_letters_end) : std::nullopt;
            if (!stray) {
                // "698,00р.", "490,00руб.": a currency glued to an amount.
                if (!is_currency_word(std::wstring_view(t).substr(i, e - i)))
                    return false;
                items.push_back(std::move(number));
                word(i, e);
                return true;
            }
            number.end = unit_end;
            items.push_back(std::move(number));
            return true;
        }
        return true;
    }

    void word(std::size_t b, std::size_t e) {
        LineItem w = item(LineItem::Kind::word, b, e);
        // Units are short; most words need no look.
        w.unit = is_quantity_unit(std::wstring_view(t).substr(b, e - b));
        w.currency =
            !w.unit && e - b <= 4 && is_currency_word(std::wstring_view(t).substr(b, e - b));
        items.push_back(std::move(w));
    }

    LineItem mark(std::size_t i) const {
        LineItem m = item(LineItem::Kind::mark, i, i + 1);
        m.mark = t[i];
        return m;
    }

    static LineItem item(LineItem::Kind kind, std::size_t b, std::size_t e) {
        LineItem it;
        it.kind = kind;
        it.begin = b;
        it.end = e;
        it.digits_end = e;
        return it;
    }

    const std::wstring& t;
    const bool recognised;
    std::vector<LineItem>& items;
};

// Digits as money prints them: a separator and two decimals.
bool is_money_digits(const std::string& digits) {
    const std::size_t separator = digits.find_first_of(".,");
    return separator != std::string::npos && separator > 0 && separator + 3 == digits.size();
}

bool is_minus(wchar_t c) {
    return c == L'-' || c == L'\u2212' || c == L'–' || c == L'—';
}

// A minus glued to a number is its sign where nothing glued stands before
// it but an equals sign ("≡-50.00", "=-45.90", " -14.90", "(-5.00"); after
// a word or a number it is a hyphen ("ТОМСК-50", "555-35-35"). A minus apart
// from its number is its sign at the line's beginning and after an equals
// sign ("- 1 X 80.00 = - 80.00"); after a word it is a dash ("Круассан — 2
// шт").
//
// Recognition reads a stray mark before a quantity as a dash: in recognised
// text a dash before a number that is no money, between an amount apart
// before it and a number after it, is no minus ("42.50 —12.5М 531.25") and
// no item; the line's arithmetic decides whether the three make a goods line.
void mark_negatives(std::vector<LineItem>& items, bool recognised) {
    for (std::size_t k = 1; k < items.size(); ++k) {
        LineItem& number = items[k];
        const LineItem& minus = items[k - 1];
        if (!number.is(LineItem::Kind::number) || !minus.is(LineItem::Kind::mark) ||
            !is_minus(minus.mark))
            continue;
        if (recognised && k >= 2 && !is_money_digits(number.digits) &&
            items[k - 2].is(LineItem::Kind::number) && items[k - 2].end < minus.begin &&
            is_money_digits(items[k - 2].digits) &&
            std::any_of(items.begin() + static_cast<std::ptrdiff_t>(k + 1), items.end(),
                        [](const LineItem& it) { return it.is(LineItem::Kind::number); })) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(k - 1));
            --k;
            continue;
        }
        if (minus.end != number.begin) {
            number.negative = k == 1 || items[k - 2].is(LineItem::Kind::equals);
            continue;
        }
        if (k == 1) {
            number.negative = true;
            continue;
        }
        const LineItem& before = items[k - 2];
        number.negative =
            before.end != minus.begin || before.is(LineItem::Kind::equals) ||
            (before.is(LineItem::Kind::mark) && (before.mark == L':' || before.mark == L'('));
    }
}

} // namespace

bool is_quantity_unit(std::wstring_view word) {
    std::size_t n = word.size();
    if (n > 1 && word[n - 1] == L'.')
        --n;
    if (n == 0 || n > longest_unit)
        return false;
    // Most words are no unit: by length, most need no comparison at all.
    static const auto by_length = [] {
        std::array<std::vector<std::wstring>, longest_unit + 1> units;
        for (const std::wstring& unit : quantity_units())
            if (unit.size() <= longest_unit && capital(unit[0]) == unit[0])
                units[unit.size()].push_back(unit);
        for (const std::wstring_view unit : more_units)
            units[unit.size()].emplace_back(unit);
        return units;
    }();
    const wchar_t first = capital(word[0]);
    for (const std::wstring& unit : by_length[n]) {
        if (unit[0] != first)
            continue;
        std::size_t i = 1;
        while (i < n && capital(word[i]) == unit[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

bool is_currency_word(std::wstring_view word) {
    std::size_t n = word.size();
    if (n > 1 && word[n - 1] == L'.')
        --n;
    // Latin letters in either case, and Latin twins read for Cyrillic ones.
    const auto fold = [](wchar_t c) {
        return capital(c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c);
    };
    const auto is = [&](std::wstring_view currency) {
        if (n != currency.size())
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (fold(word[i]) != fold(currency[i]))
                return false;
        return true;
    };
    return is(L"Р") || is(L"РУБ") || is(L"RUB");
}

void line_items(const std::wstring& text, std::size_t begin, std::size_t end, bool recognised,
                std::vector<LineItem>& items) {
    items.clear();
    ChunkReader chunks(text, recognised, items);
    // Typed text means its signs: a "+" is no multiplication sign there.
    const auto sign = [&](wchar_t c) {
        return is_multiplication_sign(c) || (recognised && is_misread_multiplication_sign(c));
    };
    for (std::size_t i = begin; i < end;) {
        const wchar_t c = text[i];
        if (is_blank(c)) {
            ++i;
            continue;
        }
        // Letters and digits begin most items; no sign is either.
        const bool chunk = is_letter(c) || is_digit(c);
        if (chunk || (!(c == L'=' || c == L'≡') && !sign(c) && in_chunk(c) && !is_separator(c) &&
                      !is_thousands_mark(c))) {
            std::size_t j = i;
            while (j < end && in_chunk(text[j]))
                ++j;
            // A trailing thousands mark or separator is punctuation.
            std::size_t k = j;
            while (k > i + 1 && (is_thousands_mark(text[k - 1]) ||
                                 (is_separator(text[k - 1]) && is_separator(text[k - 2]))))
                --k;
            chunks.read(i, k);
            i = k;
            continue;
        }
        LineItem& it = items.emplace_back();
        it.begin = i;
        it.end = i + 1;
        it.digits_end = i + 1;
        if (c == L'=' || c == L'≡') {
            it.kind = LineItem::Kind::equals;
        } else if (sign(c)) {
            it.kind = LineItem::Kind::sign;
        } else {
            it.kind = LineItem::Kind::mark;
            it.mark = c;
            it.currency = c == L'₽';
        }
        ++i;
    }
    mark_negatives(items, recognised);
}

bool join_broken_numbers(const std::wstring& text, std::vector<LineItem>& items) {
    using Kind = LineItem::Kind;
    bool joined = false;
    // "*з. 000": a 3 read as a letter, after the sign of an old register's
    // quantity.
    for (std::size_t k = 1; k + 1 < items.size(); ++k) {
        LineItem& three = items[k];
        const LineItem& decimals = items[k + 1];
        if (items[k - 1].is(Kind::sign) && three.is(Kind::word) && three.end - three.begin == 2 &&
            digit_lookalike(text[three.begin]) == L'3' && is_separator(text[three.begin + 1]) &&
            decimals.is(Kind::number) && decimals.digits.size() == 3 &&
            decimals.digits.find_first_not_of("0123456789") == std::string::npos &&
            decimals.begin - three.end <= 2) {
            three.kind = Kind::number;
            three.digits = "3";
            three.digits += static_cast<char>(text[three.begin + 1]);
            three.digits += decimals.digits;
            three.end = decimals.end;
            three.digits_end = decimals.digits_end;
            three.lookalike = true;
            three.unit = false;
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(k + 1));
            joined = true;
        }
    }
    for (std::size_t k = 0; k + 2 < items.size(); ++k) {
        LineItem& whole = items[k];
        const LineItem& separator = items[k + 1];
        const LineItem& decimals = items[k + 2];
        if (!whole.is(Kind::number) || whole.has_unit() ||
            whole.digits.find_first_not_of("0123456789") != std::string::npos ||
            !separator.is(Kind::mark) || !is_separator(separator.mark) ||
            !decimals.is(Kind::number) ||
            decimals.digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Two decimals make money, three a quantity of a few units.
        const std::size_t places = decimals.digits.size();
        if (!(places == 2 || (places == 3 && whole.digits.size() <= 3)))
            continue;
        // A blank or two on either side, as recognition leaves them.
        if (separator.begin - whole.end > 2 || decimals.begin - separator.end > 2)
            continue;
        // "1. 100 Сыр": a position number at the line's beginning, which is
        // never 0 ("0. 734 Х 129.99").
        if (k == 0 && separator.begin == whole.end && whole.digits != "0")
            continue;
        // "24. 03.2023", "1 .50 .00": no number goes on after its decimals.
        if (k + 3 < items.size() && items[k + 3].is(Kind::mark) &&
            is_separator(items[k + 3].mark) && items[k + 3].begin == decimals.end)
            continue;
        whole.digits += static_cast<char>(separator.mark);
        whole.digits += decimals.digits;
        whole.end = decimals.end;
        whole.digits_end = decimals.digits_end;
        whole.lookalike = whole.lookalike || decimals.lookalike;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(k + 1),
                    items.begin() + static_cast<std::ptrdiff_t>(k + 3));
        joined = true;
    }
    return joined;
}
