#include "reading/receipt_reader.h"

#include "automatic/automatic_reading.h"
#include "goods/net_weight.h"
#include "reading/diagnosis.h"
#include "reading/line_by_line.h"
#include "reading/line_index.h"
#include "reading/module_set.h"
#include "utils/number.h"
#include "utils/utils.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

std::optional<long long> kopecks_of(const std::string& sum) {
    try {
        return to_kopecks(parse_amount(sum));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool is_mismatch(const LineCheck& lines, std::size_t index) {
    const std::vector<LineMismatch>& wrong = lines.mismatches();
    return std::any_of(wrong.begin(), wrong.end(),
                       [&](const LineMismatch& m) { return m.index == index; });
}

ReceiptResult automatic_result(const ReceiptText& receipt) {
    AutomaticReading reading =
        read_automatically(receipt.text, receipt.code_total_kopecks, receipt.recognised);
    ReceiptResult result;
    result.reader = ReceiptResult::Reader::automatic;
    result.lines = std::move(reading.lines);
    result.unread = std::move(reading.unread);
    result.receipt_total_kopecks = reading.total_kopecks;
    result.discount_kopecks = reading.discount_kopecks;
    return result;
}

bool adds_up_to_total(const ReceiptResult& result) {
    return result.total().confirmed();
}

// The other module that reads the receipt better than `chosen`, else the
// automatic reading where its goods add up to the receipt's total.
std::optional<Suggestion> better_store(const std::vector<StoreModule>& others,
                                       const ReceiptText& receipt, const Evaluation& chosen) {
    if (std::optional<ModuleChoice> choice =
            choose_module(others, receipt.text, receipt.code_total_kopecks);
        choice && reads_better(choice->evaluation, chosen)) {
        const Evaluation& e = choice->evaluation;
        const Fit fit = e.fit();
        return Suggestion{Suggestion::Kind::module,
                          choice->index,
                          others[choice->index].get_name(),
                          e.reading.goods.size(),
                          fit == Fit::total_adds_up ? e.receipt_total_kopecks : std::nullopt,
                          fit == Fit::lines_add_up};
    }
    if (chosen.fit() == Fit::total_adds_up)
        return std::nullopt;
    const ReceiptResult automatic = automatic_result(receipt);
    if (!adds_up_to_total(automatic))
        return std::nullopt;
    return Suggestion{Suggestion::Kind::automatic,     0,    {}, automatic.lines.size(),
                      automatic.receipt_total_kopecks, false};
}

} // namespace

StoreChoice StoreChoice::one(StoreModule module, std::vector<StoreModule> others) {
    StoreChoice choice;
    choice.kind = Kind::module;
    choice.modules.push_back(std::move(module));
    choice.others = std::move(others);
    return choice;
}

StoreChoice StoreChoice::automatic() {
    StoreChoice choice;
    choice.kind = Kind::automatic;
    return choice;
}

StoreChoice StoreChoice::best_of(std::vector<StoreModule> modules) {
    StoreChoice choice;
    choice.kind = Kind::best_module;
    choice.modules = std::move(modules);
    return choice;
}

Check ReceiptResult::check() const {
    Check c;
    for (const GoodsLine& line : lines)
        c.add_goods(line.goods);
    return c;
}

std::size_t ReceiptResult::confirmed() const {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const GoodsLine& line) {
            return line.confirmation == Confirmation::own_arithmetic;
        }));
}

std::size_t ReceiptResult::confirmed_by_total() const {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const GoodsLine& line) {
            return line.confirmation == Confirmation::receipt_total;
        }));
}

std::size_t ReceiptResult::confirmed_by_nothing() const {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const GoodsLine& line) {
            return line.confirmation == Confirmation::none;
        }));
}

std::vector<const GoodsLine*> ReceiptResult::lines_to_check() const {
    std::vector<const GoodsLine*> out;
    if (reader == Reader::module)
        return out;
    for (const GoodsLine& line : lines)
        if (line.confirmation == Confirmation::none)
            out.push_back(&line);
    return out;
}

