#include "support/receipt_photo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

// The rows padded to `columns` characters; a row too long for the paper loses
// the end of its left part, as a register cuts a name.
std::vector<std::string> printed(const std::vector<PrintedRow>& rows, std::size_t columns) {
    std::vector<std::string> lines;
    for (const PrintedRow& row : rows) {
        QString left = QString::fromStdString(row.left);
        const QString right = QString::fromStdString(row.right);
        if (right.isEmpty()) {
            lines.push_back(left.left(static_cast<int>(columns)).toStdString());
            continue;
        }
        const int room = static_cast<int>(columns) - right.size() - 1;
        if (left.size() > room)
            left = left.left(std::max(room, 0));
        lines.push_back(
            (left + QString(static_cast<int>(columns) - left.size() - right.size(), ' ') + right)
                .toStdString());
    }
    return lines;
}

// Written for these tests from the layouts' descriptions; names, numbers and
// spacing vary as registers print them.
const std::vector<PhotoReceipt>& sources() {
    static const std::vector<PhotoReceipt> all = {
        {"a_two_lines",
         'A',
         {
             {"ООО \"ЛУГОВОЕ\"", ""},
             {"КАССОВЫЙ ЧЕК", ""},
             {"ПРИХОД", ""},
             {"Открытка праздничная 10х15", ""},
             {"1.000 X 49.90", "≡49.90_А"},
             {"Яблоки Гала вес", ""},
             {"0.734 X 129.99", "≡95.41_Б"},
             {"Молоко 3.2% 930мл", ""},
             {"2 x 79.90", "=159.80_Б"},
             {"Ваша выгода составила = 1.50", ""},
             {"Батон нарезной 400г", ""},
             {"1 * 45.50", "≡45.50 Б"},
             {"Сыр Гауда 45% вес", ""},
             {"0.306 X 899.00", "≡275.09_Б"},
             {"ИТОГ", "≡625.70"},
             {"НАЛИЧНЫМИ", "≡1000.00"},
         },
         {
             {"Открытка праздничная 10х15", "49.90", "1.000"},
             {"Яблоки Гала вес", "129.99", "0.734"},
             {"Молоко 3.2% 930мл", "79.90", "2"},
             {"Батон нарезной 400г", "45.50", "1"},
             {"Сыр Гауда 45% вес", "899.00", "0.306"},
         },
         "625.70"},
        {"a_price_first",
         'A',
         {
             {"МАГАЗИН \"КОЛОСОК\"", ""},
             {"КАССОВЫЙ ЧЕК (ПРИХОД)", ""},
             {"СМЕНА:112 ЧЕК:58", ""},
             {"2:18844 Бананы 1кг", ""},
             {"64.50 * 1.250≡", "80.63 С"},
             {"4*3051277 Сок яблочный 1л", ""},
             {"109.90 * 2≡", "219.80 А"},
             {"7:40021 Огурцы короткоплодные", ""},
             {"189.00 * 0.588≡", "111.13 С"},
             {"Получена скидка 10.00", ""},
             {"9:20307 Кефир 2.5% 900г", ""},
             {"84.40 * 1.000≡", "84.40 С"},
             {"ИТОГО", "≡495.96"},
         },
         {
             {"2:18844 Бананы 1кг", "64.50", "1.250"},
             {"4*3051277 Сок яблочный 1л", "109.90", "2"},
             {"7:40021 Огурцы короткоплодные", "189.00", "0.588"},
             {"9:20307 Кефир 2.5% 900г", "84.40", "1.000"},
         },
         "495.96"},
        {"b_three_lines",
         'B',
         {
             {"ООО \"ТОПЛИВНАЯ КОМПАНИЯ\"", ""},
             {"КАССОВЫЙ ЧЕК/ПРИХОД", ""},
             {"ТРК3", ""},
             {"Бензин АИ-95-К5", ""},
             {"", "30.612 X 60.45"},
             {"1", "≡1850.50_А"},
             {"НДС 20%", "308.42"},
             {"[М] Вода питьевая 0.5л", ""},
             {"ТОВАР", ""},
             {"", "2 X 45.00"},
             {"", "≡90.00_А"},
             {"НДС 20%", "15.00"},
             {"Кофе капучино 300мл", ""},
             {"УСЛУГА", ""},
             {"", "1 X 159.00"},
             {"3", "≡159.00_А"},
             {"НДС 20%", "26.50"},
             {"ИТОГ", "≡2099.50"},
         },
         {
             {"Бензин АИ-95-К5", "60.45", "30.612"},
             {"Вода питьевая 0.5л", "45.00", "2"},
             {"Кофе капучино 300мл", "159.00", "1"},
         },
         "2099.50"},
        {"c_discounter",
         'C',
         {
             {"КАССОВЫЙ ЧЕК", ""},
             {"Цена до  Скидка Цена со   Кол-во  Итого", ""},
             {"скидки         скидкой", ""},
             {"4512ЙОГУРТ ПИТ.клуб.270г", "[М+]"},
             {"НДС 10%   89.99  20.00   69.99*1    шт", "69.99"},
             {"*2210457 ДОМИК Молоко 3.2% 930мл", "Т4"},
             {"   109.99          109.99*2    шт", "219.98"},
             {"НДС 10%", ""},
             {"30411 Морковь мытая вес", ""},
             {"   49.99           49.99*0.612  кг", "30.59"},
             {"НДС 10%", ""},
             {"Итог с учетом скидок", "320.56"},
             {"ПРИХОД", ""},
         },
         {
             {"4512ЙОГУРТ ПИТ.клуб.270г", "69.99", "1"},
             {"*2210457 ДОМИК Молоко 3.2% 930мл", "109.99", "2"},
             {"30411 Морковь мытая вес", "49.99", "0.612"},
         },
         "320.56"},
        {"d_units",
         'D',
         {
             {"ЧЕК НА ПРОДАЖУ", ""},
             {"ЦЕНА  ЦЕНА СО СКИДКОЙ  КОЛ-ВО  ИТОГ", ""},
             {"3306 Печенье овсяное 300г", ""},
             {"89.90", ""},
             {"79.90       1ШТ.", "79.90"},
             {"Помидоры розовые вес", ""},
             {"299.00", ""},
             {"299.00      0.488КГ", "145.91"},
             {"Чай черный листовой 100г", ""},
             {"154.00", ""},
             {"139.00      2ШТ.", "278.00"},
             {"СУММА ПО ЧЕКУ", "503.81"},
         },
         {
             {"3306 Печенье овсяное 300г", "79.90", "1"},
             {"Помидоры розовые вес", "299.00", "0.488"},
             {"Чай черный листовой 100г", "139.00", "2"},
         },
         "503.81"},
        {"e_numbered",
         'E',
         {
             {"ИП Соколова Т.В.", ""},
             {"КАССОВЫЙ ЧЕК", ""},
             {"ПРИХОД", ""},
             {"1.МОЛОКО 3,2% 1Л  79.90 *2", "=   159.80"},
             {"в том числе НДС 10 %", ""},
             {"2.ХЛЕБ БОРОДИНСКИЙ  45.50*1.000", "=  45.50"},
             {"3.ГРЕЧКА 900Г  102.00 *3", "=   306.00"},
             {"4.СЕЛЬДЬ ВЕС  340.00*0.405", "=   137.70"},
             {"ИТОГО", "=649.00"},
         },
         {
             {"МОЛОКО 3,2% 1Л", "79.90", "2"},
             {"ХЛЕБ БОРОДИНСКИЙ", "45.50", "1.000"},
             {"ГРЕЧКА 900Г", "102.00", "3"},
             {"СЕЛЬДЬ ВЕС", "340.00", "0.405"},
         },
         "649.00"},
    };
    return all;
}

