#include "automatic/goods_names.h"

#include "automatic/receipt_words.h"
#include "repair/confusions.h"
#include "utils/characters.h"

namespace {

bool is_position_digit(wchar_t c) {
    return is_digit(c) || digit_lookalike(c) > L'0';
}

class Name {
public:
    Name(const std::wstring& text, std::size_t begin, std::size_t end)
        : t(text)
        , b(begin)
        , e(end) {}

    std::optional<TextRange> clean() {
        trim();
        for (std::size_t before = 0; before != e - b;) {
            before = e - b;
            leading_tag();
            leading_position();
            leading_star();
            leading_vat();
            trailing_tag();
            trailing_column_mark();
            trailing_dash();
            trailing_payment_object();
        }
        for (std::size_t i = b; i < e; ++i)
            if (is_letter(t[i]))
                return TextRange{b, e};
        return std::nullopt;
    }

private:
    void trim() {
        while (b < e && is_blank(t[b]))
            ++b;
        while (e > b && is_blank(t[e - 1]))
            --e;
    }

    // "[М]", "[М+]": a short tag in brackets.
    void leading_tag() {
        if (b >= e || t[b] != L'[')
            return;
        for (std::size_t i = b + 1; i < e && i <= b + 4; ++i) {
            if (t[i] == L']') {
                b = i + 1;
                trim();
                return;
            }
        }
    }

    void trailing_tag() {
        if (b >= e || t[e - 1] != L']')
            return;
        for (std::size_t i = e - 1; i > b && e - i <= 5; --i) {
            if (t[i - 1] == L'[') {
                e = i - 1;
                trim();
                return;
            }
        }
    }

    // "1.МОЛОКО", "10. блины", "2:18844", "1*3051277": one to three digits
    // and a point (not a decimal one), colon, star or parenthesis.
    void leading_position() {
        std::size_t i = b;
        while (i < e && i - b < 3 && is_position_digit(t[i]))
            ++i;
        if (i == b || i + 1 >= e || (!is_digit(t[b]) && i - b > 1))
            return;
        const wchar_t mark = t[i];
        const wchar_t next = t[i + 1];
        const bool point = mark == L'.' && !is_digit(next) && !is_separator(next);
        const bool other = mark == L':' || mark == L'*' || mark == L')';
        // A look-alike of a digit is one only before a point and a capital.
        if (!is_digit(t[b]) && !(point && is_cyrillic_capital(capital(next))))
            return;
        if (!point && !other)
            return;
        b = i + 1;
        trim();
    }

    void leading_star() {
        if (b < e && t[b] == L'*') {
            ++b;
            trim();
        }
    }

    void leading_vat() {
        const std::size_t n = vat_prefix_length(t.substr(b, e - b));
        if (n > 0) {
            b += n;
            trim();
        }
    }

    // A mark column at the right, apart from the name: "   Т4", "   Б".
    void trailing_column_mark() {
        std::size_t i = e;
        while (i > b && !is_blank(t[i - 1]))
            --i;
        const std::size_t length = e - i;
        if (length == 0 || length > 2 || i < b + 3 || !is_blank(t[i - 2]))
            return;
        if (!is_cyrillic_capital(capital(t[i])))
            return;
        if (length == 2 && !is_digit(t[i + 1]))
            return;
        e = i;
        trim();
    }

    // "Терафлю №10      ТОВАР": the payment object printed in a column of
    // its own after the name.
    void trailing_payment_object() {
        std::size_t i = e;
        while (i > b + 1 && !(is_blank(t[i - 1]) && is_blank(t[i - 2])))
            --i;
        if (i <= b + 1 || i == e)
            return;
        if (!line_kinds(std::wstring_view(t).substr(i, e - i)).mark)
            return;
        e = i;
        trim();
    }

    // "Круассан — 2 шт × 95,00": a dash or colon apart before the numbers.
    void trailing_dash() {
        if (e - b < 2 || !is_blank(t[e - 2]))
            return;
        const wchar_t c = t[e - 1];
        if (c == L'—' || c == L'–' || c == L'-' || c == L':') {
            --e;
            trim();
        }
    }

    const std::wstring& t;
    std::size_t b;
    std::size_t e;
};

} // namespace

std::optional<TextRange> name_within(const std::wstring& text, std::size_t begin, std::size_t end) {
    return Name(text, begin, end).clean();
}

std::vector<std::size_t> position_numbers(const std::vector<std::wstring_view>& names) {
    std::vector<std::size_t> lengths(names.size(), 0);
    long previous = 0;
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::wstring_view name = names[n];
        std::size_t i = 0;
        long value = 0;
        while (i < name.size() && i < 3 && is_digit(name[i]))
            value = value * 10 + (name[i++] - L'0');
        if (i == 0 || i >= name.size() || !is_blank(name[i]) || value <= previous)
            return std::vector<std::size_t>(names.size(), 0);
        while (i < name.size() && is_blank(name[i]))
            ++i;
        // A letter or an article code follows: "1 OC90 Фильтр", "2 550046759 Масло".
        if (i >= name.size())
            return std::vector<std::size_t>(names.size(), 0);
        lengths[n] = i;
        previous = value;
    }
    // A single name's number is a position only as the first.
    if (names.size() == 1 && previous != 1)
        return {0};
    return lengths;
}