TotalCheck ReceiptResult::total() const {
    return TotalCheck(check(), receipt_total_kopecks, discount_kopecks);
}

Verdict ReceiptResult::verdict() const {
    const TotalCheck sums = total();
    if (!sums.adds_up() || !evaluation.lines.consistent() || !unread.empty())
        return Verdict::does_not_add_up;
    if (!sums.receipt_total_kopecks())
        return Verdict::unchecked;
    return Verdict::adds_up;
}

std::vector<GoodsLine> goods_lines(const Evaluation& e, const std::wstring& text) {
    const ReceiptReading& r = e.reading;
    const LineIndex index(text);
    const bool sums = e.lines.available() && e.lines.counts_agree();
    const bool total_confirms = !e.lines.available() && e.total().confirmed();
    std::vector<GoodsLine> out;
    out.reserve(r.goods.size());
    for (std::size_t i = 0; i < r.goods.size(); ++i) {
        GoodsLine line{r.goods[i], r.names[i], r.prices[i], r.quantities[i], {}, {}, {}, 0, 0};
        if (sums) {
            line.sum = r.sums[i];
            line.sum_kopecks = kopecks_of(line.sum.text);
        }
        if (sums && !is_mismatch(e.lines, i))
            line.confirmation = Confirmation::own_arithmetic;
        else if (total_confirms)
            line.confirmation = Confirmation::receipt_total;
        std::size_t first = line.name.position;
        std::size_t last = line.name.position + line.name.length;
        for (const FieldMatch* field : {&line.price, &line.quantity, &line.sum}) {
            if (field->length == 0)
                continue;
            first = std::min(first, field->position);
            last = std::max(last, field->position + field->length);
        }
        line.first_line = index.line_of(first);
        line.last_line = index.line_of(last > first ? last - 1 : last);
        out.push_back(std::move(line));
    }
    return out;
}

