#include "repair/repair.h"

#include "check/total_check.h"
#include "reading/evaluation.h"
#include "reading/reading.h"
#include "repair/number_changes.h"
#include "repair/recognition_faults.h"
#include "utils/characters.h"
#include "utils/number.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// The text with a mark on every character that an edit wrote.
class MarkedText {
public:
    explicit MarkedText(const std::wstring& text)
        : text_(text)
        , marks(text.size(), 0) {}

    const std::wstring& text() const { return text_; }

    // `edits` in text order, never overlapping.
    void apply(const std::vector<TextEdit>& edits) {
        if (edits.empty())
            return;
        std::wstring text;
        std::vector<char> marked;
        std::size_t from = 0;
        for (const TextEdit& edit : edits) {
            text.append(text_, from, edit.position - from);
            marked.insert(marked.end(), marks.begin() + from, marks.begin() + edit.position);
            text += edit.replacement;
            marked.insert(marked.end(), edit.replacement.size(), 1);
            if (edit.replacement.empty() && !text.empty() && text.back() != L'\n')
                marked.back() = 1;
            from = edit.position + edit.length;
        }
        text.append(text_, from, std::wstring::npos);
        marked.insert(marked.end(), marks.begin() + from, marks.end());
        text_ = std::move(text);
        marks = std::move(marked);
    }

    std::vector<TextMatch> changed() const {
        std::vector<TextMatch> ranges;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (!marks[i])
                continue;
            if (!ranges.empty() && ranges.back().end() == i)
                ++ranges.back().length;
            else
                ranges.push_back({i, 1});
        }
        return ranges;
    }

private:
    std::wstring text_;
    std::vector<char> marks;
};

std::optional<double> value_of(const std::wstring& number) {
    try {
        return parse_decimal(std::string(number.begin(), number.end()));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

// The number that a match's value is read from, as a place in the text: after
// the blanks and the "=", "≡" or ":" that a printed sum may have in front. No
// value for a negative number, one with an exponent, which recognition does
// not make, or one with a thousands mark, which one change cannot keep.
struct Number {
    std::size_t position = 0;
    std::wstring digits;
};

bool is_thousands_mark(wchar_t c) {
    return c == L'\'' || c == L'\u2019';
}

std::optional<Number> number_in(const std::wstring& text, const FieldMatch& match) {
    std::size_t i = match.position;
    const std::size_t end = match.position + match.length;
    while (i < end && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r') ||
                       text[i] == L'=' || text[i] == L'\u2261' || text[i] == L':'))
        ++i;
    if (i < end && text[i] == L'+')
        ++i;
    const std::size_t start = i;
    while (i < end && is_digit(text[i]))
        ++i;
    if (i < end && is_thousands_mark(text[i]))
        return std::nullopt;
    if (i < end && (text[i] == L'.' || text[i] == L',') && i + 1 < end && is_digit(text[i + 1])) {
        ++i;
        while (i < end && is_digit(text[i]))
            ++i;
    }
    if (i == start || (i < end && (text[i] == L'e' || text[i] == L'E')))
        return std::nullopt;
    const std::wstring digits = text.substr(start, i - start);
    if (!is_plain_number(digits))
        return std::nullopt;
    return Number{start, digits};
}

// The edits sorted, an insertion before a replacement at the same place, and
// without those that overlap one before them: a module whose patterns find
// the same number for two lines gets it changed once.
std::vector<TextEdit> in_text_order(std::vector<TextEdit> edits) {
    std::sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) {
        return a.position < b.position || (a.position == b.position && a.length < b.length);
    });
    std::vector<TextEdit> kept;
    std::size_t end = 0;
    for (TextEdit& edit : edits) {
        if (!kept.empty() && edit.position < end)
            continue;
        end = edit.position + edit.length;
        kept.push_back(std::move(edit));
    }
    return kept;
}

// One change to one number of a goods line that makes the line add up.
struct Candidate {
    TextEdit edit;
    long long sum_kopecks = 0;
    int field = 0; // quantity, price, sum
    double value = 0;
    bool same_length = false;
};

