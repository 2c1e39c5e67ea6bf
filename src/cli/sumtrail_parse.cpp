// sumtrail-parse: parses receipts with a store module (or the best of a
// directory of them) and prints the CSV that the export dialog writes with its
// default columns. It is the module author's test bench and the way to convert
// receipts in a script.

#include "check/total_check.h"
#include "cli/csv_output.h"
#include "cli/options.h"
#include "cli/receipt_input.h"
#include "image/image_limits.h"
#include "image/recognition.h"
#include "reading/diagnosis.h"
#include "reading/receipt_reader.h"
#include "reading/store_catalogue.h"
#include "utils/memory.h"
#include "utils/tasks.h"
#include "utils/utils.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const char* const program = "sumtrail-parse";

// Library messages may span lines; a diagnostic is always one line.
std::string one_line(std::string message) {
    // Each line break character becomes one space, so the length stays the same and "\r\n" turns
    // into two spaces.
    for (char& c : message) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return message;
}

// Called only from the thread that started the work: the workers collect their messages in
// outcomes or failures, which are said afterwards in argument order, so lines of different
// receipts never mix.
void say(const std::string& message) {
    std::cerr << program << ": " << one_line(message) << std::endl;
}

// The store modules to read receipts with: one file, or every module of a
// directory that loads, in file-name order.
struct Modules {
    // MODULE given as "auto": every receipt is read automatically.
    bool automatic = false;
    // Stays true when the directory gives just one module: what counts is that the choice is left
    // to the reader, which may then fall back to automatic reading.
    bool from_directory = false;
    // Empty for automatic reading, otherwise at least one, since load_modules throws rather than
    // return none. Results and attempts name a module by its index here, so the order must not
    // change once reading has begun.
    std::vector<StoreModule> modules;
    // The entries of the directory that do not load.
    std::vector<StoreCatalogue::Entry> skipped;
};

// A named module that does not load ends the whole run with exit_module, whereas a bad one in a
// directory is only set aside in `skipped`.
StoreModule load_module(const std::string& path) {
    try {
        return StoreModule(path);
    } catch (const std::exception& e) {
        throw Failure{exit_module, "bad store module \"" + path + "\": " + module_load_problem(e)};
    }
}

Modules load_modules(const std::string& path) {
    Modules modules;
    // Compared before the file system is asked, so a file or directory of that very name is not
    // looked at; a path such as "./" in front of the name makes it differ.
    if (path == automatic_module) {
        modules.automatic = true;
        return modules;
    }
    // The error_code overload does not throw: a path that does not exist or cannot be examined
    // counts as no directory and goes on to load_module, which reports it as a bad module.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        modules.modules.push_back(load_module(path));
        return modules;
    }
    modules.from_directory = true;
    StoreCatalogue catalogue;
    try {
        catalogue = StoreCatalogue::of_folder(path);
    } catch (const std::filesystem::filesystem_error& e) {
        // Only the system's reason is taken from the exception, as the message already names the
        // path and what() may repeat it.
        throw Failure{exit_module,
                      "cannot list the store modules in \"" + path + "\": " + e.code().message()};
    }
    for (const StoreCatalogue::Entry& entry : catalogue.entries()) {
        // One broken module does not stop the others: it is kept aside with its problem, which run
        // lists once before any receipt is read.
        if (entry.loads())
            modules.modules.emplace_back(entry.path);
        else
            modules.skipped.push_back(entry);
    }
    // Later code takes the best of these modules and indexes them, so an empty list must not leave
    // this function.
    if (modules.modules.empty())
        throw Failure{exit_module,
                      "no store module in \"" + path + "\" loads" +
                          (catalogue.empty() ? std::string(": the directory is empty") : "")};
    return modules;
}

// What one receipt came to: its goods and the lines that go to standard error
// after them, or a failure; and a failure of the module that still left goods.
struct Outcome {
    // To be tested first: when it is set, the goods, notes and verdict below are not to be used,
    // as reading may have stopped halfway through filling them.
    std::optional<Failure> failure;
    // Lines that go to standard error after the failure.
    std::vector<std::string> failure_notes;
    Check check;
    // In the order they were found; run prints them only after the CSV has been written.
    std::vector<std::string> notes;
    Verdict verdict = Verdict::unchecked;
    // The goods are still printed, but the receipt's exit code becomes this failure's. Its text is
    // already among the notes, so it is not said a second time.
    std::optional<Failure> module_fault;
};

