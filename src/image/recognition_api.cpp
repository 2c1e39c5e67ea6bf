#include "image/recognition_api.h"

#include "image/checkimage.h"
#include "image/image_size.h"
#include "image/qrcode.h"
#include "image/receipt_photo.h"
#include "parser/module.h"
#include "reading/module_set.h"
#include "utils/utils.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

namespace {

RecognitionFailure failure_of(const std::exception& e) {
    RecognitionFailure failure;
    if (const auto* large = dynamic_cast<const ImageTooLarge*>(&e)) {
        failure.kind = RecognitionFailure::Kind::too_large;
        failure.width = large->size().width;
        failure.height = large->size().height;
        failure.limit_pixels = max_image_pixels;
    } else if (dynamic_cast<const UnreadableImage*>(&e) != nullptr) {
        failure.kind = RecognitionFailure::Kind::not_an_image;
    }
    return failure;
}

RecognitionOutcome recognise_text(const std::string& path, RecognitionProgress* progress) {
    RecognitionOutcome outcome;
    try {
        const CheckImage image(path);
        outcome.text = progress != nullptr ? image.parse_text(*progress) : image.parse_text();
        outcome.status = RecognitionStatus::ok;
    } catch (const RecognitionCancelled&) {
        outcome.status = RecognitionStatus::cancelled;
    } catch (const std::exception& e) {
        outcome.message = e.what();
        outcome.failure = failure_of(e);
    }
    return outcome;
}

QrCodeOutcome read_code(const std::string& path) {
    QrCodeOutcome outcome;
    try {
        outcome.code = read_qr_code(path);
        outcome.ok = true;
    } catch (const std::exception& e) {
        outcome.message = e.what();
    }
    return outcome;
}

// The store module file at `path`, or every entry of the directory at `path`
// in file-name order; none for an empty path.
std::vector<std::string> module_files(const std::string& path) {
    std::error_code error;
    if (path.empty())
        return {};
    if (!std::filesystem::is_directory(path, error))
        return {path};
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path, error))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

PhotoOutcome recognise_photo(const std::string& path, const std::string& module_path,
                             RecognitionProgress* progress, bool thrifty) {
    PhotoOutcome outcome;
    try {
        // The window reports a broken module when it parses; the photo is
        // read without it.
        const ModuleSet set = load_store_modules(module_files(module_path));
        std::vector<const StoreModule*> modules;
        for (const StoreModule& module : set.modules)
            modules.push_back(&module);
        const PhotoText photo = ReceiptPhoto(path).recognise(
            modules, progress, thrifty ? PhotoEffort::thrifty : PhotoEffort::thorough);
        outcome.text = photo.text;
        outcome.repaired_text = to_utf8(photo.repair.text);
        for (const TextMatch& change : photo.repair.changed)
            outcome.changed.emplace_back(change.position, change.length);
        outcome.numbers_repaired = photo.repair.numbers_repaired;
        outcome.lines_not_adding_up = photo.repair.lines_not_adding_up;
        outcome.variant = photo.variant.describe();
        outcome.fit = photo.evaluation ? static_cast<int>(photo.evaluation->fit()) : 0;
        outcome.text_height = photo.text_height;
        outcome.too_coarse = photo.too_coarse;
        outcome.qr_code = photo.qr_code;
        for (const PhotoReading& reading : photo.readings) {
            ReadingOutcome r;
            r.variant = reading.variant.describe();
            r.text = reading.text;
            for (const ReadLine& line : reading.lines)
                r.lines.push_back({line.text, line.left, line.top, line.width, line.height});
            outcome.readings.push_back(std::move(r));
        }
        outcome.chosen = photo.chosen;
        outcome.width = photo.width;
        outcome.height = photo.height;
        outcome.status = RecognitionStatus::ok;
    } catch (const RecognitionCancelled&) {
        outcome.status = RecognitionStatus::cancelled;
    } catch (const std::exception& e) {
        outcome.message = e.what();
        outcome.failure = failure_of(e);
    }
    return outcome;
}

const RecognitionApi api = {recognition_api_version, recognise_text, read_code, recognise_photo};

} // namespace

extern "C" const RecognitionApi* sumtrail_recognition_api() {
    return &api;
}
