/*
 * Reads a receipt with one store module, checks the goods against the sums and total it states,
 * and ranks such readings against each other. evaluate() fills an Evaluation, fit() derives a
 * grade from it anew on each call, and rank() turns that grade into the order that reads_better()
 * and best_reading() use. Numbers that fail to parse end up as notes.
 */
#include "reading/evaluation.h"

#include "utils/number.h"

#include <stdexcept>
#include <utility>

namespace {

std::vector<std::string> texts(const std::vector<FieldMatch>& matches) {
    std::vector<std::string> out;
    out.reserve(matches.size());
    for (const FieldMatch& m : matches)
        out.push_back(m.text);
    return out;
}

// A match of `member` that is not a number is the module's fault: the goods
// stand, and the note says which pattern matched what.
template <class Action>
void note_failure(std::vector<ReadingNote>& notes, ReadingNote::Kind kind, const char* member,
                  Action action) {
    // Other exceptions pass through to the caller. When the action throws, its assignment has not
    // happened, so its target keeps the value it had.
    try {
        action();
    } catch (const std::invalid_argument& e) {
        notes.push_back({kind, member, e.what()});
    } catch (const std::out_of_range& e) {
        notes.push_back({kind, member, e.what()});
    }
}

// Better fits first; among readings that nothing confirms, more goods first.
std::pair<int, std::size_t> rank(const Evaluation& e) {
    const Fit fit = e.fit();
    // Outside Fit::goods the count is 0, so two readings whose totals add up tie however many
    // goods they have: {3, 0} equals {3, 0}, while {1, 5} beats {1, 4}.
    return {static_cast<int>(fit), fit == Fit::goods ? e.reading.goods.size() : 0};
}

} // namespace

Check Evaluation::check() const {
    Check c;
    for (const Goods& g : reading.goods)
        c.add_goods(g);
    return c;
}

Fit Evaluation::fit() const {
    if (reading.goods.empty())
        return Fit::no_goods;
    // The total is tried before the lines, so a reading confirmed both ways grades as
    // total_adds_up.
    const TotalCheck t = total();
    if (t.confirmed())
        return Fit::total_adds_up;
    if (lines.all_add_up())
        return Fit::lines_add_up;
    return Fit::goods;
}

Evaluation evaluate(const StoreModule& module, const std::wstring& text,
                    std::optional<long long> code_total_kopecks) {
    Evaluation e;
    e.reading = read_receipt(module, text);
    if (e.reading.has_sum_pattern)
        note_failure(e.notes, ReadingNote::Kind::sum_not_a_number, "goods_sum_regex",
                     [&] { e.lines = LineCheck(e.reading.goods, texts(e.reading.sums)); });
    e.receipt_total_kopecks = receipt_total(module, text, code_total_kopecks, e.notes);
    return e;
}

std::optional<long long> receipt_total(const StoreModule& module, const std::wstring& text,
                                       std::optional<long long> code_total_kopecks,
                                       std::vector<ReadingNote>& notes) {
    // With a code total the module's total pattern is not run, so it can neither throw nor leave a
    // note.
    if (code_total_kopecks)
        return code_total_kopecks;
    std::optional<long long> total;
    if (const std::optional<std::string> printed = module.parse_total(text))
        note_failure(notes, ReadingNote::Kind::total_not_a_number, "check_total_regex",
                     [&] { total = to_kopecks(parse_amount(*printed)); });
    return total;
}

bool reads_better(const Evaluation& a, const Evaluation& b) {
    return rank(a) > rank(b);
}

std::optional<std::size_t> best_reading(const std::vector<std::optional<Evaluation>>& evaluations) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < evaluations.size(); ++i) {
        const std::optional<Evaluation>& e = evaluations[i];
        if (!e || e->reading.goods.empty())
            continue;
        // Only a strictly better reading replaces the best so far, so the earliest wins a tie:
        // ranks {1, 4}, {1, 5}, {1, 5} give index 1.
        if (!best || reads_better(*e, *evaluations[*best]))
            best = i;
    }
    return best;
}

std::string describe_fit(const Evaluation& e) {
    const std::size_t n = e.reading.goods.size();
    std::string text = std::to_string(n) + (n == 1 ? " goods line" : " goods lines");
    switch (e.fit()) {
    case Fit::total_adds_up:
        return text + (n == 1 ? " that adds up to " : " that add up to ") +
               format_kopecks(*e.receipt_total_kopecks);
    case Fit::lines_add_up:
        return text + (n == 1 ? " whose sum adds up" : " whose sums all add up");
    case Fit::goods:
    case Fit::no_goods:
        break;
    }
    // With nothing confirmed the text is the bare count, "0 goods lines" for an empty reading.
    return text;
}
