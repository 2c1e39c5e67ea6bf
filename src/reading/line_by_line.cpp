/*
 * Joins the separate field matches of a receipt into goods lines by their place in the text. Each
 * name owns the stretch up to the next name, and the first price, quantity and sum starting there
 * are its numbers. If price and quantity parse and, where the module has a sum pattern, give the
 * printed sum, the name becomes a goods line; otherwise it becomes an unread one. Numbers left
 * over are then grouped by text line and added to the unread lines, which are finally sorted into
 * text order.
 */
#include "reading/line_by_line.h"

#include "check/total_check.h"
#include "reading/line_index.h"
#include "utils/number.h"
#include "utils/utils.h"

#include <algorithm>
#include <exception>
#include <map>

namespace {

// The first match that starts in [from, to), or none.
const FieldMatch* first_between(const std::vector<FieldMatch>& matches, std::size_t from,
                                std::size_t to) {
    // The binary search relies on matches being in ascending order of position. Only the start
    // counts: a match may end beyond `to`.
    const auto found =
        std::lower_bound(matches.begin(), matches.end(), from,
                         [](const FieldMatch& m, std::size_t at) { return m.position < at; });
    if (found == matches.end() || found->position >= to)
        return nullptr;
    return &*found;
}

// A missing match and one that does not parse both give no value, so the caller counts either as a
// missing part. `amount` selects the parser for sums.
std::optional<double> number_of(const FieldMatch* match, bool amount) {
    if (match == nullptr)
        return std::nullopt;
    try {
        return amount ? parse_amount(match->text) : parse_decimal(match->text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

LineByLineReading read_line_by_line(const StoreModule& module, const std::wstring& text) {
    LineByLineReading out;
    out.matches = find_matches(module, text);
    const ReceiptReading& r = out.matches;

    const LineIndex index(text);
    const auto line_text = [&](std::size_t line) {
        return to_utf8(text.substr(index.start(line), index.finish(line) - index.start(line)));
    };
    const std::size_t body_end = r.body.start + r.body.length;
    // The text lines that hold a number no name took.
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < r.names.size(); ++i) {
        const FieldMatch& name = r.names[i];
        // The last name has no successor, so its stretch runs to the end of the body.
        const std::size_t to = i + 1 < r.names.size() ? r.names[i + 1].position : body_end;
        const std::size_t from = name.position + name.length;
        const FieldMatch* sum = r.has_sum_pattern ? first_between(r.sums, from, to) : nullptr;
        // A line's price and quantity stand before its sum, never after it
        // on the next line's numbers.
        const std::size_t numbers_end = sum != nullptr ? sum->position + sum->length : to;
        const FieldMatch* price = first_between(r.prices, from, numbers_end);
        const FieldMatch* quantity = first_between(r.quantities, from, numbers_end);
        for (const FieldMatch* m : {price, quantity, sum})
            if (m != nullptr)
                taken.push_back(m->position);
        const std::optional<double> price_value = number_of(price, false);
        const std::optional<double> quantity_value = number_of(quantity, false);
        const std::optional<double> sum_value = number_of(sum, true);

        // The numbers run from the first to the last of them; an unread line is
        // named by where they start, or by the name where none was found.
        std::optional<std::size_t> first_number;
        std::size_t numbers_at = name.position;
        for (const FieldMatch* m : {price, quantity, sum}) {
            if (m == nullptr)
                continue;
            first_number = std::min(first_number.value_or(m->position), m->position);
            numbers_at = std::max(numbers_at, m->position);
        }
        const std::size_t numbers_line = index.line_of(numbers_at);
        const std::size_t named_line = index.line_of(first_number.value_or(name.position));
        UnreadLine unread{named_line, line_text(named_line), UnreadLine::Reason::incomplete, 0,
                          sum_value ? to_kopecks(*sum_value) : std::nullopt};
        if (!price_value)
            unread.missing |= UnreadLine::price;
        if (!quantity_value)
            unread.missing |= UnreadLine::quantity;
        // Without a sum pattern the sum is not expected, so its absence does not make the line
        // incomplete.
        if (r.has_sum_pattern && !sum_value)
            unread.missing |= UnreadLine::sum;
        if (unread.missing != 0) {
            out.unread.push_back(std::move(unread));
            continue;
        }

        // Dereferencing price and quantity is valid here: number_of() gives a value only for a
        // match that exists, and missing == 0 means both gave one.
        GoodsLine line{Goods(name.text, *price_value, *quantity_value),
                       name,
                       *price,
                       *quantity,
                       sum != nullptr ? *sum : FieldMatch{},
                       sum_value ? to_kopecks(*sum_value) : std::nullopt,
                       Confirmation::none,
                       index.line_of(name.position),
                       numbers_line};
        if (r.has_sum_pattern) {
            // Both sides are compared as whole kopecks, so fractions in the doubles do not matter:
            // 3 at 15.10 gives 4530, equal to a printed 45.30. An amount without a kopeck value
            // counts as disagreeing.
            const std::optional<long long> computed =
                to_kopecks(line.goods.calculate_total_price());
            if (!computed || !line.sum_kopecks || *computed != *line.sum_kopecks) {
                unread.reason = UnreadLine::Reason::does_not_add_up;
                out.unread.push_back(std::move(unread));
                out.disagreeing.push_back(std::move(line));
                continue;
            }
            line.confirmation = Confirmation::own_arithmetic;
        }
        out.lines.push_back(std::move(line));
    }

    // Numbers that no name took are a goods line whose name was not read,
    // with its sum where the sum pattern found one there.
    std::sort(taken.begin(), taken.end());
    // Several stray numbers on one text line share one entry, and the map's order puts the
    // following text line, if present, in the next entry.
    std::map<std::size_t, std::optional<long long>> orphans;
    for (const std::vector<FieldMatch>* field : {&r.prices, &r.quantities, &r.sums})
        for (const FieldMatch& m : *field) {
            // Taken positions include numbers that failed to parse, so these are not reported
            // twice. The field is not compared: a match starting where a taken one does is passed
            // over too.
            if (std::binary_search(taken.begin(), taken.end(), m.position))
                continue;
            // The entry is created even when no sum is read, so a lone price still gets its line
            // reported.
            std::optional<long long>& sum = orphans[index.line_of(m.position)];
            if (field == &r.sums)
                if (const std::optional<double> value = number_of(&m, true))
                    sum = to_kopecks(*value);
        }
    for (auto it = orphans.begin(); it != orphans.end(); ++it) {
        // A goods line's numbers over two text lines ("X 45.50" / "≡91.00")
        // are named once, by the line of its sum.
        const auto next = std::next(it);
        if (!it->second && next != orphans.end() && next->first == it->first + 1 && next->second)
            continue;
        out.unread.push_back({it->first, line_text(it->first), UnreadLine::Reason::incomplete,
                              UnreadLine::name, it->second});
    }
    // Unread names and nameless numbers were appended in two runs. A stable sort merges them and
    // keeps the named entry first where both fall on one line.
    std::stable_sort(out.unread.begin(), out.unread.end(),
                     [](const UnreadLine& a, const UnreadLine& b) { return a.line < b.line; });
    return out;
}
