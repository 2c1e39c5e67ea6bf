#pragma once

// The recognition library's offer to the programs, which load it the first
// time a photo is recognised: a table of plain functions behind one C entry
// point. Only standard C++ types cross, and no exception does: failures come
// back as outcomes, so that the programs and the library need share nothing
// but this header and the plain types of the headers it includes.

#include "image/recognition_progress.h"
#include "utils/bounded_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class RecognitionStatus : int { ok = 0, failed = 1, cancelled = 2 };

// Why a recognition failed, for the window to say in the user's language.
struct RecognitionFailure {
    enum class Kind : int {
        other = 0,
        not_an_image = 1,
        too_large = 2,      // width, height (0 × 0 when unknown), limit_pixels, limit_side
        file = 3,           // the file could not be read: `file` says why
        too_many_scans = 4, // a JPEG of `scans` scans; `limit` is the most read
        timed_out = 5,      // it took longer than `seconds`
        out_of_memory = 6,
    };
    Kind kind = Kind::other;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t limit_pixels = 0;
    std::uint64_t limit_side = 0;
    FileProblem file;
    std::uint64_t scans = 0;
    std::uint64_t limit = 0;
    std::int64_t seconds = 0;
};

struct QrCodeOutcome {
    bool ok = false;
    std::optional<std::string> code; // the first QR code's text, if the image has one
    std::string message;             // why the image could not be looked at
};

struct RecognitionOutcome {
    RecognitionStatus status = RecognitionStatus::failed;
    std::string text;    // UTF-8: the recognised text when ok
    QrCodeOutcome code;  // the QR code in the same pixels, when ok
    std::string message; // why it failed
    RecognitionFailure failure;
};

// A text line of one reading of a photo and the rectangle it was read from,
// in the pixels of the photo as the user sees it (upright after its
// orientation tag).
struct LinePlace {
    std::string text; // UTF-8
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One reading of a photo: how it was had and what it gave.
struct ReadingOutcome {
    std::string variant;          // "paper, flattened, mode 6, ..."
    std::string text;             // UTF-8, without blank lines, as recognised
    std::vector<LinePlace> lines; // the text's lines, in its order
};

// What receipt photo mode made of a photo (image/receipt_photo.h).
struct PhotoOutcome {
    RecognitionStatus status = RecognitionStatus::failed;
    std::string text; // UTF-8, without blank lines: the variant that reads best
    // The receipt's text put together line by line from the readings, each
    // repaired (reading/photo_text.h), UTF-8: what the user sees. The
    // repair's changes in it as (position, length) in code points, and each
    // of its lines with the place it was read from.
    std::string repaired_text;
    std::vector<std::pair<std::size_t, std::size_t>> changed;
    std::vector<LinePlace> text_lines;
    // Goods lines of repaired_text that came from other readings than the
    // one it is based on.
    std::size_t lines_from_others = 0;
    std::size_t numbers_repaired = 0;
    std::optional<std::size_t> lines_not_adding_up;
    std::string variant; // how that text was had: "paper, flattened, mode 6, ..."
    // The store module read it with goods that add up to the receipt's total
    // (3), every line adding up (2), goods nothing confirms (1) or none (0).
    int fit = 0;
    std::optional<double> text_height; // a capital letter's height in the photo's pixels
    bool too_coarse = false;           // too small for the engine: take the photo closer
    std::optional<std::string> qr_code;
    // Every reading made, the plain one among them; `text` is that of
    // readings[chosen].
    std::vector<ReadingOutcome> readings;
    std::size_t chosen = 0;
    // The photo as the user sees it.
    int width = 0;
    int height = 0;
    std::string message; // why it failed
    RecognitionFailure failure;
};

// Every photo is read once (image/photo_file.h); `progress`, when given, may
// cancel the recognition and limit its time (RecognitionProgress::limit_time).
struct RecognitionApi {
    // SUMTRAIL_RECOGNITION_API_ID of the library's build.
    const char* identifier;
    // The plain engine call of CheckImage, with progress and cancel, and the
    // QR code looked for in the same pixels.
    RecognitionOutcome (*recognise_text)(const std::string& path, RecognitionProgress* progress);
    // Receipt photo mode: the variant that the store module file at
    // `module_path` reads best by the receipt's arithmetic, or the best of
    // every module in it when it is a directory; with an empty path, or no
    // module that loads, the plain variant.
    // `thrifty`: the readings one after another, stopping at the first whose
    // lines add up (PhotoEffort in image/receipt_photo.h), for many photos.
    PhotoOutcome (*recognise_photo)(const std::string& path, const std::string& module_path,
                                    RecognitionProgress* progress, bool thrifty);
};

// The one entry point. A program passes the identifier of the sources it was
// built from (SUMTRAIL_RECOGNITION_API_ID, a hash of this header and of what
// crosses with it, made by the build); a library built from other sources
// answers null, before any of its types have crossed.
#define SUMTRAIL_RECOGNITION_ENTRY "sumtrail_recognition_entry"
extern "C" const RecognitionApi* sumtrail_recognition_entry(const char* identifier);
