#pragma once

// The text of a receipt photo put together from several readings of it, line
// by line: different ways of preparing and recognising a photo get different
// lines right, and each goods line is taken from a reading in which its own
// arithmetic confirms it.

#include "reading/receipt_reader.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Where a text line was read on the photo, in the photo's pixels; empty
// (zero size) when not known.
struct LineBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
};

// One text line of a reading, with the characters that the repair of
// recognised text changed in it ((position, length) in the line).
struct PhotoLine {
    std::wstring text;
    LineBox box;
    std::vector<std::pair<std::size_t, std::size_t>> changed;
};

// One reading of the photo: its text lines, top to bottom.
using PhotoLines = std::vector<PhotoLine>;

// The readings' lines joined into one text, one line feed after each.
std::wstring text_of(const PhotoLines& lines);

struct ChosenPhotoText {
    // The lines chosen, and their text.
    PhotoLines lines;
    std::wstring text;
    // How that text reads.
    ReceiptResult result;
    // The reading the text is based on, and how many goods lines came from
    // the others.
    std::size_t base = 0;
    std::size_t lines_from_others = 0;
};

// Reads each reading with `read` (the reading of recognised text with the
// store chosen), takes the one whose goods lines its arithmetic confirms most
// (ties: the one whose goods add up to the receipt's total, then the first),
// and puts into it every goods line that another reading confirms where it
// confirms none: the lines are matched by their places on the photo, and a
// line is taken only when the text then confirms more goods lines. Where two
// readings confirm different numbers at one place, the receipt's total
// decides. Never confirms fewer lines than the best single reading. With no
// reading that gives goods, the result is reading `fallback`.
ChosenPhotoText choose_photo_text(const std::vector<PhotoLines>& readings,
                                  const std::function<ReceiptResult(const std::wstring&)>& read,
                                  std::size_t fallback);

// One reading of a photo as recognised: its text, one line feed after each
// line, and where each of its lines was read on the photo.
struct RecognisedReading {
    std::wstring text;
    std::vector<LineBox> boxes; // one per line of `text`; empty when not known
};

// The text of a receipt photo put together from its readings and read with
// `store`: each reading is repaired as recognised text is (with the store's
// module when one is chosen) and read line by line, and the lines chosen as
// choose_photo_text does. `fallback` is the reading to give when none gives
// goods (the plain one).
ChosenPhotoText read_photo_readings(const std::vector<RecognisedReading>& readings,
                                    std::size_t fallback, const StoreChoice& store,
                                    std::optional<long long> code_total_kopecks);
