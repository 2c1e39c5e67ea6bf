#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One receipt line in pieces, as the automatic reading looks at it: numbers,
// multiplication and equals signs, words and other marks, each placed in the
// whole text. Recognised text is read as what was printed where that is
// plain: look-alike letters between digits are digits ("1О9.9О"), a "≡"
// read as a letter glued to a sum is an equals sign ("Е59.90"), a lone "З"
// before a multiplication sign is a quantity 3 ("ЗХ 70.80"), a "+" between
// numbers is a multiplication sign. Typed text is read as it stands.

struct LineItem {
    enum class Kind { number, sign, equals, word, mark };
    Kind kind = Kind::mark;
    std::size_t begin = 0; // in the whole text
    std::size_t end = 0;
    // Numbers: the digits with at most one separator, look-alikes read as
    // digits and thousands marks ("1'714.91") dropped; ASCII.
    std::string digits;
    // Numbers: where the digits end; a unit glued to them ("2ШТ", "0.488КГ",
    // "1ШТ.") lies between there and `end`.
    std::size_t digits_end = 0;
    // Numbers: look-alike letters were read as digits; equals signs: a
    // letter was read for the "≡".
    bool lookalike = false;
    // Numbers: a minus stands right before them ("-50.00", "≡-50.00"),
    // not a hyphen after a word or number ("ТОМСК-50", "555-35").
    bool negative = false;
    // Words: a unit of quantity ("шт", "кг") standing alone.
    bool unit = false;
    // Words and marks: a currency after an amount ("₽", "руб.", "р.").
    bool currency = false;
    // Marks: the character.
    wchar_t mark = 0;

    bool is(Kind k) const { return kind == k; }
    bool has_unit() const { return kind == Kind::number && digits_end < end; }
};

// The items of the line text[begin, end), in order, into `items`, which
// keeps its storage; `recognised`: text recognition made the text.
void line_items(const std::wstring& text, std::size_t begin, std::size_t end, bool recognised,
                std::vector<LineItem>& items);

// Joins in recognised text's items the numbers that recognition broke at
// their decimal separator with a blank ("64 .90", "127, 50", "=561 .00",
// "3 . 060"): a whole number, the separator and two decimals, or three for a
// quantity of a few units. A position number at the line's beginning ("1.
// 100 Сыр") stays; "*з. 000" is a quantity 3. Whether any was joined.
bool join_broken_numbers(const std::wstring& text, std::vector<LineItem>& items);

// Whether `word` (any case) is a unit of quantity, with or without its full
// stop.
bool is_quantity_unit(std::wstring_view word);

// Whether `word` (any case) is a currency that receipts print after an
// amount ("руб.", "р.", "RUB", and "Р" as recognition reads "₽").
bool is_currency_word(std::wstring_view word);
