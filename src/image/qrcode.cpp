#include "image/qrcode.h"

#include "image/photo_file.h"
#include "image/qr_scan.h"

#include <memory>
#include <stdexcept>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <zbar.h>

// OpenCV as Debian builds it finds QR codes but cannot decode them (it lacks
// the quirc decoder), so zbar scans the pixels that OpenCV loads.

namespace {

struct ScannerDestroy {
    void operator()(zbar::zbar_image_scanner_t* scanner) const {
        zbar::zbar_image_scanner_destroy(scanner);
    }
};
struct ImageDestroy {
    void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

} // namespace

std::optional<std::string> read_qr_code(const std::string& path) {
    return qr_code_in(decode_photo(read_photo_file(path), path, cv::IMREAD_GRAYSCALE));
}

std::optional<std::string> qr_code_in(const cv::Mat& pixels) {
    if (pixels.empty())
        return std::nullopt;
    cv::Mat grey = pixels;
    if (!grey.isContinuous())
        grey = grey.clone();

    const std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDestroy> scanner(
        zbar::zbar_image_scanner_create());
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);

    // zbar borrows the pixels: `grey` owns them and outlives `image`, which
    // is given no cleanup handler.
    const std::unique_ptr<zbar::zbar_image_t, ImageDestroy> image(zbar::zbar_image_create());
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(grey.cols),
                              static_cast<unsigned>(grey.rows));
    zbar::zbar_image_set_data(image.get(), grey.data, grey.total(), nullptr);

    if (zbar::zbar_scan_image(scanner.get(), image.get()) <= 0)
        return std::nullopt;
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
         symbol != nullptr; symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) == zbar::ZBAR_QRCODE)
            return std::string(zbar::zbar_symbol_get_data(symbol),
                               zbar::zbar_symbol_get_data_length(symbol));
    }
    return std::nullopt;
}
