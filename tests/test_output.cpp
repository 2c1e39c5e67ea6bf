/*
 * Checks the export options, the CSV writer and the running total over receipts. Writer tests fill
 * a Check with goods, take options from default_output_options, adjust them and compare the text
 * of write_check_csv exactly; some also pass that text to expect_reads_back, where an independent
 * CSV reader splits it into records. Writing sorts the column list inside the options, so changes
 * to columns by index belong before the first write. Amounts come in two forms throughout: line
 * totals rounded to the kopeck, which is the default, and exact products on request.
 */
#include "check/check.h"
#include "check/total_check.h"
#include "output/csv_writer.h"
#include "output/output_options.h"
#include "support/export_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Listed in the order default_output_options stores its columns, so one index serves both this
// array and a default column list. The tests also use it as a pointer range, {all_types, all_types
// + 5}, to build a list of the five types.
const ColumnType all_types[] = {ColumnType::goods_name, ColumnType::goods_price_per_unit,
                                ColumnType::goods_quantity, ColumnType::goods_net_weight,
                                ColumnType::goods_total};

// The worked example as the writer always wrote it, with exact products: the
// product 6.125 as it is.
const std::string worked_example = "Name,Price,Quantity,Net weight,Total price\n"
                                   "Bread,89.500000,2.000000,,179.000000\n"
                                   "Apples,12.250000,0.500000,,6.125000\n"
                                   "Total: 185.125000";
// By default the line total is rounded to the kopeck, half away from zero.
const std::string worked_example_rounded = "Name,Price,Quantity,Net weight,Total price\n"
                                           "Bread,89.500000,2.000000,,179.000000\n"
                                           "Apples,12.250000,0.500000,,6.130000\n"
                                           "Total: 185.130000";

// The prices, quantities and products here are exact in binary, so 12.25 * 0.5 is a true half
// kopeck, 6.125. That makes it a test of the rounding rule: half away from zero gives 6.13, where
// half to even would give 6.12.
Check worked_check() {
    Check check;
    check.add_goods(Goods("Bread", 89.5, 2));
    check.add_goods(Goods("Apples", 12.25, 0.5));
    return check;
}

// Names each column after its type's number, so goods_name becomes "c0", and gives them all
// position 1. Later checks rebuild that name from the type to tell an untouched entry from a
// changed one. A type listed twice would end up as one column, since add_or_update_column replaces
// a type already present.
OutputOptions options_of(const std::vector<ColumnType>& types) {
    OutputOptions options;
    for (ColumnType t : types)
        options.add_or_update_column({t, "c" + std::to_string(static_cast<int>(t)), 1});
    return options;
}

// Reports the stored order of the list, not the order of the positions; the two agree only once a
// write has sorted the columns.
std::vector<ColumnType> types_of(OutputOptions& options) {
    std::vector<ColumnType> types;
    for (const Column& c : options.get_columns())
        types.push_back(c.type);
    return types;
}

// The options are passed by reference on purpose: the writer sorts their columns, and a test can
// inspect the new order afterwards.
std::string write_to_string(Check& check, OutputOptions& options) {
    std::ostringstream out;
    write_check_csv(out, check, options);
    return out.str();
}

// --- Export options ---------------------------------------------------------

TEST(OutputOptions, FreshOptionsHoldNothing) {
    OutputOptions options;
    EXPECT_TRUE(options.get_columns().empty());
    EXPECT_EQ(options.get_path(), "");
    EXPECT_FALSE(options.get_print_header());
    EXPECT_FALSE(options.get_print_total());
    EXPECT_EQ(options.get_output_format(), OutputFormat::csv);

    // One flag is changed while the other is read back, so a setter that stored into the wrong
    // flag would show up here.
    options.set_print_header(true);
    EXPECT_TRUE(options.get_print_header());
    EXPECT_FALSE(options.get_print_total());
    options.set_print_total(true);
    options.set_print_header(false);
    EXPECT_FALSE(options.get_print_header());
    EXPECT_TRUE(options.get_print_total());

    options.set_output_format(OutputFormat::plaintext);
    EXPECT_EQ(options.get_output_format(), OutputFormat::plaintext);
    options.set_path("/tmp/a.csv");
    // An empty path is accepted and replaces the earlier one; it is not treated as "leave
    // unchanged".
    options.set_path("");
    EXPECT_EQ(options.get_path(), "");
}

TEST(OutputOptions, CopyDuplicatesEveryField) {
    OutputOptions options = options_of({ColumnType::goods_name});
    options.set_path("/tmp/out.csv");
    options.set_print_total(true);
    OutputOptions copy = options;
    // get_columns gives access to the stored list, so this edit would reach the copy too if the
    // two objects shared their columns.
    options.get_columns()[0].name = "changed";
    options.set_path("/elsewhere");
    EXPECT_EQ(copy.get_columns()[0].name, "c0");
    EXPECT_EQ(copy.get_path(), "/tmp/out.csv");
    EXPECT_TRUE(copy.get_print_total());
}

