// sumtrail-parse: parses receipts with a store module (or the best of a
// directory of them) and prints the CSV that the export dialog writes with its
// default columns. It is the module author's test bench and the way to convert
// receipts in a script.

#include "check/check.h"
#include "check/line_check.h"
#include "check/receipt_code.h"
#include "check/total_check.h"
#include "image/recognition.h"
#include "output/csv_writer.h"
#include "output/output_options.h"
#include "reading/diagnosis.h"
#include "reading/evaluation.h"
#include "parser/module.h"
#include "reading/module_set.h"
#include "utils/utils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One exit code per kind of failure, so that a script can tell them apart.
enum ExitCode : int {
    exit_ok = 0,
    exit_output = 1,
    exit_usage = 2,
    exit_module = 3,
    exit_parse = 4,
    exit_receipt = 5,
    exit_no_goods = 6,
    exit_mismatch = 7,
};

const char* const program = "sumtrail-parse";

const char* const help_text =
    R"(Usage: sumtrail-parse [--header] [--total] [--image] [--photo] [--check] [--jobs N] MODULE.json|DIR RECEIPT...

Parses each RECEIPT with the store module MODULE.json and prints the goods as
comma-separated text to standard output, exactly as sumtrail's export dialog
writes them with its default columns: Name, Price, Quantity, Net weight,
Total price. RECEIPT is a UTF-8 text file, or "-" for standard input (once).

Given a directory DIR in place of MODULE.json, it tries every store module in
it on each receipt and uses the one whose goods add up to the receipt's own
total, else the one whose goods lines all add up to their printed sums, else
the one that finds the most goods (ties: the first by file name), and names it
on standard error.

With several receipts the CSV gets a first column "Receipt" (the file name as
given), at most one header line and at most one total line (the sum of all),
in the order of the arguments. A receipt that fails is named with its reason
on standard error and the others still come out.

Options:
  --header   start with the header line
  --total    end with the line "Total: " and the receipts' total
  --image    each RECEIPT is a photo of the receipt; its text is recognised as
             on sumtrail's image page (tesseract, Russian language data)
  --photo    each RECEIPT is a phone photo of the receipt, read in receipt
             photo mode (implies --image): the paper found and straightened,
             the lighting flattened, several readings of which the store
             module's arithmetic picks the best, and numbers that recognition
             confused repaired by each goods line's arithmetic
  --check    exit with code 7 when the goods do not add up to the receipt's
             own total, or a goods line not to its printed sum
  --jobs N   recognise up to N photos at a time (default: the number of cores)
  --help     show this help and exit
  --         end of options (for a file name that begins with "-")

The text is taken as sumtrail's text editor hands it over: every kind of line
end becomes a line feed and a no-break space a blank. Numbers are read and
written under the locale of the environment, as in sumtrail itself.

After the goods, one line on standard error says how many goods lines there
are, their total, and whether they add up to the total the receipt itself
states: for a photo, the one in its QR code; else the one the module's
optional "check_total_regex" finds in the text. Each line's total is rounded
to the kopeck first, as registers print it. With a module that has the
optional "goods_sum_regex", every goods line whose price times quantity does
not give its printed sum is named on a line of its own.

Exit codes (with several receipts: 0 when all succeeded, else the code of the
first that failed):
  0  the goods were printed
  1  standard output could not be written, or another unexpected failure
  2  wrong usage: unknown option, missing arguments, "-" given twice
  3  bad store module: the file cannot be read, is not JSON, or lacks one of
     its six string members; or DIR holds no module that loads
  4  the module does not work on this receipt: a pattern is not a valid
     regular expression, or a price, quantity, sum or total match is not a
     number
  5  the receipt cannot be read: missing or unreadable file, text that is not
     UTF-8, or an image that cannot be loaded or recognised
  6  no goods found: the patterns match nothing in the receipt's body, or the
     numbers of names, prices and quantities differ
  7  with --check: the goods were printed, but they do not add up to the
     receipt's own total, or a goods line does not add up to its sum

Every failure is one line on standard error; with one receipt nothing is
printed on standard output then.
)";

