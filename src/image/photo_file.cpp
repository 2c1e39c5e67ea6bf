#include "image/photo_file.h"

#include "image/image_limits.h"
#include "image/image_size.h"
#include "utils/bounded_file.h"
#include "utils/memory.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace {

// Whether the decoders refuse `header`, which declares an image just above
// one of the limits: they do so from their own header before allocating
// anything, while without the limits they would allocate it and fail only on
// the missing pixels.
bool refused(const std::string& header) {
    try {
        const cv::Mat bytes(1, static_cast<int>(header.size()), CV_8UC1,
                            const_cast<char*>(header.data()));
        cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
        return false;
    } catch (const cv::Exception&) {
        return true;
    }
}

// The decoders' limits are read once, when OpenCV's codec library is loaded:
// a program that loaded it before setting them reads images of any size.
void check_decoder_limits() {
    static std::once_flag checked;
    static bool in_force = false;
    std::call_once(checked, [] {
        const std::uint64_t square = 7072; // 7072² is just above 50 million
        static_assert(square * square > max_image_pixels &&
                      (square - 1) * (square - 1) <= max_image_pixels);
        in_force =
            refused("P5\n" + std::to_string(square) + " " + std::to_string(square) + "\n255\n") &&
            refused("P5\n" + std::to_string(max_image_side + 1) + " 1\n255\n") &&
            refused("P5\n1 " + std::to_string(max_image_side + 1) + "\n255\n");
        // The programs read images side by side on threads of their own;
        // OpenCV's own threads would only compete with them, and a thread it
        // cannot start when memory is short ends the process.
        cv::setNumThreads(0);
    });
    if (!in_force)
        throw std::runtime_error("The image decoders were loaded without sumtrail's limits on the "
                                 "size of images; no photo can be read safely");
}

// What decoding takes beyond the file: the pixels in up to four channels
// while the decoder converts them.
std::uint64_t decoding_bytes(const ImageSize& size) {
    return size.pixels() * 4;
}

} // namespace

std::string read_photo_file(const std::string& path) {
    return read_bounded_file(path, max_photo_file_bytes);
}

cv::Mat decode_photo(const std::string& bytes, const std::string& path, int flags) {
    check_decoder_limits();
    const ImageSize size = check_image_size(bytes, path);
    require_memory(decoding_bytes(size));
    cv::Mat image;
    try {
        const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1,
                              const_cast<char*>(bytes.data()));
        image = cv::imdecode(encoded, flags);
    } catch (const cv::Exception& e) {
        if (e.func == "validateInputImageSize")
            throw ImageTooLarge(ImageSize{}, max_image_pixels);
        if (e.code == cv::Error::StsNoMem)
            throw NotEnoughMemory();
        throw UnreadableImage(path);
    }
    if (image.empty())
        throw UnreadableImage(path);
    return image;
}