// 65535, the largest 16-bit unsigned value, is find_column's answer for an absent type. The three
// lookups must agree on it: column_exist is false exactly then, and get_column throws out_of_range
// instead of returning a reference.
TEST(OutputOptions, Lookups) {
    struct Case {
        const char* label;
        std::vector<ColumnType> list;
        ColumnType asked;
        unsigned short index;
    };
    const Case cases[] = {
        {"empty list, name", {}, ColumnType::goods_name, 65535},
        {"empty list, total", {}, ColumnType::goods_total, 65535},
        {"first of five", {all_types, all_types + 5}, ColumnType::goods_name, 0},
        {"last of five", {all_types, all_types + 5}, ColumnType::goods_total, 4},
        {"out of order",
         {ColumnType::goods_quantity, ColumnType::goods_name},
         ColumnType::goods_name,
         1},
        {"absent type",
         {ColumnType::goods_quantity, ColumnType::goods_name},
         ColumnType::goods_net_weight,
         65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OutputOptions options = options_of(c.list);
        EXPECT_EQ(options.find_column(c.asked), c.index);
        EXPECT_EQ(options.column_exist(c.asked), c.index != 65535);
        if (c.index != 65535) {
            // Compares addresses, not values: get_column has to return the stored entry itself,
            // since callers change columns through it.
            EXPECT_EQ(&options.get_column(c.asked), &options.get_columns()[c.index]);
        } else {
            EXPECT_THROW(options.get_column(c.asked), std::out_of_range);
        }
    }
}

TEST(OutputOptions, FindColumnAnswersTheFirstOfTwo) {
    OutputOptions options;
    // Pushed straight into the list because add_or_update_column would replace the first
    // goods_total and never leave two.
    options.get_columns().push_back({ColumnType::goods_total, "a", 1});
    options.get_columns().push_back({ColumnType::goods_total, "b", 2});
    EXPECT_EQ(options.find_column(ColumnType::goods_total), 0);
    EXPECT_EQ(options.get_column(ColumnType::goods_total).name, "a");
}

TEST(OutputOptions, GetColumnIsTheEntryItself) {
    OutputOptions options = options_of({all_types, all_types + 5});
    options.get_column(ColumnType::goods_quantity).position = 9;
    // goods_quantity is the third entry of all_types, hence index 2; the change made through the
    // returned reference must be visible there.
    EXPECT_EQ(options.get_columns()[2].position, 9u);
}

// The type decides between replacing and appending. With goods_name and goods_quantity stored,
// adding goods_price_per_unit lands at index 2 and the length becomes 3; adding goods_quantity to
// the full list overwrites index 2 and the length stays 5.
TEST(OutputOptions, AddOrUpdateReplacesInPlace) {
    struct Case {
        const char* label;
        std::vector<ColumnType> list;
        Column added;
        unsigned short expected_index;
        std::size_t expected_length;
    };
    const Case cases[] = {
        {"new type on an empty list", {}, {ColumnType::goods_total, "T", 5}, 0, 1},
        {"new type is appended",
         {ColumnType::goods_name, ColumnType::goods_quantity},
         {ColumnType::goods_price_per_unit, "P", 2},
         2,
         3},
        {"present type keeps its place",
         {all_types, all_types + 5},
         {ColumnType::goods_quantity, "Amount", 7},
         2,
         5},
        {"present first type", {all_types, all_types + 5}, {ColumnType::goods_name, "N", 0}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OutputOptions options = options_of(c.list);
        options.add_or_update_column(c.added);
        // Stops the test on a wrong length, before the expected index is used to reach into the
        // list.
        ASSERT_EQ(options.get_columns().size(), c.expected_length);
        const Column& stored = options.get_columns()[c.expected_index];
        EXPECT_EQ(stored.type, c.added.type);
        EXPECT_EQ(stored.name, c.added.name);
        EXPECT_EQ(stored.position, c.added.position);
        // The other entries are untouched and keep their order.
        std::vector<ColumnType> expected = c.list;
        // An expected index equal to the old length means the column was appended, so its type
        // joins the expected list; a smaller index means it was replaced and the types stay as
        // they were.
        if (c.expected_index == expected.size())
            expected.push_back(c.added.type);
        EXPECT_EQ(types_of(options), expected);
        for (std::size_t i = 0; i < options.get_columns().size(); ++i) {
            if (i != c.expected_index) {
                // options_of derived these names from the types, so a name that still matches its
                // type shows that the entry was neither overwritten nor mixed with a neighbour.
                EXPECT_EQ(options.get_columns()[i].name,
                          "c" + std::to_string(static_cast<int>(options.get_columns()[i].type)));
            }
        }
    }
}

TEST(OutputOptions, UpdateColumnCopiesAllThreeFields) {
    OutputOptions options = options_of({ColumnType::goods_name, ColumnType::goods_quantity});
    // Replaces the entry at index 1 whatever its type was, so goods_quantity becomes goods_total.
    // The position is the largest 32-bit value, which would not survive storage in a narrower or
    // signed field unchanged.
    options.update_column({ColumnType::goods_total, "Sum", 4294967295u}, 1);
    const Column& stored = options.get_columns()[1];
    EXPECT_EQ(stored.type, ColumnType::goods_total);
    EXPECT_EQ(stored.name, "Sum");
    EXPECT_EQ(stored.position, 4294967295u);
    EXPECT_EQ(options.get_columns().size(), 2u);
}

// remove_column has two overloads, one by index and one by type; by_index picks which of them a
// case calls, and the other field is then ignored. A removal that throws must leave the list as it
// was, which is why the failing cases expect their own input back.
TEST(OutputOptions, Removal) {
    using Types = std::vector<ColumnType>;
    const Types three = {ColumnType::goods_name, ColumnType::goods_price_per_unit,
                         ColumnType::goods_quantity};
    struct Case {
        const char* label;
        Types list;
        bool by_index;
        unsigned short index;
        ColumnType type;
        bool throws;
        Types expected;
    };
    const Case cases[] = {
        {"index in the middle",
         three,
         true,
         1,
         {},
         false,
         {ColumnType::goods_name, ColumnType::goods_quantity}},
        {"first index",
         three,
         true,
         0,
         {},
         false,
         {ColumnType::goods_price_per_unit, ColumnType::goods_quantity}},
        {"last index",
         three,
         true,
         2,
         {},
         false,
         {ColumnType::goods_name, ColumnType::goods_price_per_unit}},
        {"index at the end", three, true, 3, {}, true, three},
        {"index 65535", three, true, 65535, {}, true, three},
        {"index on an empty list", {}, true, 0, {}, true, {}},
        {"present type",
         three,
         false,
         0,
         ColumnType::goods_price_per_unit,
         false,
         {ColumnType::goods_name, ColumnType::goods_quantity}},
        {"absent type", three, false, 0, ColumnType::goods_total, true, three},
        {"type on an empty list", {}, false, 0, ColumnType::goods_name, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OutputOptions options = options_of(c.list);
        if (c.throws) {
            // The overload follows from the argument's type, an unsigned short or a ColumnType, so
            // the two calls cannot be merged into one.
            if (c.by_index)
                EXPECT_THROW(options.remove_column(c.index), std::out_of_range);
            else
                EXPECT_THROW(options.remove_column(c.type), std::out_of_range);
        } else if (c.by_index) {
            options.remove_column(c.index);
        } else {
            options.remove_column(c.type);
        }
        EXPECT_EQ(types_of(options), c.expected);
        // Later entries must move down to close the gap: after index 1 is removed from three
        // columns, goods_quantity is found at 1, no longer at 2.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(options.find_column(c.expected[i]), i);
    }
}

TEST(OutputOptions, UpdateColumnPastTheEndThrows) {
    OutputOptions options = options_of({ColumnType::goods_name});
    // With one column stored, 1 is the first index past the end. 65535 is tried as well because it
    // is what find_column returns for an absent type, so passing that result on unchecked ends in
    // an exception and not in a stray write.
    EXPECT_THROW(options.update_column({ColumnType::goods_total, "T", 5}, 1), std::out_of_range);
    EXPECT_THROW(options.update_column({ColumnType::goods_total, "T", 5}, 65535),
                 std::out_of_range);
    EXPECT_EQ(types_of(options), std::vector<ColumnType>{ColumnType::goods_name});
    EXPECT_EQ(options.get_columns()[0].name, "c0");
}

// --- Writer -----------------------------------------------------------------

TEST(CsvWriter, DefaultOptionsAreTheDialogsDefaults) {
    // The two arguments are the header flag and the total flag, in that order. The calls at the
    // end swap the values, so exchanged arguments would be noticed.
    OutputOptions options = default_output_options(true, false);
    const std::vector<std::string> names = {"Name", "Price", "Quantity", "Net weight",
                                            "Total price"};
    ASSERT_EQ(options.get_columns().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(options.get_columns()[i].type, all_types[i]);
        EXPECT_EQ(options.get_columns()[i].name, names[i]);
        // Default positions count from 1 while the list is indexed from 0.
        EXPECT_EQ(options.get_columns()[i].position, i + 1);
    }
    EXPECT_TRUE(options.get_print_header());
    EXPECT_FALSE(options.get_print_total());
    EXPECT_EQ(options.get_path(), "");
    EXPECT_FALSE(default_output_options(false, true).get_print_header());
    EXPECT_TRUE(default_output_options(false, true).get_print_total());
}

TEST(CsvWriter, WorkedExampleByteForByte) {
    Check check = worked_check();
    OutputOptions options = default_output_options(true, true);
    EXPECT_EQ(write_to_string(check, options), worked_example_rounded);
    options.set_exact_products(true);
    const std::string written = write_to_string(check, options);
    // The lines take 43, 37, 36 and 17 bytes, 133 in all. The first three include their line feed;
    // the total line has none, so a trailing newline would make it 134.
    EXPECT_EQ(written.size(), 133u);
    EXPECT_EQ(written, worked_example);
}

// Describes one combination of header, total line and goods. The three flags vary independently,
// so that a missing part leaves no blank line or stray separator behind.
struct LayoutCase {
    const char* label;
    std::uint32_t positions[5];
    bool header;
    bool total;
    bool with_goods;
    std::string expected;
};

// googletest finds this overload through the argument's namespace and prints the label in failure
// messages, in place of its generic dump of the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

class CsvWriterLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(CsvWriterLayout, WritesTheLines) {
    const LayoutCase& c = GetParam();
    Check check = c.with_goods ? worked_check() : Check();
    OutputOptions options = default_output_options(c.header, c.total);
    // Relies on the fresh default order, in which index i is row i; after a write the same index
    // could name another column.
    for (std::size_t i = 0; i < 5; ++i)
        options.get_columns()[i].position = c.positions[i];
    EXPECT_EQ(write_to_string(check, options), c.expected);
}

const std::string bread = "Bread,89.500000,2.000000,,179.000000\n";
// Holds the rounded 6.13, because the layout cases leave exact products off.
const std::string apples = "Apples,12.250000,0.500000,,6.130000\n";
const std::string header = "Name,Price,Quantity,Net weight,Total price\n";

// The label becomes part of the test's name, so labels within a suite must be unique and made of
// letters, digits and underscores. With no goods the total line still appears if asked for, as
// zero; with nothing asked for, the output is an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWriterLayout,
    testing::Values(
        LayoutCase{"header_only", {1, 2, 3, 4, 5}, true, false, true, header + bread + apples},
        LayoutCase{
            "total_only", {1, 2, 3, 4, 5}, false, true, true, bread + apples + "Total: 185.130000"},
        LayoutCase{"neither", {1, 2, 3, 4, 5}, false, false, true, bread + apples},
        LayoutCase{"no_goods", {1, 2, 3, 4, 5}, true, true, false, header + "Total: 0.000000"},
        LayoutCase{"no_goods_nothing_asked", {1, 2, 3, 4, 5}, false, false, false, ""}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.label); });

TEST(CsvWriter, SortsTheColumnsInPlaceKeepingEqualOnesInOrder) {
    Check check;
    OutputOptions options = default_output_options(true, false);
    // Name and Quantity share position 3, Price and Net weight share 1, and Total price has 2. A
    // stable sort gives Price, Net weight, Total price, Name, Quantity; an unstable one could swap
    // the members of either pair.
    const std::uint32_t positions[] = {3, 1, 3, 1, 2};
    for (std::size_t i = 0; i < 5; ++i)
        options.get_columns()[i].position = positions[i];
    EXPECT_EQ(write_to_string(check, options), "Price,Net weight,Total price,Name,Quantity\n");
    // The new order stays in the caller's options after the write, so later access by index sees
    // the sorted list.
    EXPECT_EQ(types_of(options),
              (std::vector<ColumnType>{ColumnType::goods_price_per_unit,
                                       ColumnType::goods_net_weight, ColumnType::goods_total,
                                       ColumnType::goods_name, ColumnType::goods_quantity}));
}

// Six decimals are written whatever the size of the number: 0.0000004 shows as zero and 1e300
// keeps its full run of digits. The product 1e300 * 1e10 overflows a double and is written as
// "inf", and an infinite price times -1 gives "-inf". The same text is expected in the total line,
// since there is only one line to add.
TEST(CsvWriter, NumbersAsPercentF) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double price;
        double quantity;
        std::string price_text;
        std::string quantity_text;
        std::string total_text;
    };
    const Case cases[] = {
        {-1.5, 2, "-1.500000", "2.000000", "-3.000000"},
        {0.0000004, 1, "0.000000", "1.000000", "0.000000"},
        {1234567.125, 0, "1234567.125000", "0.000000", "0.000000"},
        // Hundreds of digits: a fixed small buffer would cut them off.
        {1e300, 1, std::to_string(1e300), "1.000000", std::to_string(1e300)},
        {1e300, 1e10, std::to_string(1e300), "10000000000.000000", "inf"},
        {inf, -1, "inf", "-1.000000", "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price_text);
        Check check;
        check.add_goods(Goods("x", c.price, c.quantity));
        OutputOptions options = default_output_options(false, true);
        EXPECT_EQ(write_to_string(check, options), "x," + c.price_text + "," + c.quantity_text +
                                                       ",," + c.total_text +
                                                       "\nTotal: " + c.total_text);
    }
}

