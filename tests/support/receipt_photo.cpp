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