// The edit that turns `from`, found at `position`, into `to`, covering only
// the characters that differ.
TextEdit narrowest_edit(std::size_t position, const std::wstring& from, const std::wstring& to) {
    std::size_t prefix = 0;
    while (prefix < from.size() && prefix < to.size() && from[prefix] == to[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < from.size() - prefix && suffix < to.size() - prefix &&
           from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
        ++suffix;
    return {position + prefix, from.size() - prefix - suffix,
            to.substr(prefix, to.size() - prefix - suffix)};
}

// More readings than this per text are not tried: a receipt has a few dozen
// lines, and each that does not add up a few candidates at most.
constexpr std::size_t max_readings = 200;
// A line with more arithmetic candidates than this is ambiguous whatever its
// readings say.
constexpr std::size_t max_candidates = 12;
// Combinations of ambiguous lines' candidates that the total may choose from.
constexpr std::size_t max_combinations = 4096;

class ArithmeticRepair {
public:
    ArithmeticRepair(const StoreModule& module, const std::wstring& text,
                     std::optional<long long> code_total, const Evaluation& evaluation)
        : module(module)
        , text(text)
        , code_total(code_total)
        , before(evaluation) {}

    // The edits that repair the lines, in text order; empty when none does.
    std::vector<TextEdit> run() {
        std::vector<TextEdit> edits;
        std::vector<std::vector<Candidate>> ambiguous;
        // A line that stays wrong leaves the total nothing to decide.
        bool undecided = false;
        long long settled = 0;
        std::vector<bool> mismatch(before.reading.goods.size(), false);
        for (const LineMismatch& m : before.lines.mismatches())
            mismatch[m.index] = true;

        for (std::size_t i = 0; i < mismatch.size(); ++i) {
            if (!mismatch[i]) {
                const std::optional<long long> line =
                    to_kopecks(before.reading.goods[i].calculate_total_price());
                settled += line.value_or(0);
                continue;
            }
            const LineCandidates line = line_candidates(i);
            if (line.too_many || line.candidates.empty()) {
                undecided = true;
            } else if (line.candidates.size() == 1) {
                edits.push_back(line.candidates[0].edit);
                settled += line.candidates[0].sum_kopecks;
            } else {
                ambiguous.push_back(line.candidates);
            }
        }
        if (!undecided && !ambiguous.empty() && before.receipt_total_kopecks)
            choose_by_total(ambiguous, *before.receipt_total_kopecks - settled, edits);
        return in_text_order(edits);
    }

private:
    struct LineCandidates {
        std::vector<Candidate> candidates;
        bool too_many = false;
    };

    LineCandidates line_candidates(std::size_t i) {
        const ReceiptReading& r = before.reading;
        const std::optional<Number> numbers[3] = {number_in(text, r.quantities[i]),
                                                  number_in(text, r.prices[i]),
                                                  number_in(text, r.sums[i])};
        if (!numbers[0] || !numbers[1] || !numbers[2])
            return {};
        std::optional<double> values[3];
        for (int f = 0; f < 3; ++f)
            values[f] = value_of(numbers[f]->digits);
        if (!values[0] || !values[1] || !values[2])
            return {};

        std::vector<Candidate> found;
        for (int f = 0; f < 3; ++f) {
            for (const std::wstring& changed : single_changes(numbers[f]->digits)) {
                double v[3] = {*values[0], *values[1], *values[2]};
                const std::optional<double> value = value_of(changed);
                if (!value)
                    continue;
                v[f] = *value;
                const std::optional<long long> sum = to_kopecks(v[2]);
                if (!sum || to_kopecks(v[1] * v[0]) != sum)
                    continue;
                found.push_back({narrowest_edit(numbers[f]->position, numbers[f]->digits, changed),
                                 *sum, f, *value, changed.size() == numbers[f]->digits.size()});
                if (found.size() > max_candidates)
                    return {found, true};
            }
        }
        // Changes that give a number the same value ("38.610" and "38.61" for
        // "38.619") are one repair: the one that keeps the number's length,
        // as the register printed it, is tried first.
        std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
            return a.same_length && !b.same_length;
        });
        LineCandidates confirmed;
        for (const Candidate& c : found) {
            const bool known = std::any_of(
                confirmed.candidates.begin(), confirmed.candidates.end(),
                [&](const Candidate& k) { return k.field == c.field && k.value == c.value; });
            if (!known && reads_back(i, {c.edit}))
                confirmed.candidates.push_back(c);
        }
        return confirmed;
    }

    // Whether the module reads the text with `edits` applied as it read it
    // before, but with line `i` adding up.
    bool reads_back(std::size_t i, const std::vector<TextEdit>& edits) {
        if (readings >= max_readings)
            return false;
        ++readings;
        MarkedText changed(text);
        changed.apply(edits);
        try {
            const Evaluation after = evaluate(module, changed.text(), code_total);
            const ReceiptReading& a = after.reading;
            const ReceiptReading& b = before.reading;
            if (a.goods.size() != b.goods.size() || !after.lines.counts_agree() ||
                a.sums.size() != b.sums.size())
                return false;
            for (std::size_t j = 0; j < b.goods.size(); ++j) {
                if (a.names[j].text != b.names[j].text)
                    return false;
                if (j == i)
                    continue;
                if (a.prices[j].text != b.prices[j].text ||
                    a.quantities[j].text != b.quantities[j].text ||
                    a.sums[j].text != b.sums[j].text)
                    return false;
            }
            for (const LineMismatch& m : after.lines.mismatches())
                if (m.index == i)
                    return false;
            return true;
        } catch (const std::runtime_error&) {
            return false;
        } catch (const std::logic_error&) {
            return false;
        }
    }

    // Repairs the ambiguous lines when exactly one combination of their
    // candidates gives `rest`, what the receipt's total leaves for them.
    void choose_by_total(const std::vector<std::vector<Candidate>>& lines, long long rest,
                         std::vector<TextEdit>& edits) {
        std::size_t combinations = 1;
        for (const std::vector<Candidate>& line : lines) {
            combinations *= line.size();
            if (combinations > max_combinations)
                return;
        }
        std::optional<std::size_t> chosen;
        for (std::size_t k = 0; k < combinations; ++k) {
            long long total = 0;
            std::size_t code = k;
            for (const std::vector<Candidate>& line : lines) {
                total += line[code % line.size()].sum_kopecks;
                code /= line.size();
            }
            if (total != rest)
                continue;
            if (chosen)
                return;
            chosen = k;
        }
        if (!chosen)
            return;
        std::size_t code = *chosen;
        for (const std::vector<Candidate>& line : lines) {
            edits.push_back(line[code % line.size()].edit);
            code /= line.size();
        }
    }

    const StoreModule& module;
    const std::wstring& text;
    std::optional<long long> code_total;
    const Evaluation& before;
    std::size_t readings = 0;
};

