/*
 * Renders goods as CSV, for one receipt or for several with a leading column of receipt names. For
 * several, each goods line is rendered on its own so that the name can go before it; the header
 * and the total are therefore switched off for the records and written once, around the loop.
 */
#include "cli/csv_output.h"

#include "output/csv_writer.h"

#include <sstream>

OutputOptions command_line_options(bool header, bool total, bool exact_products, bool exact_names) {
    OutputOptions options = default_output_options(header, total);
    options.set_exact_products(exact_products);
    options.set_exact_names(exact_names);
    return options;
}

std::string csv_of(Check& check, OutputOptions options) {
    std::ostringstream text;
    write_check_csv(text, check, options);
    return text.str();
}

void write_receipts_csv(std::ostream& out, std::vector<ReceiptGoods>& receipts,
                        const OutputOptions& options) {
    OutputOptions header = options;
    header.set_print_total(false);
    OutputOptions records = header;
    records.set_print_header(false);
    if (options.get_print_header()) {
        // A check without goods leaves just the header to render.
        Check none;
        out << "Receipt," << csv_of(none, header);
    }
    WrittenTotal total(options.get_exact_products());
    for (ReceiptGoods& receipt : receipts) {
        // A file name is a text field like any other; "-", standard input, is
        // the tool's own mark.
        const bool exact = options.get_exact_names() || receipt.receipt == "-";
        const std::string name =
            csv_field(exact ? receipt.receipt : spreadsheet_text(receipt.receipt));
        for (const Goods& goods : receipt.check.get_goods()) {
            // A check holding this one line makes csv_of return a single record.
            Check line;
            line.add_goods(goods);
            out << name << ',' << csv_of(line, records);
        }
        // The total takes whole receipts, apart from the one-line checks above.
        total.add(receipt.check);
    }
    if (options.get_print_total())
        out << csv_field(total.text());
}