// --- Line totals as the register printed them ----------------------------------

TEST(CsvWriter, ExactProductsAreOffByDefault) {
    EXPECT_FALSE(OutputOptions().get_exact_products());
    EXPECT_FALSE(default_output_options(true, true).get_exact_products());
}

// Pairs a price and a quantity with the two texts expected for their product. One line per receipt
// lets a single string stand for both the line total and the sum.
struct LineTotalCase {
    const char* label;
    double price;
    double quantity;
    // The line total and the total line's sum, rounded and with exact products.
    std::string rounded;
    std::string exact;
};

void PrintTo(const LineTotalCase& c, std::ostream* os) {
    *os << c.label;
}

class CsvWriterLineTotal : public testing::TestWithParam<LineTotalCase> {};

// The price and the quantity are written as they are either way; only the
// line total and the total line differ.
TEST_P(CsvWriterLineTotal, IsRoundedToTheKopeckUnlessExactProductsAreAskedFor) {
    const LineTotalCase& c = GetParam();
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact products" : "rounded");
        Check check;
        check.add_goods(Goods("x", c.price, c.quantity));
        OutputOptions options = default_output_options(false, true);
        options.set_exact_products(exact);
        const std::string total = exact ? c.exact : c.rounded;
        // Price and quantity go through csv_number here, so only the total text is being judged;
        // their literal form is pinned by NumbersAsPercentF.
        EXPECT_EQ(write_to_string(check, options), "x," + csv_number(c.price) + "," +
                                                       csv_number(c.quantity) + ",," + total +
                                                       "\nTotal: " + total);
    }
}

