// image/: the recognition library: photos loaded within bounds, prepared, recognised by the engine,
// QR codes.
#pragma once

#include <string>

class RecognitionProgress;

// A receipt photograph whose text tesseract recognises with the Russian data.
class CheckImage {
public:
    // Stores the path (UTF-8 bytes); nothing is opened here.
    explicit CheckImage(std::string path);

    // Loads the image and recognises its text, returned as UTF-8. Throws
    // std::runtime_error when no text can be had: the engine does not start,
    // the image cannot be read, or the engine hands over no text; ImageTooLarge
    // (image/image_size.h) when its header declares more pixels than
    // recognition takes.
    std::string parse_text() const;
    // The same text, with the engine reporting to `progress` as it goes.
    // Throws RecognitionCancelled when `progress` asks for a cancel before the
    // text is complete.
    std::string parse_text(RecognitionProgress& progress) const;

private:
    std::string recognise(RecognitionProgress* progress) const;

    std::string path;
};
