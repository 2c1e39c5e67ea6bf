#include "cli/csv_output.h"

#include "output/csv_writer.h"
#include "output/output_options.h"

#include <sstream>

std::string csv_of(Check& check, bool header, bool total) {
    std::ostringstream text;
    OutputOptions options = default_output_options(header, total);
    write_check_csv(text, check, options);
    return text.str();
}

void write_receipts_csv(std::ostream& out, std::vector<ReceiptGoods>& receipts, bool header,
                        bool total) {
    if (header) {
        Check none;
        out << csv_field("Receipt") << ',' << csv_of(none, true, false);
    }
    double sum = 0;
    for (ReceiptGoods& receipt : receipts) {
        const std::string name = csv_field(receipt.receipt);
        for (const Goods& goods : receipt.check.get_goods()) {
            Check line;
            line.add_goods(goods);
            out << name << ',' << csv_of(line, false, false);
        }
        sum += receipt.check.calculae_total_price();
    }
    if (total)
        out << csv_field("Total: " + csv_number(sum));
}
