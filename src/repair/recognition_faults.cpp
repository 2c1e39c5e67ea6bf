#include "repair/recognition_faults.h"

#include "repair/confusions.h"
#include "repair/number_changes.h"
#include "utils/characters.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Frame lines and letters stand at the ends of a number more often than a
// misread 1, 3 or 6 does; only a zero's look-alike may end one.
bool may_end_number(wchar_t c) {
    return is_digit(c) || digit_lookalike(c) == L'0';
}

bool in_number(wchar_t c) {
    return is_digit(c) || is_separator(c) || digit_lookalike(c) != 0;
}

// A mark glued to a sum where the "≡" was, other than one that may belong to
// the number ("-", "+") or the layout ("_", "%").
bool is_lost_equals_mark(wchar_t c) {
    return !is_blank(c) && !is_letter(c) && !in_number(c) && c != L'\n' && c != L'-' && c != L'+' &&
           c != L'—' && c != L'–' && c != L'_' && c != L'%' && c != L'(' && c != L')' && c != L'/';
}

// A tax group mark as the register printed it, from what recognition read:
// a Cyrillic capital stays, a Latin look-alike becomes Cyrillic, and where
// `digits` allows, the 5 and 6 that a "Б" turns into become "Б" again. 0 for
// anything else.
wchar_t tax_mark(wchar_t c, bool digits) {
    if (is_cyrillic_capital(c))
        return c;
    if (c >= L'A' && c <= L'Z')
        return cyrillic_twin(c);
    if (digits && (c == L'5' || c == L'6'))
        return L'Б';
    if (c == L'^')
        return L'А';
    return 0;
}

bool is_money(const std::wstring& number) {
    const std::size_t sep = number.find_first_of(L".,");
    return sep != std::wstring::npos && sep > 0 && number.size() - sep == 3;
}

bool has_separator(const std::wstring& number) {
    return number.find_first_of(L".,") != std::wstring::npos;
}

struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The text of one line and the rules' view of it.
class Line {
public:
    Line(const std::wstring& text, std::size_t begin, std::size_t end)
        : t(text)
        , b(begin)
        , e(end) {}

    std::size_t begin() const { return b; }
    std::size_t end() const { return e; }

    std::size_t blanks_back(std::size_t lo, std::size_t i) const {
        while (i > lo && is_blank(t[i - 1]))
            --i;
        return i;
    }
    std::size_t blanks_forward(std::size_t i, std::size_t hi) const {
        while (i < hi && is_blank(t[i]))
            ++i;
        return i;
    }
    std::size_t run_start(std::size_t lo, std::size_t i) const {
        while (i > lo && in_number(t[i - 1]))
            --i;
        return i;
    }
    bool only_blanks(std::size_t from, std::size_t to) const {
        return blanks_forward(from, to) == to;
    }
    bool has_real_digit(Run r) const {
        for (std::size_t i = r.begin; i < r.end; ++i)
            if (is_digit(t[i]))
                return true;
        return false;
    }

    // The run's number with its look-alikes read as digits, or no value when
    // the run is no number or its letters may as well be letters: a number
    // needs real digits around its look-alikes ("1О9" but not "1О" or "IO1"),
    // or in a decimal more real digits than look-alikes. A lone "З" may stand
    // for a quantity 3 where `lone_three` allows.
    std::optional<std::wstring> number(Run r, bool lone_three) const {
        std::wstring out;
        std::size_t real = 0;
        std::size_t alike = 0;
        std::size_t separators = 0;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            const wchar_t c = t[i];
            if (is_digit(c)) {
                out += c;
                ++real;
            } else if (is_separator(c)) {
                out += c;
                ++separators;
            } else {
                out += digit_lookalike(c);
                ++alike;
            }
        }
        if (out.empty() || separators > 1 || is_separator(out.front()) || is_separator(out.back()))
            return std::nullopt;
        if (alike == 0)
            return out;
        if (lone_three && r.end - r.begin == 1 && out == L"3")
            return out;
        if (real == 0 || !may_end_number(t[r.begin]) || !may_end_number(t[r.end - 1]))
            return std::nullopt;
        if (separators == 1)
            return real > alike ? std::optional<std::wstring>(out) : std::nullopt;
        std::size_t first_digit = r.end;
        std::size_t last_digit = r.begin;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            if (is_digit(t[i])) {
                first_digit = std::min(first_digit, i);
                last_digit = i;
            }
        }
        for (std::size_t i = r.begin; i < r.end; ++i)
            if (!is_digit(t[i]) && (i < first_digit || i > last_digit))
                return std::nullopt;
        return out;
    }

    // The last `count` runs of number characters before `to`, last first.
    std::vector<Run> last_runs(std::size_t to, std::size_t count) const {
        std::vector<Run> runs;
        std::size_t i = to;
        while (i > b && runs.size() < count) {
            if (!in_number(t[i - 1])) {
                --i;
                continue;
            }
            const std::size_t start = run_start(b, i);
            runs.push_back({start, i});
            i = start;
        }
        return runs;
    }

    wchar_t operator[](std::size_t i) const { return t[i]; }

