#pragma once

// The CSV that sumtrail-parse prints: the export dialog's default columns,
// and with several receipts a first column that names each record's receipt.

#include "check/check.h"

#include <ostream>
#include <string>
#include <vector>

std::string csv_of(Check& check, bool header, bool total);

// One receipt's goods, named by the receipt's path as given.
struct ReceiptGoods {
    std::string receipt;
    Check check;
};

void write_receipts_csv(std::ostream& out, std::vector<ReceiptGoods>& receipts, bool header,
                        bool total);
