#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

// An image's size in pixels as its file's header declares it.
struct ImageSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;

    std::uint64_t pixels() const { return width * height; }
};

// The most pixels recognition takes: decoding, the engine's own copies and the
// photo preparation of an image this large stay within the memory bound the
// README states.
constexpr std::uint64_t max_image_pixels = 50'000'000;

// Reads the width and height from the header of an image in one of the formats
// the image loader opens (PNG, JPEG, BMP, TIFF, WebP, PNM/PAM/PFM, Sun raster,
// Radiance HDR, JPEG 2000, OpenEXR) without decoding any pixels. No value when
// the bytes are in none of these formats, or their header is cut short or
// makes no sense.
std::optional<ImageSize> read_image_size(std::istream& in);

// Thrown for an image whose header declares more pixels than recognition takes.
class ImageTooLarge : public std::runtime_error {
public:
    ImageTooLarge(ImageSize size, std::uint64_t limit_pixels);
    ImageSize size() const { return size_; }

private:
    ImageSize size_;
};

// Thrown for a file that is no image the loader can read.
class UnreadableImage : public std::runtime_error {
public:
    explicit UnreadableImage(const std::string& path);
};

// Reads the header of the image file at `path` and throws ImageTooLarge when
// it declares more than `limit_pixels`, and UnreadableImage when the file
// cannot be opened or its header read.
ImageSize check_image_size(const std::string& path, std::uint64_t limit_pixels = max_image_pixels);