private:
    const std::wstring& t;
    std::size_t b;
    std::size_t e;
};

// Edits of one line, gathered in any order.
class LineEdits {
public:
    void replace(std::size_t position, std::size_t length, std::wstring with) {
        edits.push_back({position, length, std::move(with)});
    }
    // Per character, so that only what differs counts as changed.
    bool number(const Line& line, Run r, const std::wstring& digits) {
        bool changed = false;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            const wchar_t d = digits[i - r.begin];
            if (line[i] != d) {
                replace(i, 1, std::wstring(1, d));
                changed = true;
            }
        }
        return changed;
    }
    // An insertion goes before a replacement at the same place.
    void move_to(TextEdits& out) {
        std::sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) {
            return a.position < b.position || (a.position == b.position && a.length < b.length);
        });
        for (TextEdit& edit : edits)
            out.edits.push_back(std::move(edit));
        edits.clear();
    }

private:
    std::vector<TextEdit> edits;
};

struct Product {
    Run first;
    // The sign's last character, and its first where recognition made two
    // of it.
    std::size_t sign = 0;
    std::size_t sign_begin = 0;
    Run second;
    std::wstring first_number;
    std::wstring second_number;
    // A point or comma read after the first number ("1. * 45.50").
    std::optional<std::size_t> stray_mark;
    // A blank read after the first number's decimal point ("189. 08 * 1").
    std::optional<std::size_t> first_blank;
};

// The "≡" in front of a sum, as recognition left it.
struct Equals {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool misread = false;
};

class QuantityLines {
public:
    explicit QuantityLines(const std::wstring& text)
        : text(text) {}

    TextEdits run() {
        bool after_product = false;
        for (std::size_t b = 0; b <= text.size();) {
            std::size_t e = text.find(L'\n', b);
            if (e == std::wstring::npos)
                e = text.size();
            const Line line(text, b, e);
            if (!line.only_blanks(b, e))
                after_product = read_line(line, after_product);
            b = e + 1;
        }
        return std::move(out);
    }

private:
    // A shape of line that the repair knows, as a rule: `repair` takes a line
    // of that shape and gives its edits.
    struct Shape {
        bool (QuantityLines::*repair)(const Line&, LineEdits&);
        // Taken only for the line under a product that stands alone.
        bool under_product;
        // A product alone: its sum may follow on a line of its own.
        bool sum_follows;
    };

    // The shapes in the order they are tried; the first that takes a line
    // repairs it. Each one's examples are at its rule.
    static const std::vector<Shape>& shapes() {
        static const std::vector<Shape> all = {
            {&QuantityLines::sum_line, false, false},
            {&QuantityLines::unit_line, false, false},
            {&QuantityLines::product_line, false, true},
            {&QuantityLines::lone_sum_line, true, false},
            {&QuantityLines::total_line, false, false},
        };
        return all;
    }

    // Returns whether the line is a product alone, whose sum may follow on a
    // line of its own.
    bool read_line(const Line& line, bool after_product) {
        for (const Shape& shape : shapes()) {
            if (shape.under_product && !after_product)
                continue;
            LineEdits edits;
            if ((this->*shape.repair)(line, edits)) {
                edits.move_to(out);
                return shape.sum_follows;
            }
        }
        return false;
    }

