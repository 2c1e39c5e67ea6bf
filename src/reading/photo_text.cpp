#include "reading/photo_text.h"

#include "repair/repair.h"

#include <algorithm>
#include <exception>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>

namespace {

LineBox united(const LineBox& a, const LineBox& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const int x = std::min(a.x, b.x);
    const int y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x,
            std::max(a.y + a.height, b.y + b.height) - y};
}

// The place on the photo of lines [first, last] of a reading.
LineBox region_of(const PhotoLines& lines, std::size_t first, std::size_t last) {
    LineBox box;
    for (std::size_t i = first; i <= last && i < lines.size(); ++i)
        box = united(box, lines[i].box);
    return box;
}

// Two places are one where they share at least half the height of the lower
// of them: readings of one photo place a line a few pixels apart.
bool same_place(const LineBox& a, const LineBox& b) {
    if (a.empty() || b.empty())
        return false;
    const int overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return overlap * 2 >= std::min(a.height, b.height);
}

bool confirmed(const GoodsLine& line) {
    return line.confirmation == Confirmation::own_arithmetic;
}

// A goods line as its numbers say it, to tell whether a text still has it.
using Key = std::tuple<std::string, long long, long long, long long>;

Key key_of(const GoodsLine& line) {
    return {line.goods.get_name(),
            static_cast<long long>(line.goods.get_price_per_unit() * 1000 + 0.5),
            static_cast<long long>(line.goods.get_quantity() * 1000 + 0.5),
            line.sum_kopecks.value_or(-1)};
}

std::map<Key, int> confirmed_keys(const ReceiptResult& result) {
    std::map<Key, int> keys;
    for (const GoodsLine& line : result.lines)
        if (confirmed(line))
            ++keys[key_of(line)];
    return keys;
}

// Whether `after` confirms each goods line of `had` at least as often.
bool keeps(const std::map<Key, int>& had, const ReceiptResult& after) {
    const std::map<Key, int> has = confirmed_keys(after);
    return std::all_of(had.begin(), had.end(), [&](const auto& kept) {
        const auto found = has.find(kept.first);
        return found != has.end() && found->second >= kept.second;
    });
}

// Whether `after` confirms every goods line `before` does, and more.
bool keeps_and_adds(const ReceiptResult& before, const ReceiptResult& after) {
    return keeps(confirmed_keys(before), after) && after.confirmed() > before.confirmed();
}

// Whether `after` confirms a second copy of a goods line `before` confirms.
bool repeats(const ReceiptResult& before, const ReceiptResult& after) {
    const std::map<Key, int> had = confirmed_keys(before);
    for (const auto& [key, count] : confirmed_keys(after)) {
        const auto found = had.find(key);
        if (found != had.end() && count > found->second)
            return true;
    }
    return false;
}

// Whether `after` confirms every goods line `before` does but `line`.
bool keeps_all_but(const ReceiptResult& before, const ReceiptResult& after, const GoodsLine& line) {
    std::map<Key, int> had = confirmed_keys(before);
    if (--had[key_of(line)] <= 0)
        had.erase(key_of(line));
    return keeps(had, after);
}

bool adds_up_to_total(const ReceiptResult& result) {
    return result.total().confirmed();
}

// Whether reading `a` is the better base: more goods lines confirmed, then
// goods that add up to the total.
bool better_base(const ReceiptResult& a, const ReceiptResult& b) {
    if (a.confirmed() != b.confirmed())
        return a.confirmed() > b.confirmed();
    return adds_up_to_total(a) && !adds_up_to_total(b);
}

// `lines` with `taken` put in by place: each taken line replaces the one line
// of `lines` at its place, the lines replaced following each other; where no
// taken line has a line at its place, they go in where their place comes from
// top to bottom. No value where the places do not pair one to one — a reading
// that lost lines pairs a name with the numbers of the goods below it, whose
// lines would otherwise be dropped unseen.
std::optional<PhotoLines> replaced(const PhotoLines& lines, const PhotoLines& taken) {
    std::vector<std::size_t> at;
    for (const PhotoLine& line : taken) {
        std::vector<std::size_t> matches;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (same_place(lines[i].box, line.box))
                matches.push_back(i);
        if (matches.size() > 1)
            return std::nullopt;
        if (matches.size() == 1)
            at.push_back(matches.front());
    }
    PhotoLines out;
    if (!at.empty()) {
        if (at.size() != taken.size())
            return std::nullopt;
        for (std::size_t k = 1; k < at.size(); ++k)
            if (at[k] != at[0] + k)
                return std::nullopt;
        out.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(at.front()));
        out.insert(out.end(), taken.begin(), taken.end());
        out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(at.back() + 1),
                   lines.end());
        return out;
    }
    const int top = taken.empty() ? 0 : taken.front().box.y;
    std::size_t where = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].box.empty() && lines[i].box.y > top) {
            where = i;
            break;
        }
    }
    out.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(where));
    out.insert(out.end(), taken.begin(), taken.end());
    out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(where), lines.end());
    return out;
}