namespace {

// Whether the unread line `unread` lies on the text lines of `line`.
bool within(const UnreadLine& unread, const GoodsLine& line) {
    return line.first_line <= unread.line && unread.line <= line.last_line;
}

// The unread lines that lie on `line`'s text lines go: it is read now.
void no_longer_unread(ReceiptResult& result, const GoodsLine& line) {
    result.unread.erase(std::remove_if(result.unread.begin(), result.unread.end(),
                                       [&](const UnreadLine& u) { return within(u, line); }),
                        result.unread.end());
}

// Recognition breaks in a goods line what a module's patterns need — a unit
// misread, a stray mark before a number, a number lost — where the line's
// arithmetic may still hold; no pattern of the module then matches it at all.
// The automatic reading tells such lines by their arithmetic alone: inside
// the receipt's body as the module cuts it out, where no goods line of the
// module stands, the named lines it confirms by their own arithmetic (or,
// where its goods make the receipt's total, by that total) are taken, and
// those it names as not read are named.
// Returns the text lines (first, last) of the goods lines it took.
std::vector<std::pair<std::size_t, std::size_t>>
complete_with_the_automatic_reading(ReceiptResult& result, ReceiptResult automatic,
                                    const ReceiptText& receipt) {
    // A total the module's pattern does not find (misread, or a module
    // without one) is the receipt's total as that reading finds it.
    if (!result.receipt_total_kopecks)
        result.receipt_total_kopecks = automatic.receipt_total_kopecks;
    const BodyRange& body = result.evaluation.reading.body;
    const auto in_body = [&](std::size_t position) {
        return position >= body.start && position < body.start + body.length;
    };
    const LineIndex index(receipt.text);
    const auto module_reads = [&](std::size_t first, std::size_t last) {
        for (const GoodsLine& goods : result.lines)
            if (goods.first_line <= last && first <= goods.last_line)
                return true;
        return false;
    };
    // A line whose price is printed and whose quantity was lost, told by its
    // sum, stands by the receipt's total alone: it is taken where that
    // reading's goods make the total. A line that prints no price is not:
    // the total confirms its sum, not how price and quantity share it.
    const bool total_confirms = adds_up_to_total(automatic) &&
                                automatic.receipt_total_kopecks == result.receipt_total_kopecks;
    // A line of quantity 1 that nothing confirms there, its goods missing
    // the total, has its own arithmetic: whether that stands is asked again
    // of the goods put together.
    const auto doubted = [](const GoodsLine& line) {
        return line.confirmation == Confirmation::none && line.goods.get_quantity() == 1.0 &&
               line.price.length > 0 && line.quantity.length > 0;
    };
    const auto confirmed = [&](const GoodsLine& line) {
        return line.confirmation == Confirmation::own_arithmetic || doubted(line) ||
               (total_confirms && line.confirmation == Confirmation::receipt_total &&
                line.price.length > 0);
    };
    std::vector<GoodsLine> taken;
    for (GoodsLine& line : automatic.lines) {
        if (!in_body(line.sum.position) || module_reads(line.first_line, line.last_line))
            continue;
        const bool named = line.name.length > 0 && in_body(line.name.position);
        if (named && confirmed(line)) {
            if (doubted(line))
                line.confirmation = Confirmation::own_arithmetic;
            taken.push_back(std::move(line));
        } else {
            // Not taken, it is named: its numbers stand on the receipt.
            const std::size_t at = line.last_line;
            automatic.unread.push_back(
                {at,
                 to_utf8(receipt.text.substr(index.start(at), index.finish(at) - index.start(at))),
                 named ? UnreadLine::Reason::unconfirmed : UnreadLine::Reason::incomplete,
                 named ? 0u : unsigned(UnreadLine::name), line.sum_kopecks});
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (GoodsLine& line : taken) {
        no_longer_unread(result, line);
        spans.emplace_back(line.first_line, line.last_line);
        result.lines.push_back(std::move(line));
        ++result.lines_read_automatically;
    }
    std::stable_sort(
        result.lines.begin(), result.lines.end(),
        [](const GoodsLine& a, const GoodsLine& b) { return a.first_line < b.first_line; });
    const auto named = [&](std::size_t line) {
        if (module_reads(line, line))
            return true;
        for (const UnreadLine& unread : result.unread)
            if (unread.line == line)
                return true;
        return false;
    };
    for (UnreadLine& unread : automatic.unread)
        if (!named(unread.line) && in_body(index.start(unread.line)))
            result.unread.push_back(std::move(unread));
    std::stable_sort(result.unread.begin(), result.unread.end(),
                     [](const UnreadLine& a, const UnreadLine& b) { return a.line < b.line; });
    return spans;
}

// Whether the goods make the receipt's total, with the printed discounts
// taken off or not, or do with the sums of the lines not read, where all of
// those were read.
bool makes_total(const ReceiptResult& result, const ReceiptResult& automatic) {
    long long unread_sums = 0;
    bool unread_sums_known = true;
    for (const UnreadLine& unread : result.unread) {
        unread_sums += unread.sum_kopecks.value_or(0);
        unread_sums_known = unread_sums_known && unread.sum_kopecks;
    }
    const Check goods = result.check();
    for (const long long discount : {0LL, automatic.discount_kopecks}) {
        if (TotalCheck(goods, result.receipt_total_kopecks, discount).adds_up() ||
            (unread_sums_known &&
             TotalCheck(goods, result.receipt_total_kopecks, discount - unread_sums).adds_up()))
            return true;
    }
    return false;
}

// Names the goods lines for which `doubted` holds as not read, for `reason`,
// and counts off those the automatic reading gave (their text lines in
// `taken`).
template <typename Doubted>
void name_doubted(ReceiptResult& result, const ReceiptText& receipt,
                  const std::vector<std::pair<std::size_t, std::size_t>>& taken,
                  UnreadLine::Reason reason, Doubted doubted) {
    const LineIndex index(receipt.text);
    for (const GoodsLine& line : result.lines) {
        if (!doubted(line))
            continue;
        const std::size_t at = line.last_line;
        result.unread.push_back(
            {at, to_utf8(receipt.text.substr(index.start(at), index.finish(at) - index.start(at))),
             reason, 0, line.sum_kopecks});
        const bool automatic =
            std::find(taken.begin(), taken.end(),
                      std::make_pair(line.first_line, line.last_line)) != taken.end();
        if (automatic && result.lines_read_automatically > 0)
            --result.lines_read_automatically;
    }
    result.lines.erase(std::remove_if(result.lines.begin(), result.lines.end(), doubted),
                       result.lines.end());
    std::stable_sort(result.unread.begin(), result.unread.end(),
                     [](const UnreadLine& a, const UnreadLine& b) { return a.line < b.line; });
}

// In recognised text a goods line of quantity 1 checks only that its price
// and sum were read alike, and recognition misreads a digit the same way in
// both ("230.59" as "239.59"). Where the receipt's total is known and the
// goods miss it, with the printed discounts taken off or not, and the sums
// of the lines not read do not make up the difference, nothing confirms such
// lines, as in the automatic reading: they are presented for the user to
// check. A line that stands by the total alone, where the goods then still
// miss it, is named as not read.
void doubt_quantity_one_lines(ReceiptResult& result, const ReceiptResult& automatic,
                              const ReceiptText& receipt,
                              const std::vector<std::pair<std::size_t, std::size_t>>& taken) {
    if (!receipt.recognised || !result.receipt_total_kopecks || !result.has_goods() ||
        makes_total(result, automatic))
        return;
    for (GoodsLine& line : result.lines)
        if (line.confirmation == Confirmation::own_arithmetic && line.goods.get_quantity() == 1.0)
            line.confirmation = Confirmation::none;
    name_doubted(
        result, receipt, taken, UnreadLine::Reason::unconfirmed,
        [](const GoodsLine& line) { return line.confirmation == Confirmation::receipt_total; });
}

// A photo's goods lines whose price times quantity is not the sum read on
// them: where the receipt's total is known and the goods miss it, the one
// choice of those lines whose sums were misread (their price times quantity
// taken) and those left as not read (their sums as read) with which the
// goods make the total settles them; the lines taken stand by the total,
// their sums shown as changed. Price and quantity are never changed: a line
// of quantity 1 whose quantity was misread would give a wrong price that the
// total confirms all the same.
void settle_sums_by_total(ReceiptResult& result, const std::vector<GoodsLine>& disagreeing,
                          const ReceiptResult& automatic, const ReceiptText& receipt) {
    if (!receipt.recognised || !result.receipt_total_kopecks)
        return;
    const auto still_unread = [&](const GoodsLine& line) {
        return std::any_of(result.unread.begin(), result.unread.end(),
                           [&](const UnreadLine& u) { return within(u, line); });
    };
    std::vector<const GoodsLine*> open;
    for (const GoodsLine& line : disagreeing)
        if (line.sum_kopecks && still_unread(line))
            open.push_back(&line);
    // More lines than a few have too many choices to tell.
    if (open.empty() || open.size() > 4)
        return;
    const Check goods = result.check();
    const auto makes_total = [&](long long extra) {
        for (const long long discount : {0LL, automatic.discount_kopecks})
            if (TotalCheck(goods, result.receipt_total_kopecks, discount - extra).adds_up())
                return true;
        return false;
    };
    if (makes_total(0))
        return;
    std::vector<long long> computed;
    for (const GoodsLine* line : open) {
        const std::optional<long long> c = to_kopecks(line->goods.calculate_total_price());
        if (!c)
            return;
        computed.push_back(*c);
    }
    // Choice 0, every sum as read, is one of them: where it makes the total
    // too, nothing tells which sums were misread.
    std::optional<unsigned> settled;
    for (unsigned choice = 0; choice < (1u << open.size()); ++choice) {
        long long extra = 0;
        for (std::size_t i = 0; i < open.size(); ++i)
            extra += (choice >> i & 1u) != 0 ? computed[i] : *open[i]->sum_kopecks;
        if (!makes_total(extra))
            continue;
        if (settled)
            return;
        settled = choice;
    }
    if (!settled || *settled == 0)
        return;
    for (std::size_t i = 0; i < open.size(); ++i) {
        if ((*settled >> i & 1u) == 0)
            continue;
        GoodsLine line = *open[i];
        line.changed = ChangedNumber{ChangedNumber::Which::sum, line.sum.position, line.sum.length};
        line.sum_kopecks = computed[i];
        line.confirmation = Confirmation::receipt_total;
        no_longer_unread(result, line);
        result.lines.push_back(std::move(line));
    }
    std::stable_sort(
        result.lines.begin(), result.lines.end(),
        [](const GoodsLine& a, const GoodsLine& b) { return a.first_line < b.first_line; });
}

// The receipt read goods line by goods line with `module`; its lines that do
// not add up into `disagreeing` where given.
ReceiptResult line_by_line(const StoreModule& module, const ReceiptText& receipt,
                           std::vector<GoodsLine>* disagreeing = nullptr) {
    ReceiptResult result;
    result.reader = ReceiptResult::Reader::module_line_by_line;
    LineByLineReading reading = read_line_by_line(module, receipt.text);
    if (disagreeing != nullptr)
        *disagreeing = std::move(reading.disagreeing);
    result.evaluation.reading = std::move(reading.matches);
    result.lines = std::move(reading.lines);
    result.unread = std::move(reading.unread);
    result.receipt_total_kopecks = result.evaluation.receipt_total_kopecks =
        receipt_total(module, receipt.text, receipt.code_total_kopecks, result.evaluation.notes);
    return result;
}

// Read line by line, the more lines confirmed the better; then the goods
// that add up to the receipt's total.
bool confirms_more(const ReceiptResult& a, const ReceiptResult& b) {
    if (a.confirmed() != b.confirmed())
        return a.confirmed() > b.confirmed();
    return a.total().confirmed() && !b.total().confirmed();
}

ReceiptResult read_by_count(const ReceiptText& receipt, const StoreChoice& store) {
    ReceiptResult result;
    if (store.kind == StoreChoice::Kind::module) {
        result.evaluation =
            evaluate(store.modules.front(), receipt.text, receipt.code_total_kopecks);
        if (result.evaluation.reading.goods.empty() || !result.evaluation.adds_up())
            result.suggestion = better_store(store.others, receipt, result.evaluation);
    } else {
        std::vector<std::optional<Evaluation>> evaluations;
        for (std::size_t i = 0; i < store.modules.size(); ++i) {
            ModuleAttempt attempt{i, std::nullopt, {}, {}};
            try {
                attempt.evaluation =
                    evaluate(store.modules[i], receipt.text, receipt.code_total_kopecks);
            } catch (const std::exception& e) {
                // A module that fails on this receipt is simply not the one.
                attempt.failure = e.what();
                if (const std::optional<PatternProblem> problem = pattern_problem(e))
                    attempt.member = problem->member;
            }
            evaluations.push_back(attempt.evaluation);
            result.attempts.push_back(std::move(attempt));
        }
        const std::optional<std::size_t> best = best_reading(evaluations);
        // No module reads the receipt, or none to its total: the automatic
        // reading does where its goods add up to the total.
        if (!best || evaluations[*best]->fit() != Fit::total_adds_up) {
            ReceiptResult automatic = automatic_result(receipt);
            if (!best || adds_up_to_total(automatic)) {
                automatic.attempts = std::move(result.attempts);
                return automatic;
            }
        }
        result.module = *best;
        result.evaluation = std::move(*evaluations[result.module]);
    }
    result.lines = goods_lines(result.evaluation, receipt.text);
    result.receipt_total_kopecks = result.evaluation.receipt_total_kopecks;
    return result;
}

ReceiptResult read_line_by_line(const ReceiptText& receipt, const StoreChoice& store) {
    if (store.kind == StoreChoice::Kind::module) {
        std::vector<GoodsLine> disagreeing;
        ReceiptResult result = line_by_line(store.modules.front(), receipt, &disagreeing);
        // The store is the user's choice: where recognition spoilt every goods
        // line its patterns need (a misread unit column), the lines the
        // automatic reading confirms are still this receipt's goods. Where
        // none of them is the module's own, that reading is suggested as well.
        const ReceiptResult automatic = automatic_result(receipt);
        const auto taken = complete_with_the_automatic_reading(result, automatic, receipt);
        settle_sums_by_total(result, disagreeing, automatic, receipt);
        doubt_quantity_one_lines(result, automatic, receipt, taken);
        if (result.lines.size() == result.lines_read_automatically && adds_up_to_total(automatic)) {
            result.suggestion =
                Suggestion{Suggestion::Kind::automatic,     0,    {}, automatic.lines.size(),
                           automatic.receipt_total_kopecks, false};
        }
        return result;
    }
    std::optional<ReceiptResult> best;
    std::vector<GoodsLine> best_disagreeing;
    std::vector<ModuleAttempt> attempts;
    for (std::size_t i = 0; i < store.modules.size(); ++i) {
        ModuleAttempt attempt{i, std::nullopt, {}, {}};
        try {
            std::vector<GoodsLine> disagreeing;
            ReceiptResult result = line_by_line(store.modules[i], receipt, &disagreeing);
            result.module = i;
            attempt.evaluation = result.evaluation;
            if (!best || confirms_more(result, *best)) {
                best = std::move(result);
                best_disagreeing = std::move(disagreeing);
            }
        } catch (const std::exception& e) {
            attempt.failure = e.what();
            if (const std::optional<PatternProblem> problem = pattern_problem(e))
                attempt.member = problem->member;
        }
        attempts.push_back(std::move(attempt));
    }
    // The modules are compared by what their own patterns read; the one that
    // reads some goods is completed. As by count, the automatic reading
    // stands where no module reads the receipt to its total and the
    // automatic reading does.
    ReceiptResult automatic = automatic_result(receipt);
    const bool module_reads = best && best->has_goods();
    if (module_reads) {
        const auto taken = complete_with_the_automatic_reading(*best, automatic, receipt);
        settle_sums_by_total(*best, best_disagreeing, automatic, receipt);
        doubt_quantity_one_lines(*best, automatic, receipt, taken);
    }
    ReceiptResult result = module_reads && (adds_up_to_total(*best) || !adds_up_to_total(automatic))
                               ? std::move(*best)
                               : std::move(automatic);
    result.attempts = std::move(attempts);
    return result;
}

} // namespace

ReceiptResult read_receipt_text(const ReceiptText& receipt, const StoreChoice& store) {
    ReceiptResult result = store.kind == StoreChoice::Kind::automatic ? automatic_result(receipt)
                           : receipt.photo_mode ? read_line_by_line(receipt, store)
                                                : read_by_count(receipt, store);
    // The unit printed after each quantity tells the goods' net weight.
    for (GoodsLine& line : result.lines)
        line.goods.set_unit(
            unit_after_quantity(receipt.text, line.quantity.position, line.quantity.length));
    // In recognised text a line of quantity 1 whose price and sum agree may
    // hold one digit misread alike in both; with no total to check the goods
    // by, nothing confirms it.
    if (receipt.recognised && !result.receipt_total_kopecks &&
        (receipt.photo_mode || store.kind == StoreChoice::Kind::automatic)) {
        for (GoodsLine& line : result.lines)
            if (line.confirmation == Confirmation::own_arithmetic &&
                line.goods.get_quantity() == 1.0)
                line.confirmation = Confirmation::none;
    }
    return result;
}
