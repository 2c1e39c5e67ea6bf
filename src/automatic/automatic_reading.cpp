#include "automatic/automatic_reading.h"

#include "automatic/goods_names.h"
#include "automatic/goods_numbers.h"
#include "automatic/line_items.h"
#include "automatic/receipt_words.h"
#include "check/total_check.h"
#include "repair/confusions.h"
#include "utils/characters.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

using Verdict = LineArithmetic::Verdict;

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// UTF-8 of text[begin, end). Text that came from no valid Unicode (raw
// input, a broken file) still gets places: what UTF-8 cannot hold reads as
// U+FFFD.
std::string utf8(const std::wstring& text, std::size_t begin, std::size_t end) {
    std::size_t size = end - begin;
    for (std::size_t i = begin; i < end; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        size += (c >= 0x80) + (c >= 0x800) + (c >= 0x10000) - (c > 0x10FFFF);
    }
    std::string out(size, '\0');
    char* o = out.data();
    for (std::size_t i = begin; i < end; ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (c >> 12));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (c >> 18));
            *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

FieldMatch field(const std::wstring& text, std::size_t begin, std::size_t end) {
    return {begin, end - begin, utf8(text, begin, end)};
}

FieldMatch place(std::size_t at) {
    return {at, 0, std::string()};
}

struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    // The first and last non-blank characters; equal when the line is blank.
    std::size_t first = 0;
    std::size_t last = 0;
    bool blank() const { return first == last; }
};

// What was found at one place of the receipt.
struct Found {
    enum class Kind { goods, unread, price_not_printed };
    Kind kind = Kind::goods;
    // The line of the numbers (the product line where the sum has its own)
    // and the last line.
    std::size_t numbers_line = 0;
    std::size_t last_line = 0;
    LineArithmetic arithmetic;
    // Lines without a unit price: their numbers, in Reader::rows.
    std::size_t row = 0;
    UnreadLine::Reason reason = UnreadLine::Reason::does_not_add_up;
    // With UnreadLine::Reason::incomplete, the parts that were not read.
    unsigned missing = 0;
    // Where the name on the numbers line begins and ends, in the text; 0
    // for none.
    std::size_t name_begin = 0;
    std::size_t name_end = 0;
    // Where the numbers that a line without a unit price does not print
    // would stand, in the text.
    std::size_t place = 0;
    bool name_on_line = false;
    // A cancel line took it back.
    bool cancelled = false;
    // Lines without a unit price: the price is printed and the quantity was
    // lost, told by the sum (quantity_lost).
    bool quantity_from_sum = false;
    // An unread line named only for holding a product of numbers
    // ("80.00 * 2") or the amounts of a row, which after the goods is no
    // goods line's.
    bool product_only = false;
    // The name found, if any, and the line it begins on.
    std::optional<TextRange> name;
    // The parts of a wrapped name on the lines above its last, in order.
    static constexpr std::size_t most_wraps = 2;
    TextRange wraps[most_wraps];
    std::size_t wrap_count = 0;
    std::size_t name_line = 0;
};

// Where each goods line read (in the result, in the same order) comes from,
// while the receipt's total decides on them.
struct Origin {
    std::size_t found = 0; // its index in Storage::found
    bool without_price = false;
};

// What a reading works in, by line and by find, kept from one reading to the
// next on a thread: a long receipt's records take megabytes, and fresh pages
// for them cost more than the reading itself.
struct Storage {
    std::vector<TextLine> lines;
    std::vector<LineKinds> kinds;
    std::vector<bool> read_kinds;
    // Discount lines with their amounts in kopecks.
    std::vector<std::pair<std::size_t, long long>> discount_lines;
    // Cancel lines with their amounts in kopecks.
    std::vector<std::pair<std::size_t, long long>> cancel_lines;
    // Cancel lines without an amount, which take back the goods line below.
    std::vector<std::size_t> cancel_below;
    std::vector<Found> found;
    std::vector<PriceNotPrinted> rows;
    std::vector<Origin> origins;

    static Storage& cleared() {
        thread_local Storage storage;
        storage.lines.clear();
        storage.kinds.clear();
        storage.read_kinds.clear();
        storage.discount_lines.clear();
        storage.cancel_lines.clear();
        storage.cancel_below.clear();
        storage.found.clear();
        storage.rows.clear();
        storage.origins.clear();
        return storage;
    }
};

class Reader {
public:
    Reader(const std::wstring& text, std::optional<long long> code_total, bool recognised)
        : t(text)
        , code_total(code_total)
        , recognised(recognised)
        , storage(Storage::cleared()) {
        split();
    }

    AutomaticReading read() {
        find_goods();
        decide_orders();
        const std::size_t end = goods_end();
        // Lines without a unit price after the goods are payments and the
        // like, and so are the numbers under a service line there.
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const Found& f) {
                                       return (f.kind == Found::Kind::price_not_printed ||
                                               f.product_only || under_service_line(f)) &&
                                              f.numbers_line >= end;
                                   }),
                    found.end());
        find_total(end);
        cancel_goods();
        find_names();
        build();
        return std::move(out);
    }

