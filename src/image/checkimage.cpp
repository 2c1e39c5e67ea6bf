#include "image/checkimage.h"

#include "image/engine_messages.h"
#include "image/engine_monitor.h"
#include "image/image_size.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <tesseract/baseapi.h>

namespace {

struct EngineEnd {
    void operator()(tesseract::TessBaseAPI* engine) const {
        engine->End();
        delete engine;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineEnd>;

// GetUTF8Text hands over a buffer that the receiver frees with delete[].
using TextBuffer = std::unique_ptr<char[]>;

} // namespace

CheckImage::CheckImage(std::string path)
    : path(std::move(path)) {}

std::string CheckImage::parse_text() const {
    return recognise(nullptr);
}

std::string CheckImage::parse_text(RecognitionProgress& progress) const {
    return recognise(&progress);
}

std::string CheckImage::recognise(RecognitionProgress* progress) const {
    std::string result;
    // Declared before the engine: the text buffer, the engine and the image go in that order.
    cv::Mat image;

    silence_engine_messages();
    Engine engine(new tesseract::TessBaseAPI());
    if (engine->Init(nullptr, "rus", tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("The text recognition engine could not start: the Russian "
                                 "language data for tesseract is missing (Debian package "
                                 "tesseract-ocr-rus)");
    engine->SetPageSegMode(tesseract::PSM_AUTO);

    // The header tells the size before the decoder allocates the pixels, and
    // the engine crashes on images far larger than phones take.
    check_image_size(path);
    // IMREAD_COLOR always delivers 8-bit, three-channel BGR pixels, whatever the file holds.
    image = cv::imread(path, cv::IMREAD_COLOR);
    if (image.empty())
        throw UnreadableImage(path);

    // The pixels go over as the loader stored them; the engine takes its own copy.
    engine->SetImage(image.data, image.cols, image.rows, 3, static_cast<int>(image.step));
    if (progress != nullptr) {
        // The text the engine hands over next is that of this recognition.
        EngineMonitor monitor(*progress);
        engine->Recognize(monitor.get());
        monitor.throw_if_cancelled();
        progress->set_percent(100);
    }
    const TextBuffer text(engine->GetUTF8Text());
    if (!text)
        throw std::runtime_error("The text recognition engine returned no text for \"" + path +
                                 "\"");
    result = text.get();
    return result;
}