// The three counts side by side show an author which pattern misses lines: "12 names, 11 prices,
// 12 quantities" points to the price. A body boundary is mentioned only when its pattern found
// nothing.
std::string match_counts(const ReceiptReading& reading) {
    std::string counts = std::to_string(reading.names.size()) + " names, " +
                         std::to_string(reading.prices.size()) + " prices, " +
                         std::to_string(reading.quantities.size()) + " quantities";
    if (!reading.body.start_found)
        counts += "; check_start_regex found nothing";
    if (!reading.body.end_found)
        counts += "; check_end_regex found nothing";
    return counts;
}

// "text line 7 "0.734 X 129.99": not read: its price times its quantity is
// not its sum"
std::string describe(const UnreadLine& unread) {
    std::string why;
    switch (unread.reason) {
    case UnreadLine::Reason::does_not_add_up:
        why = "its price times its quantity is not its sum";
        break;
    case UnreadLine::Reason::no_sum:
        why = "no sum to check its price and quantity by";
        break;
    case UnreadLine::Reason::unconfirmed:
        why = "no unit price, and the goods do not add up to the receipt's total with it";
        break;
    case UnreadLine::Reason::total_disagrees:
        why = "it adds up only with a number changed, and the goods do not add up to the "
              "receipt's total";
        break;
    // `missing` is a set of bits, one for each part, and the parts are always named in the order
    // of this list, whatever combination is missing.
    case UnreadLine::Reason::incomplete: {
        std::vector<std::string> parts;
        for (const auto& [part, word] :
             {std::pair{UnreadLine::name, "name"}, std::pair{UnreadLine::price, "price"},
              std::pair{UnreadLine::quantity, "quantity"}, std::pair{UnreadLine::sum, "sum"}})
            if (unread.missing & part)
                parts.push_back(word);
        // The last part is joined by "and", the others by commas. With name, quantity and sum
        // missing, i = 0 adds "name", i = 1 adds ", quantity" and i = 2, the last, adds " and
        // sum": "no name, quantity and sum found".
        for (std::size_t i = 0; i < parts.size(); ++i)
            why += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        why = "no " + why + " found";
        break;
    }
    }
    return "text line " + std::to_string(unread.line + 1) + " \"" + unread.text +
           "\": not read: " + why;
}

// "text line 9 "Сырок глазированный": confirmed by nothing: check its numbers
// against the receipt"
std::string describe_unconfirmed(const GoodsLine& line) {
    const std::string lines = line.first_line == line.last_line
                                  ? "text line " + std::to_string(line.first_line + 1)
                                  : "text lines " + std::to_string(line.first_line + 1) + "-" +
                                        std::to_string(line.last_line + 1);
    const std::string name = line.goods.get_name();
    // A line read without a name is told by its number alone, not by an empty pair of quotes.
    return lines + (name.empty() ? "" : " \"" + name + "\"") +
           ": confirmed by nothing: check its numbers against the receipt";
}

// "12 goods lines: 11 confirmed by their own arithmetic, 1 only by the
// receipt's total"
std::string describe_confirmations(const ReceiptResult& result) {
    const std::size_t n = result.lines.size();
    const std::size_t own = result.confirmed();
    const std::size_t total = result.confirmed_by_total();
    const std::size_t nothing = result.confirmed_by_nothing();
    // The first count is given even when it is 0, the other two only when they are not: "2 goods
    // lines: 0 confirmed by their own arithmetic, 2 only by the receipt's total".
    std::string text = std::to_string(n) + (n == 1 ? " goods line: " : " goods lines: ") +
                       std::to_string(own) + " confirmed by their own arithmetic";
    if (total > 0)
        text += ", " + std::to_string(total) + " only by the receipt's total";
    if (nothing > 0)
        text += ", " + std::to_string(nothing) + " by nothing";
    return text;
}