PhotoLines lines_of(const PhotoLines& reading, std::size_t first, std::size_t last) {
    const std::size_t end = std::min(last + 1, reading.size());
    return PhotoLines(reading.begin() + static_cast<std::ptrdiff_t>(std::min(first, end)),
                      reading.begin() + static_cast<std::ptrdiff_t>(end));
}

// Whether each line of `lines` with a place starts below the one before.
bool top_to_bottom(const PhotoLines& lines) {
    const PhotoLine* previous = nullptr;
    for (const PhotoLine& line : lines) {
        if (line.box.empty())
            continue;
        if (previous != nullptr && line.box.y <= previous->box.y)
            return false;
        previous = &line;
    }
    return true;
}

// The index of the one line of `lines` at the place of `box`, if one is.
std::optional<std::size_t> line_at(const PhotoLines& lines, const LineBox& box) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!same_place(lines[i].box, box))
            continue;
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

// Reading `r` with the lines it lost put back: where a gap of at least a line
// lies between two of its lines, and another reading has those two lines at
// the same places with lines between them, wholly inside the gap, the first
// such reading's lines there go in. A reading that lost the lines between a
// name and the numbers below would otherwise pair them, and their arithmetic
// may confirm a name with another goods line's numbers. Both edges must agree,
// so that a reading that places every line a little apart lends nothing twice.
PhotoLines with_lost_lines(const std::vector<PhotoLines>& readings, std::size_t r) {
    const PhotoLines& lines = readings[r];
    // A reading that goes down one column and then up the next has gaps that
    // the other column fills, and its lines are in no order of places: it
    // neither takes nor lends lines here.
    if (!top_to_bottom(lines))
        return lines;
    PhotoLines out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.push_back(lines[i]);
        if (i + 1 == lines.size() || lines[i].box.empty() || lines[i + 1].box.empty())
            continue;
        const int top = lines[i].box.y + lines[i].box.height;
        const int bottom = lines[i + 1].box.y;
        if (bottom - top < std::min(lines[i].box.height, lines[i + 1].box.height))
            continue;
        for (std::size_t other = 0; other < readings.size(); ++other) {
            if (other == r || !top_to_bottom(readings[other]))
                continue;
            const PhotoLines& theirs = readings[other];
            const std::optional<std::size_t> above = line_at(theirs, lines[i].box);
            const std::optional<std::size_t> below = line_at(theirs, lines[i + 1].box);
            if (!above || !below || *below <= *above + 1)
                continue;
            const bool inside = std::all_of(
                theirs.begin() + static_cast<std::ptrdiff_t>(*above + 1),
                theirs.begin() + static_cast<std::ptrdiff_t>(*below), [&](const PhotoLine& line) {
                    return !line.box.empty() && line.box.y >= top &&
                           line.box.y + line.box.height <= bottom;
                });
            if (!inside)
                continue;
            out.insert(out.end(), theirs.begin() + static_cast<std::ptrdiff_t>(*above + 1),
                       theirs.begin() + static_cast<std::ptrdiff_t>(*below));
            break;
        }
    }
    return out;
}

class Chooser {
public:
    Chooser(const std::vector<PhotoLines>& readings,
            const std::function<ReceiptResult(const std::wstring&)>& read)
        : readings(readings)
        , read(read) {}

    ChosenPhotoText choose(std::size_t fallback) {
        for (const PhotoLines& reading : readings)
            results.push_back(read(text_of(reading)));
        std::vector<std::size_t> order(readings.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return better_base(results[a], results[b]);
        });
        const bool any_goods = std::any_of(results.begin(), results.end(),
                                           [](const ReceiptResult& r) { return r.has_goods(); });
        const std::size_t base =
            any_goods || fallback >= readings.size() ? order.front() : fallback;
        out.base = base;
        out.lines = readings[base];
        out.text = text_of(out.lines);
        out.result = results[base];
        if (!any_goods)
            return std::move(out);

        for (const std::size_t other : order) {
            if (other == base)
                continue;
            // A line that nothing confirms there, or one whose changed
            // number was doubted because that reading's goods miss the
            // total, may be the one that makes the chosen goods meet it.
            for (const GoodsLine& line : results[other].lines) {
                if (confirmed(line) || line.confirmation == Confirmation::none)
                    take_where_none(other, line.first_line, line.last_line, confirmed(line));
            }
            for (const UnreadLine& line : results[other].unread) {
                if (line.reason == UnreadLine::Reason::total_disagrees)
                    take_where_none(other, line.line, line.line, false);
            }
        }
        if (!adds_up_to_total(out.result) && out.result.receipt_total_kopecks)
            let_the_total_decide();
        return std::move(out);
    }

