// write_check_csv with arbitrary goods names, header texts, numbers, column
// positions and flags. A strict RFC 4180 reader must get back exactly the
// fields that were written, in the order of ascending position (ties in row
// order): the header texts, then per goods record its name, the numbers as
// "%f" spells them and the net weight text, then the total line. Some inputs
// write under a locale whose decimal separator is a comma, which the writer
// must quote like any other comma; some protect the texts that a spreadsheet
// would run as formulas with a leading "'". With exact products every field is
// compared; with line totals rounded to the kopeck, each line total must lie
// within half a kopeck of the product and the total line must be one field.
#include "check/check.h"
#include "check/total_check.h"
#include "goods/goods.h"
#include "goods/net_weight.h"
#include "output/csv_writer.h"
#include "output/output_options.h"
#include "require.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Record = std::vector<std::string>;

constexpr std::size_t column_count = 5;
bool comma_locale_available = false;

// RFC 4180 with a line feed as the line end, as the writer writes it: quoted
// fields may hold anything, with "" for a quote; unquoted fields hold no quote,
// CR or LF. The last record may lack its line end. Malformed text reads as
// nothing.
std::optional<std::vector<Record>> read_csv(const std::string& text) {
    std::vector<Record> records;
    const std::size_t n = text.size();
    std::size_t i = 0;
    Record record;
    while (i < n) {
        std::string field;
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i == n)
                    return std::nullopt; // no closing quote
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != ',' && text[i] != '\n') {
                if (text[i] == '"' || text[i] == '\r')
                    return std::nullopt;
                field += text[i++];
            }
        }
        record.push_back(std::move(field));
        if (i == n) {
            records.push_back(std::move(record));
            break;
        }
        if (text[i] == ',') {
            ++i;
            if (i == n) // a last field that is empty
                record.emplace_back();
            else
                continue;
        } else if (text[i] != '\n') {
            return std::nullopt; // text after a closing quote
        }
        ++i;
        records.push_back(std::move(record));
        record.clear();
    }
    return records;
}

std::string percent_f(double value) {
    const int length = std::snprintf(nullptr, 0, "%f", value);
    require(length > 0, "\"%f\" writes something");
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}

double any_double(FuzzedDataProvider& input) {
    // Every bit pattern, so infinities, not-a-number and huge values too.
    const auto bits = input.ConsumeIntegral<std::uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A name or header text as a spreadsheet shows it, unless exact names are
// asked for.
std::string text_of(const std::string& text, bool exact_names) {
    if (exact_names || text.empty())
        return text;
    const char first = text.front();
    const bool formula = first == '=' || first == '+' || first == '-' || first == '@' ||
                         first == '\t' || first == '\r';
    return formula ? "'" + text : text;
}

std::string field_of(const Goods& goods, ColumnType type, bool exact_names) {
    switch (type) {
    case ColumnType::goods_name:
        return text_of(goods.get_name(), exact_names);
    case ColumnType::goods_price_per_unit:
        return percent_f(goods.get_price_per_unit());
    case ColumnType::goods_quantity:
        return percent_f(goods.get_quantity());
    case ColumnType::goods_net_weight: {
        const std::optional<double> kilograms =
            net_weight_kg(goods.get_name(), goods.get_quantity(), goods.get_unit());
        return kilograms ? percent_f(*kilograms) : std::string();
    }
    case ColumnType::goods_total:
        return percent_f(goods.calculate_total_price());
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    comma_locale_available = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
    std::setlocale(LC_NUMERIC, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool print_header = input.ConsumeBool();
    const bool print_total = input.ConsumeBool();
    const bool comma = input.ConsumeBool() && comma_locale_available;
    std::setlocale(LC_NUMERIC, comma ? "ru_RU.UTF-8" : "C");

    OutputOptions options = default_output_options(print_header, print_total);
    std::vector<Column>& columns = options.get_columns();
    require(columns.size() == column_count, "the default options have five columns");
    // Any order of the positions 1 to 5, each once.
    std::vector<std::uint32_t> positions = {1, 2, 3, 4, 5};
    for (std::size_t i = positions.size() - 1; i > 0; --i)
        std::swap(positions[i], positions[input.ConsumeIntegralInRange<std::size_t>(0, i)]);
    for (std::size_t i = 0; i < column_count; ++i) {
        columns[i].position = positions[i];
        columns[i].name = input.ConsumeRandomLengthString(64);
    }

    Check check;
    const std::size_t goods_count = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < goods_count; ++i) {
        std::string name = input.ConsumeRandomLengthString(64);
        const double price = any_double(input);
        const double quantity = any_double(input);
        check.add_goods(Goods(std::move(name), price, quantity));
    }

    // Read last, so that the seeds written before these existed keep their
    // meaning: positions the dialog does not offer (ties, 0, 6, -1), line
    // totals rounded to the kopeck and names protected from spreadsheets,
    // which the seeds without the bytes leave off, as they were written then.
    if (input.ConsumeBool()) {
        for (Column& column : columns) {
            const auto pick = input.ConsumeIntegralInRange<std::uint32_t>(0, 7);
            column.position = pick == 7 ? 4294967295u : pick;
        }
    }
    const bool exact = !input.ConsumeBool();
    options.set_exact_products(exact);
    const bool exact_names = !input.ConsumeBool();
    options.set_exact_names(exact_names);

    std::vector<Column> ordered = columns;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Column& a, const Column& b) { return a.position < b.position; });

    std::vector<Record> expected;
    if (print_header) {
        Record header;
        for (const Column& column : ordered)
            header.push_back(text_of(column.name, exact_names));
        expected.push_back(header);
    }
    for (const Goods& goods : check.get_goods()) {
        Record record;
        for (const Column& column : ordered)
            record.push_back(field_of(goods, column.type, exact_names));
        expected.push_back(record);
    }
    if (print_total)
        expected.push_back({"Total: " + percent_f(check.calculae_total_price())});

    std::ostringstream out;
    write_check_csv(out, check, options);
    const std::optional<std::vector<Record>> read = read_csv(out.str());
    require(read.has_value(), "the writer's output is no well-formed CSV");
    if (exact) {
        require(*read == expected, "the fields read back differ from those written");
        return 0;
    }
    require(read->size() == expected.size(), "as many records as written");
    const std::size_t records = expected.size() - (print_total ? 1 : 0);
    for (std::size_t r = 0; r < records; ++r) {
        require((*read)[r].size() == column_count, "five fields in every record");
        const bool goods_record = !print_header || r > 0;
        for (std::size_t i = 0; i < column_count; ++i) {
            const std::string& field = (*read)[r][i];
            if (!goods_record || ordered[i].type != ColumnType::goods_total) {
                require(field == expected[r][i], "all but the line totals are written as ever");
                continue;
            }
            const double product =
                check.get_goods()[r - (print_header ? 1 : 0)].calculate_total_price();
            if (!to_kopecks(product)) {
                require(field == expected[r][i], "a product out of range is written as it is");
                continue;
            }
            const double written = std::strtod(field.c_str(), nullptr);
            require(std::fabs(written - product) <= 0.005 + 1e-12 * std::fabs(product),
                    "a rounded line total lies within half a kopeck of the product");
        }
    }
    if (print_total)
        require(read->back().size() == 1 && read->back()[0].rfind("Total: ", 0) == 0,
                "the total line is one field");
    return 0;
}
