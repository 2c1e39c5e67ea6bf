#pragma once

#include "check/check.h"
#include "output/output_options.h"

#include <optional>
#include <ostream>
#include <string>

// Writes the receipt as comma-separated text: the header line when asked for,
// one record per goods record and the total line when asked for, without a
// line feed after it. Every header line and record holds its fields in column
// order, separated by commas, and ends with one line feed. The columns of
// `options` are first sorted in place by ascending position; columns with
// equal positions keep their order, whatever the positions are. A field
// holding a comma, a double quote, CR or LF is quoted, its quotes doubled.
//
// Numbers are written as "%f" writes them under the process's numeric locale.
// A goods line's total is its price times its quantity rounded to the kopeck,
// half away from zero, as the register prints it, and the total line is the
// sum of those; with exact products they are the plain product and the plain
// sum. The net weight is in kilograms (see net_weight_kg), empty where the
// receipt does not tell it. Names and header texts are written as
// spreadsheet_text gives them, unless exact names are asked for.
void write_check_csv(std::ostream& out, Check& check, OutputOptions& options);

// One field as the writer quotes it: RFC 4180 quotes around a field that holds
// a comma, a double quote, CR or LF, its quotes doubled.
std::string csv_field(const std::string& text);
// A text field that a spreadsheet shows rather than runs: one that begins
// with "=", "+", "-", "@", a tab or CR gets a leading "'", the common safe
// form of such fields in files opened in spreadsheets; any other as it is.
std::string spreadsheet_text(const std::string& text);
// A number as the writer spells it: "%f" under the process's numeric locale.
std::string csv_number(double value);

// A goods line's total as the writer spells it: rounded to the kopeck, or
// with `exact_products` the plain product. A product that is not finite or
// beyond any sum of money is written as it is.
std::string line_total_text(const Goods& goods, bool exact_products);

// What the total line says: "Total: " and the sum of the line totals as they
// are written, goods line by goods line, over one receipt or several.
class WrittenTotal {
public:
    explicit WrittenTotal(bool exact_products);

    void add(const Goods& goods);
    void add(const Check& check);
    std::string text() const;

private:
    void add_rounded(const Goods& goods);

    bool exact;
    // The sum of the plain products, left to right, as it always was.
    double products = 0;
    // Whole kopecks add up exactly; no value once a line could not be rounded.
    std::optional<long long> kopecks = 0;
    // The sum of what the lines say, for a receipt with a line out of range.
    double written = 0;
};

// The five columns that the export dialog offers by default, at positions 1 to 5.
OutputOptions default_output_options(bool print_header, bool print_total);