const double infinity = std::numeric_limits<double>::infinity();

// For 39.99 * 7.925 the product is 316.92075, which rounds down to 316.92; 53.90 * 1.035 is
// 55.7865 and rounds up to 55.79. The double nearest to 2.675 lies just below it, so printing it
// with two decimals would give 2.67, yet 2.68 is required. A tiny negative must become a plain
// zero with no minus sign, and values too large for money, infinite or not a number keep their
// product.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWriterLineTotal,
    testing::Values(
        LineTotalCase{"whole_kopecks_unchanged", 89.5, 2, "179.000000", "179.000000"},
        LineTotalCase{"weighed_watermelon", 39.99, 7.925, "316.920000", "316.920750"},
        LineTotalCase{"weighed_cheese", 53.90, 1.035, "55.790000", "55.786500"},
        // The parser reads some quantities as floats: 0.238 arrives as 0.23800000548.
        LineTotalCase{"weighed_coffee_as_a_float", 189.99, static_cast<double>(0.238f), "45.220000",
                      "45.217621"},
        LineTotalCase{"half_a_kopeck_rounds_up", 0.005, 1, "0.010000", "0.005000"},
        LineTotalCase{"two_point_six_seven_five_held_as_a_hair_less", 2.675, 1, "2.680000",
                      "2.675000"},
        LineTotalCase{"half_away_from_zero_when_negative", -1.005, 1, "-1.010000", "-1.005000"},
        LineTotalCase{"nothing_left_of_a_tiny_negative", -0.001, 1, "0.000000", "-0.001000"},
        LineTotalCase{"exact_half_of_a_large_sum", 1234567.125, 3, "3703701.380000",
                      "3703701.375000"},
        // "%f" of the double would show its error in the last places.
        LineTotalCase{"largest_sum_of_money", 9999999999999.99, 1, "9999999999999.990000",
                      "9999999999999.990234"},
        LineTotalCase{"beyond_any_sum_of_money", 1e300, 1, std::to_string(1e300),
                      std::to_string(1e300)},
        LineTotalCase{"infinite", infinity, 1, "inf", "inf"},
        LineTotalCase{"not_a_number", std::nan(""), 2, "nan", "nan"}),
    [](const testing::TestParamInfo<LineTotalCase>& info) {
        return std::string(info.param.label);
    });

