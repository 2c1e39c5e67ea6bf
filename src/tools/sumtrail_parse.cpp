// sumtrail-parse: parses one receipt with one store module and prints the CSV
// that the export dialog writes with its default columns. It is the module
// author's test bench and the way to convert receipts in a script.

#include "check/check.h"
#include "check/receipt_code.h"
#include "check/total_check.h"
#include "image/checkimage.h"
#include "image/qrcode.h"
#include "output/csv_writer.h"
#include "output/output_options.h"
#include "parser/module.h"
#include "parser/parser.h"
#include "utils/utils.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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
    R"(Usage: sumtrail-parse [--header] [--total] [--image] [--check] MODULE.json RECEIPT

Parses the receipt RECEIPT with the store module MODULE.json and prints the
goods as comma-separated text to standard output, exactly as sumtrail's export
dialog writes them with its default columns: Name, Price, Quantity, Net weight,
Total price. RECEIPT is a UTF-8 text file, or "-" for standard input.

Options:
  --header   start with the header line
  --total    end with the line "Total: " and the receipt's total
  --image    RECEIPT is a photo of the receipt; its text is recognised as on
             sumtrail's image page (tesseract, Russian language data)
  --check    exit with code 7 when the goods do not add up to the receipt's
             own total
  --help     show this help and exit
  --         end of options (for a file name that begins with "-")

The text is taken as sumtrail's text editor hands it over: every kind of line
end becomes a line feed and a no-break space a blank. Numbers are read and
written under the locale of the environment, as in sumtrail itself.

After the goods, one line on standard error says how many goods lines there
are, their total, and whether they add up to the total the receipt itself
states: for a photo, the one in its QR code; else the one the module's
optional "check_total_regex" finds in the text. Each line's total is rounded
to the kopeck first, as registers print it.

Exit codes:
  0  the goods were printed
  1  standard output could not be written, or another unexpected failure
  2  wrong usage: unknown option, missing or extra arguments
  3  bad store module: the file cannot be read, is not JSON, or lacks one of
     its six string members
  4  the module does not work on this receipt: a pattern is not a valid
     regular expression, or a price or quantity match is not a number
  5  the receipt cannot be read: missing or unreadable file, text that is not
     UTF-8, or an image that cannot be loaded or recognised
  6  no goods found: the patterns match nothing in the receipt's body, or the
     numbers of names, prices and quantities differ
  7  with --check: the goods were printed, but they do not add up to the
     receipt's own total

Every failure is one line on standard error; nothing is printed on standard
output then.
)";

// A failure with its exit code, caught once in main.
struct Failure {
    int code;
    std::string message;
};

