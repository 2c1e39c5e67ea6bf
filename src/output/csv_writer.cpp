#include "output/csv_writer.h"

#include "check/total_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// The number as the printf conversion `format` spells it. Large magnitudes run
// to hundreds of digits, so the buffer grows to whatever the conversion needs.
std::string format_number(const char* format, double value) {
    std::string text(32, '\0');
    int length = std::snprintf(text.data(), text.size() + 1, format, value);
    if (length > static_cast<int>(text.size())) {
        text.resize(static_cast<std::size_t>(length));
        length = std::snprintf(text.data(), text.size() + 1, format, value);
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

std::string csv_number(double value) {
    return format_number("%f", value);
}

namespace {

// Whole hundredths (kopecks) or thousandths as text. The nearest double to
// units / scale is far closer than half a unit, so printf gives the units back
// digit for digit, in the locale's decimal separator.
std::string format_units(long long units, double scale, const char* format) {
    return format_number(format, static_cast<double>(units) / scale);
}

std::string format_money(double roubles) {
    if (const std::optional<long long> kopecks = to_kopecks(roubles))
        return format_units(*kopecks, 100.0, "%.2f");
    // Out of range or not a number: nothing to round.
    return format_number("%.2f", roubles);
}

// Rounded as to_kopecks rounds money: to a millionth of a thousandth first,
// so that 0.0005, which a double holds as a hair less, rounds up.
std::string format_quantity(double quantity) {
    const double thousandths = std::round(std::round(quantity * 1000.0 * 1e6) / 1e6);
    if (std::isfinite(thousandths) && std::fabs(thousandths) <= 1e15)
        return format_units(static_cast<long long>(thousandths), 1000.0, "%.3f");
    return format_number("%.3f", quantity);
}

} // namespace

// RFC 4180 quoting, applied only where a field would otherwise break the
// table; readers that take a NUL byte for the end of a line keep it inside
// the quotes.
std::string csv_field(const std::string& field) {
    static const std::string special(",\"\r\n\0", 5);
    if (field.find_first_of(special) == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

namespace {

std::string field_text(const Goods& goods, ColumnType type, bool round) {
    switch (type) {
    case ColumnType::goods_name:
        return goods.get_name();
    case ColumnType::goods_price_per_unit:
        return round ? format_money(goods.get_price_per_unit())
                     : csv_number(goods.get_price_per_unit());
    case ColumnType::goods_quantity:
        return round ? format_quantity(goods.get_quantity()) : csv_number(goods.get_quantity());
    case ColumnType::goods_net_weight:
        return "TODO";
    case ColumnType::goods_total:
        return round ? format_money(goods.calculate_total_price())
                     : csv_number(goods.calculate_total_price());
    }
    return std::string();
}

// The sum of the rounded line totals, which is what the register printed
// and what the export dialog's summary line says.
std::string rounded_total(const Check& check) {
    if (const std::optional<long long> kopecks =
            TotalCheck(check, std::nullopt).goods_total_kopecks())
        return format_units(*kopecks, 100.0, "%.2f");
    return format_number("%.2f", check.calculae_total_price());
}

} // namespace

void write_check_csv(std::ostream& out, Check& check, OutputOptions& options) {
    std::vector<Column>& columns = options.get_columns();
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.position < b.position; });
    const bool round = options.get_round_to_kopecks();

    if (options.get_print_header()) {
        const char* separator = "";
        for (const Column& column : columns) {
            out << separator << csv_field(column.name);
            separator = ",";
        }
        out << '\n';
    }

    for (const Goods& goods : check.get_goods()) {
        const char* separator = "";
        for (const Column& column : columns) {
            out << separator << csv_field(field_text(goods, column.type, round));
            separator = ",";
        }
        out << '\n';
    }

    if (options.get_print_total()) {
        const std::string total =
            round ? rounded_total(check) : csv_number(check.calculae_total_price());
        out << csv_field("Total: " + total);
    }
}

OutputOptions default_output_options(bool print_header, bool print_total) {
    OutputOptions options;
    options.add_or_update_column({ColumnType::goods_name, "Name", 1});
    options.add_or_update_column({ColumnType::goods_price_per_unit, "Price", 2});
    options.add_or_update_column({ColumnType::goods_quantity, "Quantity", 3});
    options.add_or_update_column({ColumnType::goods_net_weight, "Net weight", 4});
    options.add_or_update_column({ColumnType::goods_total, "Total price", 5});
    options.set_print_header(print_header);
    options.set_print_total(print_total);
    return options;
}
