#include "automatic/goods_numbers.h"

#include "check/total_check.h"
#include "repair/confusions.h"
#include "repair/number_changes.h"
#include "utils/characters.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

using Kind = LineItem::Kind;

// No receipt prints longer numbers; longer runs of digits are no goods
// numbers, and changing them one digit at a time would cost the most.
constexpr std::size_t longest_number = 15;

std::wstring wide(const std::string& digits) {
    return std::wstring(digits.begin(), digits.end());
}

std::string narrow(const std::wstring& digits) {
    std::string out;
    for (const wchar_t c : digits)
        out += static_cast<char>(c);
    return out;
}

// A plain number's digits as an integer, and how many of them follow the
// separator.
struct Plain {
    long long mantissa = 0;
    std::size_t decimals = 0;
};

// is_plain_number of the repair, for ASCII digits and no longer than numbers
// on receipts are, with the value read in the same pass.
std::optional<Plain> plain_value(const std::string& n) {
    if (n.empty() || n.size() > longest_number)
        return std::nullopt;
    Plain out;
    std::size_t separator = std::string::npos;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const char c = n[i];
        if (c == '.' || c == ',') {
            if (separator != std::string::npos)
                return std::nullopt;
            separator = i;
        } else if (c >= '0' && c <= '9') {
            out.mantissa = out.mantissa * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    const std::size_t whole = separator == std::string::npos ? n.size() : separator;
    if (whole == 0 || (whole > 1 && n[0] == '0') || separator + 1 == n.size())
        return std::nullopt;
    out.decimals = separator == std::string::npos ? 0 : n.size() - separator - 1;
    return out;
}

bool plain(const std::string& n) {
    return plain_value(n).has_value();
}

std::optional<long long> fixed(const Plain& p, std::size_t places) {
    if (p.decimals > places)
        return std::nullopt;
    long long v = p.mantissa;
    for (std::size_t d = p.decimals; d < places; ++d)
        v *= 10;
    return v;
}

double real(const Plain& p) {
    // Both exact below 2^53, so the one division rounds correctly, as
    // strtod does.
    double scale = 1;
    for (std::size_t i = 0; i < p.decimals; ++i)
        scale *= 10;
    return static_cast<double>(p.mantissa) / scale;
}

std::size_t separator_of(const std::string& digits) {
    for (std::size_t i = 0; i < digits.size(); ++i)
        if (digits[i] == '.' || digits[i] == ',')
            return i;
    return std::string::npos;
}

std::size_t decimals(const std::string& digits) {
    const std::size_t sep = separator_of(digits);
    return sep == std::string::npos ? 0 : digits.size() - sep - 1;
}

bool is_number(const LineItem& it) {
    return it.is(Kind::number);
}

bool is_percent_after(const std::vector<LineItem>& items, std::size_t k) {
    return k + 1 < items.size() && items[k + 1].is(Kind::mark) && items[k + 1].mark == L'%';
}

PrintedNumber single(const std::vector<LineItem>& items, std::size_t k) {
    const LineItem& it = items[k];
    return {k, k, it.begin, it.digits_end, it.digits, it.has_unit(), it.lookalike, it.negative};
}

// The numbers that end with item `k`: the item alone and, where thousands
// blanks stand between groups of three digits, the groups joined
// ("1 010,00", "12 500").
// The item alone and up to four joined with the thousands before it, kept
// where they are made: most lines read many.
class Numbers {
public:
    void push_back(const PrintedNumber& n) { all[count++] = n; }
    const PrintedNumber& front() const { return all[0]; }
    const PrintedNumber* begin() const { return all; }
    const PrintedNumber* end() const { return all + count; }

private:
    PrintedNumber all[5];
    std::size_t count = 0;
};

Numbers numbers_ending_at(const std::vector<LineItem>& items, std::size_t k) {
    Numbers out;
    out.push_back(single(items, k));
    const LineItem& last = items[k];
    const std::size_t sep = separator_of(last.digits);
    const std::size_t whole = sep == std::string::npos ? last.digits.size() : sep;
    if (whole != 3 || last.lookalike)
        return out;
    PrintedNumber joined = out.front();
    for (std::size_t j = k; j > 0 && k - j < 4; --j) {
        const LineItem& before = items[j - 1];
        if (!is_number(before) || before.has_unit() || before.lookalike ||
            items[j].begin - before.end != 1 || separator_of(before.digits) != std::string::npos ||
            before.digits.size() > 3)
            break;
        joined.first = j - 1;
        joined.begin = before.begin;
        joined.negative = before.negative;
        joined.digits = before.digits + joined.digits;
        if (before.digits[0] != '0')
            out.push_back(joined);
        if (before.digits.size() < 3)
            break;
    }
    return out;
}

// Whether item `k` ends an amount of money, alone or with the thousands
// before it ("2 090,00", whose last group alone is no number).
bool ends_money(const std::vector<LineItem>& items, std::size_t k) {
    if (!is_number(items[k]) || decimals(items[k].digits) != 2)
        return false;
    if (is_money(items[k].digits))
        return true;
    const Numbers numbers = numbers_ending_at(items, k);
    return std::any_of(numbers.begin(), numbers.end(),
                       [](const PrintedNumber& n) { return is_money(n.digits); });
}

NumberPlace place_of(const PrintedNumber& n) {
    return {n.begin, n.end};
}

bool same(const NumberPlace& a, const NumberPlace& b) {
    return a.begin == b.begin && a.end == b.end;
}

using Key = std::tuple<long long, long long, long long>;

// The values of a quantity, price and sum whose price times quantity,
// rounded to the kopeck as Goods and the total checks compute it, gives the
// sum, where the three have their shapes.
std::optional<Key> adding(const std::string& q, const std::string& p, const std::string& s) {
    const auto money = [](const std::string& n) {
        return n.size() >= 4 && (n[n.size() - 3] == '.' || n[n.size() - 3] == ',');
    };
    if (!money(p) || !money(s))
        return std::nullopt;
    const std::optional<Plain> pq = plain_value(q);
    const std::optional<Plain> pp = plain_value(p);
    const std::optional<Plain> ps = plain_value(s);
    if (!pq || !pp || !ps || pq->decimals > 3 || pq->mantissa == 0 || ps->mantissa == 0)
        return std::nullopt;
    const long long qv = *fixed(*pq, 3);
    const long long pv = *fixed(*pp, 2);
    const long long sv = *fixed(*ps, 2);
    if (to_kopecks(real(*pq) * real(*pp)) != sv)
        return std::nullopt;
    return Key{qv, pv, sv};
}

// One way of reading three numbers as quantity, price and sum.
struct Reading {
    GoodsNumbers numbers;
    std::size_t numbers_begin = 0;
    // Its values where it adds up.
    std::optional<Key> adds;

    void check() { adds = adding(numbers.q, numbers.p, numbers.s); }
};

// The different values that readings of one line add up to: how many,
// without keeping more than tell one from two.
class Keys {
public:
    void add(const Key& k) {
        if (has(k) || count > 2)
            return;
        if (count < 2)
            (count == 0 ? first : second) = k;
        ++count;
    }
    bool has(const Key& k) const { return (count > 0 && k == first) || (count > 1 && k == second); }
    std::size_t size() const { return count; }

private:
    Key first;
    Key second;
    std::size_t count = 0;
};

// Gathers the ways the numbers of a line can be read and decides. The
// storage is kept from line to line: every line with numbers has readings.
class Readings {
public:
    // Only in recognised text may a number be changed to make a line add up.
    explicit Readings(bool recognised)
        : readings(storage(0))
        , glued(storage(1))
        , recognised(recognised) {
        readings.clear();
        glued.clear();
    }
    Readings(const Readings&) = delete;
    Readings& operator=(const Readings&) = delete;

    // `a` and `b` as quantity and price either way round; one with a unit
    // only as the quantity.
    void add(const PrintedNumber& a, bool a_unit, const PrintedNumber& b, bool b_unit,
             const PrintedNumber& s, std::size_t numbers_begin, bool shaped) {
        if (a.negative || b.negative || s.negative)
            return;
        if (!b_unit)
            add_roles(a, b, s, numbers_begin);
        if (!a_unit)
            add_roles(b, a, s, numbers_begin);
        this->shaped = this->shaped || shaped;
        if (shaped && is_money(s.digits))
            printed_sum = fixed_value(s.digits, 2);
    }

    // Numbers whose roles their labels give.
    void add_labelled(const PrintedNumber& q, const PrintedNumber& p, const PrintedNumber& s) {
        if (q.negative || p.negative || s.negative)
            return;
        add_roles(q, p, s, 0);
        shaped = true;
        if (is_money(s.digits))
            printed_sum = fixed_value(s.digits, 2);
    }

    // A quantity glued to its price, the sign lost: "57.001" for "57.00 *1".
    void add_glued(const PrintedNumber& x, const PrintedNumber& s, std::size_t numbers_begin) {
        const std::size_t sep = separator_of(x.digits);
        if (sep == std::string::npos || decimals(x.digits) < 3 || x.negative || s.negative)
            return;
        Reading r;
        r.numbers.quantity = place_of(x);
        r.numbers.price = place_of(x);
        r.numbers.sum = place_of(s);
        r.numbers.p = x.digits.substr(0, sep + 3);
        r.numbers.q = x.digits.substr(sep + 3);
        r.numbers.s = s.digits;
        r.numbers.changed = ChangedNumber::Which::quantity;
        r.numbers_begin = numbers_begin;
        r.check();
        glued.push_back(std::move(r));
    }

    LineArithmetic decide() {
        LineArithmetic out;
        if (readings.empty() && glued.empty())
            return shaped ? unread() : out;
        Keys exact_keys;
        Reading* exact = nullptr;
        for (Reading& r : readings) {
            if (!r.adds)
                continue;
            if (!exact)
                exact = &r;
            exact_keys.add(*r.adds);
        }
        if (exact_keys.size() == 1)
            return accepted(std::move(*exact));
        if (exact_keys.size() == 2)
            if (const std::optional<LineArithmetic> open = either_way())
                return *open;
        if (exact_keys.size() > 0)
            return unread();

        // Typed text is read as it stands: a typo is no recognition fault,
        // and changing a number until the line adds up would invent one.
        if (!recognised)
            return shaped ? unread() : out;
        // The likeliest faults of recognition, undone: a digit read for one
        // that looks like it, a decimal point lost or added, the sign
        // between a quantity and its price lost. Exactly one such change
        // must make the line add up.
        Keys keys;
        std::optional<Reading> repaired;
        const auto consider = [&](const Reading& r) {
            const std::optional<Key> key = adding(r.numbers.q, r.numbers.p, r.numbers.s);
            if (!key || keys.has(*key))
                return;
            keys.add(*key);
            repaired = r;
        };
        using Which = ChangedNumber::Which;
        for (const Reading& r : readings) {
            // Of a quantity 1, price and sum are the same number printed
            // twice: where they differ, nothing tells which was misread.
            const bool one = fixed_value(r.numbers.q, 3) == 1000;
            for (const auto& [role, which] : {std::pair{&GoodsNumbers::q, Which::quantity},
                                              std::pair{&GoodsNumbers::p, Which::price},
                                              std::pair{&GoodsNumbers::s, Which::sum}}) {
                const std::string& printed = r.numbers.*role;
                if (printed.size() > longest_number || (one && which != Which::quantity))
                    continue;
                for (const std::wstring& change : confusion_changes(wide(printed))) {
                    Reading c = r;
                    c.numbers.*role = narrow(change);
                    c.numbers.changed = which;
                    consider(c);
                    if (keys.size() > 1)
                        return unread();
                }
            }
        }
        for (const Reading& r : glued)
            consider(r);
        if (keys.size() == 1)
            return accepted(std::move(*repaired));
        return shaped ? unread() : out;
    }

private:
    void add_roles(const PrintedNumber& q, const PrintedNumber& p, const PrintedNumber& s,
                   std::size_t numbers_begin) {
        Reading r;
        r.numbers.quantity = place_of(q);
        r.numbers.price = place_of(p);
        r.numbers.sum = place_of(s);
        r.numbers.q = q.digits;
        r.numbers.p = p.digits;
        r.numbers.s = s.digits;
        r.numbers_begin = numbers_begin;
        r.check();
        readings.push_back(std::move(r));
    }

    // Price and quantity that both look like money add up either way round
    // ("2.50 X 4.00 =10.00"): the reading with the quantity first, and the
    // other one for the receipt's other lines to decide.
    std::optional<LineArithmetic> either_way() const {
        for (const Reading& r : readings) {
            if (!r.adds || r.numbers.quantity.begin > r.numbers.price.begin)
                continue;
            for (const Reading& other : readings) {
                if (same(other.numbers.quantity, r.numbers.price) &&
                    same(other.numbers.price, r.numbers.quantity) &&
                    same(other.numbers.sum, r.numbers.sum) && other.adds) {
                    LineArithmetic out = accepted(Reading(r));
                    out.either_way = true;
                    return out;
                }
            }
        }
        return std::nullopt;
    }

    static LineArithmetic accepted(Reading&& r) {
        LineArithmetic out;
        out.verdict = LineArithmetic::Verdict::adds_up;
        out.numbers = std::move(r.numbers);
        out.numbers_begin = r.numbers_begin;
        return out;
    }

    LineArithmetic unread() const {
        LineArithmetic out;
        out.verdict = LineArithmetic::Verdict::does_not_add_up;
        out.printed_sum = printed_sum;
        if (!readings.empty())
            out.numbers_begin = readings.front().numbers_begin;
        return out;
    }

    static std::vector<Reading>& storage(int which) {
        thread_local std::vector<Reading> kept[2];
        return kept[which];
    }

    std::vector<Reading>& readings;
    std::vector<Reading>& glued;
    const bool recognised;
    bool shaped = false;
    std::optional<long long> printed_sum;
};

bool one_is_money(const PrintedNumber& a, const PrintedNumber& b) {
    return is_money(a.digits) || is_money(b.digits);
}

bool roles_fit(const PrintedNumber& a, bool a_unit, const PrintedNumber& b, bool b_unit) {
    return (is_money(a.digits) && is_quantity(b.digits) && !a_unit) ||
           (is_quantity(a.digits) && is_money(b.digits) && !b_unit);
}

// Whether what follows item `k` may follow a sum: marks, words, numbers of
// percent and lone digits (a misread tax group letter), but no other amount.
bool may_end_line(const std::vector<LineItem>& items, std::size_t k) {
    for (std::size_t i = k + 1; i < items.size(); ++i) {
        const LineItem& it = items[i];
        if (is_number(it) && separator_of(it.digits) != std::string::npos &&
            !is_percent_after(items, i))
            return false;
    }
    return true;
}

struct Gap {
    std::size_t start = 0; // the item after the number in front, or 0
    std::size_t signs = 0;
    bool equals = false;
    bool unit = false;
};

// Walks back from item `from` over what may stand between the numbers of a
// goods line and its sum: signs, equals signs, marks other than "%", units.
Gap gap_before(const std::vector<LineItem>& items, std::size_t from) {
    Gap g;
    std::size_t i = from;
    for (; i > 0; --i) {
        const LineItem& it = items[i - 1];
        if (it.is(Kind::equals))
            g.equals = true;
        else if (it.is(Kind::sign))
            ++g.signs;
        else if (it.is(Kind::word) && it.unit)
            g.unit = true;
        else if (!(it.is(Kind::mark) && it.mark != L'%') && !it.currency)
            break;
    }
    g.start = i;
    return g;
}

// Between quantity and price: one sign at most, a unit after the first and
// a currency after a price ("14 999,00 ₽ x 1").
Gap sign_before(const std::vector<LineItem>& items, std::size_t from) {
    Gap g;
    std::size_t i = from;
    for (; i > 0; --i) {
        const LineItem& it = items[i - 1];
        if (it.is(Kind::sign))
            ++g.signs;
        else if (it.is(Kind::word) && it.unit)
            g.unit = true;
        else if (!it.currency)
            break;
    }
    g.start = i;
    return g;
}

enum class Label { none, price, quantity, sum, vat };

// The word of item `it` in capitals, without its full stop, is `word`.
bool word_is(const std::wstring& text, const LineItem& it, std::wstring_view word) {
    std::size_t n = it.end - it.begin;
    if (n > 1 && text[it.end - 1] == L'.')
        --n;
    if (!it.is(Kind::word) || n != word.size())
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (capital(text[it.begin + i]) != word[i])
            return false;
    return true;
}

Label label_of(const std::wstring& text, const LineItem& it) {
    // Every label begins with one of these letters; most words with others.
    const wchar_t first = it.is(Kind::word) ? capital(text[it.begin]) : 0;
    if (first != L'Ц' && first != L'К' && first != L'В' && first != L'С' && first != L'Н')
        return Label::none;
    if (word_is(text, it, L"ЦЕНА"))
        return Label::price;
    if (word_is(text, it, L"КОЛ") || word_is(text, it, L"КОЛИЧЕСТВО") || word_is(text, it, L"ВЕС"))
        return Label::quantity;
    if (word_is(text, it, L"СУММА") || word_is(text, it, L"СТОИМОСТЬ"))
        return Label::sum;
    if (word_is(text, it, L"НДС"))
        return Label::vat;
    return Label::none;
}

// What may stand between a label and its number: "Кол-во:", "Цена за ед.:",
// "Цена за кг", "Кол.:".
bool label_filler(const std::wstring& text, const LineItem& it) {
    if (it.is(Kind::mark))
        return it.mark == L':' || it.mark == L'-' || it.mark == L'.' || it.mark == L'/';
    return word_is(text, it, L"ВО") || word_is(text, it, L"ЗА") || word_is(text, it, L"ЕД") ||
           word_is(text, it, L"ЕДИНИЦУ") || (it.is(Kind::word) && it.unit);
}

// The number that begins at item `k`, with the thousands after it joined
// ("1 890,00"); `next` is set to the item after it.
std::optional<PrintedNumber> number_from(const std::vector<LineItem>& items, std::size_t k,
                                         std::size_t& next) {
    if (k >= items.size() || !is_number(items[k]) || items[k].negative)
        return std::nullopt;
    std::size_t last = k;
    while (last + 1 < items.size() && last - k < 4 && is_number(items[last + 1]) &&
           items[last + 1].begin - items[last].end == 1 && !items[last].has_unit() &&
           separator_of(items[last].digits) == std::string::npos &&
           std::min(separator_of(items[last + 1].digits), items[last + 1].digits.size()) == 3)
        ++last;
    for (; last >= k; --last) {
        for (const PrintedNumber& n : numbers_ending_at(items, last)) {
            if (n.first == k) {
                next = last + 1;
                return n;
            }
        }
        if (last == k)
            break;
    }
    return std::nullopt;
}

} // namespace