    // "QTY X PRICE ≡SUM", "PRICE * QTY ≡ SUM", "NAME PRICE *QTY = SUM".
    bool sum_line(const Line& line, LineEdits& edits) {
        const std::size_t z = line.blanks_back(line.begin(), line.end());
        for (Run sum : line.last_runs(z, 2)) {
            // A mark read after the sum ("275.09.-Б") is no part of it.
            if (sum.end - sum.begin > 1 && is_separator(line[sum.end - 1]))
                --sum.end;
            // "139. 09": a blank read after the decimal point, which goes.
            const std::optional<std::size_t> sum_blank = blank_after_point(line, sum);
            std::optional<std::wstring> sum_number;
            if (sum_blank) {
                sum.begin = line.run_start(line.begin(), *sum_blank);
                sum_number = line.number({sum.begin, *sum_blank - 1}, false);
                if (sum_number)
                    *sum_number +=
                        std::wstring{line[*sum_blank - 1], line[sum.end - 2], line[sum.end - 1]};
            } else {
                sum_number = line.number(sum, false);
            }
            if (!sum_number || !is_money(*sum_number))
                continue;
            LineEdits candidate;
            const bool marked = tax_suffix(line, sum.end, candidate);
            if (!marked) {
                if (!noise_after(line, sum.end))
                    continue;
                candidate = LineEdits();
            }
            if (const std::optional<Equals> eq = equals_before(line, line.begin(), sum.begin)) {
                std::optional<Product> p =
                    product_ending_at(line, line.blanks_back(line.begin(), eq->begin), true);
                if (!p)
                    continue;
                if (const std::optional<Product> joined = with_blank_for_point(line, *p);
                    joined && !adds_up(*p, *sum_number) && adds_up(*joined, *sum_number))
                    p = joined;
                const bool adds = adds_up(*p, *sum_number);
                if ((doubtful_sign(line, *p) || !marked || sum_blank) && !adds)
                    continue;
                add_product(line, *p, candidate, adds);
                if (eq->misread)
                    candidate.replace(eq->begin, eq->end - eq->begin, L"=");
                if (sum_blank) {
                    candidate.replace(*sum_blank, 1, L"");
                    ++out.numbers;
                } else if (candidate.number(line, sum, *sum_number)) {
                    ++out.numbers;
                }
                position_number(line, p->first.begin, candidate);
                edits = std::move(candidate);
                return true;
            }
            if (marked && !sum_blank && lost_equals(line, sum, *sum_number, candidate)) {
                edits = std::move(candidate);
                return true;
            }
        }
        return false;
    }

    // The position number in front of a name on a one-line item, "З.СМЕТАНА"
    // for "3.СМЕТАНА".
    void position_number(const Line& line, std::size_t to, LineEdits& edits) {
        const std::size_t start = line.blanks_forward(line.begin(), to);
        std::size_t dot = start;
        while (dot < to && in_number(line[dot]) && line[dot] != L'.')
            ++dot;
        if (dot == start || dot + 1 >= to || line[dot] != L'.' || !is_letter(line[dot + 1]))
            return;
        const std::optional<std::wstring> number = line.number({start, dot}, true);
        if (number && !has_separator(*number) && edits.number(line, {start, dot}, *number))
            ++out.numbers;
    }

    // The "≡" in front of a sum that recognition read as a digit or another
    // mark, or lost: "1 X 96.90   296.90", "2 X 754.00   *1508.00",
    // "1 X 581.66   581.66". The line's arithmetic decides: it must add up
    // without the mark, perhaps after one change of a number as the
    // arithmetic repair makes them, and with fewer changes than if the digit
    // belonged to the sum. Where the sum stands apart, the product must have
    // an "X": column layouts print "PRICE * QTY   SUM" without a sign; only
    // a digit glued to the product's second number, one decimal too many,
    // is taken for the sign on any product.
    bool lost_equals(const Line& line, Run sum, const std::wstring& sum_number, LineEdits& edits) {
        const std::size_t j = line.blanks_back(line.begin(), sum.begin);
        if (j < sum.begin) {
            const std::optional<Product> p = product_ending_at(line, j);
            if (!p)
                return false;
            // "89.99 * 2.0008   179.98": the "≡" after the product read as a
            // digit glued to its second number, which then has one decimal
            // more than a quantity (or, after a quantity, a price) has. Put
            // right only where the line then adds up as it stands.
            if (const std::optional<Product> glued = without_glued_digit(*p);
                glued &&
                changes_to_add_up(glued->first_number, glued->second_number, sum_number) == 0) {
                add_product(line, *glued, edits, true);
                edits.replace(glued->second.end, 1, L"=");
                ++out.numbers;
                position_number(line, p->first.begin, edits);
                return true;
            }
            // The fewest changes that make the line add up, either way; more
            // than one counts as never.
            constexpr int never = 2;
            const std::wstring rest = sum_number.substr(1);
            if (!is_multiplication_sign(line[p->sign]) || line[p->sign] == L'*')
                return false;
            int without_digit = never;
            // The mark may have come out as a look-alike letter of a digit too.
            if (in_number(line[sum.begin]) && !is_separator(line[sum.begin]) && is_money(rest))
                without_digit =
                    changes_to_add_up(p->first_number, p->second_number, rest).value_or(never);
            const int whole =
                changes_to_add_up(p->first_number, p->second_number, sum_number).value_or(never);
            if (without_digit < whole) {
                add_product(line, *p, edits, without_digit == 0);
                edits.number(line, {sum.begin + 1, sum.end}, rest);
                edits.replace(sum.begin, 1, L"=");
                ++out.numbers;
                position_number(line, p->first.begin, edits);
                return true;
            }
            if (whole < without_digit) {
                add_product(line, *p, edits, whole == 0);
                if (edits.number(line, sum, sum_number))
                    ++out.numbers;
                edits.replace(sum.begin, 0, L"=");
                position_number(line, p->first.begin, edits);
                return true;
            }
            return false;
        }
        if (sum.begin == line.begin() || !is_lost_equals_mark(line[sum.begin - 1]))
            return false;
        const std::size_t k = line.blanks_back(line.begin(), sum.begin - 1);
        if (k == sum.begin - 1)
            return false;
        const std::optional<Product> p = product_ending_at(line, k);
        if (!p)
            return false;
        const std::optional<int> changes =
            changes_to_add_up(p->first_number, p->second_number, sum_number);
        if (!changes)
            return false;
        add_product(line, *p, edits, *changes == 0);
        if (edits.number(line, sum, sum_number))
            ++out.numbers;
        edits.replace(sum.begin - 1, 1, L"=");
        position_number(line, p->first.begin, edits);
        return true;
    }