std::uint32_t draw(std::mt19937& random) {
    return static_cast<std::uint32_t>(random());
}

// A number in [lo, hi) from the generator's own output, the same on every
// standard library.
double uniform(std::mt19937& random, double lo, double hi) {
    return lo + (hi - lo) * (draw(random) / 4294967296.0);
}

cv::Mat to_mat(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat wrapped(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                    static_cast<std::size_t>(rgb.bytesPerLine()));
    return wrapped.clone();
}

QImage to_image(const cv::Mat& rgb) {
    return QImage(rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step), QImage::Format_RGB888)
        .copy();
}

// The paper with its text, as the printer's head leaves it: dark grey dots,
// here and there a little fainter.
cv::Mat paper(const PhotoReceipt& receipt, const PhotoKind& kind, std::mt19937& random) {
    QFont font(QString::fromStdString(kind.font));
    font.setStyleHint(QFont::Monospace);
    // Pixel size from the wanted capital height.
    font.setPixelSize(100);
    const double cap = QFontMetricsF(font).capHeight();
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(kind.text_px * 100.0 / cap))));
    const QFontMetricsF metrics(font);

    const std::vector<std::string> lines = printed_lines(receipt, kind.paper_mm);
    const std::size_t columns = kind.paper_mm == 58 ? 32 : 48;
    const double advance = metrics.horizontalAdvance(QStringLiteral("0"));
    const double line_height = metrics.height() * 1.15;
    const int margin = static_cast<int>(advance * 2);
    const int width = static_cast<int>(advance * static_cast<double>(columns)) + 2 * margin;
    const int height = static_cast<int>(line_height * static_cast<double>(lines.size() + 4));

    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(246, 244, 238));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int ink = static_cast<int>(uniform(random, 30, 75));
        painter.setPen(QColor(ink, ink, ink + 8));
        painter.drawText(QPointF(margin, line_height * static_cast<double>(i + 2)),
                         QString::fromStdString(lines[i]));
    }
    painter.end();
    return to_mat(image);
}

