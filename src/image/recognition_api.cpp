#include "image/recognition_api.h"

#include "image/checkimage.h"
#include "image/qrcode.h"

#include <exception>

namespace {

RecognitionOutcome recognise_text(const std::string& path, RecognitionProgress* progress) {
    RecognitionOutcome outcome;
    try {
        outcome.text = CheckImage(path).parse_text();
        outcome.status = RecognitionStatus::ok;
        if (progress != nullptr)
            progress->set_percent(100);
    } catch (const std::exception& e) {
        outcome.message = e.what();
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

const RecognitionApi api = {recognition_api_version, recognise_text, read_code};

} // namespace

extern "C" const RecognitionApi* sumtrail_recognition_api() {
    return &api;
}