// The register prints each line rounded and its total as their sum; the
// unrounded sum here is 146.50412 (146.504119 with the float quantities).
TEST(CsvWriter, TheTotalLineIsTheSumOfTheRoundedLines) {
    // The lines round to 55.79, 45.22 and 45.50, which add up to 146.51. Rounding the unrounded
    // sum instead would give 146.50, so these goods tell the two ways of totalling apart.
    Check check;
    check.add_goods(Goods("Сыр", 53.90, static_cast<double>(1.035f)));
    check.add_goods(Goods("Кофе", 189.99, static_cast<double>(0.238f)));
    check.add_goods(Goods("Хлеб", 45.5, 1));
    OutputOptions options = default_output_options(true, true);
    const std::string written = write_to_string(check, options);

    TempHome dir;
    const std::string path = dir.path() + "/rounded.csv";
    write_file(path, written);
    const std::vector<std::vector<std::string>> records = read_csv_records(path);
    // Header, three goods and the total line; the loop and the last comparison below depend on
    // this layout.
    ASSERT_EQ(records.size(), 5u);
    long long kopecks = 0;
    for (std::size_t i = 1; i <= 3; ++i) {
        const std::string& line_total = records[i][4];
        const std::size_t point = line_total.find('.');
        // The four digits after the kopecks must be zeros, which shows that the line was rounded
        // and not merely printed short.
        ASSERT_EQ(line_total.substr(point + 3), "0000") << line_total;
        // Adds in whole kopecks to keep floating-point error out of the check: "55.790000" gives
        // 55 * 100 + 79 = 5579. This holds for positive amounts, since a minus sign would apply to
        // the part before the point only.
        kopecks += std::stoll(line_total.substr(0, point)) * 100 +
                   std::stoll(line_total.substr(point + 1, 2));
    }
    EXPECT_EQ(kopecks, 14651);
    // The kopeck text has two decimals, 146.51 for 14651, and the four zeros bring it to the six
    // decimals of the file.
    EXPECT_EQ(records[4], std::vector<std::string>{"Total: " + format_kopecks(kopecks) + "0000"});
    // The dialog's summary line says the same total.
    EXPECT_NE(TotalCheck(check, std::nullopt).describe().find("total 146.51"), std::string::npos);

    options.set_exact_products(true);
    const std::string exact = write_to_string(check, options);
    // The total line has no line feed after it, so whatever follows the last one is the whole
    // total line.
    EXPECT_EQ(exact.substr(exact.rfind('\n') + 1), "Total: 146.504119");
}

