#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <string>
#include <vector>

// Receipt images drawn with Qt for the recognition tests and benchmarks: black
// DejaVu Sans text on white, one receipt line per text line.

// A few lines of a Russian receipt: shop, goods names, quantities and prices.
const std::vector<std::string>& short_receipt();
// A whole receipt of some twenty-five lines.
const std::vector<std::string>& long_receipt();

// Draws `lines` (UTF-8) at `pixel_size`; `width` 0 fits the widest line.
QImage render_receipt(const std::vector<std::string>& lines, int width = 0, int pixel_size = 32);

// Where render_receipt drew line `line` of `lines` at `pixel_size`: as wide
// as its text and a line's height tall, its letters inside.
QRect receipt_line_box(const std::vector<std::string>& lines, std::size_t line,
                       int pixel_size = 32);

// The receipt lines with a QR code of `code` drawn to their right, as on a
// photo of the bottom of a receipt.
QImage receipt_with_qr_code(const std::vector<std::string>& lines, const std::string& code);

// Saves `image` as PNG; throws std::runtime_error when it cannot.
void save_png(const QImage& image, const std::string& path);
