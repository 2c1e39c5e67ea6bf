#pragma once

#include <optional>
#include <string>

// The text of the first QR code found in the image file at `path` (UTF-8
// bytes), or no value when the image holds none. Throws ImageTooLarge
// (image/image_size.h) for an image too large to read, std::runtime_error
// when the file cannot be read as an image.
std::optional<std::string> read_qr_code(const std::string& path);
