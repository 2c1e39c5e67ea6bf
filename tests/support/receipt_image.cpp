/*
 * Builds fixed Russian receipt texts and paints them as black text on white, optionally with a QR
 * code to the right. The receipt painter and the function that reports a line's box work out
 * margin, line height and font from the pixel size in the same way, so a box matches the drawn
 * line as long as both get the same lines and pixel size. Images are returned by value, and saving
 * to PNG is a separate step.
 */
#include "support/receipt_image.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

const std::vector<std::string>& short_receipt() {
    static const std::vector<std::string> lines = {
        "Магазин Ромашка", "Кассовый чек",     "Молоко пастеризованное", "2 шт 89,90 179,80",
        "Хлеб ржаной",     "1 шт 45,50 45,50", "ИТОГО 225,30",
    };
    return lines;
}

const std::vector<std::string>& long_receipt() {
    // The sums agree: the goods add up to 1350,16, and 1400,00 less that is the 49,84 of change.
    // Keep this when editing a price.
    static const std::vector<std::string> lines = {
        "Магазин Ромашка",
        "г. Москва, ул. Садовая, 12",
        "Кассовый чек 1042",
        "Смена 15 Кассир Иванова",
        "Молоко пастеризованное",
        "2 шт 89,90 179,80",
        "Хлеб ржаной",
        "1 шт 45,50 45,50",
        "Сыр российский",
        "0,350 кг 612,00 214,20",
        "Масло сливочное",
        "1 шт 189,00 189,00",
        "Яйца куриные",
        "10 шт 11,90 119,00",
        "Сахар песок",
        "1 шт 78,40 78,40",
        "Чай чёрный листовой",
        "2 шт 134,00 268,00",
        "Гречка ядрица",
        "1 шт 96,30 96,30",
        "Яблоки зелёные",
        "1,240 кг 129,00 159,96",
        "ИТОГО 1350,16",
        "Наличными 1400,00",
        "Сдача 49,84",
    };
    return lines;
}

namespace {

QFont receipt_font(int pixel_size) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixel_size);
    return font;
}

// Integer arithmetic rounds down: 32 gives 48, 15 gives 22. Painting and boxes share this value,
// so they stay in step.
int line_height_of(int pixel_size) {
    return pixel_size * 3 / 2;
}

} // namespace

QImage render_receipt(const std::vector<std::string>& lines, int width, int pixel_size) {
    const QFont font = receipt_font(pixel_size);
    const QFontMetrics metrics(font);
    const int margin = pixel_size;
    const int line_height = line_height_of(pixel_size);

    // Without lines the fitted width is just the two margins, and the height likewise.
    if (width == 0) {
        for (const std::string& line : lines)
            width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
        width += 2 * margin;
    }
    const int height = 2 * margin + line_height * static_cast<int>(lines.size());

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to the top of the line's row.
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + line_height * static_cast<int>(i) + metrics.ascent(),
                         QString::fromStdString(lines[i]));
    return image;
}

QRect receipt_line_box(const std::vector<std::string>& lines, std::size_t line, int pixel_size) {
    const QFontMetrics metrics(receipt_font(pixel_size));
    const int margin = pixel_size;
    const int line_height = line_height_of(pixel_size);
    // at() throws std::out_of_range for an index past the last line.
    return QRect(margin, margin + line_height * static_cast<int>(line),
                 metrics.horizontalAdvance(QString::fromStdString(lines.at(line))), line_height);
}

void save_png(const QImage& image, const std::string& path) {
    if (!image.save(QString::fromStdString(path), "PNG"))
        throw std::runtime_error("cannot save an image to " + path);
}

namespace {

struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QImage receipt_with_qr_code(const std::vector<std::string>& lines, const std::string& code_text) {
    // Version 0 lets the library pick the smallest symbol that holds the text; the deleter frees
    // it on a later exception too.
    const std::unique_ptr<QRcode, QrFree> code(
        QRcode_encodeString(code_text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code)
        throw std::runtime_error("libqrencode could not encode the text");

    const QImage receipt = render_receipt(lines);
    const int module = 6;
    // Four modules stay blank on each side of the code. A symbol 21 modules wide takes 21 * 6 + 2
    // * 24 = 174 pixels.
    const int quiet = 4 * module;
    const int side = code->width * module + 2 * quiet;
    QImage image(receipt.width() + side, std::max(receipt.height(), side), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, receipt);
    // The lowest bit of a module's byte says whether it is black; the other bits are masked off.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(receipt.width() + quiet + x * module, quiet + y * module, module,
                                 module, Qt::black);
    return image;
}