// What the automatic reading makes of a receipt the module reads badly.
std::string describe(const Suggestion& suggestion) {
    std::string text = "this receipt reads automatically (give auto for MODULE): " +
                       std::to_string(suggestion.goods) +
                       (suggestion.goods == 1 ? " goods line" : " goods lines");
    // Asks whether a total is known, not whether it is above zero; without one the sentence ends
    // after the number of goods lines.
    if (suggestion.total_kopecks)
        text += (suggestion.goods == 1 ? " that adds up to " : " that add up to ") +
                format_kopecks(*suggestion.total_kopecks);
    return text;
}

// One module's try at a receipt that no module of a directory reads.
std::string describe_attempt(const Modules& modules, const ModuleAttempt& attempt) {
    const StoreModule& module = modules.modules[attempt.module];
    const std::string who = "\"" + module.get_path() + "\" (" + to_utf8(module.get_name()) + ")";
    // No evaluation means that the module failed before it could give a reading, so there are no
    // counts to show; the member is named only if the failure could be tied to one.
    if (!attempt.evaluation)
        return who + " fails: " + (attempt.member.empty() ? "" : "in " + attempt.member + ": ") +
               attempt.failure;
    return who + " found " + match_counts(attempt.evaluation->reading);
}

// Returns the failure instead of throwing it, so the throw stays visible in the caller. When the
// exception comes from a pattern, the module's member that holds it is named as well.
Failure module_fails(const StoreModule& module, const std::string& receipt,
                     const std::exception& e) {
    std::string where;
    if (const std::optional<PatternProblem> problem = pattern_problem(e))
        where = "in " + problem->member + ": ";
    return Failure{exit_parse, "store module \"" + module.get_path() + "\" fails on receipt \"" +
                                   receipt + "\": " + where + e.what()};
}

ReceiptResult read_text(const Modules& modules, const ReceiptInput& input,
                        const std::string& receipt, const Arguments& arguments) {
    const ReceiptText text{input.text, input.code_total, arguments.photo, arguments.image};
    // Must come first: with automatic reading the list of modules is empty, and the last case
    // takes its front().
    if (modules.automatic)
        return read_receipt_text(text, StoreChoice::automatic());
    if (modules.from_directory)
        return read_receipt_text(text, StoreChoice::best_of(modules.modules));
    // Only here is the module to blame known for certain, so only here is an exception turned into
    // a failure that names it. With a directory, each module's failure is found in the result's
    // attempts instead.
    try {
        return read_receipt_text(text, StoreChoice::one(modules.modules.front()));
    } catch (const std::exception& e) {
        throw module_fails(modules.modules.front(), receipt, e);
    }
}

