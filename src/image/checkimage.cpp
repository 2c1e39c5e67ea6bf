#include "image/checkimage.h"

#include "image/engine.h"
#include "image/engine_memory.h"
#include "image/engine_messages.h"
#include "image/engine_monitor.h"
#include "image/photo_file.h"
#include "image/qr_scan.h"
#include "image/recognition_progress.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

namespace {} // namespace

CheckImage::CheckImage(std::string path)
    : path(std::move(path)) {}

std::string CheckImage::parse_text() const {
    return read(nullptr).text;
}

std::string CheckImage::parse_text(RecognitionProgress& progress) const {
    return read(&progress).text;
}

CheckImage::Reading CheckImage::read(RecognitionProgress* progress) const {
    const auto stop_if_asked = [&] {
        if (progress != nullptr)
            progress->throw_if_stopped();
    };
    Reading reading;
    // Declared before the engine: the text buffer, the engine and the image go in that order.
    cv::Mat image;

    silence_engine_messages();
    Engine engine(new tesseract::TessBaseAPI());
    if (engine->Init(nullptr, "rus", tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("The text recognition engine could not start: the Russian "
                                 "language data for tesseract is missing (Debian package "
                                 "tesseract-ocr-rus)");
    engine->SetPageSegMode(tesseract::PSM_AUTO);

    // IMREAD_COLOR always delivers 8-bit, three-channel BGR pixels, whatever
    // the file holds; the file's bytes go as soon as they are decoded.
    image = decode_photo(read_photo_file(path), path, cv::IMREAD_COLOR);
    stop_if_asked();

    // The pixels go over as the loader stored them; the engine takes its own copy.
    require_engine_memory(image);
    engine->SetImage(image.data, image.cols, image.rows, 3, static_cast<int>(image.step));
    if (progress != nullptr) {
        // The text the engine hands over next is that of this recognition.
        EngineMonitor monitor(*progress);
        engine->Recognize(monitor.get());
        monitor.throw_if_stopped();
        progress->set_percent(100);
    }
    const TextBuffer text(engine->GetUTF8Text());
    if (!text)
        throw std::runtime_error("The text recognition engine returned no text for \"" + path +
                                 "\"");
    reading.text = text.get();
    try {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        reading.qr_code = qr_code_in(grey);
    } catch (const std::exception& e) {
        reading.qr_failure = e.what();
    }
    return reading;
}