// A failure with its exit code.
struct Failure {
    int code;
    std::string message;
};

struct Arguments {
    bool help = false;
    bool header = false;
    bool total = false;
    bool image = false;
    bool photo = false;
    bool check = false;
    unsigned jobs = 0;
    std::string module;
    std::vector<std::string> receipts;
};

unsigned read_jobs(const std::string& text) {
    std::size_t end = 0;
    unsigned long jobs = 0;
    try {
        jobs = std::stoul(text, &end);
    } catch (const std::exception&) {
        end = 0;
    }
    if (end == 0 || end != text.size() || jobs == 0 || jobs > 1024)
        throw Failure{exit_usage, "--jobs needs a number from 1 to 1024, not \"" + text + "\""};
    return static_cast<unsigned>(jobs);
}

Arguments parse_arguments(int argc, char** argv) {
    Arguments arguments;
    std::vector<std::string> positional;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options_end || argument == "-" || argument.empty() || argument[0] != '-')
            positional.push_back(argument);
        else if (argument == "--")
            options_end = true;
        else if (argument == "--help" || argument == "-h")
            arguments.help = true;
        else if (argument == "--header")
            arguments.header = true;
        else if (argument == "--total")
            arguments.total = true;
        else if (argument == "--image")
            arguments.image = true;
        else if (argument == "--photo")
            arguments.image = arguments.photo = true;
        else if (argument == "--check")
            arguments.check = true;
        else if (argument == "--jobs" && i + 1 < argc)
            arguments.jobs = read_jobs(argv[++i]);
        else if (argument.rfind("--jobs=", 0) == 0)
            arguments.jobs = read_jobs(argument.substr(7));
        else if (argument == "--jobs")
            throw Failure{exit_usage, "--jobs needs a number; see --help"};
        else
            throw Failure{exit_usage, "unknown option \"" + argument + "\"; see --help"};
    }
    if (arguments.help)
        return arguments;
    if (positional.size() < 2)
        throw Failure{exit_usage, "expected MODULE.json (or a directory) and RECEIPT, got " +
                                      std::to_string(positional.size()) +
                                      " file arguments; see --help"};
    arguments.module = positional[0];
    arguments.receipts.assign(positional.begin() + 1, positional.end());
    const auto stdin_count =
        std::count(arguments.receipts.begin(), arguments.receipts.end(), std::string("-"));
    if (arguments.image && stdin_count > 0)
        throw Failure{exit_usage, std::string(arguments.photo ? "--photo" : "--image") +
                                      " needs the path of an image file, not \"-\""};
    if (stdin_count > 1)
        throw Failure{exit_usage, "standard input \"-\" can be read only once"};
    return arguments;
}

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

File open_file(const std::string& path, int code, const std::string& what) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw Failure{code, "cannot read " + what + " \"" + path + "\": " + std::strerror(errno)};
    return file;
}

std::string read_all(std::FILE* file, const std::string& path) {
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    if (std::ferror(file))
        throw Failure{exit_receipt,
                      "cannot read receipt \"" + path + "\": " + std::strerror(errno)};
    return bytes;
}

// The receipt as the window's text editor hands it over: every kind of line
// end (CR LF, CR, the Unicode line and paragraph separators) becomes a line
// feed and a no-break space becomes a blank, as QPlainTextEdit does.
// What a receipt that is no UTF-8 text most likely is.
std::string not_text_hint(const std::string& bytes) {
    const auto starts = [&](const char* magic, std::size_t n) {
        return bytes.size() >= n && bytes.compare(0, n, magic, n) == 0;
    };
    if (starts("\x89PNG", 4) || starts("\xFF\xD8\xFF", 3) || starts("BM", 2) ||
        starts("II*\0", 4) || starts("MM\0*", 4) ||
        (starts("RIFF", 4) && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0))
        return "; it looks like an image: give --image or --photo to recognise it";
    return "; it may be in another encoding such as Windows-1251: save it as UTF-8";
}

