/*
 * Loads the list of goods a test expects from a CSV file. expected_goods reads the file, splits it
 * with read_csv, and turns each row after the header into an ExpectedGoods by way of number.
 * Malformed numbers, headers and rows are reported as test failures, not exceptions, so one run
 * can show several of them.
 */
#include "support/expected_goods.h"

#include "check/total_check.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

// Goes through the text once, with `quoted` telling whether commas and line ends are data or
// separators.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote stands for one and must be tested before the closing quote: "a""b"
            // in quotes reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r')
                ++i;
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last record that has no line end. After a final line end both are empty, so no extra
    // record appears.
    if (!field.empty() || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

double number(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // eof() demands that the whole text was read, so "1.5x" fails. EXPECT_TRUE doesn't stop the
    // function, and the value is returned even then.
    EXPECT_TRUE(in.eof() && !in.fail()) << "not a number: " << text;
    return value;
}

std::vector<ExpectedGoods> expected_goods(const std::string& receipt) {
    const auto rows = read_csv(read_file(test_data(receipt + ".expected.csv")));
    std::vector<ExpectedGoods> expected;
    if (rows.empty()) {
        ADD_FAILURE() << "empty expected list for " << receipt;
        return expected;
    }
    const std::vector<std::string> columns = {"name", "price", "quantity"};
    std::vector<std::string> with_sum = columns;
    with_sum.push_back("sum");
    // The header decides whether a fourth column is read; without it `sum_kopecks` stays empty.
    const bool has_sum = rows[0] == with_sum;
    EXPECT_TRUE(has_sum || rows[0] == columns) << "header of the expected list of " << receipt;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].size(), rows[0].size()) << "line " << i + 1 << " of the expected list";
        // EXPECT_EQ only records the failure, so the row must be skipped here, before fields it
        // may lack are indexed.
        if (rows[i].size() != rows[0].size())
            continue;
        ExpectedGoods goods{rows[i][0], number(rows[i][1]), number(rows[i][2])};
        if (has_sum)
            goods.sum_kopecks = to_kopecks(number(rows[i][3]));
        expected.push_back(goods);
    }
    return expected;
}
