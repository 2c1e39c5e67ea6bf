#include "cli/receipt_input.h"

#include "check/receipt_code.h"
#include "image/recognition.h"
#include "utils/receipt_text.h"
#include "utils/utils.h"

#include <cerrno>
#include <cstring>
#include <exception>

File open_file(const std::string& path, int code, const std::string& what) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw Failure{code, "cannot read " + what + " \"" + path + "\": " + std::strerror(errno)};
    return file;
}

namespace {

std::string read_all(std::FILE* file, const std::string& path) {
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, count);
    if (std::ferror(file))
        throw Failure{exit_receipt,
                      "cannot read receipt \"" + path + "\": " + std::strerror(errno)};
    return bytes;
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
    return "; it may be in another encoding such as Windows-1251: save it as UTF-8";
}

std::wstring receipt_text(const std::string& bytes, const std::string& path) {
    try {
        return as_edited_text(from_utf8(bytes));
    } catch (const std::exception&) {
        throw Failure{exit_receipt,
                      "receipt \"" + path + "\" is not UTF-8 text" + not_text_hint(bytes)};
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
Failure recognition_failure(const std::string& receipt, const std::string& message) {
    if (message.find(receipt) != std::string::npos)
        return Failure{exit_receipt, message};
    return Failure{exit_receipt, "receipt image \"" + receipt + "\": " + message};
}

ReceiptInput read_photo(const RecognitionApi& api, const Arguments& arguments,
                        const std::string& receipt) {
    // Photos read side by side share the cores: each then reads one way
    // first, and more ways only where that reading does not add up.
    const PhotoOutcome photo =
        api.recognise_photo(receipt, arguments.module, nullptr, arguments.receipts.size() > 1);
    if (photo.status != RecognitionStatus::ok)
        throw recognition_failure(receipt, photo.message);
    ReceiptInput input;
    input.text = receipt_text(photo.repaired_text, receipt);
    input.code_total = code_total(photo.qr_code);
    input.notes.push_back("receipt photo mode: " + photo.variant + "; " +
                          std::to_string(photo.numbers_repaired) +
                          (photo.numbers_repaired == 1 ? " number repaired" : " numbers repaired"));
    if (photo.too_coarse)
        input.notes.push_back("the letters of the photo are too small to read reliably; take "
                              "the photo closer");
    return input;
}

} // namespace

ReceiptInput read_receipt_input(const Arguments& arguments, const std::string& receipt) {
    if (!arguments.image && receipt == "-")
        return {receipt_text(read_all(stdin, receipt), receipt), std::nullopt, {}};
    if (!arguments.image) {
        const File file = open_file(receipt, exit_receipt, "receipt");
        return {receipt_text(read_all(file.get(), receipt), receipt), std::nullopt, {}};
    }
    // A file that cannot be opened gets the system's reason, and the image
    // loader no warning of its own on standard error.
    open_file(receipt, exit_receipt, "receipt image");
    const RecognitionApi* api = nullptr;
    try {
        api = &Recognition::api();
    } catch (const std::exception& e) {
        throw Failure{exit_receipt, e.what()};
    }
    if (arguments.photo)
        return read_photo(*api, arguments, receipt);
    const RecognitionOutcome recognised = api->recognise_text(receipt, nullptr);
    if (recognised.status != RecognitionStatus::ok)
        throw recognition_failure(receipt, recognised.message);
    ReceiptInput input;
    input.text = receipt_text(recognised.text, receipt);
    const QrCodeOutcome code = api->read_qr_code(receipt);
    if (code.ok)
        input.code_total = code_total(code.code);
    return input;
}