private:
    bool has_line_at(const LineBox& region) const {
        return std::any_of(out.lines.begin(), out.lines.end(),
                           [&](const PhotoLine& line) { return same_place(line.box, region); });
    }

    // Whether the chosen text confirms a goods line at `region`.
    bool confirms_at(const LineBox& region) const {
        for (const GoodsLine& line : out.result.lines)
            if (confirmed(line) &&
                same_place(region_of(out.lines, line.first_line, line.last_line), region))
                return true;
        return false;
    }

    // Lines [first, last] of reading `other`, where the chosen text confirms
    // no goods line at their place.
    // Lines that the chosen text lacks are put in only when confirmed in
    // their own reading, and never as a second copy of a goods line the text
    // confirms already: readings that place a line differently must not
    // count it twice.
    void take_where_none(std::size_t other, std::size_t first, std::size_t last,
                         bool confirmed_there = true) {
        const LineBox region = region_of(readings[other], first, last);
        if (region.empty() || confirms_at(region))
            return;
        const PhotoLines taken = lines_of(readings[other], first, last);
        const bool put_in = std::none_of(taken.begin(), taken.end(), [&](const PhotoLine& line) {
            return has_line_at(line.box);
        });
        if (put_in && !confirmed_there)
            return;
        const std::optional<PhotoLines> candidate = replaced(out.lines, taken);
        if (!candidate)
            return;
        const ReceiptResult result = read(text_of(*candidate));
        if (put_in && repeats(out.result, result))
            return;
        if (keeps_and_adds(out.result, result)) {
            out.lines = *candidate;
            out.text = text_of(out.lines);
            out.result = result;
            ++out.lines_from_others;
        }
    }

    // The chosen goods do not add up to the receipt's total: a line that
    // another reading confirms with other numbers at the same place is taken
    // when the goods then add up.
    void let_the_total_decide() {
        const ReceiptResult chosen = out.result;
        for (const GoodsLine& mine : chosen.lines) {
            if (!confirmed(mine))
                continue;
            const LineBox region = region_of(out.lines, mine.first_line, mine.last_line);
            for (std::size_t other = 0; other < readings.size(); ++other) {
                for (const GoodsLine& theirs : results[other].lines) {
                    if (!confirmed(theirs) || key_of(theirs) == key_of(mine) ||
                        !same_place(region_of(readings[other], theirs.first_line, theirs.last_line),
                                    region))
                        continue;
                    const std::optional<PhotoLines> candidate = replaced(
                        out.lines, lines_of(readings[other], theirs.first_line, theirs.last_line));
                    if (!candidate)
                        continue;
                    const ReceiptResult result = read(text_of(*candidate));
                    if (adds_up_to_total(result) && result.confirmed() >= chosen.confirmed() &&
                        keeps_all_but(chosen, result, mine)) {
                        out.lines = *candidate;
                        out.text = text_of(out.lines);
                        out.result = result;
                        ++out.lines_from_others;
                        return;
                    }
                }
            }
        }
    }

    const std::vector<PhotoLines>& readings;
    const std::function<ReceiptResult(const std::wstring&)>& read;
    std::vector<ReceiptResult> results;
    ChosenPhotoText out;
};

} // namespace

std::wstring text_of(const PhotoLines& lines) {
    std::wstring text;
    for (const PhotoLine& line : lines) {
        text += line.text;
        text += L'\n';
    }
    return text;
}

ChosenPhotoText choose_photo_text(const std::vector<PhotoLines>& readings,
                                  const std::function<ReceiptResult(const std::wstring&)>& read,
                                  std::size_t fallback) {
    if (readings.empty())
        return {};
    std::vector<PhotoLines> filled;
    for (std::size_t i = 0; i < readings.size(); ++i)
        filled.push_back(with_lost_lines(readings, i));
    return Chooser(filled, read).choose(fallback);
}

ChosenPhotoText read_photo_readings(const std::vector<RecognisedReading>& readings,
                                    std::size_t fallback, const StoreChoice& store,
                                    std::optional<long long> code_total_kopecks) {
    const StoreModule* module = store.kind == StoreChoice::Kind::module && !store.modules.empty()
                                    ? &store.modules.front()
                                    : nullptr;
    std::vector<PhotoLines> lines;
    for (const RecognisedReading& reading : readings) {
        const RepairResult repair = repair_receipt_text(reading.text, module, code_total_kopecks);
        PhotoLines out;
        std::size_t start = 0;
        auto change = repair.changed.begin();
        while (start < repair.text.size()) {
            const std::size_t end = std::min(repair.text.find(L'\n', start), repair.text.size());
            PhotoLine line;
            line.text = repair.text.substr(start, end - start);
            for (; change != repair.changed.end() && change->position <= end; ++change)
                if (change->position >= start)
                    line.changed.emplace_back(change->position - start,
                                              std::min(change->length, end - change->position));
            out.push_back(std::move(line));
            start = end + 1;
        }
        // A repair that joined or split lines leaves them without places.
        if (out.size() == reading.boxes.size())
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i].box = reading.boxes[i];
        lines.push_back(std::move(out));
    }
    return choose_photo_text(
        lines,
        [&](const std::wstring& text) {
            try {
                return read_receipt_text({text, code_total_kopecks, true, true}, store);
            } catch (const std::exception&) {
                // A module that fails on a reading reads nothing in it; the
                // front end says why when the user parses.
                return ReceiptResult{};
            }
        },
        fallback);
}