bool may_begin_fields(const std::wstring& text, const std::vector<LineItem>& items) {
    if (items.empty() || !items.front().is(Kind::word))
        return false;
    const Label l = label_of(text, items.front());
    return l == Label::price || l == Label::quantity;
}

bool labelled_fields(const std::wstring& text, const std::vector<LineItem>& items,
                     LabelledFields& fields) {
    LabelledFields read = fields;
    bool any = false;
    std::size_t k = 0;
    while (k < items.size()) {
        const Label label = label_of(text, items[k]);
        // The tax of the line ends it: "НДС 20%", "НДС 20%: 133.17".
        if (label == Label::vat && any)
            break;
        if (label == Label::none || label == Label::vat)
            return false;
        ++k;
        for (std::size_t fillers = 0; k < items.size() && label_filler(text, items[k]); ++fillers) {
            if (fillers == 4)
                return false;
            ++k;
        }
        std::size_t next = k;
        std::optional<PrintedNumber> n = number_from(items, k, next);
        if (!n)
            return false;
        k = next;
        // "Кол.: 3 шт.", "Вес: 0,356 кг", "Цена: 2 490,00 ₽".
        if (k < items.size() && items[k].is(Kind::word) && items[k].unit) {
            n->unit = true;
            ++k;
        } else if (k < items.size() && items[k].currency) {
            ++k;
        }
        std::optional<PrintedNumber>& field = label == Label::price      ? read.price
                                              : label == Label::quantity ? read.quantity
                                                                         : read.sum;
        if (field)
            return false;
        field = n;
        any = true;
    }
    if (!any)
        return false;
    fields = read;
    return true;
}