std::wstring receipt_text(const std::string& bytes, const std::string& path) {
    std::wstring text;
    try {
        text = from_utf8(bytes);
    } catch (const std::exception&) {
        throw Failure{exit_receipt,
                      "receipt \"" + path + "\" is not UTF-8 text" + not_text_hint(bytes)};
    }
    std::wstring edited;
    edited.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        if (c == L'\r' || c == L'\u2028' || c == L'\u2029')
            edited += L'\n';
        else if (c == L'\u00a0')
            edited += L' ';
        else
            edited += c;
    }
    return edited;
}

// A receipt's text, and for a photo the total in its QR code and what
// receipt photo mode has to say of it.
struct ReceiptInput {
    std::wstring text;
    std::optional<long long> code_total;
    std::vector<std::string> notes;
};

std::optional<long long> code_total(const std::optional<std::string>& code) {
    try {
        if (code)
            return ReceiptCode::parse(*code).total_kopecks;
    } catch (const std::exception&) {
        // A code that is not a receipt's says nothing of its total.
    }
    return std::nullopt;
}

// A failed recognition names its photo, as every failing receipt is named.
Failure recognition_failure(const std::string& receipt, const std::string& message) {
    if (message.find(receipt) != std::string::npos)
        return Failure{exit_receipt, message};
    return Failure{exit_receipt, "receipt image \"" + receipt + "\": " + message};
}

ReceiptInput read_photo(const RecognitionApi& api, const Arguments& arguments,
                        const std::string& receipt) {
    // Photos read side by side share the cores: each then reads one way
    // first, and more ways only where that reading does not add up.
    const PhotoOutcome photo =
        api.recognise_photo(receipt, arguments.module, nullptr, arguments.receipts.size() > 1);
    if (photo.status != RecognitionStatus::ok)
        throw recognition_failure(receipt, photo.message);
    ReceiptInput input;
    input.text = receipt_text(photo.repaired_text, receipt);
    input.code_total = code_total(photo.qr_code);
    input.notes.push_back("receipt photo mode: " + photo.variant + "; " +
                          std::to_string(photo.numbers_repaired) +
                          (photo.numbers_repaired == 1 ? " number repaired" : " numbers repaired"));
    if (photo.too_coarse)
        input.notes.push_back("the letters of the photo are too small to read reliably; take "
                              "the photo closer");
    return input;
}

ReceiptInput read_receipt(const Arguments& arguments, const std::string& receipt) {
    if (!arguments.image && receipt == "-")
        return {receipt_text(read_all(stdin, receipt), receipt), std::nullopt, {}};
    if (!arguments.image) {
        const File file = open_file(receipt, exit_receipt, "receipt");
        return {receipt_text(read_all(file.get(), receipt), receipt), std::nullopt, {}};
    }
    // A file that cannot be opened gets the system's reason, and the image
    // loader no warning of its own on standard error.
    open_file(receipt, exit_receipt, "receipt image");
    const RecognitionApi* api = nullptr;
    try {
        api = &Recognition::api();
    } catch (const std::exception& e) {
        throw Failure{exit_receipt, e.what()};
    }
    if (arguments.photo)
        return read_photo(*api, arguments, receipt);
    const RecognitionOutcome recognised = api->recognise_text(receipt, nullptr);
    if (recognised.status != RecognitionStatus::ok)
        throw recognition_failure(receipt, recognised.message);
    ReceiptInput input;
    input.text = receipt_text(recognised.text, receipt);
    const QrCodeOutcome code = api->read_qr_code(receipt);
    if (code.ok)
        input.code_total = code_total(code.code);
    return input;
}

// The store modules to read receipts with: one file, or every module of a
// directory that loads, in file-name order.
struct Modules {
    bool from_directory = false;
    ModuleSet set;
};

StoreModule load_module(const std::string& path) {
    // The module loader reads a file it cannot open as empty JSON; the
    // system's reason tells the user more.
    open_file(path, exit_module, "store module");
    try {
        return StoreModule(path);
    } catch (const std::exception& e) {
        throw Failure{exit_module,
                      "bad store module \"" + path + "\": " + module_load_problem(e)};
    }
}