// The module's reading of `text`, or no value when it fails on it.
std::optional<Evaluation> try_evaluate(const StoreModule& module, const std::wstring& text,
                                       std::optional<long long> code_total) {
    try {
        return evaluate(module, text, code_total);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

bool lines_checkable(const Evaluation& e) {
    return e.reading.has_sum_pattern && !e.reading.goods.empty() && e.lines.available() &&
           e.lines.counts_agree();
}

// Whether every line that added up still does and none of the goods was lost.
bool no_worse(const Evaluation& before, const Evaluation& after) {
    if (!lines_checkable(after) || after.reading.goods.size() != before.reading.goods.size())
        return false;
    std::vector<bool> was_wrong(before.reading.goods.size(), false);
    for (const LineMismatch& m : before.lines.mismatches())
        was_wrong[m.index] = true;
    for (const LineMismatch& m : after.lines.mismatches())
        if (!was_wrong[m.index])
            return false;
    return after.lines.mismatches().size() < before.lines.mismatches().size();
}

} // namespace

RepairResult repair_receipt_text(const std::wstring& text, const StoreModule* module,
                                 std::optional<long long> code_total_kopecks) {
    MarkedText marked(text);
    RepairResult result;

    TextEdits step = quantity_line_edits(marked.text());
    marked.apply(step.edits);
    result.numbers_repaired += step.numbers;
    step = number_edits(marked.text());
    marked.apply(step.edits);
    result.numbers_repaired += step.numbers;
    marked.apply(lookalike_letter_edits(marked.text()).edits);

    if (module) {
        std::optional<Evaluation> evaluation =
            try_evaluate(*module, marked.text(), code_total_kopecks);
        if (evaluation && lines_checkable(*evaluation) && !evaluation->lines.all_add_up()) {
            const std::vector<TextEdit> edits =
                ArithmeticRepair(*module, marked.text(), code_total_kopecks, *evaluation).run();
            if (!edits.empty()) {
                MarkedText repaired = marked;
                repaired.apply(edits);
                std::optional<Evaluation> after =
                    try_evaluate(*module, repaired.text(), code_total_kopecks);
                if (after && no_worse(*evaluation, *after)) {
                    marked = std::move(repaired);
                    evaluation = std::move(after);
                    result.numbers_repaired += edits.size();
                }
            }
        }
        if (evaluation && lines_checkable(*evaluation))
            result.lines_not_adding_up = evaluation->lines.mismatches().size();
        if (evaluation && !evaluation->reading.goods.empty() && evaluation->receipt_total_kopecks)
            result.total_adds_up = evaluation->total().adds_up();
    }

    result.text = marked.text();
    result.changed = marked.changed();
    return result;
}
