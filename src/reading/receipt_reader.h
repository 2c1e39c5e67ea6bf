// reading/: a receipt text read with a store module or automatically and checked by its arithmetic,
// the store catalogue, and a photo's text put together from its readings.
#pragma once

// Reading a receipt text: the one use case behind the window's Parse and
// sumtrail-parse. It reads the text with the store chosen — one store module,
// the best of several — checks the goods against the receipt's own sums and
// says everything a front end shows: the goods with their places in the text,
// how each is confirmed, the lines nothing confirms, what could not be read,
// and a store that would read the receipt better.

#include "check/check.h"
#include "check/line_check.h"
#include "check/total_check.h"
#include "parser/module.h"
#include "reading/evaluation.h"
#include "reading/goods_line.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What a receipt is read with.
struct StoreChoice {
    enum class Kind {
        // One store module, the user's choice; `others` are the other modules
        // the user has, for suggesting one that reads the receipt better.
        module,
        // The module of `modules` that reads the receipt best, else the
        // automatic reading.
        best_module,
        // The automatic reading (automatic/automatic_reading.h): goods lines
        // found by their arithmetic, whatever the layout.
        automatic,
    };
    Kind kind = Kind::module;
    std::vector<StoreModule> modules;
    std::vector<StoreModule> others;

    static StoreChoice one(StoreModule module, std::vector<StoreModule> others = {});
    static StoreChoice best_of(std::vector<StoreModule> modules);
    static StoreChoice automatic();
};

// The receipt's text as the user sees it, and the total of its QR code when
// a photo of it showed one.
struct ReceiptText {
    std::wstring text;
    std::optional<long long> code_total_kopecks;
    // Recognised from a photo in receipt photo mode: a store module reads it
    // goods line by goods line (reading/line_by_line.h), so that a misread
    // line costs that line only.
    bool photo_mode = false;
    // Made by text recognition, in photo mode or not: what recognition
    // confuses in numbers may be undone where a line's arithmetic confirms it.
    bool recognised = false;
};

// Another store module, or the automatic reading, that reads the receipt
// better than the chosen module.
struct Suggestion {
    enum class Kind { module, automatic };
    Kind kind = Kind::module;
    std::size_t module = 0; // in StoreChoice::others
    std::wstring name;
    // How it reads: its goods lines and, where they add up to the receipt's
    // total, that total; else whether every line adds up to its sum.
    std::size_t goods = 0;
    std::optional<long long> total_kopecks;
    bool lines_add_up = false;
};

// What one of several modules found in a receipt.
struct ModuleAttempt {
    std::size_t module = 0; // in StoreChoice::modules
    // No value when the module failed on the text; `failure` says why, and
    // `member` names the pattern at fault when one is.
    std::optional<Evaluation> evaluation;
    std::string failure;
    std::string member;
};

// How the goods of a receipt stand against its own sums, for those who must
// know before they rely on them.
enum class Verdict {
    adds_up,         // the goods add up to the receipt's total, each line to its sum
    does_not_add_up, // a line or the total contradicts the goods
    unchecked,       // nothing to check the goods against: no total is known
};

struct ReceiptResult {
    enum class Reader {
        module,              // the store module's patterns, paired by count
        module_line_by_line, // the store module's patterns, line by line
        automatic,           // no module: goods lines by their arithmetic
    };
    Reader reader = Reader::module;
    // The module of StoreChoice::modules that read the receipt.
    std::size_t module = 0;
    // What the module's patterns found and, read by count, the goods they
    // pair and their line check.
    Evaluation evaluation;
    // The goods, in receipt order, with their places and confirmations.
    std::vector<GoodsLine> lines;
    // The lines that look like goods lines but were not read; they are not
    // among the goods.
    std::vector<UnreadLine> unread;
    // The QR code's total when there is one, else the printed total.
    std::optional<long long> receipt_total_kopecks;
    // What the receipt takes off its goods' sums before its total, where the
    // automatic reading found it printed apart from the goods lines.
    long long discount_kopecks = 0;
    std::optional<Suggestion> suggestion;
    // With Kind::best_module, what each module found.
    std::vector<ModuleAttempt> attempts;
    // Read line by line with a module: how many of the goods lines the
    // module's patterns did not match and the automatic reading confirmed.
    std::size_t lines_read_automatically = 0;

    bool has_goods() const { return !lines.empty(); }
    // The goods lines whose numbers their own arithmetic confirms, those only
    // the receipt's total confirms, and those nothing confirms.
    std::size_t confirmed() const;
    std::size_t confirmed_by_total() const;
    std::size_t confirmed_by_nothing() const;
    // The goods lines nothing confirms, for the user to check against the
    // receipt; none where the reading confirms no line at all (a store
    // module's patterns paired by count).
    std::vector<const GoodsLine*> lines_to_check() const;
    Check check() const;
    TotalCheck total() const;
    Verdict verdict() const;
};

// Reads `receipt` with `store`. With one module, throws what reading with it
// throws (an invalid pattern, a price or quantity that is no number); with
// several, those that fail are passed over, and when none finds goods the
// receipt is read automatically. When the one module chosen finds no goods or
// goods that do not add up, another that reads better, or else the automatic
// reading where its goods add up to the receipt's total, is suggested. The
// automatic reading never throws.
ReceiptResult read_receipt_text(const ReceiptText& receipt, const StoreChoice& store);

// The goods lines of a store module's reading, with their places: each line's
// numbers are confirmed by its own arithmetic where the module finds every
// line's sum and the line adds up, by the receipt's total where the module
// finds no sums and the goods add up to the total. Each goods line's unit is
// the one printed after its quantity.
std::vector<GoodsLine> goods_lines(const Evaluation& evaluation, const std::wstring& text);