    // "PRICE   QTYUNIT   SUM" of column layouts, where recognition read the
    // quantity's 1 as a "Т" like the unit's beside it, or as an "л" ("ТШТ."
    // for "1ШТ."), a digit as its look-alike letter, or put a blank between
    // the quantity and its unit ("0.488 КГ"). Put right only where the line
    // then adds up: nothing else tells a misread quantity from a word.
    bool unit_line(const Line& line, LineEdits& edits) {
        const std::size_t z = line.blanks_back(line.begin(), line.end());
        std::vector<Run> words;
        for (std::size_t i = line.blanks_forward(line.begin(), z); i < z;
             i = line.blanks_forward(i, z)) {
            std::size_t j = i;
            while (j < z && !is_blank(line[j]))
                ++j;
            words.push_back({i, j});
            i = j;
        }
        // The unit standing apart: its blanks go.
        const bool unit_apart = words.size() == 4 && is_unit(line, words[2]);
        if (words.size() != 3 && !unit_apart)
            return false;
        const std::optional<std::wstring> price = line.number(words[0], false);
        const std::optional<std::wstring> sum = line.number(words.back(), false);
        if (!price || !sum || !is_money(*price) || !is_money(*sum))
            return false;

        Run quantity = words[1];
        if (!unit_apart) {
            if (quantity.end - quantity.begin > 1 && line[quantity.end - 1] == L'.')
                --quantity.end;
            const std::size_t unit = unit_length(line, quantity);
            if (unit == 0)
                return false;
            quantity.end -= unit;
        }
        std::wstring digits;
        bool misread = unit_apart;
        for (std::size_t i = quantity.begin; i < quantity.end; ++i) {
            const wchar_t c = line[i];
            const wchar_t d = is_digit(c) || is_separator(c)        ? c
                              : c == L'Т' || c == L'T' || c == L'л' ? L'1'
                                                                    : digit_lookalike(c);
            if (d == 0)
                return false;
            misread = misread || d != c;
            digits += d;
        }
        if (!misread || !is_plain_number(digits) || !::adds_up(digits, *price, *sum))
            return false;
        edits.number(line, quantity, digits);
        if (unit_apart)
            edits.replace(words[1].end, words[2].begin - words[1].end, L"");
        ++out.numbers;
        return true;
    }

    static std::wstring text_of(const Line& line, Run word) {
        std::wstring text;
        for (std::size_t i = word.begin; i < word.end; ++i)
            text += line[i];
        return text;
    }

    // Whether `word` is a unit alone, with or without its full stop.
    static bool is_unit(const Line& line, Run word) {
        if (word.end - word.begin > 1 && line[word.end - 1] == L'.')
            --word.end;
        const std::wstring text = text_of(line, word);
        return std::find(quantity_units().begin(), quantity_units().end(), text) !=
               quantity_units().end();
    }

    // The length of the unit that ends `word` and leaves something in front
    // of it, or 0.
    static std::size_t unit_length(const Line& line, Run word) {
        const std::wstring text = text_of(line, word);
        for (const std::wstring& unit : quantity_units()) {
            if (text.size() > unit.size() &&
                text.compare(text.size() - unit.size(), unit.size(), unit) == 0)
                return unit.size();
        }
        return 0;
    }

    // "2 X 45.90" on a line of its own.
    bool product_line(const Line& line, LineEdits& edits) {
        const std::optional<Product> p =
            product_ending_at(line, line.blanks_back(line.begin(), line.end()));
        if (!p || !line.only_blanks(line.begin(), p->first.begin))
            return false;
        if (!has_separator(p->first_number) && !has_separator(p->second_number))
            return false;
        add_product(line, *p, edits, false);
        return true;
    }

