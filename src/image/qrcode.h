#pragma once

#include <optional>
#include <string>

// The text of the first QR code found in the image file at `path` (UTF-8
// bytes), or no value when the image holds none. Throws what loading a photo
// throws (image/photo_file.h).
std::optional<std::string> read_qr_code(const std::string& path);
