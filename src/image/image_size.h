#pragma once

#include "image/image_limits.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// An image's size in pixels as its file's header declares it.
struct ImageSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;

    // Saturates rather than wrapping around for sizes no file can hold.
    std::uint64_t pixels() const;
};

// Reads the width and height from the header of an image in one of the formats
// the image loader opens (PNG, JPEG, BMP, TIFF, WebP, PNM/PAM/PFM, Sun raster,
// Radiance HDR, JPEG 2000, OpenEXR) without decoding any pixels, from the
// fields each decoder takes its size from. No value when the bytes are in none
// of these formats, or their header is cut short or makes no sense.
std::optional<ImageSize> read_image_size(std::string_view bytes);

// Thrown for an image larger than recognition takes. The decoders refuse such
// images too; where a decoder was the first to, the size is not known (0 × 0).
class ImageTooLarge : public std::runtime_error {
public:
    ImageTooLarge(ImageSize size, std::uint64_t limit_pixels,
                  std::uint64_t limit_side = max_image_side);
    ImageSize size() const { return size_; }
    std::uint64_t limit_pixels() const { return limit_pixels_; }
    std::uint64_t limit_side() const { return limit_side_; }

private:
    ImageSize size_;
    std::uint64_t limit_pixels_;
    std::uint64_t limit_side_;
};

// Thrown for a JPEG of more scans than max_jpeg_scans, before it is decoded.
class TooManyScans : public std::runtime_error {
public:
    TooManyScans(std::uint64_t scans, std::uint64_t limit);
    std::uint64_t scans() const { return scans_; }
    std::uint64_t limit() const { return limit_; }

private:
    std::uint64_t scans_;
    std::uint64_t limit_;
};

// Thrown for a file that is no image the loader can read.
class UnreadableImage : public std::runtime_error {
public:
    explicit UnreadableImage(const std::string& path);
};

// What the decoders do not check themselves, before any is given the bytes of
// the image file at `path`: the size its header declares, for a message that
// names it (ImageTooLarge above `limit_pixels` or max_image_side); chunks of a
// PNG that claim more bytes than the file holds, which the PNG decoder would
// allocate (UnreadableImage); and the scans of a JPEG (TooManyScans). Throws
// UnreadableImage too when the header cannot be read.
ImageSize check_image_size(std::string_view bytes, const std::string& path,
                           std::uint64_t limit_pixels = max_image_pixels);