    // The sum under a product line: "≡61.20_А", "1       ≡61.20_А".
    bool lone_sum_line(const Line& line, LineEdits& edits) {
        const std::size_t z = line.blanks_back(line.begin(), line.end());
        const std::vector<Run> runs = line.last_runs(z, 2);
        for (const Run sum : runs) {
            const std::optional<std::wstring> sum_number = line.number(sum, false);
            if (!sum_number || !is_money(*sum_number))
                continue;
            LineEdits candidate;
            if (!tax_suffix(line, sum.end, candidate))
                continue;
            const std::optional<Equals> eq = equals_before(line, line.begin(), sum.begin);
            if (!eq)
                continue;
            if (!stray_digit_only(line, eq->begin)) {
                const std::optional<std::size_t> mark = stray_mark(line, eq->begin);
                if (!mark)
                    continue;
                candidate.replace(*mark, 1, L" ");
            }
            if (eq->misread)
                candidate.replace(eq->begin, eq->end - eq->begin, L"=");
            if (candidate.number(line, sum, *sum_number))
                ++out.numbers;
            edits = std::move(candidate);
            return true;
        }
        return false;
    }

    // Before the sum of a three-line item: nothing, or the digit that some
    // registers print at the left margin.
    bool stray_digit_only(const Line& line, std::size_t to) const {
        const std::size_t k = line.blanks_back(line.begin(), to);
        if (k == line.begin())
            return true;
        if (k == to || !is_digit(line[k - 1]))
            return false;
        std::size_t d = k;
        while (d > line.begin() && is_digit(line[d - 1]))
            --d;
        return line.only_blanks(line.begin(), d);
    }

    // Where that digit was misread as a letter or a mark ("т      =1850.50_А"),
    // its place, alone at the margin and apart from the sum; which digit it
    // was cannot be told, and it is no part of the goods line, so it becomes
    // a blank.
    std::optional<std::size_t> stray_mark(const Line& line, std::size_t to) const {
        const std::size_t k = line.blanks_back(line.begin(), to);
        if (k == to || k == line.begin() || !line.only_blanks(line.begin(), k - 1))
            return std::nullopt;
        const wchar_t c = line[k - 1];
        if (is_digit(c) || c == L'=' || c == L'\u2261')
            return std::nullopt;
        return k - 1;
    }

