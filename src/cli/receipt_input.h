#pragma once

// What sumtrail-parse reads a receipt from: a text file, standard input or a
// photo, whose text is recognised.

#include "cli/options.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A photo still being read after this long is stopped with an error for it
// (at its next step or word), unless SUMTRAIL_PHOTO_SECONDS gives another
// time. A receipt photo takes seconds; the slowest crafted images within the
// size limits take under a minute.
constexpr std::chrono::seconds default_photo_time_limit{120};

// A receipt's text, and for a photo the total in its QR code and what
// receipt photo mode has to say of it.
struct ReceiptInput {
    std::wstring text;
    std::optional<long long> code_total;
    std::vector<std::string> notes;
};

// The receipt `receipt` of the command line: a text file, "-" for standard
// input, or a photo with --image or --photo. A text of more than
// max_receipt_text_bytes (utils/receipt_text.h) is refused, from a file
// before it is read, from standard input once that much has come. Throws
// Failure.
ReceiptInput read_receipt_input(const Arguments& arguments, const std::string& receipt);
