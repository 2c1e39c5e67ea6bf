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

// A receipt of one of the register layouts: A to E those of the shipped
// modules (two lines, three lines, discount columns, unit columns, numbered
// lines), F to I arrangements that no shipped module reads (one line with its
// VAT, the price before the discount beside the price, an app's rows,
// old registers' `NAME =99.90`).
struct PhotoReceipt {
    std::string name;  // "a_two_lines"
    char layout = 'A'; // the layout it is printed in
    std::vector<PrintedRow> rows;
    std::vector<PrintedGoods> goods;
    std::string total; // as printed after ИТОГ
    // Whether its lines fit 58 mm paper; all fit 80 mm.
    bool fits_58_mm = true;
    // The file name in modules/stores of the shipped module that reads it;
    // empty when none does.
    std::string module = {};
    // How its goods lines are arranged: "two lines", "app rows", ...
    std::string arrangement = {};
    // Kept out of the tuning of the photo recognition: written after it was
    // finished, or after the module that reads it.
    bool held_back = false;
    // Characters to a line when the receipt prints more than the paper's
    // usual 32 or 48; 0 otherwise.
    int columns = 0;
};

// The receipt's lines as printed on paper `paper_mm` wide: 32 characters to
// a line on 58 mm, 48 on 80 mm, or the receipt's own `columns` when more.
std::vector<std::string> printed_lines(const PhotoReceipt& receipt, int paper_mm);

// The receipts written here and those of tests/data/receipts, whose goods
// are those of their expected lists.
const std::vector<PhotoReceipt>& photo_receipts();
const PhotoReceipt& photo_receipt(const std::string& name);