// Whatever the lines, the total line states the sum of what they say, over
// several receipts too.
TEST(WrittenTotal, AddsUpWhatTheLinesSay) {
    struct Case {
        const char* label;
        std::vector<std::vector<std::pair<double, double>>> receipts; // price, quantity
        std::string rounded;
        std::string exact;
    };
    // Rounded, these lines are 316.92, 37.25 and 82.44, together 436.61; the exact products add up
    // to 436.60927. Over three receipts the gap grows from 0.00073 to 0.00219, so rounding once at
    // the end would miss by a visible amount only as lines accumulate.
    const std::vector<std::pair<double, double>> weighed = {
        {39.99, 7.925}, {53.99, 0.690}, {179.99, 0.458}};
    const Case cases[] = {
        {"no receipt", {}, "Total: 0.000000", "Total: 0.000000"},
        {"weighed goods", {weighed}, "Total: 436.610000", "Total: 436.609270"},
        {"the same in three receipts",
         {weighed, weighed, weighed},
         "Total: 1309.830000",
         "Total: 1309.827810"},
        // A line out of range is written as its product, and the sum is that
        // of what is written.
        {"a line out of range",
         {{{1e300, 1}, {1, 1}}},
         "Total: " + std::to_string(1e300),
         "Total: " + std::to_string(1e300)},
        {"not a number", {{{std::nan(""), 1}, {1, 1}}}, "Total: nan", "Total: nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool exact : {false, true}) {
            // The choice between rounded and exact is fixed at construction. One object then takes
            // the receipts one after another, and text() is read after the last; with none added
            // it states zero.
            WrittenTotal total(exact);
            for (const auto& receipt : c.receipts) {
                Check check;
                for (const auto& [price, quantity] : receipt)
                    check.add_goods(Goods("x", price, quantity));
                total.add(check);
            }
            EXPECT_EQ(total.text(), exact ? c.exact : c.rounded) << (exact ? "exact" : "rounded");
        }
    }
}

// --- Quoting and reading back -------------------------------------------------

// Writes to a file, reads it back with Python's csv module and checks that the
// header, every record and the total come back exactly, each record with as
// many fields as the header.
void expect_reads_back(const std::string& written,
                       const std::vector<std::vector<std::string>>& expected) {
    TempHome dir;
    const std::string path = dir.path() + "/out.csv";
    write_file(path, written);
    const std::vector<std::vector<std::string>> records = read_csv_records(path);
    // ASSERT returns from this helper only, not from the calling test. It also keeps the loop from
    // reading past the end of the expected records.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(records[i], expected[i]);
        // The last record is left out of the field count because it is the total line, which has a
        // single field. Callers therefore have to write with the total line switched on.
        if (i + 1 < records.size()) {
            EXPECT_EQ(records[i].size(), records[0].size());
        }
    }
    EXPECT_EQ(records.back().size(), 1u) << "the total line is one field";
}

TEST(CsvWriter, WorkedExampleReadsBack) {
    // Reads the literal back, not fresh writer output; WorkedExampleByteForByte ties the two
    // together.
    expect_reads_back(worked_example, {{"Name", "Price", "Quantity", "Net weight", "Total price"},
                                       {"Bread", "89.500000", "2.000000", "", "179.000000"},
                                       {"Apples", "12.250000", "0.500000", "", "6.125000"},
                                       {"Total: 185.125000"}});
}

// Whatever the positions, every line holds the five fields in column order
// and ends right after the last one; the positions decide only the order.
struct PositionCase {
    // The positions are given per row and the order per column. In zero_first the fourth row has
    // position 0, the smallest, so row 3 leads and the order is 3, 0, 1, 2, 4.
    const char* label;
    std::uint32_t positions[5];
    // The rows of the dialog's table (the ColumnType values) in column order.
    int order[5];
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.label;
}

class CsvWriterPositions : public testing::TestWithParam<PositionCase> {};