    // "ИТОГ Е1143.28", "итого =2525.17": a total or payment word, maybe more
    // words, then the amount.
    bool total_line(const Line& line, LineEdits& edits) {
        const std::size_t z = line.blanks_back(line.begin(), line.end());
        const std::vector<Run> runs = line.last_runs(z, 1);
        if (runs.empty() || runs[0].end != z)
            return false;
        Run total = runs[0];
        LineEdits candidate;
        std::optional<std::wstring> number;
        // "=625:70": the point read as a colon, or "=601 11" as a blank, glued
        // to the "=". candidate.number() below puts the point in its place.
        const auto all_digits = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                if (!is_digit(line[i]))
                    return false;
            return from < to;
        };
        const auto point_read_as = [&](wchar_t c) {
            return total.end - total.begin == 2 && all_digits(total.begin, total.end) &&
                   total.begin >= line.begin() + 2 && line[total.begin - 1] == c &&
                   is_digit(line[total.begin - 2]);
        };
        const auto digits_from = [&](std::size_t to) {
            while (to > line.begin() && is_digit(line[to - 1]))
                --to;
            return to;
        };
        const auto after_equals = [&](std::size_t to) {
            const std::size_t start = digits_from(to);
            return start < to && start > line.begin() &&
                   (line[start - 1] == L'=' || line[start - 1] == L'≡');
        };
        const bool blank_for_point = point_read_as(L' ') && after_equals(total.begin - 1);
        // "=601 .11": a blank before the point, which goes.
        std::optional<std::size_t> blank_before_point;
        if (total.end - total.begin == 3 &&
            (line[total.begin] == L'.' || line[total.begin] == L',') &&
            all_digits(total.begin + 1, total.end) && total.begin >= line.begin() + 2 &&
            line[total.begin - 1] == L' ' && after_equals(total.begin - 1)) {
            blank_before_point = total.begin - 1;
            std::wstring digits;
            for (std::size_t i = digits_from(total.begin - 1); i < total.end; ++i)
                if (i != *blank_before_point)
                    digits += line[i];
            number = digits;
            total.begin = digits_from(total.begin - 1);
        } else if (point_read_as(L':') || blank_for_point) {
            const std::size_t colon = total.begin - 1;
            const std::size_t start = digits_from(colon);
            std::wstring digits;
            for (std::size_t i = start; i < total.end; ++i)
                digits += i == colon ? L'.' : line[i];
            number = digits;
            total.begin = start;
        } else {
            number = line.number(total, false);
        }
        if (!number || !is_money(*number))
            return false;
        const std::optional<Equals> eq = equals_before(line, line.begin(), total.begin);
        if (!eq)
            return false;
        if (eq->misread) {
            const wchar_t first = line[eq->begin];
            if (eq->begin == line.begin() || !is_blank(line[eq->begin - 1]))
                return false;
            if (eq->end - eq->begin == 1 && !is_misread_equals_letter(first) && first != L'#')
                return false;
        }
        bool first_word = true;
        // Marks that the photo's background left before the words
        // ("| ИТОГ") go with the blanks after them.
        const std::size_t words = margin_marks_end(line, eq->begin);
        if (words > line.begin())
            candidate.replace(line.begin(), words - line.begin(), L"");
        for (std::size_t i = words; i < eq->begin;) {
            if (is_blank(line[i])) {
                ++i;
                continue;
            }
            if (!is_letter(line[i]))
                return false;
            std::size_t end = i;
            while (end < eq->begin && is_letter(line[end]))
                ++end;
            if (first_word && !is_total_word(line, {i, end}))
                return false;
            first_word = false;
            total_word_case(line, {i, end}, candidate);
            i = end;
        }
        if (first_word)
            return false;
        if (eq->misread)
            candidate.replace(eq->begin, eq->end - eq->begin, L"=");
        if (blank_before_point) {
            candidate.replace(*blank_before_point, 1, L"");
            ++out.numbers;
        } else if (candidate.number(line, total, *number)) {
            ++out.numbers;
        }
        edits = std::move(candidate);
        return true;
    }

    // Where a line's words begin after a mark or two standing apart at its
    // start, that are no letters, digits or signs of a number: the line's
    // beginning where there are none.
    static std::size_t margin_marks_end(const Line& line, std::size_t to) {
        const std::size_t start = line.blanks_forward(line.begin(), to);
        std::size_t marks = start;
        while (marks < to && marks - start < 2 && !is_blank(line[marks]) &&
               !is_letter(line[marks]) && !is_digit(line[marks]) && line[marks] != L'-' &&
               line[marks] != L'=' && line[marks] != L'≡')
            ++marks;
        if (marks == start || marks == to || !is_blank(line[marks]))
            return line.begin();
        return line.blanks_forward(marks, to);
    }

    // The words that begin the lines of totals and payments.
    static bool is_total_word(const Line& line, Run word) {
        const std::vector<std::wstring>& words = total_and_payment_words();
        return std::find(words.begin(), words.end(), capitals(line, word)) != words.end();
    }

    static std::wstring capitals(const Line& line, Run word) {
        std::wstring upper;
        for (std::size_t i = word.begin; i < word.end; ++i)
            upper += capital(line[i]);
        return upper;
    }

    // Recognition cannot tell the capitals of a monospaced receipt font from
    // small letters and reads "ИТОГ" as "итог" or "ПОДыТоГ", which a store
    // module's end and total patterns then miss. A word printed in title case
    // ("Итого") stays.
    static void total_word_case(const Line& line, Run word, LineEdits& edits) {
        const std::vector<std::wstring>& words = total_words();
        const std::wstring upper = capitals(line, word);
        if (std::find(words.begin(), words.end(), upper) == words.end())
            return;
        bool title = capital(line[word.begin]) == line[word.begin];
        for (std::size_t i = word.begin + 1; i < word.end; ++i)
            title = title && capital(line[i]) != line[i];
        if (title)
            return;
        for (std::size_t i = word.begin; i < word.end; ++i)
            if (upper[i - word.begin] != line[i])
                edits.replace(i, 1, std::wstring(1, upper[i - word.begin]));
    }

    static bool adds_up(const Product& p, const std::wstring& sum) {
        return ::adds_up(p.first_number, p.second_number, sum);
    }

    // A misread sign is put right only where the line's arithmetic shows that
    // it is one: "Набор 2+1" keeps its plus.
    void add_product(const Line& line, const Product& p, LineEdits& edits, bool fix_sign) {
        if (fix_sign && (is_misread_multiplication_sign(line[p.sign]) || doubtful_sign(line, p)))
            edits.replace(p.sign_begin, p.sign + 1 - p.sign_begin, L"*");
        if (fix_sign && p.stray_mark)
            edits.replace(*p.stray_mark, 1, L"");
        if (p.first_blank) {
            edits.replace(*p.first_blank, 1, L"");
            ++out.numbers;
        } else if (edits.number(line, p.first, p.first_number)) {
            ++out.numbers;
        }
        if (edits.number(line, p.second, p.second_number))
            ++out.numbers;
    }

    // `p` without the last digit of its second number, where that number has
    // four decimals, or three after a first number of three (a quantity
    // first, then the price).
    static std::optional<Product> without_glued_digit(const Product& p) {
        const auto decimals = [](const std::wstring& n) -> std::size_t {
            const std::size_t at = n.find_first_of(L".,");
            return at == std::wstring::npos ? 0 : n.size() - at - 1;
        };
        const std::size_t d = decimals(p.second_number);
        if (!(d == 4 || (d == 3 && decimals(p.first_number) == 3)) ||
            p.second.end - p.second.begin != p.second_number.size())
            return std::nullopt;
        Product out = p;
        out.second_number.pop_back();
        --out.second.end;
        return out;
    }

    // The blank before `r`, two digits, read after a decimal point glued to
    // whole digits ("139. 09").
    static std::optional<std::size_t> blank_after_point(const Line& line, Run r) {
        if (r.end - r.begin != 2 || !is_digit(line[r.begin]) || !is_digit(line[r.begin + 1]) ||
            r.begin < line.begin() + 3 || line[r.begin - 1] != L' ' ||
            !is_separator(line[r.begin - 2]) || !is_digit(line[r.begin - 3]))
            return std::nullopt;
        return r.begin - 1;
    }

    // `p` with its first number's decimal point read as a blank ("159 90 *
    // 1.346"), or a blank read after it ("189. 08 * 1"): two digits after
    // one blank, behind whole digits.
    static std::optional<Product> with_blank_for_point(const Line& line, const Product& p) {
        const Run r = p.first;
        if (r.end - r.begin != 2 || !is_digit(line[r.begin]) || !is_digit(line[r.begin + 1]) ||
            r.begin < line.begin() + 2 || line[r.begin - 1] != L' ')
            return std::nullopt;
        const bool after_point = blank_after_point(line, r).has_value();
        if (!after_point && !is_digit(line[r.begin - 2]))
            return std::nullopt;
        std::size_t start = r.begin - (after_point ? 2 : 1);
        while (start > line.begin() && is_digit(line[start - 1]))
            --start;
        if (start > line.begin() && !is_blank(line[start - 1]))
            return std::nullopt;
        Product out = p;
        out.first = {start, r.end};
        out.first_number.clear();
        for (std::size_t i = start; i < r.end; ++i)
            if (i != r.begin - 1)
                out.first_number += line[i];
            else if (!after_point)
                out.first_number += L'.';
        if (after_point)
            out.first_blank = r.begin - 1;
        return out;
    }

    static bool doubtful_sign(const Line& line, const Product& p) {
        return p.sign_begin < p.sign || is_doubtful_multiplication_sign(line[p.sign]);
    }

    // "QTY X PRICE" or "PRICE * QTY" ending at `to`; with `doubtful_signs`,
    // the sign may also be one that recognition makes of a small "*".
    std::optional<Product> product_ending_at(const Line& line, std::size_t to,
                                             bool doubtful_signs = false) const {
        Product p;
        p.second = {line.run_start(line.begin(), to), to};
        if (p.second.begin == p.second.end)
            return std::nullopt;
        const std::size_t m = line.blanks_back(line.begin(), p.second.begin);
        if (m == line.begin())
            return std::nullopt;
        p.sign = m - 1;
        const auto sign = [&](wchar_t c, bool doubtful) {
            return is_multiplication_sign(c) || is_misread_multiplication_sign(c) ||
                   (doubtful && is_doubtful_multiplication_sign(c));
        };
        if (!sign(line[p.sign], doubtful_signs))
            return std::nullopt;
        p.sign_begin = p.sign;
        // A percent sign is one only as part of two ("%«").
        if (doubtful_signs && p.sign > line.begin() &&
            (sign(line[p.sign - 1], true) || line[p.sign - 1] == L'%') &&
            (is_doubtful_multiplication_sign(line[p.sign]) ||
             is_doubtful_multiplication_sign(line[p.sign - 1])))
            --p.sign_begin;
        const std::size_t n = line.blanks_back(line.begin(), p.sign_begin);
        p.first = {line.run_start(line.begin(), n), n};
        if (p.first.end - p.first.begin > 1 && is_separator(line[p.first.end - 1]) &&
            !is_separator(line[p.first.end - 2])) {
            p.stray_mark = p.first.end - 1;
            --p.first.end;
        }
        if (p.first.begin == p.first.end)
            return std::nullopt;
        if (p.first.begin > line.begin() && is_letter(line[p.first.begin - 1]))
            return std::nullopt;
        if (!line.has_real_digit(p.first) && !line.has_real_digit(p.second))
            return std::nullopt;
        const std::optional<std::wstring> first = line.number(p.first, true);
        const std::optional<std::wstring> second = line.number(p.second, true);
        if (!first || !second)
            return std::nullopt;
        p.first_number = *first;
        p.second_number = *second;
        return p;
    }

    // The "=" or "≡" in front of the sum starting at `sum`, or what recognition
    // made of it.
    std::optional<Equals> equals_before(const Line& line, std::size_t lo, std::size_t sum) const {
        if (sum > lo && is_misread_equals_letter(line[sum - 1]) &&
            (sum - 1 == lo || is_blank(line[sum - 2])))
            return Equals{sum - 1, sum, true};
        const std::size_t j = line.blanks_back(lo, sum);
        if (j == lo)
            return std::nullopt;
        const wchar_t c = line[j - 1];
        if (c == L'=' || c == L'≡') {
            if (j - 1 > lo && is_misread_equals_part(line[j - 2]))
                return Equals{j - 2, j, true};
            // "1.000Е=": read as a letter and a sign, glued to a number.
            if (j >= lo + 3 && is_misread_equals_letter(line[j - 2]) && is_digit(line[j - 3]))
                return Equals{j - 2, j, true};
            return Equals{j - 1, j, false};
        }
        // "2.000=Е": as a sign and a letter.
        if (is_misread_equals_letter(c) && j - 1 > lo && line[j - 2] == L'=')
            return Equals{j - 2, j, true};
        if (is_misread_equals(c))
            return Equals{j - 1, j, true};
        // A minus glued to the sum is a minus.
        if ((c == L'-' || c == L'—' || c == L'–') && j < sum)
            return Equals{j - 1, j, true};
        return std::nullopt;
    }

    // Letters and marks after a sum that are no tax group mark: what
    // recognition made of the texture beside the paper ("= 35.00 миииыя").
    static bool noise_after(const Line& line, std::size_t from) {
        const std::size_t z = line.blanks_back(from, line.end());
        const std::size_t k = line.blanks_forward(from, z);
        if (k == from || z - k < 2)
            return false;
        for (std::size_t i = k; i < z; ++i)
            if (is_digit(line[i]))
                return false;
        return true;
    }

    // What follows a sum up to the line end: nothing, a tax group mark ("_А",
    // " С", "А") or what recognition made of one.
    bool tax_suffix(const Line& line, std::size_t from, LineEdits& edits) const {
        const std::size_t z = line.blanks_back(from, line.end());
        if (z == from)
            return true;
        // "`Б", ".-Б": the "_" read as a mark or two, glued to the sum and to
        // a tax group letter.
        std::size_t marks = from;
        while (marks < z && marks - from < 2 && is_misread_underscore(line[marks]))
            ++marks;
        if (marks > from && z - marks == 1 && is_cyrillic_capital(tax_mark(line[marks], false))) {
            edits.replace(from, marks - from, L"_");
            const wchar_t mark = tax_mark(line[marks], false);
            if (mark != line[marks])
                edits.replace(marks, 1, std::wstring(1, mark));
            return true;
        }
        if (line[from] == L'_') {
            if (z == from + 1) {
                edits.replace(from, 1, L"");
                return true;
            }
            const std::size_t k = line.blanks_forward(from + 1, z);
            if (z - k == 2 && (line[k] == L'5' || line[k] == L'6') && line[k + 1] == L'Б') {
                edits.replace(from + 1, k + 1 - (from + 1), L"");
                return true;
            }
            if (z - k != 1)
                return false;
            const wchar_t mark = tax_mark(line[k], true);
            if (mark == 0)
                return false;
            if (k > from + 1)
                edits.replace(from + 1, k - (from + 1), L"");
            if (mark != line[k])
                edits.replace(k, 1, std::wstring(1, mark));
            return true;
        }
        const std::size_t k = line.blanks_forward(from, z);
        if (z - k != 1)
            return false;
        const wchar_t mark = tax_mark(line[k], k > from);
        if (mark == 0)
            return false;
        if (mark != line[k])
            edits.replace(k, 1, std::wstring(1, mark));
        return true;
    }

    const std::wstring& text;
    TextEdits out;
};

} // namespace

