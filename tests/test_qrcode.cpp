/*
 * Draws receipts into image files, reads them back and tells three outcomes of the QR reader
 * apart: the payload, an empty optional where the picture holds no code, and an exception where no
 * picture can be loaded.
 */
#include "image/qrcode.h"

#include "support/receipt_image.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const std::string payload =
    "t=20201225T1016&s=1113.99&fn=9282440300829880&i=10556&fp=189504453&n=1";

TEST(QrCode, FoundAndDecodedBesideReceiptText) {
    TempHome home;
    // The Cyrillic file name also checks that a path outside ASCII reaches the image loader
    // intact.
    const std::string path = home.path() + "/чек.png";
    save_png(receipt_with_qr_code(short_receipt(), payload), path);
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
            // Reached only when nothing was thrown; being non-fatal, it lets the loop go on to the
            // second path.
            ADD_FAILURE() << "no error for " << p;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
        }
    }
}

} // namespace
