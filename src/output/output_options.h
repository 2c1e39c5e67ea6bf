// output/: the export: its columns and options, the CSV writer, files written whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The goods field that a column carries. The value is also the field's row in
// the export dialog's table.
enum class ColumnType : std::int32_t {
    goods_name = 0,
    goods_price_per_unit = 1,
    goods_quantity = 2,
    goods_net_weight = 3,
    goods_total = 4,
};

// The wanted output format. It is only stored: the writer always produces
// comma-separated text.
enum class OutputFormat : std::int32_t {
    csv = 0,
    ods = 1,
    xlsx = 2,
    plaintext = 3,
};

// One column of the export file: which field, its header text and its
// 1-based place in a line. Whoever makes one sets all three fields.
struct Column {
    ColumnType type;
    std::string name;
    std::uint32_t position;
};

// The export settings: the columns, the header, total, exact products and
// exact names flags, the format and the path of the file to write.
class OutputOptions {
public:
    // What find_column answers when no column has the type asked for.
    static constexpr unsigned short no_column = 65535;

    OutputOptions() = default;

    // Replaces the column of the same type in place, or appends a copy.
    void add_or_update_column(const Column& column);
    // Throws std::out_of_range when index is at or past the end.
    void update_column(const Column& column, unsigned short index);
    // Throws std::out_of_range when index is at or past the end.
    void remove_column(unsigned short index);
    // Throws std::out_of_range when no column has type t.
    void remove_column(ColumnType t);

    unsigned short find_column(ColumnType t) const;
    bool column_exist(ColumnType t) const;
    // Throws std::out_of_range when no column has type t.
    Column& get_column(ColumnType t);
    std::vector<Column>& get_columns() { return order; }

    void set_print_header(bool value) { print_header = value; }
    bool get_print_header() const { return print_header; }
    void set_print_total(bool value) { print_total = value; }
    bool get_print_total() const { return print_total; }
    // Line totals as the plain products of price and quantity and the total
    // line as their sum, instead of each line total rounded to the kopeck as
    // the register prints it; off unless asked for.
    void set_exact_products(bool value) { exact_products = value; }
    bool get_exact_products() const { return exact_products; }
    // Text fields (names, header texts) as they are, also those that begin
    // with a sign that makes a spreadsheet run them as a formula; off unless
    // asked for.
    void set_exact_names(bool value) { exact_names = value; }
    bool get_exact_names() const { return exact_names; }
    void set_output_format(OutputFormat format) { this->format = format; }
    OutputFormat get_output_format() const { return format; }
    void set_path(std::string path) { this->path = std::move(path); }
    const std::string& get_path() const { return path; }

private:
    // The index of the column of type t; throws std::out_of_range when there is none.
    unsigned short index_of(ColumnType t) const;

    std::vector<Column> order;
    bool print_header = false;
    bool print_total = false;
    bool exact_products = false;
    bool exact_names = false;
    OutputFormat format = OutputFormat::csv;
    std::string path;
};