TextEdits quantity_line_edits(const std::wstring& text) {
    return QuantityLines(text).run();
}

TextEdits number_edits(const std::wstring& text) {
    TextEdits out;
    const Line line(text, 0, text.size());
    LineEdits edits;
    for (std::size_t i = 0; i < text.size();) {
        if (!in_number(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && in_number(text[end]))
            ++end;
        const Run run{i, end};
        i = end;
        if ((run.begin > 0 && is_letter(text[run.begin - 1])) ||
            (run.end < text.size() && is_letter(text[run.end])))
            continue;
        if (const std::optional<std::wstring> number = line.number(run, false))
            if (edits.number(line, run, *number))
                ++out.numbers;
    }
    edits.move_to(out);
    return out;
}

TextEdits lookalike_letter_edits(const std::wstring& text) {
    TextEdits out;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_letter(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool cyrillic = false;
        bool latin = false;
        bool all_twins = true;
        for (; end < text.size() && is_letter(text[end]); ++end) {
            cyrillic = cyrillic || is_cyrillic(text[end]);
            if (is_latin(text[end])) {
                latin = true;
                all_twins = all_twins && cyrillic_twin(text[end]) != 0;
            }
        }
        if (cyrillic && latin && all_twins) {
            for (std::size_t k = i; k < end; ++k)
                if (is_latin(text[k]))
                    out.edits.push_back({k, 1, std::wstring(1, cyrillic_twin(text[k]))});
        }
        i = end;
    }
    return out;
}