private:
    void split() {
        lines.reserve(static_cast<std::size_t>(std::count(t.begin(), t.end(), L'\n')) + 1);
        for (std::size_t b = 0; b <= t.size();) {
            std::size_t e = t.find(L'\n', b);
            if (e == std::wstring::npos)
                e = t.size();
            TextLine line{b, e, b, b};
            std::size_t f = b;
            while (f < e && is_blank(t[f]))
                ++f;
            std::size_t l = e;
            while (l > f && is_blank(t[l - 1]))
                --l;
            line.first = f;
            line.last = l;
            if (f == l)
                line.first = line.last = b;
            lines.push_back(line);
            if (e == t.size())
                break;
            b = e + 1;
        }
        // The printing width: reached by several lines, as the sums are
        // aligned to it, while one long line of some other kind may stand out.
        // The three longest lines' edges, longest first.
        std::size_t edges[3] = {0, 0, 0};
        for (const TextLine& line : lines) {
            std::size_t edge = line.last - line.begin;
            for (std::size_t& e : edges)
                if (edge > e)
                    std::swap(edge, e);
        }
        width = edges[std::min<std::size_t>(3, lines.size()) - 1];
        longest = edges[0];
        kinds.resize(lines.size());
        read_kinds.assign(lines.size(), false);
    }

    // The items of a few lines around the one being read are kept; the
    // reference holds until items of a line `kept` lines away are asked for.
    const std::vector<LineItem>& items_of(std::size_t i) {
        const std::size_t slot = i % kept;
        if (item_lines[slot] != i) {
            line_items(t, lines[i].first, lines[i].last, recognised, items[slot]);
            // A number broken at its separator is read whole, unless the
            // line as recognised already adds up: then two readings would.
            if (recognised) {
                joined = items[slot];
                if (join_broken_numbers(t, joined) &&
                    one_line_numbers(items[slot], recognised).verdict != Verdict::adds_up)
                    items[slot].swap(joined);
            }
            item_lines[slot] = i;
        }
        return items[slot];
    }

    const LineKinds& kinds_of(std::size_t i) {
        if (!read_kinds[i]) {
            kinds[i] = line_kinds(
                std::wstring_view(t).substr(lines[i].first, lines[i].last - lines[i].first));
            read_kinds[i] = true;
        }
        return kinds[i];
    }

    std::optional<std::size_t> next_line(std::size_t i) {
        // Recognition may leave blank lines between the lines of an item.
        for (std::size_t j = i + 1; j < lines.size() && j <= i + 3; ++j)
            if (!lines[j].blank())
                return j;
        return std::nullopt;
    }

    void find_goods() {
        // Goods lines take two lines or more as a rule.
        found.reserve(lines.size() / 2 + 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Every number holds a digit; a line without one is no goods
            // line's numbers.
            const TextLine& text_line = lines[i];
            if (std::none_of(t.begin() + static_cast<std::ptrdiff_t>(text_line.first),
                             t.begin() + static_cast<std::ptrdiff_t>(text_line.last), is_digit)) {
                // "СТОРНО" alone; few lines begin with its letter.
                if (!text_line.blank() && capital(t[text_line.first]) == L'С' && kinds_of(i).cancel)
                    cancel_below.push_back(i);
                continue;
            }
            const std::vector<LineItem>& line = items_of(i);
            if (std::none_of(line.begin(), line.end(),
                             [](const LineItem& it) { return it.is(LineItem::Kind::number); }))
                continue;
            // Lines of numbers, signs and marks are most of those left: their
            // letters (a sign, a unit, a tax letter, look-alikes) make no
            // word of the receipt's, and no kind of line.
            if (!read_kinds[i] && std::none_of(line.begin(), line.end(), [](const LineItem& it) {
                    return it.is(LineItem::Kind::word);
                })) {
                kinds[i] = LineKinds();
                kinds[i].letters =
                    std::any_of(t.begin() + static_cast<std::ptrdiff_t>(text_line.first),
                                t.begin() + static_cast<std::ptrdiff_t>(text_line.last), is_letter);
                read_kinds[i] = true;
            }
            // A negative amount is no goods line's sum: a coupon, a discount,
            // a return or a correction, which the total takes off.
            const bool negative = std::any_of(line.begin(), line.end(),
                                              [](const LineItem& it) { return it.negative; });
            const std::optional<PrintedNumber> amount =
                negative ? last_amount(line) : std::optional<PrintedNumber>();
            const bool taken_off = amount && amount->negative;
            if (const LineKinds& k = kinds_of(i); (k.discount && !k.total) || k.cancel ||
                                                  (taken_off && !k.total && !k.vat && !k.service &&
                                                   !price_of_product(line, *amount))) {
                if (const std::optional<PrintedNumber> a = last_amount(line)) {
                    if (const std::optional<long long> kopecks = fixed_value(a->digits, 2))
                        (k.cancel ? cancel_lines : discount_lines).emplace_back(i, *kopecks);
                } else if (k.cancel) {
                    cancel_below.push_back(i);
                }
            }
            if (taken_off)
                continue;
            if (may_begin_fields(t, line) && !kinds_of(i).total && !kinds_of(i).service)
                if (const std::optional<std::size_t> last = labelled_goods(i)) {
                    i = *last;
                    continue;
                }
            // "… = 160.00 НДС 10% =14.55": the VAT after a goods line's
            // numbers is none of them.
            const std::size_t tail = vat_tail(line);
            if (tail > 0)
                before_vat.assign(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(tail));
            const std::vector<LineItem>& numbers = tail > 0 ? before_vat : line;
            LineArithmetic one = one_line_numbers(numbers, recognised);
            if (one.verdict != Verdict::none) {
                const LineKinds& k = kinds_of(i);
                if (k.total || k.service)
                    continue;
                // VAT lines print their rate and sum apart; only a sign
                // makes a goods line of them.
                if (k.vat)
                    one = one_line_numbers(numbers, recognised, false);
                if (one.verdict != Verdict::none) {
                    add(std::move(one), i, i);
                    continue;
                }
            }
            if (product_line(line)) {
                if (kinds_of(i).total || kinds_of(i).service)
                    continue;
                const std::optional<std::size_t> j = next_line(i);
                if (j && lone_sum_line(items_of(*j)) && !kinds_of(*j).total) {
                    add(two_line_numbers(line, items_of(*j), recognised), i, *j);
                    i = *j;
                } else {
                    Found f;
                    f.kind = Found::Kind::unread;
                    f.reason = UnreadLine::Reason::no_sum;
                    f.numbers_line = f.last_line = i;
                    found.push_back(std::move(f));
                }
                continue;
            }
            std::optional<PriceNotPrinted> np = price_not_printed(line);
            if (!np)
                np = counted_row(line);
            // Typed or recognised, a quantity's sign before a number that is
            // none, or before what recognition spoilt, makes the line unread.
            const std::optional<PriceNotPrinted> lost =
                recognised && (!np || !np->quantity) ? quantity_lost(t, line) : std::nullopt;
            if ((!np || !np->quantity) && (lost || spoilt_quantity(t, line))) {
                const LineKinds& k = kinds_of(i);
                if (k.total || k.service || k.discount || k.vat)
                    continue;
                Found& f = found.emplace_back();
                f.numbers_line = f.last_line = i;
                if (lost) {
                    f.kind = Found::Kind::price_not_printed;
                    f.quantity_from_sum = true;
                    f.row = rows.size();
                    rows.push_back(*lost);
                    f.place = line[lost->place].begin;
                    continue;
                }
                f.kind = Found::Kind::unread;
                f.reason = UnreadLine::Reason::incomplete;
                f.missing = UnreadLine::quantity;
                continue;
            }
            if (np) {
                const LineKinds& k = kinds_of(i);
                if (k.total || k.service || k.discount || k.vat || k.heading || k.mark)
                    continue;
                if (recognised && !np->quantity && np->name_end > 0 &&
                    spoilt_words(line[np->name_begin].begin, line[np->name_end].begin)) {
                    Found& f = found.emplace_back();
                    f.kind = Found::Kind::unread;
                    f.reason = UnreadLine::Reason::unconfirmed;
                    f.numbers_line = f.last_line = i;
                    continue;
                }
                Found& f = found.emplace_back();
                f.kind = Found::Kind::price_not_printed;
                f.row = rows.size();
                rows.push_back(*np);
                f.numbers_line = f.last_line = i;
                f.name_begin = line[np->name_begin].begin;
                f.name_end = np->name_end > 0 ? line[np->name_end].begin : 0;
                f.name_on_line = np->name_end > 0;
                f.place = line[np->place].begin;
                continue;
            }
            // A number, a multiplication sign and a number beside an amount
            // are a goods line's, read or not: a line that gives no goods
            // line then is named, never lost.
            if (const LineKinds& k = kinds_of(i); k.total || k.service || k.discount)
                continue;
            if (const std::optional<UnreadLine::Reason> why = unread_product(line)) {
                Found& f = found.emplace_back();
                f.kind = Found::Kind::unread;
                f.reason = *why;
                f.product_only = true;
                f.numbers_line = f.last_line = i;
            } else if (recognised && !kinds_of(i).vat && !kinds_of(i).heading) {
                if (numbered_row(line)) {
                    Found& f = found.emplace_back();
                    f.kind = Found::Kind::unread;
                    f.product_only = true;
                    f.numbers_line = f.last_line = i;
                } else if (named_amounts(line)) {
                    row_like.push_back(i);
                }
            }
        }
        name_rows_among_rows();
    }

    // A line of a name and amounts that gives no goods line is a goods row
    // whose quantity recognition spoilt where a goods row of one line stands
    // right above or below it.
    void name_rows_among_rows() {
        const auto is_row = [&](std::size_t line) {
            return std::any_of(found.begin(), found.end(), [&](const Found& f) {
                return f.kind == Found::Kind::goods && f.numbers_line == line &&
                       f.last_line == line && f.name_end > 0;
            });
        };
        for (const std::size_t i : row_like) {
            if (!((i > 0 && is_row(i - 1)) || is_row(i + 1)))
                continue;
            Found f;
            f.kind = Found::Kind::unread;
            f.product_only = true;
            f.numbers_line = f.last_line = i;
            found.insert(std::upper_bound(found.begin(), found.end(), i,
                                          [](std::size_t line, const Found& other) {
                                              return line < other.numbers_line;
                                          }),
                         std::move(f));
        }
        row_like.clear();
    }

    // "ый =481.70": what recognition left of a total's or payment's words
    // in t[begin, end), one or two small letters, which name no goods.
    bool spoilt_words(std::size_t begin, std::size_t end) const {
        std::size_t letters = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const wchar_t c = t[i];
            if (is_digit(c) || (is_letter(c) && capital(c) == c))
                return false;
            letters += is_letter(c) ? 1 : 0;
        }
        return letters > 0 && letters <= 2;
    }

    // "Сметана порция 45,00 Ba 135,00": words first, then two amounts or
    // more.
    static bool named_amounts(const std::vector<LineItem>& line) {
        using Kind = LineItem::Kind;
        if (line.empty() || !line[0].is(Kind::word))
            return false;
        std::size_t k = 0;
        while (k < line.size() && !line[k].is(Kind::number))
            ++k;
        std::size_t amounts = 0;
        for (; k < line.size(); ++k)
            if (line[k].is(Kind::number) && is_money(line[k].digits) && !line[k].negative)
                ++amounts;
        return amounts >= 2;
    }

    // "… НДС 10% =14.55" after the numbers of a line: the item of the word
    // НДС, or 0.
    std::size_t vat_tail(const std::vector<LineItem>& line) const {
        bool numbers = false;
        for (std::size_t k = 0; k < line.size(); ++k) {
            const LineItem& it = line[k];
            if (it.is(LineItem::Kind::number))
                numbers = true;
            else if (numbers && it.is(LineItem::Kind::word) && it.end - it.begin == 3 &&
                     capital(t[it.begin]) == L'Н' && capital(t[it.begin + 1]) == L'Д' &&
                     capital(t[it.begin + 2]) == L'С')
                return k;
        }
        return 0;
    }

    // Why a line that holds a number, a multiplication sign and a number
    // ("80.00 * 2", "2 шт × 95,00") and an amount of money is unread: no
    // number after the product, or some that do not add up with it. No
    // value for other lines.
    static std::optional<UnreadLine::Reason> unread_product(const std::vector<LineItem>& line) {
        using Kind = LineItem::Kind;
        if (std::none_of(line.begin(), line.end(), [](const LineItem& it) {
                return it.is(Kind::number) && is_money(it.digits);
            }))
            return std::nullopt;
        for (std::size_t k = 1; k + 1 < line.size(); ++k) {
            if (!line[k].is(Kind::sign) || !line[k + 1].is(Kind::number))
                continue;
            std::size_t before = k - 1;
            // A unit or a currency after the number in front, or a short word
            // that stands where the unit does ("1 wT X 449.99": recognition's
            // "шт").
            if (before > 0 &&
                (line[before].unit || line[before].currency ||
                 (line[before].is(Kind::word) && line[before].end - line[before].begin <= 3)))
                --before;
            if (!line[before].is(Kind::number))
                continue;
            for (std::size_t after = k + 2; after < line.size(); ++after)
                if (line[after].is(Kind::number))
                    return UnreadLine::Reason::does_not_add_up;
            return UnreadLine::Reason::no_sum;
        }
        return std::nullopt;
    }

    // "3. Сметана порция 45,00 Ba 135,00": a position number, a name and
    // two amounts or more after it, a goods row whatever recognition made of
    // its quantity. The amounts exclude article codes and weights in the
    // name.
    static bool numbered_row(const std::vector<LineItem>& line) {
        using Kind = LineItem::Kind;
        if (line.size() < 5 || !line[0].is(Kind::number) || line[0].has_unit() ||
            line[0].digits.size() > 3 ||
            line[0].digits.find_first_not_of("0123456789") != std::string::npos ||
            !line[1].is(Kind::mark) || line[1].begin != line[0].end ||
            !(line[1].mark == L'.' || line[1].mark == L')') || !line[2].is(Kind::word))
            return false;
        std::size_t amounts = 0;
        for (std::size_t k = 3; k < line.size(); ++k)
            if (line[k].is(Kind::number) && is_money(line[k].digits) && !line[k].negative)
                ++amounts;
        return amounts >= 2;
    }

    // "1 X -50.00": the amount is a price whose sum the line below prints,
    // and that line says what is taken off.
    static bool price_of_product(const std::vector<LineItem>& line, const PrintedNumber& amount) {
        std::size_t k = amount.first;
        while (k > 0 && line[k - 1].is(LineItem::Kind::mark))
            --k;
        return k > 0 && line[k - 1].is(LineItem::Kind::sign);
    }

    // The fields of a goods line from line `i` on, one line or one a line,
    // the sum last: the line where they end, once found.
    std::optional<std::size_t> labelled_goods(std::size_t i) {
        LabelledFields fields;
        if (!labelled_fields(t, items_of(i), fields))
            return std::nullopt;
        std::size_t last = i;
        std::size_t sum_line = fields.sum ? i : npos;
        while (!fields.complete()) {
            const std::optional<std::size_t> j = next_line(last);
            if (!j || *j - i > 8 || kinds_of(*j).total || !labelled_fields(t, items_of(*j), fields))
                return std::nullopt;
            if (fields.sum && sum_line == npos)
                sum_line = *j;
            last = *j;
        }
        if (sum_line != last)
            return std::nullopt;
        add(labelled_numbers(fields, recognised), i, last);
        return last;
    }

    void add(LineArithmetic a, std::size_t numbers_line, std::size_t last_line) {
        const std::vector<LineItem>& line = items_of(numbers_line);
        Found& f = found.emplace_back();
        f.kind = a.verdict == Verdict::adds_up ? Found::Kind::goods : Found::Kind::unread;
        f.numbers_line = numbers_line;
        f.name_end = a.numbers_begin > 0 ? line[a.numbers_begin].begin : 0;
        f.name_on_line = numbers_line == last_line || a.numbers_begin > 0;
        f.arithmetic = std::move(a);
        f.last_line = last_line;
    }

    // The first total line with an amount after the last line that prints a
    // unit price: a total word inside a name above it, or on a line without
    // an amount, ends nothing.
    // Numbers without a name on their line right under a service line
    // ("Бонусы начислены" / "3 X 5.00 =15.00"): a bonus's or a payment's.
    bool under_service_line(const Found& f) {
        if (f.name_end > 0)
            return false;
        for (std::size_t i = f.numbers_line; i > 0 && i + 3 > f.numbers_line; --i)
            if (!lines[i - 1].blank())
                return kinds_of(i - 1).service;
        return false;
    }

    std::size_t goods_end() {
        std::size_t from = 0;
        for (const Found& f : found)
            if (f.kind != Found::Kind::price_not_printed && !f.product_only &&
                !under_service_line(f))
                from = std::max(from, f.last_line + 1);
        for (std::size_t i = from; i < lines.size(); ++i)
            if (!lines[i].blank() && kinds_of(i).total && amount_of(i))
                return i;
        return lines.size();
    }

    std::optional<PrintedNumber> amount_of(std::size_t i) {
        if (const std::optional<PrintedNumber> a = total_amount(t, items_of(i)))
            return a;
        // "ИТОГ" with its amount on the line below, perhaps with its currency.
        const std::optional<std::size_t> j = next_line(i);
        if (!j)
            return std::nullopt;
        const std::vector<LineItem>& below = items_of(*j);
        if (kinds_of(*j).letters && std::any_of(below.begin(), below.end(), [](const LineItem& it) {
                return it.is(LineItem::Kind::word) && !it.currency;
            }))
            return std::nullopt;
        return last_amount(below);
    }

    void find_total(std::size_t end) {
        std::optional<std::size_t> line;
        std::optional<PrintedNumber> amount;
        std::optional<long long> subtotal;
        for (std::size_t i = end; i < lines.size(); ++i) {
            if (lines[i].blank() || !kinds_of(i).total)
                continue;
            const std::optional<PrintedNumber> a = amount_of(i);
            if (!a)
                continue;
            if (kinds_of(i).subtotal && !subtotal)
                subtotal = fixed_value(a->digits, 2);
            if (!amount || !kinds_of(i).subtotal) {
                line = i;
                amount = a;
            }
            if (!kinds_of(i).subtotal)
                break;
        }
        if (amount) {
            out.printed_total_kopecks = fixed_value(amount->digits, 2);
            out.total = field(t, amount->begin, amount->end);
            total_line = *line;
        }
        out.total_kopecks = code_total ? code_total : out.printed_total_kopecks;

        // Receipts print a discount under each goods line it was given on,
        // or the discounts once before the total, or both: then the last
        // says again what the ones before it took off.
        const std::size_t from = found.empty() ? lines.size() : found.front().numbers_line;
        const std::size_t to = total_line ? *total_line : lines.size();
        long long all = 0;
        long long once = 0;
        long long since_summary = 0;
        for (const auto& d : discount_lines) {
            if (d.first < from || d.first >= to)
                continue;
            all += d.second;
            if (since_summary > 0 && d.second == since_summary) {
                since_summary = 0;
                continue;
            }
            once += d.second;
            since_summary += d.second;
        }
        discount_options = {0, all, once};
        // A subtotal above the total says what was taken off, printed or not.
        if (subtotal && out.total_kopecks && *subtotal > *out.total_kopecks)
            discount_options.push_back(*subtotal - *out.total_kopecks);
    }

    // The discount with which goods of sums `goods` give the receipt's
    // total, if any.
    std::optional<long long> discount_for(long long goods) const {
        if (!out.total_kopecks)
            return std::nullopt;
        for (const long long d : discount_options)
            if (goods - d == *out.total_kopecks)
                return d;
        return std::nullopt;
    }

    static std::optional<long long> sum_kopecks(const Found& f, const PriceNotPrinted* row) {
        return fixed_value(row ? row->sum.digits : f.arithmetic.numbers.s, 2);
    }

    // Each cancel line takes back the nearest goods line above it of its
    // sum that no other took back.
    void cancel_goods() {
        // A cancel line without an amount takes back the goods line right
        // below it, whose name may stand between.
        std::size_t below = 0;
        for (const std::size_t line : cancel_below) {
            while (below < found.size() && found[below].numbers_line <= line)
                ++below;
            if (below < found.size() && found[below].kind != Found::Kind::unread &&
                found[below].numbers_line - line <= 4)
                found[below].cancelled = true;
        }
        if (cancel_lines.empty())
            return;
        std::unordered_map<long long, std::vector<std::size_t>> open;
        std::size_t next = 0;
        for (const auto& [line, kopecks] : cancel_lines) {
            for (; next < found.size() && found[next].last_line < line; ++next) {
                const Found& f = found[next];
                if (f.kind == Found::Kind::unread)
                    continue;
                const PriceNotPrinted* row =
                    f.kind == Found::Kind::price_not_printed ? &rows[f.row] : nullptr;
                if (const std::optional<long long> sum = sum_kopecks(f, row))
                    open[*sum].push_back(next);
            }
            const auto taken = open.find(kopecks);
            if (taken == open.end() || taken->second.empty())
                continue;
            found[taken->second.back()].cancelled = true;
            taken->second.pop_back();
        }
    }

    // A line that may name goods: it holds letters and is of no other kind.
    bool may_name(std::size_t i) {
        return !lines[i].blank() && kinds_of(i).letters && !kinds_of(i).no_name();
    }

    std::optional<TextRange> whole_line_name(std::size_t i) {
        return name_within(t, lines[i].first, lines[i].last);
    }

    void find_names() {
        std::optional<std::size_t> boundary;
        for (Found& f : found) {
            if (f.kind != Found::Kind::unread)
                find_name(f, boundary);
            boundary = f.last_line;
        }
    }

    void find_name(Found& f, std::optional<std::size_t> boundary) {
        const std::size_t n = f.numbers_line;
        if (f.name_on_line && f.name_end > 0)
            f.name = name_within(t, std::max(lines[n].first, f.name_begin), f.name_end);
        f.name_line = n;
        if (!f.name) {
            for (std::size_t i = n; i > 0 && (!boundary || i - 1 > *boundary); --i) {
                const std::size_t l = i - 1;
                if (lines[l].blank())
                    continue;
                const LineKinds& k = kinds_of(l);
                if (k.total || k.service || k.heading)
                    break;
                if (!may_name(l))
                    continue;
                // A product line whose sum recognition broke names nothing.
                if (f.kind == Found::Kind::price_not_printed && looks_like_numbers(l))
                    break;
                f.name = whole_line_name(l);
                if (f.name) {
                    f.name_line = l;
                    break;
                }
            }
        }
        if (!f.name)
            return;
        if (f.kind == Found::Kind::goods && f.name_line < f.numbers_line &&
            find_lines_above(f, boundary))
            return;
        find_wrap(f, boundary);
    }

    // A sign before a number without a unit, or an amount of money: a
    // name's "100пак x 2г" is none.
    bool looks_like_numbers(std::size_t l) {
        const std::vector<LineItem>& items = items_of(l);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const LineItem& it = items[i];
            if (it.is(LineItem::Kind::number) && is_money(it.digits))
                return true;
            if (it.is(LineItem::Kind::sign) &&
                (i + 1 == items.size() || !items[i + 1].is(LineItem::Kind::number) ||
                 !items[i + 1].has_unit()))
                return true;
        }
        return false;
    }

    // An old register's item whose name takes the two lines from `above` on:
    // it prints no unit price, and nothing but its name and its numbers
    // stands between the goods line before (or a heading) and its sum.
    // Such registers wrap a name wherever it does not fit their name field,
    // far from the printing width.
    bool old_register_item(const Found& f, std::size_t above, std::optional<std::size_t> boundary) {
        if (f.kind != Found::Kind::price_not_printed || rows[f.row].exact)
            return false;
        for (std::size_t i = boundary ? *boundary + 1 : above; i < above; ++i)
            if (!lines[i].blank())
                return false;
        for (std::size_t i = f.name_line + 1; i < f.numbers_line; ++i)
            if (!lines[i].blank())
                return false;
        const std::vector<LineItem>& items = items_of(above);
        return std::none_of(items.begin(), items.end(),
                            [](const LineItem& it) { return it.is(LineItem::Kind::equals); });
    }

    // A name wrapped over two lines: the line above is one that may name
    // goods, below the goods line before, and so full that the first word of
    // the line below would not have fitted on it, or an old register's item
    // of just those lines. Above the first goods line only right under a
    // heading or an old register's data, since sellers' lines look the same.
    void find_wrap(Found& f, std::optional<std::size_t> boundary) {
        std::optional<std::size_t> above;
        for (std::size_t i = f.name_line; i > 0 && (!boundary || i - 1 > *boundary); --i) {
            if (!lines[i - 1].blank()) {
                above = i - 1;
                break;
            }
        }
        if (!above || !may_name(*above) || looks_like_numbers(*above))
            return;
        const bool old_register = old_register_item(f, *above, boundary);
        if (!boundary) {
            std::optional<std::size_t> before;
            for (std::size_t i = *above; i > 0; --i) {
                if (!lines[i - 1].blank()) {
                    before = i - 1;
                    break;
                }
            }
            // An old register's data (its numbers, the receipt's, the
            // cashier's, the date) ends its heading, and sellers print
            // theirs above it.
            const bool register_data =
                before && (kinds_of(*before).service || !kinds_of(*before).letters);
            if (!before || !(kinds_of(*before).heading || (old_register && register_data)))
                return;
        }
        if (!old_register) {
            std::size_t word = f.name->begin;
            while (word < f.name->end && !is_blank(t[word]))
                ++word;
            const TextLine& u = lines[*above];
            const std::size_t edge = u.last - u.begin;
            if (edge > width || edge * 4 < longest * 3 ||
                edge + 1 + (word - f.name->begin) <= width)
                return;
        }
        const std::optional<TextRange> first = whole_line_name(*above);
        if (!first)
            return;
        f.wraps[0] = *first;
        f.wrap_count = 1;
        f.name_line = *above;
    }

    // Text of a name with nothing else on its line: no label ("Страна:"),
    // no numbers of a goods line, and of no other kind.
    bool name_text_line(std::size_t l) {
        if (!may_name(l) || looks_like_numbers(l))
            return false;
        for (std::size_t i = lines[l].first; i < lines[l].last; ++i)
            if (!is_letter(t[i]) && !is_blank(t[i]))
                return t[i] != L':';
        return true;
    }

    // Whether the name on line `l` begins with a position number ("2.
    // Чайник", "3) Кофе") or a VAT column: the first line of an item.
    bool begins_item(std::size_t l) {
        const std::optional<TextRange> name = whole_line_name(l);
        if (!name)
            return false;
        for (std::size_t i = lines[l].first; i < name->begin; ++i)
            if (is_digit(t[i]))
                return true;
        return false;
    }

    // Whether line `l` goes on with a name begun above it: it begins with a
    // small letter, a digit or a bracket ("выдержки вес", "0,75л"), where a
    // name of its own begins with a capital or a position number.
    bool goes_on(std::size_t l) {
        const wchar_t c = t[lines[l].first];
        const bool small = (c >= L'а' && c <= L'я') || c == L'ё' || (c >= L'a' && c <= L'z');
        return (small || is_digit(c) || c == L'(') && !begins_item(l);
    }

    // A name wrapped over the lines above its last one in a layout that
    // prints the name over its numbers: each line below goes on with the
    // name above it, and above the name stands the goods line before, a
    // line that names nothing or, for the first goods, the receipt's
    // heading.
    bool find_lines_above(Found& f, std::optional<std::size_t> boundary) {
        std::size_t parts[Found::most_wraps];
        std::size_t count = 0;
        std::size_t lowest = f.name_line;
        std::optional<std::size_t> stop;
        for (std::size_t i = f.name_line; i > 0 && (!boundary || i - 1 > *boundary); --i) {
            const std::size_t l = i - 1;
            if (lines[l].blank())
                continue;
            if (!name_text_line(l) || !goes_on(lowest)) {
                stop = l;
                break;
            }
            if (count == Found::most_wraps)
                return false;
            parts[count++] = l;
            lowest = l;
        }
        if (count == 0 || (!boundary && (!stop || !kinds_of(*stop).heading)))
            return false;
        for (std::size_t p = 0; p < count; ++p) {
            const std::optional<TextRange> part = whole_line_name(parts[count - 1 - p]);
            if (!part)
                return false;
            f.wraps[p] = *part;
        }
        f.wrap_count = count;
        f.name_line = parts[count - 1];
        return true;
    }

    std::string name_text(const Found& f, const FieldMatch& field) const {
        if (f.wrap_count == 0)
            return field.text;
        std::string text;
        for (std::size_t p = 0; p < f.wrap_count; ++p)
            text += utf8(t, f.wraps[p].begin, f.wraps[p].end) + " ";
        return text + utf8(t, f.name->begin, f.name->end);
    }

    FieldMatch name_field(const Found& f) const {
        if (!f.name)
            return place(lines[f.numbers_line].first);
        const std::size_t begin = f.wrap_count > 0 ? f.wraps[0].begin : f.name->begin;
        return field(t, begin, f.name->end);
    }

    std::string line_text(std::size_t i) const { return utf8(t, lines[i].begin, lines[i].end); }

    void unread(std::size_t line, UnreadLine::Reason reason, unsigned missing = 0,
                std::optional<long long> sum = std::nullopt) {
        out.unread.push_back({line, line_text(line), reason, missing, sum});
    }

    GoodsLine own_line(const Found& f, const GoodsNumbers& n) const {
        const double q = number_value(n.q);
        const double p = number_value(n.p);
        FieldMatch name = name_field(f);
        std::string name_read = name_text(f, name);
        GoodsLine g{Goods(std::move(name_read), p, q),
                    std::move(name),
                    field(t, n.price.begin, n.price.end),
                    field(t, n.quantity.begin, n.quantity.end),
                    field(t, n.sum.begin, n.sum.end),
                    fixed_value(n.s, 2),
                    Confirmation::own_arithmetic,
                    f.name_line,
                    f.last_line};
        if (n.changed) {
            using Which = ChangedNumber::Which;
            const NumberPlace& at = *n.changed == Which::price      ? n.price
                                    : *n.changed == Which::quantity ? n.quantity
                                                                    : n.sum;
            g.changed = ChangedNumber{*n.changed, at.begin, at.end - at.begin};
        }
        // A quantity glued to its price ("57.001"): each gets its digits.
        if (n.quantity.begin == n.price.begin &&
            n.price.end - n.price.begin == n.p.size() + n.q.size()) {
            g.price = field(t, n.price.begin, n.price.begin + n.p.size());
            g.quantity = field(t, n.price.begin + n.p.size(), n.price.end);
        }
        return g;
    }

    // The price that, times the quantity and rounded to the kopeck, gives
    // the sum. Below a unit several do; shops price in whole roubles and
    // tens of kopecks more often than not, so the roundest goes, and of
    // those the one nearest the quotient.
    static std::optional<long long> price_for(long long sum, long long milli) {
        const long long quotient = (sum * 1000 + milli / 2) / milli;
        // The prices that give the sum lie within a kopeck divided by the
        // quantity of the quotient.
        const long long span = 1000 / milli + 1;
        const auto zeros = [](long long p) { return p % 100 == 0 ? 2 : p % 10 == 0 ? 1 : 0; };
        std::optional<long long> best;
        for (long long p = quotient - span; p <= quotient + span; ++p) {
            if (p <= 0 || to_kopecks(static_cast<double>(p) / 100 *
                                     (static_cast<double>(milli) / 1000)) != sum)
                continue;
            if (!best || zeros(p) > zeros(*best) ||
                (zeros(p) == zeros(*best) &&
                 std::llabs(p - quotient) < std::llabs(*best - quotient)))
                best = p;
        }
        return best;
    }

    std::optional<GoodsLine> not_printed_line(const Found& f, const PriceNotPrinted& np) {
        const std::optional<long long> sum = fixed_value(np.sum.digits, 2);
        const std::optional<long long> milli =
            np.quantity ? fixed_value(np.quantity->digits, 3) : std::optional<long long>(1000);
        if (!sum || !milli || *sum <= 0 || *milli <= 0 || *sum > 1000000000000LL)
            return std::nullopt;
        if (np.exact && (*sum * 1000) % *milli != 0)
            return std::nullopt;
        const std::optional<long long> price =
            np.exact ? std::optional<long long>(*sum * 1000 / *milli) : price_for(*sum, *milli);
        if (!price)
            return std::nullopt;
        const std::size_t at = f.place;
        const double q = static_cast<double>(*milli) / 1000;
        FieldMatch name = name_field(f);
        std::string name_read = name_text(f, name);
        return GoodsLine{Goods(std::move(name_read), static_cast<double>(*price) / 100, q),
                         std::move(name),
                         np.price ? field(t, np.price->begin, np.price->end) : place(at),
                         np.quantity ? field(t, np.quantity->begin, np.quantity->end) : place(at),
                         field(t, np.sum.begin, np.sum.end),
                         sum,
                         Confirmation::receipt_total,
                         f.name_line,
                         f.last_line};
    }

    // Keeps the goods lines for which `keep(k)` holds, with their origins.
    template <typename Keep> void keep_lines(Keep keep) {
        std::size_t to = 0;
        for (std::size_t k = 0; k < out.lines.size(); ++k) {
            if (!keep(k))
                continue;
            if (to != k) {
                out.lines[to] = std::move(out.lines[k]);
                origins[to] = origins[k];
            }
            ++to;
        }
        out.lines.erase(out.lines.begin() + static_cast<std::ptrdiff_t>(to), out.lines.end());
        origins.resize(to);
    }

    long long goods_sum() const {
        long long sum = 0;
        for (const GoodsLine& g : out.lines)
            sum += g.sum_kopecks.value_or(0);
        return sum;
    }

    // Lines that may print either of two sums (`others`: the line with the
    // shorter one, by the index of the line read) take the ones with which
    // the goods give the receipt's total, where one choice does; where none
    // or several do, they are named as unread. A few such lines are tried
    // every way; more are too many to tell.
    void choose_sums(std::vector<std::pair<std::size_t, GoodsLine>>& others) {
        if (others.empty())
            return;
        const long long base = goods_sum();
        std::optional<unsigned> chosen;
        bool several = false;
        if (others.size() <= 4) {
            for (unsigned choice = 0; choice < (1u << others.size()); ++choice) {
                long long sum = base;
                for (std::size_t b = 0; b < others.size(); ++b)
                    if ((choice >> b & 1u) != 0)
                        sum += others[b].second.sum_kopecks.value_or(0) -
                               out.lines[others[b].first].sum_kopecks.value_or(0);
                if (discount_for(sum)) {
                    several = several || chosen.has_value();
                    chosen = choice;
                }
            }
        }
        if (chosen && !several) {
            for (std::size_t b = 0; b < others.size(); ++b)
                if ((*chosen >> b & 1u) != 0)
                    out.lines[others[b].first] = std::move(others[b].second);
            return;
        }
        std::vector<bool> open(out.lines.size(), false);
        for (const auto& o : others) {
            open[o.first] = true;
            unread(out.lines[o.first].last_line, UnreadLine::Reason::unconfirmed);
        }
        keep_lines([&](std::size_t k) { return !open[k]; });
    }

    // A line without a unit price whose sum is that of two goods lines or
    // more right above it, since the receipt's beginning or the last such
    // line, is a subtotal whose words were not read. It goes where the goods
    // give the total only without it; it is named as unread where they give
    // the total neither way.
    void drop_subtotals() {
        std::vector<bool> subtotal(out.lines.size(), false);
        long long since_start = 0;
        long long since_last = 0;
        std::size_t above_start = 0;
        std::size_t above_last = 0;
        long long subtotals = 0;
        for (std::size_t k = 0; k < out.lines.size(); ++k) {
            const long long s = out.lines[k].sum_kopecks.value_or(0);
            if (origins[k].without_price &&
                ((above_last >= 2 && s == since_last) || (above_start >= 2 && s == since_start))) {
                subtotal[k] = true;
                subtotals += s;
                since_last = 0;
                above_last = 0;
                continue;
            }
            since_start += s;
            since_last += s;
            ++above_start;
            ++above_last;
        }
        const long long sum = goods_sum();
        if (subtotals == 0 || discount_for(sum))
            return;
        if (!discount_for(sum - subtotals))
            for (std::size_t k = 0; k < out.lines.size(); ++k)
                if (subtotal[k])
                    unread(out.lines[k].last_line, UnreadLine::Reason::unconfirmed);
        keep_lines([&](std::size_t k) { return !subtotal[k]; });
    }

    // Whether the quantity of a line whose price and quantity add up either
    // way round ("189,90  2,00  379,80") is its first number: a column header
    // above says which column is which; else a whole number beside one that
    // is not is the quantity; else the receipt's other lines, where their
    // numbers' shapes settle it ("2.000 X 45.90") and all agree. No value
    // where nothing decides.
    class Orders {
    public:
        Orders(const std::wstring& text, const std::vector<TextLine>& lines,
               const std::vector<Found>& found)
            : t(text)
            , lines(lines) {
            for (const Found& f : found) {
                if (f.kind != Found::Kind::goods || f.arithmetic.either_way)
                    continue;
                const GoodsNumbers& n = f.arithmetic.numbers;
                ++(n.quantity.begin < n.price.begin ? quantity_first : price_first);
            }
        }

        std::optional<bool> quantity_first_on(std::size_t line, const GoodsNumbers& n) {
            for (; scanned < line; ++scanned) {
                const std::wstring_view l = std::wstring_view(t).substr(
                    lines[scanned].first, lines[scanned].last - lines[scanned].first);
                // Every header that names a price holds a Ц; most lines do not.
                if (l.find_first_of(L"Цц") == std::wstring_view::npos)
                    continue;
                if (const std::optional<bool> price = price_column_first(l)) {
                    header = true;
                    header_quantity_first = !*price;
                }
            }
            if (header)
                return header_quantity_first;
            if (whole(n.q) != whole(n.p))
                return whole(n.q);
            if ((quantity_first > 0) != (price_first > 0))
                return quantity_first > 0;
            return std::nullopt;
        }

    private:
        static bool whole(const std::string& digits) {
            const std::size_t sep = digits.find_first_of(".,");
            return sep == std::string::npos ||
                   digits.find_first_not_of('0', sep + 1) == std::string::npos;
        }

        const std::wstring& t;
        const std::vector<TextLine>& lines;
        std::size_t quantity_first = 0;
        std::size_t price_first = 0;
        std::size_t scanned = 0;
        // The nearest column header above, if any, and what it says.
        bool header = false;
        bool header_quantity_first = false;
    };

    // Lines whose price and quantity add up either way round are read the
    // way that something on the receipt tells; where nothing does, they are
    // unread lines: either way gives other numbers, and a guess would be a
    // wrong row half the time.
    void decide_orders() {
        const auto open = [](const Found& f) {
            return f.kind == Found::Kind::goods && f.arithmetic.either_way;
        };
        if (std::none_of(found.begin(), found.end(), open))
            return;
        Orders orders(t, lines, found);
        for (Found& f : found) {
            if (!open(f))
                continue;
            LineArithmetic& a = f.arithmetic;
            const std::optional<bool> quantity_first =
                orders.quantity_first_on(f.numbers_line, a.numbers);
            if (!quantity_first) {
                f.kind = Found::Kind::unread;
                f.reason = UnreadLine::Reason::does_not_add_up;
                a.printed_sum = fixed_value(a.numbers.s, 2);
                continue;
            }
            if (!*quantity_first)
                a.numbers = a.swapped();
            a.either_way = false;
        }
    }

    void build() {
        out.lines.reserve(found.size());
        origins.reserve(found.size());
        std::vector<std::pair<std::size_t, GoodsLine>> others;
        bool price_printed = false;
        long long unread_sums = 0;
        bool unread_sums_known = true;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Found& f = found[i];
            if (f.cancelled)
                continue;
            switch (f.kind) {
            case Found::Kind::goods: {
                const LineArithmetic& a = f.arithmetic;
                const GoodsNumbers& n = a.numbers;
                out.lines.push_back(own_line(f, n));
                origins.push_back({i, false});
                price_printed = true;
                break;
            }
            case Found::Kind::unread:
                unread(f.numbers_line, f.reason, f.missing, f.arithmetic.printed_sum);
                // An old register's spoilt quantity or words print no price
                // either.
                price_printed = price_printed || (f.reason != UnreadLine::Reason::incomplete &&
                                                  f.reason != UnreadLine::Reason::unconfirmed);
                if (f.arithmetic.printed_sum)
                    unread_sums += *f.arithmetic.printed_sum;
                else
                    unread_sums_known = false;
                break;
            case Found::Kind::price_not_printed: {
                // A line whose quantity was lost prints its price: where the
                // goods miss the total, such lines are named, not presented.
                price_printed = price_printed || f.quantity_from_sum;
                const PriceNotPrinted& np = rows[f.row];
                std::optional<GoodsLine> g = not_printed_line(f, np);
                std::optional<GoodsLine> other;
                if (np.shorter_sum) {
                    Found shorter = f;
                    PriceNotPrinted shorter_row = np;
                    shorter_row.sum = *np.shorter_sum;
                    if (f.name)
                        shorter.name = name_within(t, f.name->begin, shorter_row.sum.begin);
                    other = not_printed_line(shorter, shorter_row);
                }
                if (g && other)
                    others.emplace_back(out.lines.size(), std::move(*other));
                if (g || other) {
                    out.lines.push_back(std::move(g ? *g : *other));
                    origins.push_back({i, true});
                } else {
                    unread(f.numbers_line, UnreadLine::Reason::unconfirmed);
                }
                break;
            }
            }
        }

        choose_sums(others);
        drop_subtotals();
        if (!discount_for(goods_sum())) {
            if (price_printed) {
                for (std::size_t k = 0; k < out.lines.size(); ++k)
                    if (origins[k].without_price)
                        unread(out.lines[k].last_line, UnreadLine::Reason::unconfirmed);
                keep_lines([&](std::size_t k) { return !origins[k].without_price; });
            } else {
                for (std::size_t k = 0; k < out.lines.size(); ++k)
                    if (origins[k].without_price)
                        out.lines[k].confirmation = Confirmation::none;
            }
        }

        // In recognised text whose goods miss the total, where the unread
        // lines' sums do not make up for it, the lines whose numbers were
        // changed go first: a change that makes a line add up may make it add
        // up to other numbers than the printed ones.
        const auto disagrees = [&] {
            return recognised && out.total_kopecks &&
                   !(unread_sums_known && discount_for(unread_sums + goods_sum()));
        };
        if (disagrees()) {
            for (std::size_t k = 0; k < out.lines.size(); ++k) {
                const GoodsLine& g = out.lines[k];
                if (!g.changed)
                    continue;
                unread(found[origins[k].found].numbers_line, UnreadLine::Reason::total_disagrees);
                if (g.changed->which == ChangedNumber::Which::sum)
                    unread_sums_known = false;
                else
                    unread_sums += g.sum_kopecks.value_or(0);
            }
            keep_lines([&](std::size_t k) { return !out.lines[k].changed; });
        }
        // Then nothing confirms a quantity 1 line, whose arithmetic shows only
        // that price and sum were read alike: both may hold the same misread
        // digit.
        if (disagrees()) {
            const auto doubted = [&](std::size_t k) {
                return out.lines[k].confirmation == Confirmation::own_arithmetic &&
                       out.lines[k].goods.get_quantity() == 1.0;
            };
            for (std::size_t k = 0; k < out.lines.size(); ++k)
                if (doubted(k))
                    out.lines[k].confirmation = Confirmation::none;
        }

        if (const std::optional<long long> d = discount_for(goods_sum()))
            out.discount_kopecks = *d;

        std::vector<std::wstring_view> names;
        names.reserve(out.lines.size());
        for (const GoodsLine& g : out.lines)
            names.push_back(std::wstring_view(t).substr(g.name.position, g.name.length));
        const std::vector<std::size_t> positions = position_numbers(names);
        for (std::size_t i = 0; i < out.lines.size(); ++i) {
            GoodsLine& g = out.lines[i];
            if (positions[i] > 0) {
                const std::size_t begin = g.name.position + positions[i];
                const std::string whole = g.goods.get_name();
                const std::string number = utf8(t, g.name.position, begin);
                g.goods.set_name(whole.substr(number.size()));
                g.name = field(t, begin, g.name.position + g.name.length);
            }
        }
        std::sort(out.unread.begin(), out.unread.end(),
                  [](const UnreadLine& a, const UnreadLine& b) { return a.line < b.line; });
    }

    const std::wstring& t;
    std::optional<long long> code_total;
    const bool recognised;
    Storage& storage;
    std::vector<TextLine>& lines = storage.lines;
    static constexpr std::size_t kept = 8;
    std::vector<LineItem> items[kept];
    std::size_t item_lines[kept] = {npos, npos, npos, npos, npos, npos, npos, npos};
    std::vector<LineKinds>& kinds = storage.kinds;
    std::vector<bool>& read_kinds = storage.read_kinds;
    std::vector<std::pair<std::size_t, long long>>& discount_lines = storage.discount_lines;
    std::vector<std::pair<std::size_t, long long>>& cancel_lines = storage.cancel_lines;
    std::vector<std::size_t>& cancel_below = storage.cancel_below;
    std::vector<LineItem> before_vat;
    std::vector<LineItem> joined;
    // Lines that may be goods rows whose quantity is spoilt.
    std::vector<std::size_t> row_like;
    std::size_t width = 0;
    std::size_t longest = 0;
    std::vector<Found>& found = storage.found;
    std::vector<PriceNotPrinted>& rows = storage.rows;
    std::vector<Origin>& origins = storage.origins;
    std::optional<std::size_t> total_line;
    // What the printed discounts may have taken off the goods.
    std::vector<long long> discount_options;
    AutomaticReading out;
};

} // namespace

bool AutomaticReading::adds_up() const {
    if (lines.empty() || !total_kopecks)
        return false;
    long long sum = 0;
    for (const GoodsLine& g : lines) {
        if (!g.sum_kopecks)
            return false;
        sum += *g.sum_kopecks;
    }
    return sum - discount_kopecks == *total_kopecks;
}

AutomaticReading read_automatically(const std::wstring& text,
                                    std::optional<long long> code_total_kopecks, bool recognised) {
    return Reader(text, code_total_kopecks, recognised).read();
}
