#include "image/qrcode.h"

#include "support/receipt_image.h"
#include "support/temp_home.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <qrencode.h>

#include <memory>
#include <stdexcept>

namespace {

const std::string payload =
    "t=20201225T1016&s=1113.99&fn=9282440300829880&i=10556&fp=189504453&n=1";

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// Receipt text with a QR code of `text` drawn to its right, as on a photo of
// the bottom of a receipt.
QImage receipt_with_code(const std::string& text) {
    const std::unique_ptr<QRcode, QrFree> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code)
        throw std::runtime_error("libqrencode could not encode the text");

    const QImage receipt = render_receipt(short_receipt());
    const int module = 6;
    const int quiet = 4 * module;
    const int side = code->width * module + 2 * quiet;
    QImage image(receipt.width() + side, std::max(receipt.height(), side), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, receipt);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(receipt.width() + quiet + x * module, quiet + y * module, module,
                                 module, Qt::black);
    return image;
}

TEST(QrCode, FoundAndDecodedBesideReceiptText) {
    TempHome home;
    const std::string path = home.path() + "/чек.png";
    save_png(receipt_with_code(payload), path);
    EXPECT_EQ(read_qr_code(path), payload);
}

TEST(QrCode, ImageWithoutACodeHasNone) {
    TempHome home;
    const std::string path = home.path() + "/receipt.png";
    save_png(render_receipt(short_receipt()), path);
    EXPECT_EQ(read_qr_code(path), std::nullopt);
}

TEST(QrCode, UnreadableFileFailsNamingThePath) {
    TempHome home;
    const std::string path = home.path() + "/notes.txt";
    write_file(path, "not an image");
    for (const std::string& p : {path, home.path() + "/missing.png"}) {
        try {
            read_qr_code(p);
            ADD_FAILURE() << "no error for " << p;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        }
    }
}

} // namespace