LineArithmetic labelled_numbers(const LabelledFields& fields, bool recognised) {
    Readings readings(recognised);
    if (fields.complete())
        readings.add_labelled(*fields.quantity, *fields.price, *fields.sum);
    return readings.decide();
}

GoodsNumbers LineArithmetic::swapped() const {
    GoodsNumbers n = numbers;
    std::swap(n.quantity, n.price);
    std::swap(n.q, n.p);
    return n;
}

bool is_money(const std::string& digits) {
    const std::size_t n = digits.size();
    return n >= 4 && (digits[n - 3] == '.' || digits[n - 3] == ',') && plain(digits);
}

bool is_quantity(const std::string& digits) {
    const std::optional<Plain> p = plain_value(digits);
    return p && p->decimals <= 3 && p->mantissa > 0;
}

std::optional<long long> fixed_value(const std::string& digits, int places) {
    const std::optional<Plain> p = plain_value(digits);
    if (!p || places < 0)
        return std::nullopt;
    return fixed(*p, static_cast<std::size_t>(places));
}

double number_value(const std::string& digits) {
    long long v = 0;
    int fraction = 0;
    bool after = false;
    for (const char c : digits) {
        if (c == '.' || c == ',') {
            after = true;
            continue;
        }
        v = v * 10 + (c - '0');
        if (after)
            ++fraction;
    }
    // Both exact below 2^53, so the one division rounds correctly, as
    // strtod does.
    double scale = 1;
    for (int i = 0; i < fraction; ++i)
        scale *= 10;
    return static_cast<double>(v) / scale;
}

