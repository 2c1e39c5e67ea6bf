#pragma once

// The CSV that sumtrail-parse prints: the export dialog's default columns,
// and with several receipts a first column that names each record's receipt.

#include "check/check.h"
#include "output/output_options.h"

#include <ostream>
#include <string>
#include <vector>

// The export dialog's default columns with the header, total, exact products
// and exact names flags of the command line.
OutputOptions command_line_options(bool header, bool total, bool exact_products, bool exact_names);

std::string csv_of(Check& check, OutputOptions options);

// One receipt's goods, named by the receipt's path as given.
struct ReceiptGoods {
    std::string receipt;
    Check check;
};

void write_receipts_csv(std::ostream& out, std::vector<ReceiptGoods>& receipts,
                        const OutputOptions& options);