cv::Mat table(const cv::Size& size, const PhotoKind& kind, std::mt19937& random) {
    cv::Mat out(size, CV_8UC3);
    const cv::Vec3d base = kind.table_bright ? cv::Vec3d(214, 210, 200) : cv::Vec3d(96, 70, 52);
    if (!kind.table) {
        out.setTo(cv::Scalar(base[0], base[1], base[2]));
        return out;
    }
    // Wood grain: wavy stripes of varying darkness, and fine noise.
    const double period = uniform(random, 9, 17);
    const double wave = uniform(random, 0.004, 0.012);
    const double phase = uniform(random, 0, 6.28);
    cv::Mat noise(size, CV_32F);
    cv::randn(noise, 0, 1);
    for (int y = 0; y < size.height; ++y) {
        auto* row = out.ptr<cv::Vec3b>(y);
        const float* n = noise.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const double stripe =
                std::sin((y + 25 * std::sin(x * wave + phase)) / period * 6.28) * 0.5 + 0.5;
            const double shade = 0.82 + 0.22 * stripe + 0.05 * n[x];
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(base[c] * shade);
        }
    }
    return out;
}

} // namespace

const std::vector<PhotoReceipt>& photo_receipts() {
    static const std::vector<PhotoReceipt> all = [] {
        std::vector<PhotoReceipt> out = sources();
        for (PhotoReceipt& r : out)
            r.fits_58_mm = r.layout == 'A' || r.layout == 'B';
        return out;
    }();
    return all;
}

std::vector<std::string> printed_lines(const PhotoReceipt& receipt, int paper_mm) {
    return printed(receipt.rows, paper_mm == 58 ? 32 : 48);
}

const PhotoReceipt& photo_receipt(const std::string& name) {
    for (const PhotoReceipt& r : photo_receipts())
        if (r.name == name)
            return r;
    throw std::runtime_error("no photo receipt named " + name);
}