LineArithmetic one_line_numbers(const std::vector<LineItem>& items, bool recognised,
                                bool unsigned_rows) {
    // The last number, and the last amount of money where that is another.
    std::size_t sums[2];
    std::size_t count = 0;
    for (std::size_t k = items.size(); k > 0; --k) {
        const std::size_t i = k - 1;
        if (!is_number(items[i]) || is_percent_after(items, i))
            continue;
        const bool money = ends_money(items, i);
        if (count == 0 || money)
            sums[count++] = i;
        if (money)
            break;
    }
    Readings readings(recognised);
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t k = sums[n];
        if (!may_end_line(items, k))
            continue;
        for (const PrintedNumber& s : numbers_ending_at(items, k)) {
            const Gap g2 = gap_before(items, s.first);
            if (g2.start == 0 || !is_number(items[g2.start - 1]))
                continue;
            for (const PrintedNumber& b : numbers_ending_at(items, g2.start - 1)) {
                const bool b_unit = b.unit || g2.unit;
                const Gap g1 = sign_before(items, b.first);
                if (g1.signs > 1)
                    continue;
                if (g1.start == 0 || !is_number(items[g1.start - 1])) {
                    if (g1.signs == 0 && g2.signs == 0 && !b_unit)
                        readings.add_glued(b, s, b.first);
                    continue;
                }
                if (g1.signs == 0 && (g2.signs > 0 || !unsigned_rows))
                    continue;
                for (const PrintedNumber& a : numbers_ending_at(items, g1.start - 1)) {
                    const bool a_unit = a.unit || g1.unit;
                    // Without a sign, numbers glued to what stands before
                    // them are times and codes ("18:42 45.50 45.50").
                    if (g1.signs == 0 && a.first > 0 && items[a.first - 1].end == a.begin)
                        continue;
                    const bool shaped =
                        is_money(s.digits) &&
                        (g1.signs > 0 ? one_is_money(a, b) : roles_fit(a, a_unit, b, b_unit));
                    readings.add(a, a_unit, b, b_unit, s, a.first, shaped);
                }
            }
        }
    }
    return readings.decide();
}

