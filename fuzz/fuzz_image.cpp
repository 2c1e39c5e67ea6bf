// A receipt photo as a user may pick any file: the header check, loading,
// the photo preparation and the QR code scan, everything the receipt photo
// recogniser does before the engine, on arbitrary bytes. Each stage either
// works or fails with std::runtime_error; the header's size is never smaller
// than what the loader decodes, so the limit bounds memory.
#include "image/image_size.h"
#include "image/photo_preparation.h"
#include "image/qr_scan.h"
#include "image/qrcode.h"
#include "require.h"
#include "temp_file.h"

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Small images keep each input quick; the header check refuses the rest.
constexpr std::uint64_t fuzz_pixels = 400 * 400;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loader's messages about broken files would flood the output, and its
    // worker threads only slow single small inputs down.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    cv::setNumThreads(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFile file;
    file.write(std::string(reinterpret_cast<const char*>(data), size));

    ImageSize declared;
    try {
        declared = check_image_size(file.path(), fuzz_pixels);
    } catch (const std::runtime_error&) {
        return 0;
    }
    require(declared.pixels() > 0 && declared.pixels() <= fuzz_pixels, "the size is in range");

    cv::Mat bgr;
    try {
        bgr = load_photo(file.path());
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const cv::Exception&) {
        return 0;
    }
    require(bgr.type() == CV_8UC3, "the loader gives 8-bit BGR");
    require(static_cast<std::uint64_t>(bgr.cols) * static_cast<std::uint64_t>(bgr.rows) <=
                declared.pixels(),
            "the loader decodes no more pixels than the header declares");

    const PreparedPhoto photo = prepare_photo(bgr);
    require(photo.frame.type() == CV_8UC1 && !photo.frame.empty(), "the frame is grey");
    require(photo.frame_flat.type() == CV_8UC1 && !photo.frame_flat.empty(),
            "the flattened frame is grey");
    require(photo.paper_flat.empty() || photo.paper_flat.type() == CV_8UC1, "the paper is grey");
    require(photo.scale > 0 && photo.scale <= 1, "photos are never scaled up");

    qr_code_in(photo.frame);
    try {
        read_qr_code(file.path());
    } catch (const std::runtime_error&) {
        require(false, "a file that loaded once loads again for the QR code");
    }
    return 0;
}
