#include "cli/receipt_input.h"

#include "check/receipt_code.h"
#include "image/recognition.h"
#include "utils/bounded_file.h"
#include "utils/receipt_text.h"
#include "utils/utils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// How a file that cannot be read is named on standard error, in the words
// the system would use where it has them.
Failure file_failure(const std::string& path, const FileProblem& problem, const std::string& what) {
    std::string reason;
    switch (problem.kind) {
    case FileProblem::Kind::cannot_open:
    case FileProblem::Kind::cannot_read:
        reason = std::strerror(problem.error_number);
        break;
    case FileProblem::Kind::not_regular_file:
        reason =
            problem.type == FileType::directory ? std::strerror(EISDIR) : "it " + describe(problem);
        break;
    case FileProblem::Kind::too_large:
        reason = "it " + describe(problem) + ", more than any " + what + " needs";
        break;
    }
    return Failure{exit_receipt, "cannot read " + what + " \"" + path + "\": " + reason};
}

std::string read_receipt_file(const std::string& path) {
    try {
        return read_bounded_file(path, max_receipt_text_bytes, StandardInput::allowed);
    } catch (const FileReadError& e) {
        throw file_failure(path, e.problem(), "receipt");
    }
}

// UTF-16 without a byte-order mark: in every other byte, the high byte of
// Latin (0x00) or Cyrillic (0x04) letters, digits and blanks.
bool looks_like_utf16(const std::string& bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 512) & ~std::size_t{1};
    if (n < 4)
        return false;
    const auto high_bytes_at = [&](std::size_t first) {
        std::size_t high = 0;
        for (std::size_t i = first; i < n; i += 2)
            high += bytes[i] == '\0' || bytes[i] == '\x04';
        return high * 10 >= n / 2 * 9;
    };
    return high_bytes_at(0) || high_bytes_at(1);
}

// What a receipt that is no UTF-8 text most likely is.
std::string not_text_hint(const std::string& bytes) {
    const auto starts = [&](const char* magic, std::size_t n) {
        return bytes.size() >= n && bytes.compare(0, n, magic, n) == 0;
    };
    if (starts("\x89PNG", 4) || starts("\xFF\xD8\xFF", 3) || starts("BM", 2) ||
        starts("II*\0", 4) || starts("MM\0*", 4) ||
        (starts("RIFF", 4) && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0))
        return "; it looks like an image: give --image or --photo to recognise it";
    if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4))
        return "; it looks like UTF-32 text: save it as UTF-8";
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || looks_like_utf16(bytes))
        return "; it looks like UTF-16 text: save it as UTF-8";
    return "; it may be in another encoding such as Windows-1251: save it as UTF-8";
}

std::wstring receipt_text(const std::string& bytes, const std::string& path) {
    const auto not_text = [&] {
        return Failure{exit_receipt,
                       "receipt \"" + path + "\" is not UTF-8 text" + not_text_hint(bytes)};
    };
    // UTF-16 of Latin and Cyrillic letters without a byte-order mark is all
    // bytes below 0x80, so it would pass for UTF-8 full of NUL characters.
    if (looks_like_utf16(bytes))
        throw not_text();
    try {
        return as_edited_text(from_utf8(bytes));
    } catch (const std::exception&) {
        throw not_text();
    }
}

std::optional<long long> code_total(const std::optional<std::string>& code) {
    try {
        if (code)
            return ReceiptCode::parse(*code).total_kopecks;
    } catch (const std::exception&) {
        // A code that is not a receipt's says nothing of its total.
    }
    return std::nullopt;
}

// A failed recognition names its photo, as every failing receipt is named.
Failure recognition_failure(const std::string& receipt, const std::string& message,
                            const RecognitionFailure& failure) {
    if (failure.kind == RecognitionFailure::Kind::file)
        return file_failure(receipt, failure.file, "receipt image");
    if (message.find(receipt) != std::string::npos)
        return Failure{exit_receipt, message};
    return Failure{exit_receipt, "receipt image \"" + receipt + "\": " + message};
}

// The time one photo may take; SUMTRAIL_PHOTO_SECONDS changes it.
std::chrono::seconds photo_time_limit() {
    const char* given = std::getenv("SUMTRAIL_PHOTO_SECONDS");
    if (given == nullptr || *given == '\0')
        return default_photo_time_limit;
    char* end = nullptr;
    errno = 0;
    const long seconds = std::strtol(given, &end, 10);
    if (errno != 0 || *end != '\0' || seconds < 1 || seconds > 86400)
        throw Failure{exit_usage, "SUMTRAIL_PHOTO_SECONDS needs a number of seconds from 1 to "
                                  "86400, not \"" +
                                      std::string(given) + "\""};
    return std::chrono::seconds(seconds);
}

ReceiptInput read_photo(const RecognitionApi& api, const Arguments& arguments,
                        const std::string& receipt) {
    // Photos read side by side share the cores: each then reads one way
    // first, and more ways only where that reading does not add up.
    RecognitionProgress progress;
    progress.limit_time(photo_time_limit());
    // Without a store module, the automatic reading judges the readings.
    const std::string module = arguments.module == automatic_module ? "" : arguments.module;
    const PhotoOutcome photo =
        api.recognise_photo(receipt, module, &progress, arguments.receipts.size() > 1);
    if (photo.status != RecognitionStatus::ok)
        throw recognition_failure(receipt, photo.message, photo.failure);
    ReceiptInput input;
    input.text = receipt_text(photo.repaired_text, receipt);
    input.code_total = code_total(photo.qr_code);
    input.notes.push_back("receipt photo mode: " + photo.variant + "; " +
                          std::to_string(photo.numbers_repaired) +
                          (photo.numbers_repaired == 1 ? " number repaired" : " numbers repaired"));
    if (photo.lines_from_others > 0)
        input.notes.push_back(std::to_string(photo.lines_from_others) +
                              (photo.lines_from_others == 1
                                   ? " goods line taken from another reading of the photo"
                                   : " goods lines taken from other readings of the photo"));
    if (photo.too_coarse)
        input.notes.push_back("the letters of the photo are too small to read reliably; take "
                              "the photo closer");
    return input;
}

} // namespace

ReceiptInput read_receipt_input(const Arguments& arguments, const std::string& receipt) {
    if (!arguments.image)
        return {receipt_text(read_receipt_file(receipt), receipt), std::nullopt, {}};
    const RecognitionApi* api = nullptr;
    try {
        api = &Recognition::api();
    } catch (const std::exception& e) {
        throw Failure{exit_receipt, e.what()};
    }
    if (arguments.photo)
        return read_photo(*api, arguments, receipt);
    RecognitionProgress progress;
    progress.limit_time(photo_time_limit());
    const RecognitionOutcome recognised = api->recognise_text(receipt, &progress);
    if (recognised.status != RecognitionStatus::ok)
        throw recognition_failure(receipt, recognised.message, recognised.failure);
    ReceiptInput input;
    input.text = receipt_text(recognised.text, receipt);
    if (recognised.code.ok)
        input.code_total = code_total(recognised.code.code);
    return input;
}