std::optional<Product> product_line(const std::vector<LineItem>& items) {
    std::optional<std::size_t> sign;
    bool separator = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const LineItem& it = items[i];
        if (it.is(Kind::sign)) {
            if (sign || i == 0)
                return std::nullopt;
            sign = i;
        } else if (is_number(it)) {
            separator = separator || separator_of(it.digits) != std::string::npos;
        } else if (!((it.unit || it.currency) && i > 0 && is_number(items[i - 1]))) {
            return std::nullopt;
        }
    }
    if (!sign || *sign + 1 >= items.size() || !separator)
        return std::nullopt;
    return Product{*sign};
}

std::optional<std::size_t> lone_sum_line(const std::vector<LineItem>& items) {
    std::size_t i = 0;
    // The digit some registers print at the left margin.
    if (items.size() > 1 && is_number(items[0]) && !is_number(items[1]) &&
        separator_of(items[0].digits) == std::string::npos && items[0].digits.size() <= 2)
        i = 1;
    while (i < items.size() &&
           (items[i].is(Kind::equals) || (items[i].is(Kind::mark) && items[i].mark != L'%')))
        ++i;
    if (i >= items.size() || !is_number(items[i]) || items[i].negative)
        return std::nullopt;
    std::size_t last = i;
    // Thousands blanks: "1 010,00".
    while (last + 1 < items.size() && is_number(items[last + 1]) &&
           items[last + 1].begin - items[last].end == 1 &&
           separator_of(items[last].digits) == std::string::npos &&
           std::min(separator_of(items[last + 1].digits), items[last + 1].digits.size()) == 3)
        ++last;
    if (separator_of(items[last].digits) == std::string::npos)
        return std::nullopt;
    for (std::size_t k = last + 1; k < items.size(); ++k) {
        const LineItem& it = items[k];
        const bool tax_letter = it.is(Kind::word) && it.end - it.begin <= 2;
        const bool lone_digit = is_number(it) && it.digits.size() == 1;
        if (!it.is(Kind::mark) && !tax_letter && !lone_digit && !it.currency)
            return std::nullopt;
    }
    return last;
}