// Runs on several threads at once, sharing the arguments and modules read-only. It prints nothing
// and turns exceptions into a failure in the outcome, so one bad receipt does not end the others.
Outcome read_one(const Arguments& arguments, const Modules& modules, const std::string& receipt) {
    Outcome outcome;
    try {
        const ReceiptInput input = read_receipt_input(arguments, receipt);
        // Photos read in receipt photo mode are read line by line, as in the
        // window.
        const ReceiptResult result = read_text(modules, input, receipt, arguments);
        const bool automatic = result.reader == ReceiptResult::Reader::automatic;
        // A receipt without goods is a failure with its own exit code. The message depends on how
        // the modules were given; the notes then tell what was tried and which lines came close.
        if (!result.has_goods()) {
            Failure failure{exit_no_goods, ""};
            if (modules.automatic) {
                failure.message = "no goods found in receipt \"" + receipt +
                                  "\": no line holds a price, a quantity and their sum";
            } else if (modules.from_directory) {
                failure.message = "no store module finds goods in receipt \"" + receipt +
                                  "\", nor the automatic reading";
                // What each module found, for the author of the one that should.
                for (const ModuleAttempt& attempt : result.attempts)
                    outcome.failure_notes.push_back(describe_attempt(modules, attempt));
            } else {
                failure.message = "no goods found in receipt \"" + receipt +
                                  "\" with store module \"" + modules.modules.front().get_path() +
                                  "\" (body: " + match_counts(result.evaluation.reading) + ")";
            }
            for (const UnreadLine& unread : result.unread)
                outcome.failure_notes.push_back(describe(unread));
            if (result.suggestion)
                outcome.failure_notes.push_back(describe(*result.suggestion));
            outcome.failure = failure;
            return outcome;
        }
        outcome.check = result.check();
        outcome.notes = input.notes;
        // A directory was given but none of its modules found goods: what each of them did find is
        // told before the automatic result, to show why none was chosen.
        if (automatic && modules.from_directory) {
            for (const ModuleAttempt& attempt : result.attempts)
                outcome.notes.push_back(describe_attempt(modules, attempt));
            outcome.notes.push_back("no store module finds goods: read automatically");
        }
        // result.module is an index to rely on only if a module did the reading, hence the
        // exclusion of the automatic case.
        if (modules.from_directory && !automatic) {
            const StoreModule& module = modules.modules[result.module];
            // Read line by line, the module's own goods lines are those its
            // patterns matched; the pairing by count says nothing there.
            const std::size_t own = result.lines.size() - result.lines_read_automatically;
            // With 12 goods lines, 3 of them read automatically, this says "9 goods lines read
            // line by line", and a later note accounts for the other 3.
            const std::string fit = result.reader == ReceiptResult::Reader::module_line_by_line
                                        ? std::to_string(own) +
                                              (own == 1 ? " goods line" : " goods lines") +
                                              " read line by line"
                                        : describe_fit(result.evaluation);
            outcome.notes.push_back("read with \"" + to_utf8(module.get_name()) + "\" (" +
                                    module.get_path() + "): " + fit);
        }
        // A reading by the module's patterns alone gets no such note; its lines are judged by the
        // line check further down.
        if (result.reader != ReceiptResult::Reader::module)
            outcome.notes.push_back(describe_confirmations(result));
        if (const std::size_t n = result.lines_read_automatically; n > 0)
            outcome.notes.push_back(std::to_string(n) + (n == 1 ? " goods line" : " goods lines") +
                                    " read automatically where the store module's patterns did "
                                    "not match");
        // A member of the module failed but the goods could still be read. The index below relies
        // on there being no such notes when no module was given, as the list is empty then.
        for (const ReadingNote& note : result.evaluation.notes) {
            const StoreModule& module = modules.modules[result.module];
            const Failure fault{exit_parse, "store module \"" + module.get_path() +
                                                "\" fails on receipt \"" + receipt + "\": in " +
                                                note.member + ": " + note.reason};
            outcome.notes.push_back(fault.message);
            // Only the first fault is kept, since it merely decides the exit code; each fault has
            // its own note.
            if (!outcome.module_fault)
                outcome.module_fault = fault;
        }
        outcome.notes.push_back(result.total().describe());
        const LineCheck& lines = result.evaluation.lines;
        // Sums can be held against goods only if there are as many of one as of the other, so
        // unequal counts are reported in place of a check.
        if (lines.available() && !lines.counts_agree())
            outcome.notes.push_back(lines.describe() + "; the lines are not checked");
        for (const LineMismatch& m : lines.mismatches())
            outcome.notes.push_back(LineCheck::describe(m) + " (does not add up)");
        for (const GoodsLine* line : result.lines_to_check())
            outcome.notes.push_back(describe_unconfirmed(*line));
        for (const UnreadLine& unread : result.unread)
            outcome.notes.push_back(describe(unread));
        if (result.suggestion)
            outcome.notes.push_back(describe(*result.suggestion));
        // Recorded with or without --check; run turns it into an exit code only if --check was
        // given.
        outcome.verdict = result.verdict();
        if (arguments.check && outcome.verdict == Verdict::unchecked)
            outcome.notes.push_back(
                std::string("--check: the goods cannot be checked: no total "
                            "is known (no QR code total, and ") +
                (automatic ? "no total line found)" : "the store module finds no total line)"));
    } catch (const Failure& failure) {
        // Keeps the exit code its thrower chose. The order of the handlers matters: bad_alloc is a
        // std::exception too and would lose its own message and code if the general handler came
        // first.
        outcome.failure = failure;
    } catch (const std::bad_alloc&) {
        outcome.failure =
            Failure{exit_receipt, "there is not enough memory to read receipt \"" + receipt + "\""};
    } catch (const std::exception& e) {
        outcome.failure = Failure{exit_output, "receipt \"" + receipt + "\": " + e.what()};
    }
    return outcome;
}