TEST_P(CsvWriterPositions, EveryLineHoldsTheFiveFieldsInColumnOrder) {
    const PositionCase& c = GetParam();
    const std::vector<std::vector<std::string>> rows = {
        {"Name", "Price", "Quantity", "Net weight", "Total price"},
        {"Bread", "89.500000", "2.000000", "", "179.000000"},
        {"Apples", "12.250000", "0.500000", "", "6.130000"}};
    std::vector<std::vector<std::string>> expected;
    std::string expected_text;
    for (const std::vector<std::string>& row : rows) {
        std::vector<std::string> fields;
        for (int i = 0; i < 5; ++i) {
            fields.push_back(row[static_cast<std::size_t>(c.order[i])]);
            // Joins with bare commas, which is correct only because none of these values needs
            // quoting. The empty net weight still takes its place between two commas; in the
            // reversed case the bread line is "179.000000,,2.000000,89.500000,Bread".
            expected_text += (i > 0 ? "," : "") + fields.back();
        }
        expected_text += "\n";
        expected.push_back(fields);
    }
    // The total line is added outside the loop because the column order has no effect on it.
    expected_text += "Total: 185.130000";
    expected.push_back({"Total: 185.130000"});

    Check check = worked_check();
    OutputOptions options = default_output_options(true, true);
    for (std::size_t i = 0; i < 5; ++i)
        options.get_columns()[i].position = c.positions[i];
    const std::string written = write_to_string(check, options);
    EXPECT_EQ(written, expected_text);
    expect_reads_back(written, expected);
}