LineArithmetic two_line_numbers(const std::vector<LineItem>& product,
                                const std::vector<LineItem>& sum_line, bool recognised) {
    const std::optional<Product> p = product_line(product);
    const std::optional<std::size_t> s_end = lone_sum_line(sum_line);
    Readings readings(recognised);
    if (!p || !s_end)
        return readings.decide();
    std::size_t a_end = p->sign;
    bool a_unit = false;
    if (product[a_end - 1].is(Kind::word)) {
        a_unit = true;
        --a_end;
    }
    std::size_t b_end = product.size();
    bool b_unit = false;
    if (product[b_end - 1].is(Kind::word)) {
        b_unit = true;
        --b_end;
    }
    if (a_end == 0 || b_end <= p->sign + 1)
        return readings.decide();
    for (const PrintedNumber& a : numbers_ending_at(product, a_end - 1)) {
        if (a.first != 0)
            continue;
        for (const PrintedNumber& b : numbers_ending_at(product, b_end - 1)) {
            if (b.first != p->sign + 1)
                continue;
            for (const PrintedNumber& s : numbers_ending_at(sum_line, *s_end))
                readings.add(a, a.unit || a_unit, b, b.unit || b_unit, s, 0,
                             is_money(s.digits) && one_is_money(a, b));
        }
    }
    return readings.decide();
}

namespace {

// The last item, at `from` or after, that ends an amount of money, where it
// may end the line.
std::optional<std::size_t> line_end_money(const std::vector<LineItem>& items, std::size_t from) {
    for (std::size_t i = items.size(); i > from; --i)
        if (ends_money(items, i - 1))
            return may_end_line(items, i - 1) ? std::optional<std::size_t>(i - 1) : std::nullopt;
    return std::nullopt;
}

} // namespace

