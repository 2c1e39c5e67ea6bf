#include "output/csv_writer.h"

#include "check/total_check.h"
#include "goods/net_weight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Whole kopecks as "%f" spells their roubles. The nearest double to kopecks /
// 100 is far closer than half a kopeck, so "%.2f" gives the kopecks back digit
// for digit, in the locale's decimal separator, where "%f" would show the
// double's error in the last places of large sums.
std::string kopecks_text(long long kopecks) {
    return format_number("%.2f", static_cast<double>(kopecks) / 100.0) + "0000";
}

} // namespace

std::string line_total_text(const Goods& goods, bool exact_products) {
    const double product = goods.calculate_total_price();
    if (!exact_products) {
        if (const std::optional<long long> kopecks = to_kopecks(product))
            return kopecks_text(*kopecks);
    }
    return csv_number(product);
}

WrittenTotal::WrittenTotal(bool exact_products)
    : exact(exact_products) {}

void WrittenTotal::add(const Goods& goods) {
    products += goods.calculate_total_price();
    add_rounded(goods);
}

void WrittenTotal::add(const Check& check) {
    // Each receipt summed on its own first, as the unrounded total always was.
    products += check.calculae_total_price();
    for (const Goods& goods : check.get_goods())
        add_rounded(goods);
}

void WrittenTotal::add_rounded(const Goods& goods) {
    const double product = goods.calculate_total_price();
    const std::optional<long long> line = to_kopecks(product);
    written += line ? static_cast<double>(*line) / 100.0 : product;
    if (kopecks && line && std::llabs(*kopecks + *line) <= max_money_kopecks)
        *kopecks += *line;
    else
        kopecks.reset();
}

std::string WrittenTotal::text() const {
    if (exact)
        return "Total: " + csv_number(products);
    return "Total: " + (kopecks ? kopecks_text(*kopecks) : csv_number(written));
}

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

std::string spreadsheet_text(const std::string& text) {
    if (!text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos)
        return "'" + text;
    return text;
}

namespace {

std::string field_text(const Goods& goods, ColumnType type, const OutputOptions& options) {
    switch (type) {
    case ColumnType::goods_name:
        return options.get_exact_names() ? goods.get_name() : spreadsheet_text(goods.get_name());
    case ColumnType::goods_price_per_unit:
        return csv_number(goods.get_price_per_unit());
    case ColumnType::goods_quantity:
        return csv_number(goods.get_quantity());
    case ColumnType::goods_net_weight: {
        const std::optional<double> kilograms =
            net_weight_kg(goods.get_name(), goods.get_quantity(), goods.get_unit());
        return kilograms ? csv_number(*kilograms) : std::string();
    }
    case ColumnType::goods_total:
        return line_total_text(goods, options.get_exact_products());
    }
    return std::string();
}

} // namespace

void write_check_csv(std::ostream& out, Check& check, OutputOptions& options) {
    std::vector<Column>& columns = options.get_columns();
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.position < b.position; });
    if (options.get_print_header()) {
        const char* separator = "";
        for (const Column& column : columns) {
            out << separator
                << csv_field(options.get_exact_names() ? column.name
                                                       : spreadsheet_text(column.name));
            separator = ",";
        }
        out << '\n';
    }

    for (const Goods& goods : check.get_goods()) {
        const char* separator = "";
        for (const Column& column : columns) {
            out << separator << csv_field(field_text(goods, column.type, options));
            separator = ",";
        }
        out << '\n';
    }

    if (options.get_print_total()) {
        WrittenTotal total(options.get_exact_products());
        total.add(check);
        out << csv_field(total.text());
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