QImage receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind) {
    std::mt19937 random(kind.seed);
    cv::setRNGSeed(static_cast<int>(kind.seed));
    const cv::Mat sheet = paper(receipt, kind, random);

    // The frame: the paper with a border of table around it, portrait like a
    // phone held over it.
    const int border = static_cast<int>(sheet.cols * 0.18);
    const cv::Size frame(sheet.cols + 2 * border, sheet.rows + 2 * border);
    cv::Mat photo = table(frame, kind, random);

    // Where the paper's corners land: turned about the frame's centre, the top
    // edge drawn in for the angle of view.
    const double angle = kind.rotation_deg * CV_PI / 180;
    const double inset = kind.perspective * sheet.cols / 2;
    const cv::Point2f centre(frame.width / 2.0f, frame.height / 2.0f);
    const cv::Point2f half(sheet.cols / 2.0f, sheet.rows / 2.0f);
    const std::vector<cv::Point2f> flat = {
        {-half.x + static_cast<float>(inset), -half.y},
        {half.x - static_cast<float>(inset), -half.y},
        {half.x, half.y},
        {-half.x, half.y},
    };
    std::vector<cv::Point2f> corners;
    for (const cv::Point2f& p : flat)
        corners.push_back(
            centre +
            cv::Point2f(static_cast<float>(p.x * std::cos(angle) - p.y * std::sin(angle)),
                        static_cast<float>(p.x * std::sin(angle) + p.y * std::cos(angle))));
    const std::vector<cv::Point2f> source = {
        {0, 0},
        {static_cast<float>(sheet.cols), 0},
        {static_cast<float>(sheet.cols), static_cast<float>(sheet.rows)},
        {0, static_cast<float>(sheet.rows)},
    };
    const cv::Mat warp = cv::getPerspectiveTransform(source, corners);
    cv::Mat mask(sheet.size(), CV_8U, cv::Scalar(255));
    cv::Mat warped, warped_mask;
    cv::warpPerspective(sheet, warped, warp, frame, cv::INTER_AREA);
    cv::warpPerspective(mask, warped_mask, warp, frame, cv::INTER_LINEAR);
    warped.copyTo(photo, warped_mask > 128);

    // Light: brighter at one side, a shadow falling across a corner.
    cv::Mat light(frame, CV_32F);
    const double dx = uniform(random, -1, 1), dy = uniform(random, -1, 1);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double u = static_cast<double>(x) / frame.width - 0.5;
            const double v = static_cast<double>(y) / frame.height - 0.5;
            double l = 1.0 - 0.12 * (u * dx + v * dy) - 0.15 * (u * u + v * v);
            const double across = (u + v) * 0.9 + 0.35;
            if (kind.shadow > 0 && across > 0)
                l *= 1.0 - kind.shadow * std::min(1.0, across * 3);
            light.at<float>(y, x) = static_cast<float>(l);
        }
    cv::Mat lit;
    photo.convertTo(lit, CV_32FC3);
    cv::Mat light3;
    cv::merge(std::vector<cv::Mat>{light, light, light}, light3);
    lit = lit.mul(light3);

    if (kind.blur_px > 0)
        cv::GaussianBlur(lit, lit, cv::Size(), kind.blur_px);
    if (kind.noise > 0) {
        cv::Mat noise(lit.size(), CV_32FC3);
        cv::randn(noise, 0, kind.noise);
        lit += noise;
    }
    lit.convertTo(photo, CV_8UC3);
    return to_image(photo);
}

void save_receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind,
                        const std::string& path) {
    const QImage image = receipt_photo(receipt, kind);
    const bool saved = kind.jpeg_quality > 0
                           ? image.save(QString::fromStdString(path), "JPEG", kind.jpeg_quality)
                           : image.save(QString::fromStdString(path), "PNG");
    if (!saved)
        throw std::runtime_error("cannot save a receipt photo to " + path);
}

PhotoKind phone() {
    PhotoKind k;
    k.name = "phone";
    k.font = "DejaVu Sans Mono";
    k.text_px = 26;
    k.rotation_deg = 4;
    k.perspective = 0.06;
    k.shadow = 0.35;
    k.table = true;
    k.blur_px = 1.0;
    k.jpeg_quality = 85;
    k.noise = 3;
    k.seed = 2;
    return k;
}