// How many photos fit side by side in the memory available; no bound when it
// cannot be told.
std::size_t photos_that_fit() {
    const std::optional<std::uint64_t> available = available_memory();
    // The largest value leaves the number of workers as it is when the callers take the minimum.
    if (!available)
        return std::numeric_limits<std::size_t>::max();
    // Division rounds down, so room for 2.9 photos gives 2; with room for less than one the result
    // is raised to 1, as zero workers would read nothing.
    return static_cast<std::size_t>(std::max<std::uint64_t>(1, *available / photo_memory_bytes));
}

// Reads every receipt, up to `jobs` at a time, and for photos no more than
// the memory available holds; the outcomes stay in argument order.
std::vector<Outcome> read_all_receipts(const Arguments& arguments, const Modules& modules) {
    // Sized in advance so that each worker writes only the element of its own index: no lock is
    // needed and argument order comes by itself.
    std::vector<Outcome> outcomes(arguments.receipts.size());
    // hardware_concurrency may return 0 when the number of cores is unknown.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // A `jobs` of 0 means one worker per core. More workers than receipts would be idle: 8 jobs
    // for 3 receipts give 3.
    std::size_t workers =
        std::min<std::size_t>(arguments.jobs != 0 ? arguments.jobs : hardware, outcomes.size());
    if (arguments.image) {
        const std::size_t fit = photos_that_fit();
        // Only a number that the user asked for is worth a message when it is cut; the default is
        // lowered silently. With --jobs 6, ten photos and room for 2, it says "reading 2 photos at
        // a time, not 6".
        if (fit < workers && arguments.jobs != 0)
            say("reading " + std::to_string(fit) + (fit == 1 ? " photo" : " photos") +
                " at a time, not " + std::to_string(workers) +
                ": the memory available holds no more");
        workers = std::min(workers, fit);
    }
    // The engine parallelises each recognition itself; photos recognised side
    // by side would oversubscribe the cores, so each engine gets one. This must
    // be set before the recognition library is loaded, and a user's own
    // setting stands.
    if (arguments.image && workers > 1)
        setenv("OMP_THREAD_LIMIT", "1", 0);
    // The environment has to be settled by now, because setenv must not run while other threads
    // may read it.
    for_each_index(outcomes.size(), workers, [&](std::size_t i) {
        outcomes[i] = read_one(arguments, modules, arguments.receipts[i]);
    });
    return outcomes;
}

// --text: each photo's text instead of its goods, in argument order.
int print_texts(const Arguments& arguments) {
    // After the loop each receipt has either a text here or a failure at the same index in
    // `failures`.
    std::vector<std::optional<std::wstring>> texts(arguments.receipts.size());
    std::vector<std::optional<Failure>> failures(arguments.receipts.size());
    // The least of three bounds: the jobs or cores, the number of photos, and what memory holds.
    // Unlike in read_all_receipts, a cut is not announced.
    const std::size_t workers = std::min<std::size_t>(
        {arguments.jobs != 0 ? arguments.jobs : std::max(1u, std::thread::hardware_concurrency()),
         texts.size(), photos_that_fit()});
    // For the same reason as in read_all_receipts, and likewise before the first worker starts.
    if (workers > 1)
        setenv("OMP_THREAD_LIMIT", "1", 0);
    for_each_index(texts.size(), workers, [&](std::size_t i) {
        const std::string& receipt = arguments.receipts[i];
        try {
            texts[i] = read_receipt_input(arguments, receipt).text;
        } catch (const Failure& failure) {
            failures[i] = failure;
        } catch (const std::bad_alloc&) {
            failures[i] = Failure{exit_receipt,
                                  "there is not enough memory to read receipt \"" + receipt + "\""};
        } catch (const std::exception& e) {
            failures[i] = Failure{exit_output, "receipt \"" + receipt + "\": " + e.what()};
        }
    });
    const bool several = texts.size() > 1;
    int code = exit_ok;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A failed photo is reported and passed over, so the others are still printed; the exit
        // code is that of the first failure.
        if (failures[i]) {
            say(failures[i]->message);
            if (code == exit_ok)
                code = failures[i]->code;
            continue;
        }
        if (several)
            std::cout << (i == 0 ? "" : "\n") << "==> " << arguments.receipts[i] << " <==\n";
        std::cout << to_utf8(*texts[i]);
    }
    // Output may still sit in the buffer, so it is flushed before the stream is tested; otherwise
    // a full disk could go unnoticed.
    std::cout.flush();
    if (!std::cout)
        throw Failure{exit_output, "cannot write to standard output"};
    return code;
}

