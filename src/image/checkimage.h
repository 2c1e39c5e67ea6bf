// image/: the recognition library: photos loaded within bounds, prepared, recognised by the engine,
// QR codes.
#pragma once

#include <optional>
#include <string>

class RecognitionProgress;

// A receipt photograph whose text tesseract recognises with the Russian data.
class CheckImage {
public:
    // Stores the path (UTF-8 bytes); nothing is opened here.
    explicit CheckImage(std::string path);

    // Loads the image (image/photo_file.h) and recognises its text, returned
    // as UTF-8. Throws std::runtime_error when no text can be had: the engine
    // does not start, the image cannot be read, or the engine hands over no
    // text; what loading throws (ImageTooLarge and the others); and
    // NotEnoughMemory (utils/memory.h) when the engine could not have what it
    // takes.
    std::string parse_text() const;
    // The same text, with the engine reporting to `progress` as it goes.
    // Throws RecognitionCancelled when `progress` asks for a cancel before the
    // text is complete, RecognitionTimedOut when it runs past its time.
    std::string parse_text(RecognitionProgress& progress) const;

    // The text and the receipt's QR code, looked for in the same pixels, so
    // that the file is read once.
    struct Reading {
        std::string text;
        std::optional<std::string> qr_code;
        // Why no QR code could be looked for; empty when it was.
        std::string qr_failure;
    };
    Reading read(RecognitionProgress* progress) const;

private:
    std::string path;
};
