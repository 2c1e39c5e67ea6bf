#pragma once

#include "support/photo_receipts.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

// Receipts of the register layouts as a phone photographs them, drawn from
// code with fixed seeds: monospace thermal-printer-like text on 58 or 80 mm
// paper, then turned, seen at an angle, shaded, laid on a textured table,
// blurred and saved as JPEG, as each photo kind asks.

// How the receipt is printed and photographed.
struct PhotoKind {
    std::string name;
    std::string font = "DejaVu Sans Mono";
    int paper_mm = 80;       // 58 or 80
    int text_px = 28;        // the height of a capital letter on the photo
    double rotation_deg = 0; // the paper turned on the table
    double perspective = 0;  // 0: straight above; 0.1: top edge a tenth narrower
    double shadow = 0;       // 0 to 1: how dark the shaded corner is
    bool table = false;      // a textured table around the paper, else a plain dark one
    bool table_bright = false;
    double blur_px = 0;   // Gaussian blur sigma
    int jpeg_quality = 0; // 0: PNG
    double noise = 0;     // sensor noise, grey levels
    std::uint32_t seed = 1;
};

// Draws `receipt` as photo kind `kind` and saves it to `path` (PNG, or JPEG
// when the kind asks for it). Throws std::runtime_error when it cannot.
// A phone photo of a receipt on a table: turned, at an angle, shaded,
// blurred, as JPEG.
PhotoKind phone();

void save_receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind,
                        const std::string& path);
QImage receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind);
