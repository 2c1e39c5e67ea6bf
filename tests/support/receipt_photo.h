#pragma once

#include "support/photo_receipts.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <string>
#include <vector>

// Receipts of the register layouts as a phone photographs them, drawn from
// code with fixed seeds: monospace text on 58 or 80 mm paper, printed as a
// thermal head prints it when the kind asks for it, bent, laid on a table or
// a carpet or held in a hand, turned, seen at an angle, shaded, blurred, cut
// off at the edges and saved as JPEG; or an app's screenshot of a receipt.
// The model knows where it drew each line.

// What lies around the paper.
enum class Surface {
    plain,  // one colour: a dark table, or a bright one with table_bright
    wood,   // wood grain, dark or bright
    carpet, // a patterned carpet
    cloth,  // a checked tablecloth, its white squares as bright as the paper
    hand,   // held in a hand before a room out of focus
};

// How the receipt is printed and photographed.
struct PhotoKind {
    std::string name;
    std::string font = "DejaVu Sans Mono";
    int paper_mm = 80;       // 58 or 80
    int text_px = 28;        // the height of a capital letter on the photo
    double rotation_deg = 0; // the paper turned on the table
    double perspective = 0;  // 0: straight above; 0.1: top edge a tenth narrower
    double shadow = 0;       // 0 to 1: how dark the shaded corner is
    Surface surface = Surface::plain;
    bool table_bright = false;
    double blur_px = 0;   // Gaussian blur sigma
    int jpeg_quality = 0; // 0: PNG
    double noise = 0;     // sensor noise, grey levels
    std::uint32_t seed = 1;

    // Thermal print: each glyph made of the print head's dots, 12 to 18 of
    // them to a capital, here and there one missing; the ink `fade` (0 black,
    // 1 barely there), pale `streaks` down the paper where the head wore, and
    // the end of the roll (`roll_end`) fainter toward the receipt's bottom.
    bool thermal = false;
    double fade = 0;
    double streaks = 0;
    double roll_end = 0;
    // Rows that bend: `curl` bows and slopes the rows by up to that many line
    // heights, differently along the receipt, as a receipt that was rolled
    // lies; `crumple` creases and bumps it, moving the print by up to that
    // many line heights and shading the folds.
    double curl = 0;
    double crumple = 0;
    // Table around the paper on each side, as a share of the paper's width.
    double border = 0.18;
    // The frame's edges cut into the paper: 0 leaves the table around it, a
    // share up to 1 cuts that much of the blank margin on that side.
    double cut_left = 0;
    double cut_right = 0;
    double cut_top = 0;
    double cut_bottom = 0;
    // The photo is only the paper: the frame ends inside its edges.
    bool paper_only = false;
    // A screenshot of an app that shows the receipt: clean, small text on a
    // white card, on a coloured interface; no paper, no table.
    bool screenshot = false;
    // The photo as seen shows the receipt turned clockwise by this many
    // degrees (0, 90, 180, 270): taken sideways or upside down.
    int turn = 0;
    // The EXIF orientation tag of a JPEG (1 upright, 3, 6 or 8): the pixels
    // are stored turned so that the tag turns them back to the photo as seen,
    // as phone cameras save them.
    int exif_orientation = 1;
};

// A phone photo of a receipt on a table: turned, at an angle, shaded,
// blurred, as JPEG.
PhotoKind phone();

// Where a printed line lies on the photo as seen (after its orientation
// tag): the outline of its characters from the capitals' tops to the
// baseline, clockwise from the top left.
struct DrawnLine {
    std::string text; // the line as printed, without the blanks at its ends
    std::vector<QPointF> outline;

    QRectF box() const;
};

struct DrawnPhoto {
    QImage image; // as seen
    std::vector<DrawnLine> lines;
};

// Draws `receipt` as photo kind `kind`. Throws std::runtime_error when it
// cannot.
DrawnPhoto draw_receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind);
QImage receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind);

// Draws `receipt` as photo kind `kind` and saves it to `path` (PNG, or JPEG
// when the kind asks for it, with its orientation tag); returns where it drew
// each line. Throws std::runtime_error when it cannot.
std::vector<DrawnLine> save_receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind,
                                          const std::string& path);
