/*
 * Turns the command line into an Arguments value and holds the help text. One pass sorts the
 * arguments into flags, a job count and positional ones; the rules that need the whole command
 * line are checked after it, so options may stand before, between or after the file names. The
 * first positional argument is the module and the rest are receipts, in the order given. Whatever
 * breaks a rule is thrown as a Failure with exit_usage.
 */
#include "cli/options.h"

#include <algorithm>
#include <exception>

// A raw string: line breaks and indentation are shown just as they stand here, and a closing
// parenthesis directly followed by a double quote would end it. The text repeats values that the
// code holds elsewhere, such as the numbers of ExitCode and the 120 s of default_photo_time_limit,
// so a change to those has to be made here too.
const char* const help_text =
    R"(Usage: sumtrail-parse [--header] [--total] [--exact] [--exact-names] [--image] [--photo] [--text] [--check] [--jobs N] MODULE.json|DIR|auto RECEIPT...

Parses each RECEIPT with the store module MODULE.json and prints the goods as
comma-separated text to standard output, exactly as sumtrail's export dialog
writes them with its default columns: Name, Price, Quantity, Net weight,
Total price. RECEIPT is a UTF-8 text file, or "-" for standard input (once).

Given a directory DIR in place of MODULE.json, it tries every store module in
it on each receipt and uses the one whose goods add up to the receipt's own
total, else the one whose goods lines all add up to their printed sums, else
the one that finds the most goods (ties: the first by file name), and names it
on standard error. For a receipt that no module reads it says, one line per
module, what each found (how many names, prices and quantities, whether the
start or end pattern found nothing) or how it failed, and reads the receipt
automatically, which it says there too.

Given "auto" in place of MODULE.json, every receipt is read automatically:
without a store module, its goods lines are found by their own arithmetic
(the unit price times the quantity is the line's sum) in whatever layout the
register printed them. A line that looks like a goods line but whose numbers
do not add up is never a goods line: it is named on standard error as a line
not read, with its line number. Lines that print no unit price are kept only
when the goods then add up to the receipt's total.

With several receipts the CSV gets a first column "Receipt" (the file name as
given), at most one header line and at most one total line (the sum of all),
in the order of the arguments. A receipt that fails is named with its reason
on standard error and the others still come out.

Options:
  --header   start with the header line
  --total    end with the line "Total: " and the receipts' total
  --exact    write each goods line's total as the plain product of its price
             and quantity (316.920750), and the total line as their sum; by
             default a line's total is rounded to the kopeck, half away from
             zero, as the register prints it (316.920000), and the total line
             is the sum of those
  --exact-names
             write names and file names exactly as they are; by default one
             that begins with "=", "+", "-", "@", a tab or a carriage return
             gets a leading "'", so that a spreadsheet shows it rather than
             running it as a formula
  --image    each RECEIPT is a photo of the receipt; its text is recognised as
             on sumtrail's image page (tesseract, Russian language data)
  --photo    each RECEIPT is a phone photo of the receipt, read in receipt
             photo mode (implies --image): the paper found and straightened,
             the lighting flattened, several readings of which the store
             module's arithmetic picks the best, and numbers that recognition
             confused repaired by each goods line's arithmetic; each line
             is taken from the reading in which its own arithmetic adds up
  --text     with --image or --photo: print the text recognised in each
             photo, as sumtrail's image page shows it (repaired in receipt
             photo mode), instead of the goods; with several photos, each
             text follows a line "==> PHOTO <=="
  --check    exit with code 7 when the goods do not add up to the receipt's
             own total, or a goods line not to its printed sum, and with
             code 8 when they cannot be checked: no total is known (no QR
             code, no total line found)
  --jobs N   recognise up to N photos at a time (default: the number of cores)
  --help     show this help and exit
  --         end of options (for a file name that begins with "-")

Limits: a receipt text of more than 16 MB, a store module of more than 1 MB,
a photo file of more than 256 MB or 50 megapixels, a JPEG of more than 1000
scans, and a named pipe or device given as a file are refused with a message
(standard input is read up to the bound of a text). A photo still being read after 120 s is stopped with an error for
it; the environment variable SUMTRAIL_PHOTO_SECONDS gives another time.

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
     regular expression, or a price or quantity match is not a number; or
     a sum or total match is not a number, in which case the goods are
     printed all the same, unchecked, as the window shows them
  5  the receipt cannot be read: missing or unreadable file, text that is not
     UTF-8, or an image that cannot be loaded or recognised
  6  no goods found: the patterns match nothing in the receipt's body, or the
     numbers of names, prices and quantities differ
  7  with --check: the goods were printed, but they do not add up to the
     receipt's own total, or a goods line does not add up to its sum
  8  with --check: the goods were printed, but nothing checks them: the
     receipt's own total is not known (no QR code total, and the store
     module finds no total line)

