#pragma once

#include <string>

// Reads the decimal number at the start of a price or quantity match, in double
// precision and in any locale: leading white space is skipped, then the longest
// prefix of the form [+-]digits[(.|,)digits][(e|E)[+-]digits] is read and the
// rest ignored. Either "." or "," is the decimal separator, since receipts print
// a point while our users' locales use a comma (or the other way round).
//
// Throws std::invalid_argument when the text does not begin with a number and
// std::out_of_range when the value does not fit a double; both name the text.
double parse_decimal(const std::string& text);

// Reads a sum of money as a receipt prints it, for printed totals and goods
// line sums: white space and the signs "=", "≡" and ":" in front of the number
// are skipped, so that a pattern can take in the sign and the blanks of a
// right-aligned column, and a thousands mark "'" (or "’") between digits is
// dropped: " ≡1'714.91" is 1714.91. The rest reads as with parse_decimal.
//
// Throws what parse_decimal throws, naming `text`.
double parse_amount(const std::string& text);