std::optional<PriceNotPrinted> price_not_printed(const std::vector<LineItem>& items) {
    const std::optional<std::size_t> k = line_end_money(items, 0);
    if (!k)
        return std::nullopt;
    std::optional<PrintedNumber> sum;
    for (const PrintedNumber& s : numbers_ending_at(items, *k))
        if (plain(s.digits))
            sum = s;
    if (!sum || sum->negative)
        return std::nullopt;
    // The equals sign with what recognition makes of it glued to it ("-=");
    // a quote, bracket or percent apart before it ends the name.
    std::size_t g = sum->first;
    std::optional<std::size_t> equals;
    for (; g > 0; --g) {
        const LineItem& it = items[g - 1];
        if (it.is(Kind::equals))
            equals = g - 1;
        else if (!(it.is(Kind::mark) && is_misread_equals_part(it.mark) &&
                   it.end == items[g].begin))
            break;
    }
    if (!equals)
        return std::nullopt;
    PriceNotPrinted out;
    out.sum = *sum;
    out.place = *equals;
    if (g == 0)
        return out;
    const LineItem& before = items[g - 1];
    if (is_number(before) && g >= 2 && items[g - 2].is(Kind::sign)) {
        // "*2.000 =45.80": a quantity after its sign, and no price. A number
        // of kopecks there ("X 449.99 =449.99") is a price whose quantity
        // was lost, not a quantity whose price is the one that gives the sum.
        const PrintedNumber q = single(items, g - 1);
        if (!is_quantity(q.digits) || is_money(q.digits) || q.negative ||
            (g >= 3 && is_number(items[g - 3])))
            return std::nullopt;
        out.quantity = q;
        out.place = g - 2;
        out.name_end = g - 2;
        return out;
    }
    if (before.is(Kind::sign))
        return std::nullopt;
    // The name in front holds a word and no amount; a line of numbers and
    // marks is none.
    for (std::size_t i = 0; i < g; ++i) {
        if (is_number(items[i]) && is_money(items[i].digits))
            return std::nullopt;
        if (items[i].is(Kind::word))
            out.name_end = g;
    }
    if (out.name_end == 0)
        return std::nullopt;
    return out;
}

bool spoilt_quantity(const std::wstring& text, const std::vector<LineItem>& items) {
    std::size_t equals = 0;
    while (equals < items.size() && !items[equals].is(Kind::equals))
        ++equals;
    if (equals == 0 || equals + 1 >= items.size())
        return false;
    bool sum = false;
    for (std::size_t k = equals + 1; k < items.size(); ++k)
        sum = sum || ends_money(items, k);
    if (!sum)
        return false;
    // The sign: a "*" or "x" apart with something after it, or a short word
    // that begins with a sign and holds no word's letters ("хз.", "х2,О").
    const LineItem& first = items[0];
    bool sign = first.is(Kind::sign) && equals > 1;
    if (first.is(Kind::word) && !first.unit && first.end - first.begin <= 4) {
        const wchar_t c = text[first.begin];
        const bool starts_with_sign =
            (is_multiplication_sign(c) && c != L'*') || c == L'ж' || c == L'Ж';
        bool junk = false;
        for (std::size_t i = first.begin + 1; i < first.end; ++i)
            junk = junk || !is_letter(text[i]) || digit_lookalike(text[i]) != 0;
        sign = starts_with_sign && junk;
    }
    // "в 3.000": a letter read for the sign before a quantity of three
    // decimals, which no name is.
    if (!sign && equals == 2 && first.is(Kind::word) && first.end - first.begin == 1 &&
        is_number(items[1]) && decimals(items[1].digits) == 3 && !items[1].has_unit())
        return true;
    if (!sign)
        return false;
    for (std::size_t k = 1; k < equals; ++k)
        if (items[k].is(Kind::word) && !items[k].unit)
            return false;
    return true;
}

namespace {

// "зат.", "AuT.", "2uT .", "Шт.", "ayn.": what recognition makes of a unit
// column's "3ШТ." or "1УП.": a few characters ending in a "т" or "T", or in
// a "п" or "n", perhaps with a point.
bool misread_unit(std::wstring word) {
    word.erase(std::remove(word.begin(), word.end(), L' '), word.end());
    if (!word.empty() && word.back() == L'.')
        word.pop_back();
    if (word.size() < 2 || word.size() > 5)
        return false;
    const wchar_t last = word.back();
    return last == L'т' || last == L'Т' || last == L'T' || last == L'п' || last == L'П' ||
           last == L'n';
}

} // namespace

