// A receipt photo as a user may pick any file: the header check, decoding,
// the photo preparation and the QR code scan, everything the receipt photo
// recogniser does before the engine, on arbitrary bytes, with the image
// decoders limited as the programs limit them (to fewer pixels, so that each
// input stays quick). Each stage either works or fails with
// std::runtime_error. Whatever the header check lets through, the decoders
// agree with: none refuses it as too large, and none gives more pixels than
// the header declares or the limit allows.
#include "image/image_limits.h"
#include "image/image_size.h"
#include "image/photo_file.h"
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
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

// Small images keep each input quick; the decoders refuse the rest.
constexpr std::uint64_t fuzz_pixels = 400 * 400;

bool set_to(const char* variable, std::uint64_t value) {
    const char* now = std::getenv(variable);
    return now != nullptr && now == std::to_string(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    // The decoders read their limits when their library is loaded, before
    // this runs: the fuzzer starts itself again with them in its environment.
    if (!set_to(decoder_pixels_variable, fuzz_pixels) ||
        !set_to(decoder_width_variable, max_image_side) ||
        !set_to(decoder_height_variable, max_image_side)) {
        setenv(decoder_pixels_variable, std::to_string(fuzz_pixels).c_str(), 1);
        setenv(decoder_width_variable, std::to_string(max_image_side).c_str(), 1);
        setenv(decoder_height_variable, std::to_string(max_image_side).c_str(), 1);
        execv("/proc/self/exe", *argv);
        require(false, "the fuzzer starts again with the decoders' limits");
    }
    // The loader's messages about broken files would flood the output, and its
    // worker threads only slow single small inputs down.
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    cv::setNumThreads(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFile file;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    file.write(bytes);

    ImageSize declared;
    try {
        declared = check_image_size(bytes, file.path(), fuzz_pixels);
    } catch (const std::runtime_error&) {
        return 0;
    }
    require(declared.pixels() > 0 && declared.pixels() <= fuzz_pixels, "the size is in range");

    // The decoder itself, on what the check let through.
    cv::Mat decoded;
    try {
        const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1,
                              const_cast<char*>(bytes.data()));
        decoded = cv::imdecode(encoded, cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception& e) {
        require(e.func != "validateInputImageSize",
                "no decoder refuses as too large what the header check let through");
    }
    require(decoded.total() <= declared.pixels() && decoded.total() <= fuzz_pixels,
            "the decoder gives no more pixels than the header declares and the limit allows");

    cv::Mat bgr;
    try {
        bgr = load_photo(file.path());
    } catch (const std::runtime_error&) {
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
