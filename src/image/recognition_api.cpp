/*
 * Runs the two kinds of recognition and hands their results to the calling program as plain
 * values. Each function of the table does its work inside a try block and turns whatever is thrown
 * into a status, a failure kind and a message. The photo path loads the store modules, recognises
 * the photo with them, merges its readings line by line and copies the rest into the outcome. A
 * caller reaches the table through the entry point, which first compares identifiers.
 */
#include "image/recognition_api.h"

#include "image/checkimage.h"
#include "image/image_size.h"
#include "image/receipt_photo.h"
#include "parser/module.h"
#include "reading/module_set.h"
#include "reading/photo_text.h"
#include "utils/memory.h"
#include "utils/module_directory.h"
#include "utils/utils.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>

namespace {

using Kind = RecognitionFailure::Kind;

// Nothing may cross the library's boundary as an exception, whatever its type.
const char* const unknown_failure = "the recognition library failed unexpectedly";

// Finds the kind by testing the exception's dynamic type, and fills only the numbers that belong
// to that kind. An exception that matches no test keeps Kind::other, and the caller then has just
// the message to show.
RecognitionFailure failure_of(const std::exception& e) {
    RecognitionFailure failure;
    if (const auto* large = dynamic_cast<const ImageTooLarge*>(&e)) {
        failure.kind = Kind::too_large;
        failure.width = large->size().width;
        failure.height = large->size().height;
        failure.limit_pixels = large->limit_pixels();
        failure.limit_side = large->limit_side();
    } else if (dynamic_cast<const UnreadableImage*>(&e) != nullptr) {
        failure.kind = Kind::not_an_image;
    } else if (const auto* file = dynamic_cast<const FileReadError*>(&e)) {
        failure.kind = Kind::file;
        failure.file = file->problem();
    } else if (const auto* scans = dynamic_cast<const TooManyScans*>(&e)) {
        failure.kind = Kind::too_many_scans;
        failure.scans = scans->scans();
        failure.limit = scans->limit();
    } else if (const auto* late = dynamic_cast<const RecognitionTimedOut*>(&e)) {
        failure.kind = Kind::timed_out;
        failure.seconds = late->seconds();
    } else if (dynamic_cast<const NotEnoughMemory*>(&e) != nullptr ||
               dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        // OpenCV reports a failed allocation with its own exception type and the code StsNoMem, so
        // a test for std::bad_alloc alone would miss it. Its other errors stay Kind::other.
        failure.kind = Kind::out_of_memory;
    } else if (const auto* library = dynamic_cast<const cv::Exception*>(&e);
               library != nullptr && library->code == cv::Error::StsNoMem) {
        failure.kind = Kind::out_of_memory;
    }
    return failure;
}

// A failure's message names the photo, as every failing receipt is named.
std::string message_of(const std::exception& e, const RecognitionFailure& failure,
                       const std::string& path) {
    // The what() of a std::bad_alloc names no photo, so this message is built from the path.
    if (failure.kind == Kind::out_of_memory)
        return "there is not enough memory to read \"" + path + "\"";
    return e.what();
}

RecognitionOutcome recognise_text(const std::string& path, RecognitionProgress* progress) {
    RecognitionOutcome outcome;
    try {
        const CheckImage::Reading reading = CheckImage(path).read(progress);
        outcome.text = reading.text;
        // An image without a QR code still counts as ok: only a failure text makes this false, and
        // the code itself is then simply absent.
        outcome.code.ok = reading.qr_failure.empty();
        outcome.code.code = reading.qr_code;
        outcome.code.message = reading.qr_failure;
        outcome.status = RecognitionStatus::ok;
    } catch (const RecognitionCancelled&) {
        // Handlers are tried in order, so the cancel comes before the general ones and keeps a
        // status of its own. Running out of time is a failure instead, of kind timed_out.
        outcome.status = RecognitionStatus::cancelled;
    } catch (const std::exception& e) {
        outcome.failure = failure_of(e);
        outcome.message = message_of(e, outcome.failure, path);
    } catch (...) {
        outcome.message = unknown_failure;
    }
    return outcome;
}

// The store module file at `path`, or every entry of the directory at `path`
// in file-name order; none for an empty path.
std::vector<std::string> module_files(const std::string& path) {
    std::error_code error;
    if (path.empty())
        return {};
    // With an error code given, this call reports a missing path as false instead of throwing.
    // Such a path is then returned as a single file, and the loader deals with it.
    if (!std::filesystem::is_directory(path, error))
        return {path};
    try {
        return list_folder(path);
    } catch (const std::filesystem::filesystem_error&) {
        // A folder that cannot be listed gives no module to read with.
        return {};
    }
}

// The receipt's text from the photo's readings, line by line, into `outcome`.
void put_together(PhotoOutcome& outcome, const PhotoText& photo,
                  const std::vector<const StoreModule*>& modules) {
    const ChosenPhotoText chosen = photo_text_read(photo, modules);
    // Without separate readings there are no lines to merge: the repair of the whole text is
    // passed on, and text_lines stays empty.
    if (photo.readings.empty()) {
        outcome.repaired_text = to_utf8(photo.repair.text);
        for (const TextMatch& change : photo.repair.changed)
            outcome.changed.emplace_back(change.position, change.length);
        outcome.lines_not_adding_up = photo.repair.lines_not_adding_up;
        outcome.numbers_repaired = photo.repair.numbers_repaired;
        return;
    }
    outcome.repaired_text = to_utf8(chosen.text);
    outcome.numbers_repaired = 0;
    // Where the current line begins in the whole text. Each line adds its length and one for the
    // line feed, so after a first line of 10 characters the second starts at 11, and a change at
    // its position 3 is reported at 14.
    std::size_t start = 0;
    for (const PhotoLine& line : chosen.lines) {
        // A number counts once however many of its characters changed.
        std::size_t counted_to = 0;
        for (const auto& [position, length] : line.changed) {
            outcome.changed.emplace_back(start + position, length);
            // In "MILK 12.50" with changes at 5 and 8, the first is counted and moves counted_to
            // to the line's end, 10, as no blank follows. The second lies before 10 and is
            // skipped. This needs the changes in ascending order.
            if (position < counted_to)
                continue;
            ++outcome.numbers_repaired;
            counted_to = line.text.find_first_of(L" \t", position + length);
            if (counted_to == std::wstring::npos)
                counted_to = line.text.size();
        }
        outcome.text_lines.push_back(
            {to_utf8(line.text), line.box.x, line.box.y, line.box.width, line.box.height});
        start += line.text.size() + 1;
    }
    outcome.lines_from_others = chosen.lines_from_others;
    // Every line named as not read is one the user should look at.
    outcome.lines_not_adding_up = chosen.result.unread.size();
}

PhotoOutcome recognise_photo(const std::string& path, const std::string& module_path,
                             RecognitionProgress* progress, bool thrifty) {
    PhotoOutcome outcome;
    try {
        // The window reports a broken module when it parses; the photo is
        // read without it.
        const std::vector<StoreModule> loaded = load_store_modules(module_files(module_path));
        // These pointers refer to the elements of `loaded`, which must stay unchanged until
        // put_together has returned. Both calls get the same list, because the photo's result
        // names its module by index.
        std::vector<const StoreModule*> modules;
        for (const StoreModule& module : loaded)
            modules.push_back(&module);
        const PhotoText photo = ReceiptPhoto(path).recognise(
            modules, progress, thrifty ? PhotoEffort::thrifty : PhotoEffort::thorough);
        outcome.text = photo.text;
        put_together(outcome, photo, modules);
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
        // The readings were copied in their order with none left out, so the index still fits.
        outcome.chosen = photo.chosen;
        outcome.width = photo.width;
        outcome.height = photo.height;
        // Set last, so that an exception while the results are copied leaves the status at failed.
        // The text may already be filled by then, so callers must look at the status first.
        outcome.status = RecognitionStatus::ok;
    } catch (const RecognitionCancelled&) {
        outcome.status = RecognitionStatus::cancelled;
    } catch (const std::exception& e) {
        outcome.failure = failure_of(e);
        outcome.message = message_of(e, outcome.failure, path);
    } catch (...) {
        outcome.message = unknown_failure;
    }
    return outcome;
}

// Lives as long as the library stays loaded, and so do the pointers handed out to it.
const RecognitionApi api = {SUMTRAIL_RECOGNITION_API_ID, recognise_text, recognise_photo};

} // namespace

// C linkage keeps the name unmangled, so that dlsym can find it. The identifiers are compared by
// content, since the program and the library each hold their own copy of the string.
extern "C" const RecognitionApi* sumtrail_recognition_entry(const char* identifier) {
    if (identifier == nullptr || std::strcmp(identifier, SUMTRAIL_RECOGNITION_API_ID) != 0)
        return nullptr;
    return &api;
}