Every failure is one line on standard error; with one receipt nothing is
printed on standard output then.
)";

// The word is kept unchanged in Arguments::module and compared as a whole string when a photo is
// read, where it is replaced by an empty module path. A path such as "./auto" is a different
// string and does not match it.
const char* const automatic_module = "auto";

namespace {

// Accepts a number only if the whole text was used up. For "4x", stoul returns 4 but sets end to 1
// while the size is 2, so it is refused. A result is thus 1 to 1024, which leaves the 0 in
// Arguments::jobs to mean that no --jobs was given.
unsigned read_jobs(const std::string& text) {
    std::size_t end = 0;
    unsigned long jobs = 0;
    try {
        jobs = std::stoul(text, &end);
    } catch (const std::exception&) {
        // Text without a number, an empty one included, and a number too large for unsigned long
        // both end up here; 0 marks them as unread for the test below.
        end = 0;
    }
    // The upper bound also catches "-1", which stoul accepts and wraps round to a huge value.
    if (end == 0 || end != text.size() || jobs == 0 || jobs > 1024)
        throw Failure{exit_usage, "--jobs needs a number from 1 to 1024, not \"" + text + "\""};
    // At most 1024 by now, so narrowing loses nothing.
    return static_cast<unsigned>(jobs);
}

} // namespace

// When help is set in the result, module and receipts are still empty and the file rules were not
// checked, so a caller has to look at help first.
Arguments parse_arguments(int argc, char** argv) {
    Arguments arguments;
    std::vector<std::string> positional;
    // Set by the first "--"; from then on everything is positional, even a second "--" or a name
    // such as "--total".
    bool options_end = false;
    // The index also moves inside the loop, when "--jobs" takes the next argument as its number.
    // It takes whatever stands there: in "--jobs --total" the number is "--total", which read_jobs
    // refuses. The bare "--jobs" branch further down is reached only when nothing follows. If the
    // option is repeated, the last number counts.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" begins like an option but stands for standard input, so it has to be picked
        // out before the option names are compared. An empty argument counts as positional too.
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
        else if (argument == "--text")
            arguments.text = true;
        else if (argument == "--check")
            arguments.check = true;
        else if (argument == "--exact")
            arguments.exact = true;
        else if (argument == "--exact-names")
            arguments.exact_names = true;
        else if (argument == "--jobs" && i + 1 < argc)
            arguments.jobs = read_jobs(argv[++i]);
        else if (argument.rfind("--jobs=", 0) == 0)
            arguments.jobs = read_jobs(argument.substr(7));
        else if (argument == "--jobs")
            throw Failure{exit_usage, "--jobs needs a number; see --help"};
        else
            throw Failure{exit_usage, "unknown option \"" + argument + "\"; see --help"};
    }
    // Help needs no files, so it returns before they are counted. The loop has run to its end by
    // then, so an unknown option or a bad job count beside --help still throws.
    if (arguments.help)
        return arguments;
    // Past this test there is a module and at least one receipt, which the indexing and the
    // iterator arithmetic below rely on.
    if (positional.size() < 2)
        throw Failure{exit_usage,
                      "expected MODULE.json (or a directory) and RECEIPT, got " +
                          std::to_string(positional.size()) +
                          (positional.size() == 1 ? " file argument" : " file arguments") +
                          "; see --help"};
    arguments.module = positional[0];
    arguments.receipts.assign(positional.begin() + 1, positional.end());
    // Counted among the receipts only; a "-" in the module's place is not included.
    const auto stdin_count =
        std::count(arguments.receipts.begin(), arguments.receipts.end(), std::string("-"));
    // --photo sets image as well, so this one test covers both options, and photo then decides
    // which of them the message names.
    if (arguments.image && stdin_count > 0)
        throw Failure{exit_usage, std::string(arguments.photo ? "--photo" : "--image") +
                                      " needs the path of an image file, not \"-\""};
    if (arguments.text && !arguments.image)
        throw Failure{exit_usage, "--text needs --image or --photo: it prints what recognition "
                                  "reads in a photo"};
    // Standard input is a single stream: a second reading would find it already used up. With
    // photos even one "-" was refused above, so this concerns text receipts.
    if (stdin_count > 1)
        throw Failure{exit_usage, "standard input \"-\" can be read only once"};
    return arguments;
}