Modules load_modules(const std::string& path) {
    Modules modules;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        modules.set.modules.push_back(load_module(path));
        return modules;
    }
    modules.from_directory = true;
    std::vector<std::string> paths;
    try {
        for (const auto& entry : std::filesystem::directory_iterator(path))
            paths.push_back(path + "/" + entry.path().filename().string());
    } catch (const std::filesystem::filesystem_error& e) {
        throw Failure{exit_module,
                      "cannot list the store modules in \"" + path + "\": " + e.code().message()};
    }
    std::sort(paths.begin(), paths.end());
    modules.set = load_store_modules(paths);
    if (modules.set.modules.empty())
        throw Failure{exit_module,
                      "no store module in \"" + path + "\" loads" +
                          (paths.empty() ? std::string(": the directory is empty") : "")};
    return modules;
}

std::string display_name(const StoreModule& module) {
    return to_utf8(module.get_name());
}

// What one receipt came to: its goods and the lines that go to standard error
// after them, or a failure.
struct Outcome {
    std::optional<Failure> failure;
    Check check;
    std::vector<std::string> notes;
    bool mismatch = false;
};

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

Failure module_fails(const StoreModule& module, const std::string& receipt,
                     const std::exception& e) {
    std::string where;
    if (const std::optional<PatternProblem> problem = pattern_problem(e))
        where = "in " + problem->member + ": ";
    return Failure{exit_parse, "store module \"" + module.get_path() + "\" fails on receipt \"" +
                                   receipt + "\": " + where + e.what()};
}

// The reading of `text` with the module that fits it best, and which one that is.
std::pair<Evaluation, const StoreModule*>
best_evaluation(const Modules& modules, const ReceiptInput& input, const std::string& receipt) {
    if (!modules.from_directory) {
        const StoreModule& module = modules.set.modules.front();
        Evaluation evaluation;
        try {
            evaluation = evaluate(module, input.text, input.code_total);
        } catch (const std::exception& e) {
            throw module_fails(module, receipt, e);
        }
        return {std::move(evaluation), &module};
    }
    std::optional<ModuleChoice> choice =
        choose_module(modules.set.modules, input.text, input.code_total);
    if (!choice)
        throw Failure{exit_no_goods, "no store module finds goods in receipt \"" + receipt + "\""};
    return {std::move(choice->evaluation), &modules.set.modules[choice->index]};
}

Outcome read_one(const Arguments& arguments, const Modules& modules, const std::string& receipt) {
    Outcome outcome;
    try {
        const ReceiptInput input = read_receipt(arguments, receipt);
        auto [evaluation, module] = best_evaluation(modules, input, receipt);
        if (evaluation.reading.goods.empty())
            throw Failure{exit_no_goods, "no goods found in receipt \"" + receipt +
                                             "\" with store module \"" + module->get_path() +
                                             "\" (body: " + match_counts(evaluation.reading) + ")"};
        for (const std::string* problem : {&evaluation.sum_problem, &evaluation.total_problem}) {
            if (!problem->empty())
                throw Failure{exit_parse, "store module \"" + module->get_path() +
                                              "\" fails on receipt \"" + receipt +
                                              "\": " + *problem};
        }
        outcome.check = evaluation.check();
        outcome.notes = input.notes;
        if (modules.from_directory)
            outcome.notes.push_back("read with \"" + display_name(*module) + "\" (" +
                                    module->get_path() + "): " + describe_fit(evaluation));
        const TotalCheck total = evaluation.total();
        outcome.notes.push_back(total.describe());
        const LineCheck& lines = evaluation.lines;
        if (lines.available() && !lines.counts_agree())
            outcome.notes.push_back(lines.describe() + "; the lines are not checked");
        for (const LineMismatch& m : lines.mismatches())
            outcome.notes.push_back(LineCheck::describe(m) + " (does not add up)");
        outcome.mismatch = !total.adds_up() || !lines.consistent();
    } catch (const Failure& failure) {
        outcome.failure = failure;
    } catch (const std::exception& e) {
        outcome.failure = Failure{exit_output, "receipt \"" + receipt + "\": " + e.what()};
    }
    return outcome;
}

