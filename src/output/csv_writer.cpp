#include "output/csv_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The number as "%f" spells it. Large magnitudes run to hundreds of digits, so
// the buffer grows to whatever the conversion needs.
std::string csv_number(double value) {
    std::string text(32, '\0');
    int length = std::snprintf(text.data(), text.size() + 1, "%f", value);
    if (length > static_cast<int>(text.size())) {
        text.resize(static_cast<std::size_t>(length));
        length = std::snprintf(text.data(), text.size() + 1, "%f", value);
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// RFC 4180 quoting, applied only where a field would otherwise break the table.
std::string csv_field(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos)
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

std::string field_text(const Goods& goods, ColumnType type) {
    switch (type) {
    case ColumnType::goods_name:
        return goods.get_name();
    case ColumnType::goods_price_per_unit:
        return csv_number(goods.get_price_per_unit());
    case ColumnType::goods_quantity:
        return csv_number(goods.get_quantity());
    case ColumnType::goods_net_weight:
        return "TODO";
    case ColumnType::goods_total:
        return csv_number(goods.calculate_total_price());
    }
    return std::string();
}

} // namespace

void write_check_csv(std::ostream& out, Check& check, OutputOptions& options) {
    std::vector<Column>& columns = options.get_columns();
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.position < b.position; });
    // A separator depends on the column's position, not on its place in the
    // list, so positions other than 1 to N, each once, shape the lines.
    const std::size_t count = columns.size();

    if (options.get_print_header()) {
        for (const Column& column : columns) {
            out << csv_field(column.name);
            if (column.position != count)
                out << ',';
        }
        out << '\n';
    }

    for (const Goods& goods : check.get_goods()) {
        for (const Column& column : columns)
            out << csv_field(field_text(goods, column.type))
                << (column.position == count ? '\n' : ',');
    }

    if (options.get_print_total())
        out << csv_field("Total: " + csv_number(check.calculae_total_price()));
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