std::optional<PriceNotPrinted> quantity_lost(const std::wstring& text,
                                             const std::vector<LineItem>& items) {
    const std::optional<std::size_t> k = line_end_money(items, 2);
    if (!k)
        return std::nullopt;
    // Where the price stands and where the quantity stood.
    std::size_t price_at = 0;
    std::size_t place = 0;
    // Marks where the quantity stood ("$ x", "| x"), then the sign, or what
    // recognition made of it where spoilt_quantity tells it, the price, the
    // equals sign and the sum.
    std::size_t at = 0;
    while (at < 2 && at < items.size() && items[at].is(Kind::mark))
        ++at;
    const bool sign =
        at < items.size() && (at > 0 ? items[at].is(Kind::sign) : spoilt_quantity(text, items));
    if (sign && *k == at + 3 && items[at + 2].is(Kind::equals) && is_number(items[at + 1])) {
        price_at = at + 1;
        place = at;
    } else if (is_number(items[0]) && *k >= 2 &&
               misread_unit(text.substr(items[0].end, items[*k].begin - items[0].end))) {
        // A unit column's row: the price, the quantity with its unit
        // misread, the sum.
        price_at = 0;
        place = 1;
    } else {
        return std::nullopt;
    }
    const PrintedNumber price = single(items, price_at);
    const PrintedNumber sum = single(items, *k);
    if (!is_money(price.digits) || price.unit || price.negative || sum.negative)
        return std::nullopt;
    const std::optional<long long> p = fixed_value(price.digits, 2);
    const std::optional<long long> s = fixed_value(sum.digits, 2);
    if (!p || !s || *p <= 0 || *s <= 0 || *s % *p != 0 || *s / *p > 99)
        return std::nullopt;
    PriceNotPrinted out;
    out.sum = sum;
    PrintedNumber quantity;
    quantity.begin = quantity.end = items[place].begin;
    quantity.digits = std::to_string(*s / *p);
    out.quantity = quantity;
    out.price = price;
    out.place = place;
    out.exact = true;
    return out;
}

std::optional<PriceNotPrinted> counted_row(const std::vector<LineItem>& items) {
    std::size_t k = 0;
    if (items.size() < 4 || !is_number(items[0]) || !is_quantity(items[0].digits) ||
        items[0].has_unit() || items[0].negative)
        return std::nullopt;
    // "2 шт × …"
    if (items[1].is(Kind::word) && items[1].unit)
        ++k;
    const std::size_t sign = k + 1;
    if (!items[sign].is(Kind::sign))
        return std::nullopt;
    std::size_t end = items.size();
    while (end > sign + 2 && end + 2 > items.size() && items[end - 1].currency)
        --end;
    const std::size_t last = end - 1;
    // "1 090,00": the last group alone may be no amount.
    if (!ends_money(items, last))
        return std::nullopt;
    const Numbers sums = numbers_ending_at(items, last);
    const PrintedNumber* sum = nullptr;
    for (const PrintedNumber& n : sums)
        if (is_money(n.digits) && n.first > sign + 1)
            sum = &n;
    if (!sum || sum->negative)
        return std::nullopt;
    bool word = false;
    for (std::size_t i = sign + 1; i < sum->first; ++i) {
        if (is_number(items[i]) && is_money(items[i].digits))
            return std::nullopt;
        word = word || items[i].is(Kind::word);
    }
    if (!word)
        return std::nullopt;
    PriceNotPrinted out;
    out.sum = *sum;
    out.quantity = single(items, 0);
    out.name_begin = sign + 1;
    out.name_end = sum->first;
    out.place = sign;
    out.exact = true;
    if (sum->first < last && items[sum->first].begin - items[sum->first - 1].end == 1)
        for (const PrintedNumber& n : sums)
            if (n.first == sum->first + 1 && is_money(n.digits))
                out.shorter_sum = n;
    return out;
}

namespace {

std::optional<PrintedNumber> last_amount_before(const std::vector<LineItem>& items,
                                                std::size_t end) {
    for (std::size_t i = end; i > 0; --i) {
        if (!ends_money(items, i - 1))
            continue;
        std::optional<PrintedNumber> amount;
        for (const PrintedNumber& n : numbers_ending_at(items, i - 1))
            if (is_money(n.digits))
                amount = n;
        return amount;
    }
    return std::nullopt;
}

} // namespace

std::optional<PrintedNumber> last_amount(const std::vector<LineItem>& items) {
    return last_amount_before(items, items.size());
}

std::optional<PrintedNumber> total_amount(const std::wstring& text,
                                          const std::vector<LineItem>& items) {
    for (std::size_t k = 0; k < items.size(); ++k)
        if (word_is(text, items[k], L"НДС"))
            if (const std::optional<PrintedNumber> a = last_amount_before(items, k))
                return a;
    return last_amount(items);
}
