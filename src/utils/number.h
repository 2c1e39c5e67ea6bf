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