int run(int argc, char** argv) {
    const Arguments arguments = parse_arguments(argc, argv);
    if (arguments.help) {
        std::cout << help_text << std::flush;
        return std::cout ? exit_ok : exit_output;
    }

    // Done before the --text branch too, so a module that does not load stops the run before any
    // photo is read.
    const Modules modules = load_modules(arguments.module);
    // Each skipped entry must carry a problem, since it is dereferenced here. Paths are shortened
    // to file names, as all lie in the directory given.
    if (!modules.skipped.empty()) {
        std::string list;
        for (const StoreCatalogue::Entry& s : modules.skipped)
            list += (list.empty() ? "" : "; ") + std::filesystem::path(s.path).filename().string() +
                    " (" + describe(*s.problem) + ")";
        say("skipped " + std::to_string(modules.skipped.size()) +
            (modules.skipped.size() == 1 ? " store module that does not load: "
                                         : " store modules that do not load: ") +
            list);
    }

    if (arguments.text)
        return print_texts(arguments);

    std::vector<Outcome> outcomes = read_all_receipts(arguments, modules);
    // One receipt and several differ in output format and in message prefixes. front() below
    // relies on parse_arguments having given at least one receipt.
    const bool several = outcomes.size() > 1;
    // A single failed receipt writes nothing to standard output, not even a header. With several,
    // the CSV is written from those that could be read.
    if (!several && outcomes.front().failure) {
        say(outcomes.front().failure->message);
        for (const std::string& note : outcomes.front().failure_notes)
            say(note);
        return outcomes.front().failure->code;
    }

    const OutputOptions options = command_line_options(arguments.header, arguments.total,
                                                       arguments.exact, arguments.exact_names);
    if (several) {
        // Failed receipts are left out, so positions here do not match those in `outcomes`; each
        // entry carries its receipt's name instead.
        std::vector<ReceiptGoods> goods;
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            if (!outcomes[i].failure)
                goods.push_back({arguments.receipts[i], outcomes[i].check});
        write_receipts_csv(std::cout, goods, options);
    } else {
        std::cout << csv_of(outcomes.front().check, options);
    }
    // If the CSV cannot be written, the throw skips the receipts' messages below and main reports
    // just this failure.
    std::cout.flush();
    if (!std::cout)
        throw Failure{exit_output, "cannot write to standard output"};

    // The exit code is the first one other than exit_ok in argument order: a good receipt, one
    // that does not add up under --check, then one without goods give exit_mismatch.
    int code = exit_ok;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& outcome = outcomes[i];
        // Notes do not name their receipt, so with several it is put in front. The failure message
        // is said without it, as those made in read_one name the receipt themselves.
        const std::string prefix = several ? "\"" + arguments.receipts[i] + "\": " : "";
        int receipt_code = exit_ok;
        if (outcome.failure) {
            say(outcome.failure->message);
            for (const std::string& note : outcome.failure_notes)
                say(prefix + note);
            receipt_code = outcome.failure->code;
        } else {
            for (const std::string& note : outcome.notes)
                say(prefix + note);
            // A module's fault outranks the verdict and counts even without --check, so a script
            // notices a broken pattern although goods were printed.
            if (outcome.module_fault)
                receipt_code = outcome.module_fault->code;
            else if (arguments.check && outcome.verdict == Verdict::does_not_add_up)
                receipt_code = exit_mismatch;
            else if (arguments.check && outcome.verdict == Verdict::unchecked)
                receipt_code = exit_unchecked;
        }
        if (code == exit_ok)
            code = receipt_code;
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // The same numeric locale as the window, which takes it from the environment.
    std::setlocale(LC_ALL, "");
    // Set here, ahead of run, so that it holds before any worker thread starts.
    Recognition::limit_the_decoders();
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        // A failure brings its own exit code; any other exception that gets this far, such as lack
        // of memory outside a receipt, ends with exit_output.
        say(failure.message);
        return failure.code;
    } catch (const std::exception& e) {
        say(e.what());
        return exit_output;
    }
}
