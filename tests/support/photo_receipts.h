#pragma once

#include <string>
#include <vector>

// Receipts of the register layouts, written for the photo tests from the
// layouts' descriptions.

// One goods line as printed: its price and quantity exactly as the receipt
// shows them ("129.99", "0.734").
struct PrintedGoods {
    std::string name;
    std::string price;
    std::string quantity;
};

// A printed line: `left` from the left margin, `right` ending at the right
// one, with blanks between as the register pads them.
struct PrintedRow {
    std::string left;
    std::string right;
};

// A receipt of one of the register layouts A to E.
struct PhotoReceipt {
    std::string name;  // "a_two_lines"
    char layout = 'A'; // the layout it is printed in
    std::vector<PrintedRow> rows;
    std::vector<PrintedGoods> goods;
    std::string total; // as printed after ИТОГ
    // Whether its lines fit 58 mm paper; all fit 80 mm.
    bool fits_58_mm = true;
};

// The receipt's lines as printed on paper `paper_mm` wide: 32 characters to
// a line on 58 mm, 48 on 80 mm.
std::vector<std::string> printed_lines(const PhotoReceipt& receipt, int paper_mm);

const std::vector<PhotoReceipt>& photo_receipts();
const PhotoReceipt& photo_receipt(const std::string& name);