struct Arguments {
    bool help = false;
    bool header = false;
    bool total = false;
    bool image = false;
    bool check = false;
    std::string module;
    std::string receipt;
};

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
        else if (argument == "--check")
            arguments.check = true;
        else
            throw Failure{exit_usage, "unknown option \"" + argument + "\"; see --help"};
    }
    if (arguments.help)
        return arguments;
    if (positional.size() != 2)
        throw Failure{exit_usage, "expected MODULE.json and RECEIPT, got " +
                                      std::to_string(positional.size()) +
                                      " file arguments; see --help"};
    arguments.module = positional[0];
    arguments.receipt = positional[1];
    if (arguments.image && arguments.receipt == "-")
        throw Failure{exit_usage, "--image needs the path of an image file, not \"-\""};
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
std::wstring receipt_text(const std::string& bytes, const std::string& path) {
    std::wstring text;
    try {
        text = from_utf8(bytes);
    } catch (const std::exception& e) {
        throw Failure{exit_receipt, "receipt \"" + path + "\" is not UTF-8 text: " + e.what()};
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

std::wstring read_receipt(const Arguments& arguments) {
    if (!arguments.image && arguments.receipt == "-")
        return receipt_text(read_all(stdin, arguments.receipt), arguments.receipt);
    if (!arguments.image) {
        const File file = open_file(arguments.receipt, exit_receipt, "receipt");
        return receipt_text(read_all(file.get(), arguments.receipt), arguments.receipt);
    }
    // A file that cannot be opened gets the system's reason, and the image
    // loader no warning of its own on standard error.
    open_file(arguments.receipt, exit_receipt, "receipt image");
    std::string recognised;
    try {
        recognised = CheckImage(arguments.receipt).parse_text();
    } catch (const std::exception& e) {
        throw Failure{exit_receipt, e.what()};
    }
    return receipt_text(recognised, arguments.receipt);
}

// Which of the six members is wrong, for a module whose loading failed; the
// JSON reader's type error does not name it.
std::string member_problem(const std::string& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        const nlohmann::json document = nlohmann::json::parse(in, nullptr, true, false);
        if (!document.is_object())
            return " (the top-level value is not an object)";
        for (const char* key : {"name", "goods_name_regex", "goods_price_regex",
                                "goods_quantity_regex", "check_start_regex", "check_end_regex"}) {
            if (!document.contains(key))
                return std::string(" (member \"") + key + "\" is missing)";
            if (!document[key].is_string())
                return std::string(" (member \"") + key + "\" is not a string)";
        }
        if (document.contains("check_total_regex") && !document["check_total_regex"].is_string())
            return " (member \"check_total_regex\" is not a string)";
    } catch (const std::exception&) {
        // The loader's own message says what is wrong with the text.
    }
    return {};
}

// The pattern that does not compile, found by scanning an empty text with each
// one, since the engine's message does not name it.
std::string failing_pattern(const std::string& module_path) {
    try {
        const StoreModule module(module_path);
        std::wstring empty;
        const std::vector<std::pair<const char*, std::function<void()>>> probes = {
            {"check_start_regex or check_end_regex", [&] { module.trim_check(empty); }},
            {"goods_name_regex", [&] { module.parse_name(empty); }},
            {"goods_price_regex", [&] { module.parse_price(empty); }},
            {"goods_quantity_regex", [&] { module.parse_quantity(empty); }},
        };
        for (const auto& [members, probe] : probes) {
            try {
                probe();
            } catch (const std::exception&) {
                return std::string("in ") + members + ": ";
            }
        }
    } catch (const std::exception&) {
        // The module loaded a moment ago; without it there is nothing to name.
    }
    return {};
}

// How many names, prices and quantities the module finds in the body, to tell
// the module's author which pattern is off.
std::string match_counts(const std::string& module_path, std::wstring text) {
    try {
        const StoreModule module(module_path);
        module.trim_check(text);
        return std::to_string(module.parse_name(text).size()) + " names, " +
               std::to_string(module.parse_price(text).size()) + " prices, " +
               std::to_string(module.parse_quantity(text).size()) + " quantities";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The total the receipt itself states, in kopecks: a photo's QR code first,
// then the module's printed-total pattern.
std::optional<long long> receipt_total(const Arguments& arguments, const Parser& parser,
                                       const std::wstring& text) {
    if (arguments.image) {
        try {
            if (const std::optional<std::string> code = read_qr_code(arguments.receipt))
                return ReceiptCode::parse(*code).total_kopecks;
        } catch (const std::exception&) {
            // A code that is not a receipt's says nothing of its total.
        }
    }
    try {
        if (const std::optional<double> printed = parser.printed_total(text))
            return to_kopecks(*printed);
    } catch (const std::exception& e) {
        throw Failure{exit_parse, "store module \"" + arguments.module + "\" fails on receipt \"" +
                                      arguments.receipt +
                                      "\": in check_total_regex: " + std::string(e.what())};
    }
    return std::nullopt;
}

int run(int argc, char** argv) {
    const Arguments arguments = parse_arguments(argc, argv);
    if (arguments.help) {
        std::cout << help_text << std::flush;
        return std::cout ? exit_ok : exit_output;
    }

    Parser parser;
    // The module loader reads a file it cannot open as empty JSON; the
    // system's reason tells the user more.
    open_file(arguments.module, exit_module, "store module");
    try {
        parser.set_module(arguments.module);
    } catch (const std::exception& e) {
        throw Failure{exit_module, "bad store module \"" + arguments.module + "\": " +
                                       std::string(e.what()) + member_problem(arguments.module)};
    }

    const std::wstring text = read_receipt(arguments);

    std::vector<Goods> goods;
    try {
        goods = parser.parse(text);
    } catch (const std::exception& e) {
        throw Failure{exit_parse, "store module \"" + arguments.module + "\" fails on receipt \"" +
                                      arguments.receipt + "\": " +
                                      failing_pattern(arguments.module) + std::string(e.what())};
    }
    if (goods.empty())
        throw Failure{exit_no_goods, "no goods found in receipt \"" + arguments.receipt +
                                         "\" with store module \"" + arguments.module +
                                         "\" (body: " + match_counts(arguments.module, text) + ")"};

    Check check;
    for (const Goods& g : goods)
        check.add_goods(g);
    const TotalCheck total(check, receipt_total(arguments, parser, text));
    OutputOptions options = default_output_options(arguments.header, arguments.total);
    write_check_csv(std::cout, check, options);
    std::cout.flush();
    if (!std::cout)
        throw Failure{exit_output, "cannot write to standard output"};
    std::cerr << program << ": " << total.describe() << std::endl;
    return arguments.check && !total.adds_up() ? exit_mismatch : exit_ok;
}

// Library messages may span lines; a failure is always one line.
std::string one_line(std::string message) {
    for (char& c : message) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return message;
}

} // namespace

int main(int argc, char** argv) {
    // The same numeric locale as the window, which takes it from the environment.
    std::setlocale(LC_ALL, "");
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        std::cerr << program << ": " << one_line(failure.message) << std::endl;
        return failure.code;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << one_line(e.what()) << std::endl;
        return exit_output;
    }
}
