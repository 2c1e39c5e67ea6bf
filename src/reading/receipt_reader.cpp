#include "reading/receipt_reader.h"

#include "goods/net_weight.h"
#include "reading/diagnosis.h"
#include "reading/module_set.h"
#include "utils/number.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The 0-based line of a place in the text, from the places where lines start.
class LineIndex {
public:
    explicit LineIndex(const std::wstring& text) {
        starts.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == L'\n')
                starts.push_back(i + 1);
    }

    std::size_t line_of(std::size_t position) const {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), position) -
                                        starts.begin()) -
               1;
    }

private:
    std::vector<std::size_t> starts;
};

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

// The other module that reads the receipt better than `chosen`, if any.
std::optional<Suggestion> better_store(const std::vector<StoreModule>& others,
                                       const ReceiptText& receipt, const Evaluation& chosen) {
    std::optional<ModuleChoice> choice =
        choose_module(others, receipt.text, receipt.code_total_kopecks);
    if (!choice || !reads_better(choice->evaluation, chosen))
        return std::nullopt;
    return Suggestion{choice->index, others[choice->index].get_name(),
                      std::move(choice->evaluation)};
}

} // namespace

StoreChoice StoreChoice::one(StoreModule module, std::vector<StoreModule> others) {
    StoreChoice choice;
    choice.kind = Kind::module;
    choice.modules.push_back(std::move(module));
    choice.others = std::move(others);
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

TotalCheck ReceiptResult::total() const {
    return TotalCheck(check(), evaluation.receipt_total_kopecks);
}

Verdict ReceiptResult::verdict() const {
    const TotalCheck sums = total();
    if (!sums.adds_up() || !evaluation.lines.consistent())
        return Verdict::does_not_add_up;
    if (!sums.receipt_total_kopecks())
        return Verdict::unchecked;
    return Verdict::adds_up;
}

std::vector<GoodsLine> goods_lines(const Evaluation& e, const std::wstring& text) {
    const ReceiptReading& r = e.reading;
    const LineIndex index(text);
    const bool sums = e.lines.available() && e.lines.counts_agree();
    const bool total_confirms =
        !e.lines.available() && e.receipt_total_kopecks && e.total().adds_up();
    std::vector<GoodsLine> out;
    out.reserve(r.goods.size());
    for (std::size_t i = 0; i < r.goods.size(); ++i) {
        GoodsLine line{r.goods[i], r.names[i], r.prices[i], r.quantities[i], {}, {}, {}, 0, 0};
        line.goods.set_unit(
            unit_after_quantity(text, line.quantity.position, line.quantity.length));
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

ReceiptResult read_receipt_text(const ReceiptText& receipt, const StoreChoice& store) {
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
        result.module = best.value_or(0);
        if (result.module < evaluations.size() && evaluations[result.module])
            result.evaluation = std::move(*evaluations[result.module]);
    }
    result.lines = goods_lines(result.evaluation, receipt.text);
    return result;
}