// Reads every receipt, up to `jobs` at a time; the outcomes stay in argument order.
std::vector<Outcome> read_all_receipts(const Arguments& arguments, const Modules& modules) {
    std::vector<Outcome> outcomes(arguments.receipts.size());
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers =
        std::min<std::size_t>(arguments.jobs != 0 ? arguments.jobs : hardware, outcomes.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < outcomes.size(); i = next++)
            outcomes[i] = read_one(arguments, modules, arguments.receipts[i]);
    };
    // The engine parallelises each recognition itself; photos recognised side
    // by side would oversubscribe the cores, so each engine gets one. This must
    // be set before the recognition library is loaded, and a user's own
    // setting stands.
    if (arguments.image && workers > 1)
        setenv("OMP_THREAD_LIMIT", "1", 0);
    if (workers <= 1) {
        work();
        return outcomes;
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers; ++i)
        threads.emplace_back(work);
    for (std::thread& t : threads)
        t.join();
    return outcomes;
}

// Library messages may span lines; a diagnostic is always one line.
std::string one_line(std::string message) {
    for (char& c : message) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return message;
}

void say(const std::string& message) {
    std::cerr << program << ": " << one_line(message) << std::endl;
}

std::string csv_of(Check& check, bool header, bool total) {
    std::ostringstream text;
    OutputOptions options = default_output_options(header, total);
    write_check_csv(text, check, options);
    return text.str();
}

// Several receipts: a first column names each record's receipt.
void write_receipts_csv(std::ostream& out, const Arguments& arguments,
                        std::vector<Outcome>& outcomes) {
    if (arguments.header) {
        Check none;
        out << csv_field("Receipt") << ',' << csv_of(none, true, false);
    }
    double total = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].failure)
            continue;
        const std::string receipt = csv_field(arguments.receipts[i]);
        for (const Goods& goods : outcomes[i].check.get_goods()) {
            Check line;
            line.add_goods(goods);
            out << receipt << ',' << csv_of(line, false, false);
        }
        total += outcomes[i].check.calculae_total_price();
    }
    if (arguments.total)
        out << csv_field("Total: " + csv_number(total));
}

int run(int argc, char** argv) {
    const Arguments arguments = parse_arguments(argc, argv);
    if (arguments.help) {
        std::cout << help_text << std::flush;
        return std::cout ? exit_ok : exit_output;
    }

    const Modules modules = load_modules(arguments.module);
    const std::vector<ModuleSet::Skipped>& skipped = modules.set.skipped;
    if (!skipped.empty()) {
        std::string list;
        for (const ModuleSet::Skipped& s : skipped)
            list += (list.empty() ? "" : "; ") + std::filesystem::path(s.path).filename().string() +
                    " (" + s.problem + ")";
        say("skipped " + std::to_string(skipped.size()) +
            (skipped.size() == 1 ? " store module that does not load: "
                                 : " store modules that do not load: ") +
            list);
    }

    std::vector<Outcome> outcomes = read_all_receipts(arguments, modules);
    const bool several = outcomes.size() > 1;
    if (!several && outcomes.front().failure)
        throw *outcomes.front().failure;

    if (several)
        write_receipts_csv(std::cout, arguments, outcomes);
    else
        std::cout << csv_of(outcomes.front().check, arguments.header, arguments.total);
    std::cout.flush();
    if (!std::cout)
        throw Failure{exit_output, "cannot write to standard output"};

    int code = exit_ok;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& outcome = outcomes[i];
        const std::string prefix = several ? "\"" + arguments.receipts[i] + "\": " : "";
        int receipt_code = exit_ok;
        if (outcome.failure) {
            say(outcome.failure->message);
            receipt_code = outcome.failure->code;
        } else {
            for (const std::string& note : outcome.notes)
                say(prefix + note);
            if (arguments.check && outcome.mismatch)
                receipt_code = exit_mismatch;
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
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        say(failure.message);
        return failure.code;
    } catch (const std::exception& e) {
        say(e.what());
        return exit_output;
    }
}
