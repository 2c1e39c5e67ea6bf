#pragma once

#include <optional>
#include <string>
#include <vector>

// The goods a reading must find in a receipt of tests/data, as its
// NAME.expected.csv lists them.
struct ExpectedGoods {
    std::string name;
    double price_per_unit;
    double quantity;
    // The sum printed on the goods line, where the expected list gives it.
    std::optional<long long> sum_kopecks = std::nullopt;
};

// Splits CSV text (RFC 4180) into records of fields: a field in double quotes
// may hold commas, line ends and doubled quotes; records end with CR LF or LF.
std::vector<std::vector<std::string>> read_csv(const std::string& text);

// A number of an expected list, in the C locale; a failure when it is none.
double number(const std::string& text);

// `receipt`.expected.csv in tests/data (receipt "receipts/dixy"): a header
// line, then name, price, quantity and, in the newer lists, the line's
// printed sum.
std::vector<ExpectedGoods> expected_goods(const std::string& receipt);
