#pragma once

#include <string>

// A receipt photograph whose text tesseract recognises with the Russian data.
class CheckImage {
public:
    // Stores the path (UTF-8 bytes); nothing is opened here.
    explicit CheckImage(std::string path);

    // Loads the image and recognises its text, returned as UTF-8. Throws
    // std::runtime_error when no text can be had: the engine does not start,
    // the image cannot be read, or the engine hands over no text.
    std::string parse_text() const;

private:
    std::string path;
};