// Positions are compared, not used as slots: zero, gaps, repeats and values above five are all
// valid, and none of them adds or drops a field.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWriterPositions,
    testing::Values(PositionCase{"defaults", {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
                    PositionCase{"price_first", {2, 1, 3, 4, 5}, {1, 0, 2, 3, 4}},
                    PositionCase{"reversed", {5, 4, 3, 2, 1}, {4, 3, 2, 1, 0}},
                    PositionCase{"two_at_five", {1, 2, 3, 5, 5}, {0, 1, 2, 3, 4}},
                    PositionCase{"duplicates_keep_row_order", {3, 1, 3, 1, 2}, {1, 3, 4, 0, 2}},
                    PositionCase{"all_at_one", {1, 1, 1, 1, 1}, {0, 1, 2, 3, 4}},
                    PositionCase{"zero_first", {1, 2, 3, 0, 5}, {3, 0, 1, 2, 4}},
                    PositionCase{"all_at_zero", {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
                    PositionCase{"six_and_none_at_five", {1, 2, 3, 4, 6}, {0, 1, 2, 3, 4}},
                    PositionCase{"nine_goes_last", {9, 1, 2, 3, 4}, {1, 2, 3, 4, 0}},
                    PositionCase{"gaps_none_at_five", {2, 4, 6, 8, 10}, {0, 1, 2, 3, 4}},
                    // -1 in the dialog's cell wraps to the largest position.
                    PositionCase{
                        "minus_one_goes_last", {4294967295u, 2, 3, 4, 5}, {1, 2, 3, 4, 0}}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.label); });

// Only a comma, a quote, a line break or a NUL puts a field in quotes, and a quote inside is
// doubled, so a lone quote is written as four. The NUL strings need explicit lengths, as a plain
// literal would end at that byte: 9 for the name, 11 with the two quotes around it.
TEST(CsvWriter, QuotesExactlyTheFieldsThatNeedIt) {
    struct Case {
        const char* label;
        std::string name;
        std::string written;
    };
    const Case cases[] = {
        {"comma", "Milk, 3.2%", "\"Milk, 3.2%\""},
        {"quote", "Juice \"Orange\"", "\"Juice \"\"Orange\"\"\""},
        {"only a quote", "\"", "\"\"\"\""},
        {"line feed", "Rye\nbread", "\"Rye\nbread\""},
        {"carriage return", "Tea\r\nblack", "\"Tea\r\nblack\""},
        // Readers that stop a line at a NUL byte keep it inside the quotes.
        {"NUL", std::string("Rye\0bread", 9), std::string("\"Rye\0bread\"", 11)},
        {"plain with spaces and semicolons", " Salt; 'sea' ", " Salt; 'sea' "},
        {"empty", "", ""},
        {"utf-8", "Хлеб «Бородинский»", "Хлеб «Бородинский»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Check check;
        check.add_goods(Goods(c.name, 10, 1));
        OutputOptions options = default_output_options(true, true);
        // Header texts are changed as well, since they can be set freely and need the same quoting
        // as goods names.
        options.get_columns()[0].name = "Name, full";
        options.get_columns()[1].name = "Price \"RUB\"";
        const std::string written = write_to_string(check, options);
        EXPECT_EQ(written,
                  "\"Name, full\",\"Price \"\"RUB\"\"\",Quantity,Net weight,Total price\n" +
                      c.written + ",10.000000,1.000000,,10.000000\n" + "Total: 10.000000");
        expect_reads_back(written,
                          {{"Name, full", "Price \"RUB\"", "Quantity", "Net weight", "Total price"},
                           {c.name, "10.000000", "1.000000", "", "10.000000"},
                           {"Total: 10.000000"}});
    }
}

// A name or header text that a spreadsheet would run as a formula gets a "'"
// in front; Python's csv reads every field back as it was written.
struct SpreadsheetCase {
    const char* label;
    std::string name;
    // The field after CSV quoting has been undone, so only the added apostrophe can make it differ
    // from the name.
    std::string written; // the field as read back
};

void PrintTo(const SpreadsheetCase& c, std::ostream* os) {
    *os << c.label;
}

class CsvWriterSpreadsheetText : public testing::TestWithParam<SpreadsheetCase> {};

TEST_P(CsvWriterSpreadsheetText, IsShownNotRun) {
    const SpreadsheetCase& c = GetParam();
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact names" : "safe names");
        Check check;
        check.add_goods(Goods(c.name, 10, 1));
        OutputOptions options = default_output_options(true, true);
        // The same text serves as header and as goods name, so one written file covers both places
        // where free text enters.
        options.get_columns()[0].name = c.name;
        options.set_exact_names(exact);
        // Exact names switch off the apostrophe but not the CSV quoting; the formula containing
        // commas and quotes has to read back whole in both modes.
        const std::string field = exact ? c.name : c.written;
        expect_reads_back(write_to_string(check, options),
                          {{field, "Price", "Quantity", "Net weight", "Total price"},
                           {field, "10.000000", "1.000000", "", "10.000000"},
                           {"Total: 10.000000"}});
    }
}

// Only the first character counts. A sign later in the text changes nothing, and neither does one
// behind a leading blank; a name that already begins with an apostrophe gets no second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWriterSpreadsheetText,
    testing::Values(SpreadsheetCase{"equals", "=1+2", "'=1+2"},
                    SpreadsheetCase{"plus", "+79001234567 карта", "'+79001234567 карта"},
                    SpreadsheetCase{"minus", "-20 Омыватель", "'-20 Омыватель"},
                    SpreadsheetCase{"at", "@SUM(A1)", "'@SUM(A1)"},
                    SpreadsheetCase{"tab", "\tТовар", "'\tТовар"},
                    SpreadsheetCase{"carriage return", "\r=1+2", "'\r=1+2"},
                    SpreadsheetCase{"formula with a comma", "=HYPERLINK(\"x\",\"y\")",
                                    "'=HYPERLINK(\"x\",\"y\")"},
                    SpreadsheetCase{"sign later on", "Омыватель -20 =акция= @home",
                                    "Омыватель -20 =акция= @home"},
                    SpreadsheetCase{"a quote first", "'Сыр'", "'Сыр'"},
                    SpreadsheetCase{"blank first", " =1+2", " =1+2"},
                    SpreadsheetCase{"empty", "", ""}),
    [](const testing::TestParamInfo<SpreadsheetCase>& info) {
        // These labels contain spaces, which a test name may not, so they are turned into
        // underscores.
        std::string name;
        for (const char* c = info.param.label; *c != '\0'; ++c)
            name += *c == ' ' ? '_' : *c;
        return name;
    });

TEST(CsvWriter, NumbersAreNoTextAndKeepTheirSign) {
    Check check;
    // The price and totals begin with a minus sign, like a name that would get an apostrophe, but
    // they are numbers and must stay usable as such in a spreadsheet.
    check.add_goods(Goods("Возврат", -1.5, 2));
    OutputOptions options = default_output_options(false, true);
    EXPECT_EQ(write_to_string(check, options), "Возврат,-1.500000,2.000000,,-3.000000\n"
                                               "Total: -3.000000");
}

TEST(CsvWriter, DecimalCommaLocale) {
    // Changes the C locale that number formatting depends on, so the object has to live until the
    // last write of the test. Where the locale is missing the test is skipped, not failed.
    ScopedLocale locale(LC_ALL, "ru_RU.UTF-8");
    if (!locale.active())
        GTEST_SKIP() << "the ru_RU.UTF-8 locale is not installed";
    // Makes sure the locale really uses a decimal comma; with a point the expectations below would
    // fail for an unrelated reason.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");

    Check check = worked_check();
    OutputOptions options = default_output_options(true, true);
    const std::string written = write_to_string(check, options);
    // The decimal comma is also the field separator, so numbers now need quotes, and so does the
    // total line, which would otherwise split into two fields.
    EXPECT_EQ(written, "Name,Price,Quantity,Net weight,Total price\n"
                       "Bread,\"89,500000\",\"2,000000\",,\"179,000000\"\n"
                       "Apples,\"12,250000\",\"0,500000\",,\"6,130000\"\n"
                       "\"Total: 185,130000\"");
    expect_reads_back(written, {{"Name", "Price", "Quantity", "Net weight", "Total price"},
                                {"Bread", "89,500000", "2,000000", "", "179,000000"},
                                {"Apples", "12,250000", "0,500000", "", "6,130000"},
                                {"Total: 185,130000"}});

    // The exact products pass through the same locale-dependent formatting, so 6.125 appears as
    // "6,125000" and is quoted too.
    options.set_exact_products(true);
    EXPECT_EQ(write_to_string(check, options), "Name,Price,Quantity,Net weight,Total price\n"
                                               "Bread,\"89,500000\",\"2,000000\",,\"179,000000\"\n"
                                               "Apples,\"12,250000\",\"0,500000\",,\"6,125000\"\n"
                                               "\"Total: 185,125000\"");
}

} // namespace
