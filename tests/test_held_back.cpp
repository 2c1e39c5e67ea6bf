// The fixtures of tests/data/held-back, written after net weights and the
// rounding of line totals were finished (see the README there).
#include "check/check.h"
#include "check/receipt_date.h"
#include "check/total_check.h"
#include "goods/net_weight.h"
#include "output/csv_writer.h"
#include "parser/module.h"
#include "reading/receipt_reader.h"
#include "utils/utils.h"

#include "support/export_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// at() throws std::out_of_range for a name the map lacks, so a misspelt unit in the table fails
// the test instead of passing for none.
QuantityUnit unit_named(const std::string& name) {
    const std::map<std::string, QuantityUnit> units = {{"none", QuantityUnit::none},
                                                       {"pieces", QuantityUnit::pieces},
                                                       {"packs", QuantityUnit::packs},
                                                       {"kilograms", QuantityUnit::kilograms},
                                                       {"grams", QuantityUnit::grams},
                                                       {"litres", QuantityUnit::litres},
                                                       {"millilitres", QuantityUnit::millilitres},
                                                       {"metres", QuantityUnit::metres}};
    return units.at(name);
}

TEST(HeldBack, NetWeightsOfNamesTheRuleWasNotWrittenAgainst) {
    const std::vector<std::vector<std::string>> table =
        read_csv_records(test_data("held-back/net-weights.csv"));
    // Row 0 is skipped as the heading and the loop starts at 1; a table with nothing below it
    // would otherwise pass without checking a single name.
    ASSERT_GT(table.size(), 1u);
    for (std::size_t i = 1; i < table.size(); ++i) {
        const std::vector<std::string>& row = table[i];
        SCOPED_TRACE(row[0]);
        // The columns are the name of the goods, the quantity, its unit and the expected weight in
        // kilograms.
        const std::optional<double> kilograms =
            net_weight_kg(row[0], std::stod(row[1]), unit_named(row[2]));
        // An empty fourth column means that no weight may be derived. GoogleTest evaluates the
        // message only on failure, and this comparison fails only when there is a value to
        // dereference.
        if (row[3].empty()) {
            EXPECT_EQ(kilograms, std::nullopt) << *kilograms;
        } else {
            ASSERT_TRUE(kilograms.has_value());
            EXPECT_NEAR(*kilograms, std::stod(row[3]), 1e-9);
        }
    }
}

// Every line total written is the sum the register printed beside it, and the
// total line is the receipt's total.
TEST(HeldBack, AReceiptOfWeighedGoodsIsWrittenWithTheRegistersSums) {
    // The figures compared below have a decimal point, which the numeric locale would otherwise
    // decide.
    ScopedLocale locale(LC_NUMERIC, "C");
    const ReceiptText text{from_utf8(read_file(test_data("held-back/weighed-goods.txt"))),
                           std::nullopt};
    const ReceiptResult result =
        read_receipt_text(text, StoreChoice::one(StoreModule(std::string(SUMTRAIL_SAMPLE_MODULES) +
                                                             "/common-layout.json")));
    // The loop below indexes ten lines unchecked, so a wrong count has to end the test here.
    ASSERT_EQ(result.lines.size(), 10u);
    EXPECT_EQ(result.verdict(), Verdict::adds_up);
    Check check = result.check();
    OutputOptions options = default_output_options(false, true);
    std::ostringstream written;
    write_check_csv(written, check, options);

    TempHome dir;
    const std::string path = dir.path() + "/weighed.csv";
    write_file(path, written.str());
    const std::vector<std::vector<std::string>> records = read_csv_records(path);
    // Ten lines of goods and one total line: no heading record comes first, so record i belongs to
    // line i.
    ASSERT_EQ(records.size(), 11u);
    const char* const weights[] = {"1.287000", "0.845000", "1.105000", "2.415000", "0.185000",
                                   "0.700000", "0.613000", "2.000000", "1.355000", "0.455000"};
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(records[i][0]);
        ASSERT_TRUE(result.lines[i].sum_kopecks.has_value());
        // The file carries six decimals where a sum in kopecks has two, hence the four zeros: a
        // sum of 45.50 is expected as 45.500000.
        EXPECT_EQ(records[i][4], format_kopecks(*result.lines[i].sum_kopecks) + "0000");
        EXPECT_EQ(records[i][3], weights[i]);
    }
    EXPECT_EQ(records[10], std::vector<std::string>{"Total: 3203.820000"});
    // And the file proposed for it is named after the day it prints.
    ASSERT_TRUE(printed_date(text.text).has_value());
    EXPECT_EQ(iso_date(*printed_date(text.text)), "2024-09-12");
}

} // namespace
