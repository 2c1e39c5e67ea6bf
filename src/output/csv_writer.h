#pragma once

#include "check/check.h"
#include "output/output_options.h"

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
// With rounding to kopecks, prices and line totals have two decimals and
// quantities three, rounded half away from zero, in the locale's decimal
// separator; the total line is then the sum of the rounded line totals, as
// the register prints it.
void write_check_csv(std::ostream& out, Check& check, OutputOptions& options);

// One field as the writer quotes it: RFC 4180 quotes around a field that holds
// a comma, a double quote, CR or LF, its quotes doubled.
std::string csv_field(const std::string& text);
// A number as the writer spells it: "%f" under the process's numeric locale.
std::string csv_number(double value);

// The five columns that the export dialog offers by default, at positions 1 to 5.
OutputOptions default_output_options(bool print_header, bool print_total);
