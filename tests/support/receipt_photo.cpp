/*
 * Paints receipt text as a synthetic photo or an app screenshot and reports the outline of each
 * line that is not blank. A photo starts as a flat sheet with line boxes, is bent, warped into a
 * frame over a background, then lit, blurred, given noise and perhaps cut. The bend and warp that
 * move the pixels also move the outlines, so a change to one needs the same change to the other.
 * Random values come from seeded generators passed from step to step, so the order and number of
 * draws shape everything after them.
 */
#include "support/receipt_photo.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

// The pixels of the images below are RGB, as Qt stores them.

std::uint32_t draw(std::mt19937& random) {
    // Each call advances the generator, so a draw added, removed or moved changes what later steps
    // get from the same generator. The cast loses nothing, as std::mt19937 yields 32-bit values
    // even where its result type is wider.
    return static_cast<std::uint32_t>(random());
}

// A number in [lo, hi) from the generator's own output, the same on every
// standard library.
double uniform(std::mt19937& random, double lo, double hi) {
    // The divisor is 2 to the power 32, one more than the largest draw, so the fraction stays
    // below 1. A draw of 2147483648 gives 0.5, which for -0.3 to 0.3 is 0.
    return lo + (hi - lo) * (draw(random) / 4294967296.0);
}

// Qt may pad its rows: five RGB pixels are 15 bytes in a row of 16. The wrapper is therefore given
// Qt's own row length.
cv::Mat to_mat(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    cv::Mat wrapped(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                    static_cast<std::size_t>(rgb.bytesPerLine()));
    // The wrapper only borrows the pixels of the local `rgb`, so the result must be a deep copy to
    // outlive it.
    return wrapped.clone();
}

// A QImage built over foreign memory does not own it. The copy detaches it from the matrix, whose
// row step is passed along because it may exceed three bytes times the width.
QImage to_image(const cv::Mat& rgb) {
    return QImage(rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step), QImage::Format_RGB888)
        .copy();
}

// A printed line on the flat paper: its characters from `left` to `right`,
// the capitals from `top` down to the `baseline`.
struct LineBox {
    std::string text;
    double left = 0;
    double right = 0;
    // Taken from the capital height, so descenders reach below the baseline and marks above
    // capitals may stick out over the top.
    double top = 0;
    double baseline = 0;
};

// The flat paper before it is bent or placed. The boxes, the line height and the margin are in
// pixels of `rgb`, and later steps use the last two as units for bending and cutting.
struct Sheet {
    cv::Mat rgb;
    std::vector<LineBox> lines;
    double line_height = 0;
    double margin = 0; // blank at the left and right
};

// Where the first and past the last character that is no blank stand in
// `line`; both 0 for a blank line.
std::pair<int, int> printed_extent(const QString& line) {
    // The range is half open, and blanks between words stay inside it. A line of three blanks
    // gives 3 and 3, so a caller recognises an empty range by the two being equal.
    int first = 0;
    while (first < line.size() && line[first] == ' ')
        ++first;
    int last = line.size();
    while (last > first && line[last - 1] == ' ')
        --last;
    return {first, last};
}

QFont font_of(const PhotoKind& kind, double cap_px, bool antialiased) {
    QFont font(QString::fromStdString(kind.font));
    // If the named font is missing, the hint steers Qt to another fixed-width one, which the
    // column layout relies on.
    font.setStyleHint(QFont::Monospace);
    if (!antialiased)
        font.setStyleStrategy(QFont::NoAntialias);
    // Pixel size from the wanted capital height.
    font.setPixelSize(100);
    // Capital height grows in proportion to pixel size, so one measurement at 100 is enough. If
    // capitals are 73 high there, a wanted height of 26 gives 2600 / 73, rounded to 36. The result
    // is at least 6.
    const double cap = QFontMetricsF(font).capHeight();
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(cap_px * 100.0 / cap))));
    return font;
}

// The paper width sets a minimum, 32 columns for 58 and 48 for other values, which the receipt can
// only raise: on wider paper 42 columns become 48, while 64 stay 64.
std::size_t columns_of(const PhotoReceipt& receipt, const PhotoKind& kind) {
    return static_cast<std::size_t>(std::max(kind.paper_mm == 58 ? 32 : 48, receipt.columns));
}

// The places of `lines` drawn from `margin` with baselines `line_height`
// apart, the first at `first_baseline`.
std::vector<LineBox> boxes(const std::vector<std::string>& lines, const QFontMetricsF& metrics,
                           double margin, double first_baseline, double line_height, double scale) {
    std::vector<LineBox> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromStdString(lines[i]);
        const auto [first, last] = printed_extent(line);
        // A blank line gets no box, yet its index still counts toward the baselines of the lines
        // after it.
        if (first == last)
            continue;
        LineBox box;
        box.text = line.mid(first, last - first).toStdString();
        // Both ends are measured as the advance of the text before them, leading blanks included,
        // because the line is drawn in one piece from the margin. `scale` converts layout units to
        // image pixels: it is 1 where the text is drawn at final size and the dot pitch for
        // thermal paper.
        box.left = (margin + metrics.horizontalAdvance(line.left(first))) * scale;
        box.right = (margin + metrics.horizontalAdvance(line.left(last))) * scale;
        box.baseline = (first_baseline + line_height * static_cast<double>(i)) * scale;
        box.top = box.baseline - metrics.capHeight() * scale;
        out.push_back(box);
    }
    return out;
}

// The paper with its text in a font's smooth strokes, dark grey, here and
// there a little fainter.
Sheet paper(const PhotoReceipt& receipt, const PhotoKind& kind, std::mt19937& random) {
    const QFont font = font_of(kind, kind.text_px, true);
    const QFontMetricsF metrics(font);

    const std::vector<std::string> lines = printed_lines(receipt, kind.paper_mm);
    const std::size_t columns = columns_of(receipt, kind);
    const double advance = metrics.horizontalAdvance(QStringLiteral("0"));
    const double line_height = metrics.height() * 1.15;
    const int margin = static_cast<int>(advance * 2);
    const int width = static_cast<int>(advance * static_cast<double>(columns)) + 2 * margin;
    // Baselines start two line heights down, so the four spare heights leave three below the last
    // baseline: with 10 lines it lies at 11 of 14.
    const int height = static_cast<int>(line_height * static_cast<double>(lines.size() + 4));

    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(246, 244, 238));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // One draw per line, blank lines included, gives the whole line one shade.
        const int ink = static_cast<int>(uniform(random, 30, 75));
        painter.setPen(QColor(ink, ink, ink + 8));
        painter.drawText(QPointF(margin, line_height * static_cast<double>(i + 2)),
                         QString::fromStdString(lines[i]));
    }
    painter.end();
    Sheet sheet;
    sheet.rgb = to_mat(image);
    sheet.lines = boxes(lines, metrics, margin, 2 * line_height, line_height, 1.0);
    sheet.line_height = line_height;
    sheet.margin = margin;
    return sheet;
}

// Eases from 0 at `lo` to 1 at `hi`, with zero slope at both ends; the two must differ. Between
// 0.5 and 1, an x of 0.6 gives t = 0.2 and a result of 0.104.
double smoothstep(double lo, double hi, double x) {
    const double t = std::clamp((x - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The paper as a thermal printer leaves it: the text laid out on the head's
// grid of dots in a bitmap font, each dot a round spot of ink whose darkness
// the head's wear, the paper's age and the roll's end vary.
Sheet thermal_paper(const PhotoReceipt& receipt, const PhotoKind& kind, std::mt19937& random) {
    // Capitals are 12 to 18 dots high. The layout that follows is in dots, and `pitch`, the pixels
    // per dot, turns it into image pixels: a text_px of 26 with 13 dots gives 2.
    const int cap_dots = 12 + static_cast<int>(draw(random) % 7);
    const double pitch = static_cast<double>(kind.text_px) / cap_dots;
    // Without antialiasing a dot is either printed or blank, as the threshold on the bitmap
    // further down expects.
    const QFont font = font_of(kind, cap_dots, false);
    const QFontMetricsF metrics(font);

    const std::vector<std::string> lines = printed_lines(receipt, kind.paper_mm);
    const std::size_t columns = columns_of(receipt, kind);
    const double advance = metrics.horizontalAdvance(QStringLiteral("0"));
    // Registers leave a few dots between lines of 24-dot cells.
    const double line_height = std::round(metrics.height() * 1.2);
    const int margin = static_cast<int>(advance * 2);
    const int width = static_cast<int>(advance * static_cast<double>(columns)) + 2 * margin;
    const int height = static_cast<int>(line_height * static_cast<double>(lines.size() + 4));

    QImage dots(width, height, QImage::Format_Grayscale8);
    dots.fill(255);
    QPainter painter(&dots);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(margin, line_height * static_cast<double>(i + 2)),
                         QString::fromStdString(lines[i]));
    painter.end();

    // How much ink each dot takes.
    const double base = 1.0 - 0.75 * kind.fade;
    std::vector<double> across(static_cast<std::size_t>(width), 1.0);
    // A slope of 0.3 makes the left edge 1.15 times as dark and the right about 0.85. Without
    // streaks the product is 0, but the draw is still taken.
    const double slope = uniform(random, -0.3, 0.3) * kind.streaks;
    for (int x = 0; x < width; ++x)
        across[static_cast<std::size_t>(x)] = 1.0 - slope * (static_cast<double>(x) / width - 0.5);
    // Two to six streaks. Unlike the slope, no draw is taken when streaks are off, so switching
    // them on shifts later random values.
    const int streak_count = kind.streaks > 0 ? 2 + static_cast<int>(draw(random) % 5) : 0;
    for (int s = 0; s < streak_count; ++s) {
        const int at = static_cast<int>(uniform(random, margin, width - margin));
        const int wide = 1 + static_cast<int>(draw(random) % 4);
        const double pale = kind.streaks * uniform(random, 0.4, 0.9);
        // A streak is one to four dots wide and, because `across` holds one factor per column,
        // runs the whole length of the paper. Overlapping streaks multiply. The bound keeps a
        // streak near the right edge inside the vector.
        for (int x = at; x < std::min(width, at + wide); ++x)
            across[static_cast<std::size_t>(x)] *= 1.0 - pale;
    }
    // The chance that a printed dot is missing altogether: 2 % on fresh paper, 8 % at a fade of
    // 0.5 and 14 % at 1.
    const double dropout = kind.thermal ? 0.02 + 0.12 * kind.fade : 0;
    cv::Mat ink(height, width, CV_32F, cv::Scalar(0));
    double line_ink = 1;
    int line_of = -1;
    for (int y = 0; y < height; ++y) {
        // The bands change at the baselines, which are multiples of the line height. The capitals
        // of a line thus share one darkness, while its descenders fall into the next band.
        const int line = static_cast<int>(y / line_height);
        if (line != line_of) {
            line_of = line;
            line_ink = uniform(random, 0.8, 1.0);
        }
        // The upper half of the paper is untouched. With roll_end at 1, the factor is 0.6 three
        // quarters of the way down and nears 0.2 at the bottom.
        const double along =
            1.0 - kind.roll_end * 0.8 * smoothstep(0.5, 1.0, static_cast<double>(y) / height);
        const uchar* in = dots.constScanLine(y);
        float* out = ink.ptr<float>(y);
        for (int x = 0; x < width; ++x) {
            // Blank dots are skipped before any draw, so the number of random values used depends
            // on the printed text.
            if (in[x] > 128)
                continue;
            if (uniform(random, 0, 1) < dropout)
                continue;
            // The clamp is needed because the slope and the last factor can push the product above
            // 1.
            out[x] = static_cast<float>(
                std::clamp(base * line_ink * along * across[static_cast<std::size_t>(x)] *
                               uniform(random, 0.8, 1.1),
                           0.0, 1.0));
        }
    }

    const cv::Size size(static_cast<int>(std::lround(width * pitch)),
                        static_cast<int>(std::lround(height * pitch)));
    cv::Mat spread;
    // Small dots would not be told apart, so below this pitch the ink map is just resized.
    if (pitch >= 2.5) {
        // Dots large enough to see: each drawn as a round spot.
        cv::Mat spots(size, CV_8U, cv::Scalar(0));
        // cv::circle takes fixed-point coordinates with this many fraction bits, here sixteenths
        // of a pixel. Column 3 at a pitch of 2.5 has its centre at 3.5 * 2.5 * 16 = 140, that is
        // 8.75 pixels; whole pixels would make the spacing uneven.
        constexpr int shift = 4;
        const double unit = 1 << shift;
        for (int y = 0; y < height; ++y) {
            const float* row = ink.ptr<float>(y);
            for (int x = 0; x < width; ++x) {
                if (row[x] <= 0)
                    continue;
                const cv::Point centre(static_cast<int>(std::lround((x + 0.5) * pitch * unit)),
                                       static_cast<int>(std::lround((y + 0.5) * pitch * unit)));
                // The radius wavers around half the pitch, so some neighbouring spots touch and
                // others leave a gap. Where spots overlap, the later one is painted over the
                // earlier.
                const int radius =
                    static_cast<int>(std::lround(0.5 * pitch * uniform(random, 0.85, 1.2) * unit));
                cv::circle(spots, centre, radius, cv::Scalar(std::lround(row[x] * 255)), cv::FILLED,
                           cv::LINE_AA, shift);
            }
        }
        spots.convertTo(spread, CV_32F, 1.0 / 255);
    } else {
        // Area averaging keeps thin strokes from being skipped when several dots fall on one
        // pixel.
        cv::resize(ink, spread, size, 0, 0, pitch < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    }
    // The ink spreads a little into the paper.
    cv::GaussianBlur(spread, spread, cv::Size(), std::max(0.35, 0.2 * pitch));

    // Thermal paper: white with a trace of grey, a fine grain.
    cv::Mat grain(size, CV_32F);
    // cv::randn draws from OpenCV's own generator, not from `random`. It is seeded in
    // photographed(), which therefore has to happen before this function runs.
    cv::randn(grain, 0, 2.5);
    cv::GaussianBlur(grain, grain, cv::Size(), 0.8);
    const cv::Vec3d white(uniform(random, 238, 250), uniform(random, 238, 249),
                          uniform(random, 234, 246));
    const cv::Vec3d black(uniform(random, 25, 45), uniform(random, 25, 45),
                          uniform(random, 30, 55));
    cv::Mat rgb(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        const float* a = spread.ptr<float>(y);
        const float* g = grain.ptr<float>(y);
        auto* out = rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            // Ink coverage blends paper colour into ink colour: 0 is bare paper, 1 full ink. The
            // grain is added equally to the three channels, so it changes brightness without
            // tinting.
            const double alpha = std::clamp(static_cast<double>(a[x]), 0.0, 1.0);
            for (int c = 0; c < 3; ++c)
                out[x][c] =
                    cv::saturate_cast<uchar>(white[c] * (1 - alpha) + black[c] * alpha + g[x]);
        }
    }

    Sheet sheet;
    sheet.rgb = rgb;
    // The boxes are laid out in dots with the same margin and baselines as the bitmap, then
    // multiplied by the pitch. The sheet's line height and margin need the same conversion.
    sheet.lines = boxes(lines, metrics, margin, 2 * line_height, line_height, pitch);
    sheet.line_height = line_height * pitch;
    sheet.margin = margin * pitch;
    return sheet;
}

// The paper bent: each point of the print moved by a smooth displacement,
// its shading changed with the slope of the paper.
struct Bend {
    int pad = 0;    // the bent paper's canvas is the sheet with this much around it
    cv::Mat dx, dy; // at each canvas point, from where on the sheet it came (less pad)
    cv::Mat shade;  // brightness factor at each canvas point

    // For flat paper the fields stay empty and the pad stays 0, so callers may use the pad without
    // asking first.
    bool none() const { return dx.empty(); }

    // Where the sheet's point `p` lies on the canvas: q with q - pad - d(q) = p.
    cv::Point2f forward(cv::Point2f p) const {
        if (none())
            return p;
        // The fields are stored by canvas point, the direction cv::remap needs, so going from
        // sheet to canvas means solving for q.
        cv::Point2f q = p + cv::Point2f(static_cast<float>(pad), static_cast<float>(pad));
        // Each round looks up the displacement at the last guess and starts again from p. With a
        // pad of 10 and a constant displacement of 3, 100 goes to 110, then 113, and stays. This
        // settles only while the displacement changes by less than a pixel per pixel, which holds
        // for smooth fields of moderate strength.
        for (int i = 0; i < 12; ++i)
            q = p + cv::Point2f(static_cast<float>(pad), static_cast<float>(pad)) + at(q);
        return q;
    }

private:
    cv::Point2f at(cv::Point2f q) const {
        // Points off the canvas take the displacement of its nearest edge point. The one-pixel
        // patches then interpolate between neighbouring entries of each field.
        const float x = std::clamp(q.x, 0.0f, static_cast<float>(dx.cols - 1));
        const float y = std::clamp(q.y, 0.0f, static_cast<float>(dx.rows - 1));
        cv::Mat px, py;
        cv::getRectSubPix(dx, cv::Size(1, 1), cv::Point2f(x, y), px);
        cv::getRectSubPix(dy, cv::Size(1, 1), cv::Point2f(x, y), py);
        return {px.at<float>(0, 0), py.at<float>(0, 0)};
    }
};

Bend bend_of(const Sheet& sheet, const PhotoKind& kind, std::mt19937& random) {
    Bend bend;
    // Flat paper returns before any draw, leaving the generator as it was.
    if (kind.curl <= 0 && kind.crumple <= 0)
        return bend;
    const double line = sheet.line_height;
    // Room for the largest shift. At a side edge the bow adds up to 2/3 and the slope up to 0.8 of
    // a line height per unit of curl, together under 1.6; crumpling adds at most 1 per unit.
    // Stronger displacements below need a larger pad, or the print leaves the canvas.
    const int pad = static_cast<int>(std::ceil((kind.curl * 1.6 + kind.crumple * 1.2) * line)) + 4;
    bend.pad = pad;
    const cv::Size canvas(sheet.rgb.cols + 2 * pad, sheet.rgb.rows + 2 * pad);
    // The field is smooth: worked out on a coarse grid, then enlarged.
    constexpr int step = 8;
    // The division rounds down, so two extra cells make the enlarged grid cover the canvas: 100
    // pixels give 14 cells, or 112 pixels, cut back to 100 later.
    const cv::Size coarse(canvas.width / step + 2, canvas.height / step + 2);
    cv::Mat dx(coarse, CV_32F, cv::Scalar(0)), dy(coarse, CV_32F, cv::Scalar(0));
    cv::Mat shade(coarse, CV_32F, cv::Scalar(1));
    // Positions below are in sheet pixels, so the pad is subtracted from grid coordinates; points
    // on the pad lie outside 0 to w and 0 to h.
    const double w = sheet.rgb.cols, h = sheet.rgb.rows;

    // Curl: a bow across each row and a slope, both changing along the
    // receipt.
    const double bow_periods = uniform(random, 0.4, 1.2), bow_phase = uniform(random, 0, 6.28);
    const double slope_periods = uniform(random, 0.3, 0.9), slope_phase = uniform(random, 0, 6.28);
    // Crumple: a height field of bumps and creases, the print displaced along
    // its slope.
    struct Bump {
        double x, y, sigma, height;
    };
    // The fold is the line where x * nx + y * ny equals `offset`, and (nx, ny) is the unit vector
    // across it.
    struct Crease {
        double nx, ny, offset, height;
    };
    std::vector<Bump> bumps;
    std::vector<Crease> creases;
    if (kind.crumple > 0) {
        // Six to twelve bumps, each two to six line heights in spread, and two to four creases.
        const int n = 6 + static_cast<int>(draw(random) % 7);
        for (int i = 0; i < n; ++i)
            bumps.push_back({uniform(random, 0, w), uniform(random, 0, h),
                             uniform(random, 2, 6) * line, uniform(random, -1, 1)});
        const int m = 2 + static_cast<int>(draw(random) % 3);
        for (int i = 0; i < m; ++i) {
            // The angle is that of the line across the fold, so a small one gives a nearly
            // horizontal crease. One time in three a quarter turn makes it nearly vertical.
            const double angle = uniform(random, -0.6, 0.6) + (draw(random) % 3 == 0 ? 1.57 : 0);
            const double nx = std::sin(angle), ny = std::cos(angle);
            creases.push_back(
                {nx, ny, uniform(random, 0.15, 0.85) * (nx * w + ny * h), uniform(random, -1, 1)});
        }
    }
    // A crease is a ridge or a valley: the paper's height has a kink there,
    // its slope and so its shading change at once, the print stays whole.
    const auto height_at = [&](double x, double y) {
        // Multiplying a bump by its sigma makes its steepest slope depend on its height alone, so
        // wide bumps are not flatter than narrow ones. A crease falls off over four line heights
        // and is scaled by the same length, so its slope next to the fold is plus or minus its
        // height.
        double z = 0;
        for (const Bump& b : bumps) {
            const double r2 = ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.sigma * b.sigma);
            z += b.height * b.sigma * std::exp(-0.5 * r2);
        }
        for (const Crease& c : creases)
            z += c.height * 4 * line *
                 std::exp(-std::abs(x * c.nx + y * c.ny - c.offset) / (4 * line));
        return z;
    };
    // These three are filled, and later read, only when the paper is crumpled. The tiny starting
    // maxima keep the divisions below from dividing by zero.
    cv::Mat heights(coarse, CV_32F), gx(coarse, CV_32F), gy(coarse, CV_32F);
    double highest = 1e-9, steepest = 1e-9;
    if (kind.crumple > 0) {
        for (int j = 0; j < coarse.height; ++j)
            for (int i = 0; i < coarse.width; ++i) {
                const double x = i * step - pad, y = j * step - pad;
                // The slope is taken from points half a cell to either side: at a step of 8, the
                // heights at x + 4 and x - 4 differ over 8 pixels.
                const double e = 0.5 * step;
                const double z = height_at(x, y);
                const double sx = (height_at(x + e, y) - height_at(x - e, y)) / (2 * e);
                const double sy = (height_at(x, y + e) - height_at(x, y - e)) / (2 * e);
                heights.at<float>(j, i) = static_cast<float>(z);
                gx.at<float>(j, i) = static_cast<float>(sx);
                gy.at<float>(j, i) = static_cast<float>(sy);
                highest = std::max(highest, std::abs(z));
                steepest = std::max(steepest, std::hypot(sx, sy));
            }
    }
    // Seen at a slant, a raised point of the paper shows further along one
    // direction.
    const double view = uniform(random, -0.4, 0.4);
    // The direction the light comes from, as used for the shading of crumples. Like `view`, it is
    // drawn even when the paper is only curled.
    const double lx = uniform(random, -1, 1), ly = uniform(random, -1, 1);
    for (int j = 0; j < coarse.height; ++j)
        for (int i = 0; i < coarse.width; ++i) {
            const double x = i * step - pad, y = j * step - pad;
            // Over the sheet u runs from -1 at the left to 1 at the right, and v from 0 at the top
            // to 1 at the bottom.
            const double u = 2 * x / w - 1, v = y / h;
            double ddx = 0, ddy = 0, light = 1;
            if (kind.curl > 0) {
                // The bow's strength swings between -0.2 and 1 times curl line heights along the
                // receipt, so it mostly bends one way.
                const double bow =
                    kind.curl * line * (0.6 * std::sin(6.28 * bow_periods * v + bow_phase) + 0.4);
                const double slope =
                    kind.curl * line * 0.8 * std::sin(6.28 * slope_periods * v + slope_phase);
                // Subtracting 1/3, the mean of u * u over the width, bends a row without shifting
                // it as a whole: the middle moves by -1/3 of the bow and the edges by 2/3.
                ddy += bow * (u * u - 1.0 / 3) + slope * u;
                // The side edges are drawn inward, by 1 % of the width at a curl of 1, and the
                // next line darkens them by up to 10 %.
                ddx += -0.01 * kind.curl * w * u * u * u;
                light *= 1 - 0.1 * kind.curl * u * u;
            }
            if (kind.crumple > 0) {
                // Divided by the extremes found above, height lies between -1 and 1 and slope is
                // at most 1 long. The amount of displacement is therefore set by kind.crumple, in
                // line heights, whatever bumps were drawn.
                const double z = heights.at<float>(j, i) / highest;
                const double sx = gx.at<float>(j, i) / steepest, sy = gy.at<float>(j, i) / steepest;
                ddx += kind.crumple * line * z * view;
                ddy += kind.crumple * line * z;
                light *= 1 + 0.2 * std::min(1.0, kind.crumple) * (sx * lx + sy * ly);
            }
            dx.at<float>(j, i) = static_cast<float>(ddx);
            dy.at<float>(j, i) = static_cast<float>(ddy);
            shade.at<float>(j, i) = static_cast<float>(light);
        }
    // Each coarse cell becomes a square of `step` pixels; the surplus at the right and bottom is
    // cut off so that the field has exactly the canvas size.
    const auto enlarged = [&](const cv::Mat& m) {
        cv::Mat out;
        cv::resize(m, out, cv::Size(coarse.width * step, coarse.height * step), 0, 0,
                   cv::INTER_LINEAR);
        return out(cv::Rect(0, 0, canvas.width, canvas.height)).clone();
    };
    bend.dx = enlarged(dx);
    bend.dy = enlarged(dy);
    bend.shade = enlarged(shade);
    return bend;
}

// The sheet bent, with the mask of where the paper is.
std::pair<cv::Mat, cv::Mat> bent(const Sheet& sheet, const Bend& bend) {
    const cv::Mat whole(sheet.rgb.size(), CV_8U, cv::Scalar(255));
    // The flat sheet is handed on without copying: the returned matrix shares its pixels with
    // `sheet.rgb`, so it must not be painted on.
    if (bend.none())
        return {sheet.rgb, whole};
    // For each canvas pixel, the sheet position to read from. This is the equation that
    // Bend::forward solves the other way round; if the two differ, the reported outlines drift off
    // the print.
    cv::Mat map_x(bend.dx.size(), CV_32F), map_y(bend.dx.size(), CV_32F);
    for (int y = 0; y < map_x.rows; ++y)
        for (int x = 0; x < map_x.cols; ++x) {
            map_x.at<float>(y, x) = static_cast<float>(x - bend.pad) - bend.dx.at<float>(y, x);
            map_y.at<float>(y, x) = static_cast<float>(y - bend.pad) - bend.dy.at<float>(y, x);
        }
    cv::Mat rgb, mask;
    // Canvas points that read from outside the sheet become black, and the mask, remapped in the
    // same way, is 0 there.
    cv::remap(sheet.rgb, rgb, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::remap(whole, mask, map_x, map_y, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::Mat lit;
    // Shading is done in floating point because the factor can exceed 1; the conversion back
    // saturates at 255 instead of wrapping around.
    rgb.convertTo(lit, CV_32FC3);
    cv::Mat shade3;
    cv::merge(std::vector<cv::Mat>{bend.shade, bend.shade, bend.shade}, shade3);
    lit = lit.mul(shade3);
    lit.convertTo(rgb, CV_8UC3);
    return {rgb, mask};
}

cv::Mat wood(const cv::Size& size, const PhotoKind& kind, std::mt19937& random) {
    cv::Mat out(size, CV_8UC3);
    const cv::Vec3d base = kind.table_bright ? cv::Vec3d(214, 210, 200) : cv::Vec3d(96, 70, 52);
    // A plain surface returns before any random draw, so it leaves both generators where they
    // were.
    if (kind.surface == Surface::plain) {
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
            // The inner sine moves the stripes up and down by as much as 25 pixels along x, which
            // makes them wavy. The result lies between 0 and 1, giving a brightness of 0.82 to
            // 1.04 before the noise.
            const double stripe =
                std::sin((y + 25 * std::sin(x * wave + phase)) / period * 6.28) * 0.5 + 0.5;
            const double shade = 0.82 + 0.22 * stripe + 0.05 * n[x];
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(base[c] * shade);
        }
    }
    return out;
}

// A woven carpet: a lattice of diamonds in three or four colours, bordered
// bands, and the pile's mottle.
cv::Mat carpet(const cv::Size& size, double paper_width, std::mt19937& random) {
    static const std::array<std::array<cv::Vec3d, 4>, 3> palettes = {{
        {{{122, 28, 36}, {204, 182, 140}, {38, 48, 92}, {186, 146, 66}}},
        {{{70, 86, 60}, {190, 176, 150}, {120, 60, 40}, {40, 38, 34}}},
        {{{150, 150, 156}, {90, 92, 104}, {200, 196, 188}, {60, 70, 110}}},
    }};
    const auto& colours = palettes[draw(random) % palettes.size()];
    // The pattern is sized from the paper's width, so it keeps its proportion to the receipt at
    // any text size.
    const double period = uniform(random, 0.25, 0.6) * paper_width;
    const double angle = uniform(random, -0.3, 0.3);
    const double ca = std::cos(angle), sa = std::sin(angle);
    cv::Mat pile(size, CV_32F), mottle(size, CV_32F);
    // Two layers of noise: the first, barely blurred, gives single tufts, and the second, blurred
    // much wider, gives broad patches.
    cv::randn(pile, 0, 22);
    cv::GaussianBlur(pile, pile, cv::Size(), 0.8);
    cv::randn(mottle, 0, 30);
    cv::GaussianBlur(mottle, mottle, cv::Size(), 4);
    cv::Mat out(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        auto* row = out.ptr<cv::Vec3b>(y);
        const float* p = pile.ptr<float>(y);
        const float* m = mottle.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const double u = (x * ca + y * sa) / period, v = (-x * sa + y * ca) / period;
            // The sum runs from 0 to 2 and repeats with the lattice: at u = v = 0 it is 0, at u =
            // v = 0.25 it is about 1, and at u = 0.5, v = 0 about 2.
            const double diamond =
                std::abs(std::sin(3.1416 * (u + v))) + std::abs(std::sin(3.1416 * (u - v)));
            const double band = std::abs(std::sin(3.1416 * v * 0.25));
            // The band is tested first and so covers the diamonds. It lies around v = 2, 6 and so
            // on, about 0.4 to either side. Elsewhere the three sums above select colours 2, 1 and
            // 0.
            const int k = band > 0.95 ? 3 : diamond < 0.6 ? 2 : diamond < 1.2 ? 1 : 0;
            for (int c = 0; c < 3; ++c)
                row[x][c] =
                    cv::saturate_cast<uchar>(colours[static_cast<std::size_t>(k)][c] + p[x] + m[x]);
        }
    }
    return out;
}

// A gingham tablecloth: coloured and white bands crossing, the weave's
// threads, and the folds' soft shading.
cv::Mat cloth(const cv::Size& size, double paper_width, std::mt19937& random) {
    static const std::array<cv::Vec3d, 4> colours = {
        {{196, 36, 40}, {38, 72, 168}, {40, 130, 70}, {220, 120, 30}}};
    const cv::Vec3d colour = colours[draw(random) % colours.size()];
    const cv::Vec3d white(uniform(random, 236, 250), uniform(random, 236, 250),
                          uniform(random, 232, 246));
    const double square = uniform(random, 0.12, 0.3) * paper_width;
    const double angle = uniform(random, -0.25, 0.25);
    const double ca = std::cos(angle), sa = std::sin(angle);
    cv::Mat folds(size, CV_32F);
    cv::randn(folds, 0, 1);
    cv::GaussianBlur(folds, folds, cv::Size(), std::max(4.0, square * 0.8));
    // Blurring shrinks the noise by an amount that depends on the square size. Stretching it to a
    // fixed range makes the folds equally deep in every cloth, from 12 % darker to 8 % lighter.
    cv::normalize(folds, folds, -0.12, 0.08, cv::NORM_MINMAX);
    cv::Mat threads(size, CV_32F);
    cv::randn(threads, 0, 9);
    cv::Mat out(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        auto* row = out.ptr<cv::Vec3b>(y);
        const float* f = folds.ptr<float>(y);
        const float* t = threads.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const double u = (x * ca + y * sa) / square, v = (-x * sa + y * ca) / square;
            // Rounding down keeps the squares even across zero: -0.5 goes to -1, an odd band,
            // where truncation would give 0 and a band of double width. Comparing with 0 also
            // suits the negative remainders of odd negative numbers.
            const bool su = static_cast<long>(std::floor(u)) % 2 == 0;
            const bool sv = static_cast<long>(std::floor(v)) % 2 == 0;
            // Neither band leaves white, one gives half colour, and a crossing gives full colour.
            const double share = (su ? 0.5 : 0) + (sv ? 0.5 : 0);
            const double weave = ((x + y) % 3 == 0 ? -8 : 0) + t[x];
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(
                    (white[c] * (1 - share) + colour[c] * share) * (1 + f[x]) + weave);
        }
    }
    return out;
}

// A room out of focus: large patches of muted colour, blurred.
cv::Mat room(const cv::Size& size, std::mt19937& random) {
    cv::Mat out(
        size, CV_8UC3,
        cv::Scalar(uniform(random, 40, 90), uniform(random, 40, 80), uniform(random, 35, 70)));
    const int patches = 8 + static_cast<int>(draw(random) % 8);
    for (int i = 0; i < patches; ++i) {
        // A patch may start up to a fifth of the frame outside the left or top edge; cv::rectangle
        // clips it.
        const cv::Point a(static_cast<int>(uniform(random, -0.2, 1) * size.width),
                          static_cast<int>(uniform(random, -0.2, 1) * size.height));
        const cv::Point b =
            a + cv::Point(static_cast<int>(uniform(random, 0.1, 0.6) * size.width),
                          static_cast<int>(uniform(random, 0.1, 0.6) * size.height));
        const double grey = uniform(random, 30, 200);
        // The three channels stay close to one common grey, which keeps the colours muted.
        cv::rectangle(out, a, b,
                      cv::Scalar(grey * uniform(random, 0.7, 1.2), grey * uniform(random, 0.7, 1.1),
                                 grey * uniform(random, 0.6, 1.0)),
                      cv::FILLED);
    }
    cv::GaussianBlur(out, out, cv::Size(), 0.04 * std::max(size.width, size.height));
    return out;
}

// Paints one ellipse of skin onto `photo` in place. The sharp mask decides coverage, with its
// antialiased rim blending into what is beneath, and a blurred copy of it supplies the shading.
void skin(cv::Mat& photo, const cv::RotatedRect& part, const cv::Vec3d& tone) {
    cv::Mat mask(photo.size(), CV_8U, cv::Scalar(0));
    cv::ellipse(mask, part, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    cv::Mat soft;
    cv::GaussianBlur(mask, soft, cv::Size(), std::max(1.5, part.size.width * 0.04));
    // Limits the work to the ellipse. If it lies wholly outside the photo the box is empty and
    // nothing is painted.
    const cv::Rect box = cv::boundingRect(mask) & cv::Rect(0, 0, photo.cols, photo.rows);
    for (int y = box.y; y < box.y + box.height; ++y) {
        auto* row = photo.ptr<cv::Vec3b>(y);
        const uchar* m = mask.ptr<uchar>(y);
        const uchar* s = soft.ptr<uchar>(y);
        for (int x = box.x; x < box.x + box.width; ++x) {
            if (m[x] == 0)
                continue;
            // Rounded: darker toward the edge.
            const double round = 0.7 + 0.3 * (s[x] / 255.0);
            // Inside the ellipse the blurred mask is near 255, for full tone; at the rim it falls
            // to around half, for a factor near 0.85.
            const double alpha = m[x] / 255.0;
            for (int c = 0; c < 3; ++c)
                row[x][c] =
                    cv::saturate_cast<uchar>(row[x][c] * (1 - alpha) + tone[c] * round * alpha);
        }
    }
}

// Applies the 3 by 3 matrix with its perspective division, for a single point.
cv::Point2f mapped(const cv::Mat& warp, cv::Point2f p) {
    std::vector<cv::Point2f> in{p}, out;
    cv::perspectiveTransform(in, out, warp);
    return out[0];
}

// The outline of a line box, points along its top left to right, then along
// its bottom back.
std::vector<cv::Point2f> outline_of(const LineBox& box) {
    std::vector<cv::Point2f> out;
    // Nine points per side instead of two corners let the outline follow a line that the bend has
    // curved. A box from 0 to 80 gets points at 0, 10, up to 80.
    constexpr int steps = 8;
    for (int i = 0; i <= steps; ++i)
        out.emplace_back(static_cast<float>(box.left + (box.right - box.left) * i / steps),
                         static_cast<float>(box.top));
    for (int i = steps; i >= 0; --i)
        out.emplace_back(static_cast<float>(box.left + (box.right - box.left) * i / steps),
                         static_cast<float>(box.baseline));
    return out;
}

// An image and the lines drawn on it, in its pixels.
struct Picture {
    cv::Mat rgb;
    std::vector<std::pair<std::string, std::vector<cv::Point2f>>> lines;
};

// `picture` turned clockwise by `degrees` (a multiple of 90).
Picture turned(Picture picture, int degrees) {
    // The remainder of a negative number is negative, so a full turn is added first: -90 becomes
    // 270.
    degrees = ((degrees % 360) + 360) % 360;
    if (degrees == 0)
        return picture;
    const int w = picture.rgb.cols, h = picture.rgb.rows;
    cv::Mat out;
    cv::rotate(picture.rgb, out,
               degrees == 90    ? cv::ROTATE_90_CLOCKWISE
               : degrees == 180 ? cv::ROTATE_180
                                : cv::ROTATE_90_COUNTERCLOCKWISE);
    // The outlines make the same turn as the pixels. In an image 100 wide and 200 high, the point
    // (10, 20) goes to (180, 10) at 90 degrees, (90, 180) at 180 and (20, 90) at 270.
    for (auto& line : picture.lines)
        for (cv::Point2f& p : line.second) {
            const cv::Point2f q = p;
            if (degrees == 90)
                p = {static_cast<float>(h) - q.y, q.x};
            else if (degrees == 180)
                p = {static_cast<float>(w) - q.x, static_cast<float>(h) - q.y};
            else
                p = {q.y, static_cast<float>(w) - q.x};
        }
    picture.rgb = out;
    return picture;
}

// Light, blur and the sensor's noise over the whole frame.
cv::Mat exposed(const cv::Mat& photo, const PhotoKind& kind, std::mt19937& random) {
    // The order follows a camera: light first, then blur, and noise last so that the blur does not
    // smooth it away. Values stay in floating point until the end, where they are clipped to 0 to
    // 255 once.
    const cv::Size frame = photo.size();
    // Light: brighter at one side, a shadow falling across a corner.
    cv::Mat light(frame, CV_32F);
    const double dx = uniform(random, -1, 1), dy = uniform(random, -1, 1);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const double u = static_cast<double>(x) / frame.width - 0.5;
            const double v = static_cast<double>(y) / frame.height - 0.5;
            // A tilt along a random direction, and a darkening that grows from the centre to 7.5 %
            // in the corners.
            double l = 1.0 - 0.12 * (u * dx + v * dy) - 0.15 * (u * u + v * v);
            // The shadow covers the lower right. It starts where u + v exceeds about -0.39 and is
            // full a little before the centre, so a shadow of 0.35 multiplies the centre by 0.65
            // and leaves the top left corner alone.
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
    cv::Mat out;
    lit.convertTo(out, CV_8UC3);
    return out;
}

// The paper laid on its surface and photographed.
Picture photographed(const PhotoReceipt& receipt, const PhotoKind& kind) {
    std::mt19937 random(kind.seed);
    // What the first kinds of photo did not have draws from a generator of
    // its own, so that their photos stay as they were.
    std::mt19937 more(kind.seed * 2654435761u + 97);
    // Seeds the generator behind the cv::randn calls in the steps below, so it must come before
    // the sheet is made. The order of those calls matters just as it does for the other two
    // generators.
    cv::setRNGSeed(static_cast<int>(kind.seed));
    // Thermal paper draws from `more`, smooth print from `random`. What each generator yields
    // afterwards thus depends on the kind of paper.
    const Sheet sheet =
        kind.thermal ? thermal_paper(receipt, kind, more) : paper(receipt, kind, random);
    const Bend bend = bend_of(sheet, kind, more);
    const auto [canvas, canvas_mask] = bent(sheet, bend);

    // The frame: the paper with a border of table around it, portrait like a
    // phone held over it.
    const int border = static_cast<int>(sheet.rgb.cols * kind.border);
    // Measured from the unbent sheet, not from the padded canvas, so a strong bend can push the
    // paper's edges into the border.
    const cv::Size frame(sheet.rgb.cols + 2 * border, sheet.rgb.rows + 2 * border);
    const double paper_width = sheet.rgb.cols;
    cv::Mat photo;
    switch (kind.surface) {
    case Surface::plain:
    case Surface::wood:
        photo = wood(frame, kind, random);
        break;
    case Surface::carpet:
        photo = carpet(frame, paper_width, more);
        break;
    case Surface::cloth:
        photo = cloth(frame, paper_width, more);
        break;
    case Surface::hand:
        photo = room(frame, more);
        break;
    }

    // Where the paper's corners land: turned about the frame's centre, the top
    // edge drawn in for the angle of view.
    const double angle = kind.rotation_deg * CV_PI / 180;
    // Half of the narrowing goes to each side: at 0.06 and a width of 1000 the top corners move in
    // by 30 pixels and the top edge is 940 long.
    const double inset = kind.perspective * sheet.rgb.cols / 2;
    const cv::Point2f centre(frame.width / 2.0f, frame.height / 2.0f);
    const cv::Point2f half(sheet.rgb.cols / 2.0f, sheet.rgb.rows / 2.0f);
    // Given around the frame's centre in the order top left, top right, bottom right, bottom left;
    // `source` must list the same order, as points are paired by position. The inset comes before
    // the rotation, so the narrow edge turns with the paper. With y pointing down, a positive
    // angle turns clockwise.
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
        {static_cast<float>(sheet.rgb.cols), 0},
        {static_cast<float>(sheet.rgb.cols), static_cast<float>(sheet.rgb.rows)},
        {0, static_cast<float>(sheet.rgb.rows)},
    };
    const cv::Mat sheet_warp = cv::getPerspectiveTransform(source, corners);
    // The bent paper's canvas is the sheet moved by the pad.
    cv::Mat from_canvas = cv::Mat::eye(3, 3, CV_64F);
    // With a pad of 36, canvas point (36, 36) becomes sheet point (0, 0). In the product the
    // right-hand matrix acts first: the pad is removed, then the sheet is placed. For flat paper
    // this is the identity.
    from_canvas.at<double>(0, 2) = -bend.pad;
    from_canvas.at<double>(1, 2) = -bend.pad;
    const cv::Mat warp = sheet_warp * from_canvas;

    // Where a point of the sheet shows in the frame.
    const auto in_frame = [&](double x, double y) {
        // A sheet point goes through the bend first, as `warp` expects canvas points. The hand
        // below is placed this way and so follows the bent, tilted paper.
        return mapped(warp,
                      bend.forward(cv::Point2f(static_cast<float>(x), static_cast<float>(y))));
    };
    const double w = sheet.rgb.cols, h = sheet.rgb.rows;
    const auto degrees_of = [](cv::Point2f d) { return std::atan2(d.y, d.x) * 180 / CV_PI; };
    // Holding the paper: the fingers behind it show beside its right edge,
    // the thumb lies on its bottom margin below the last line.
    const cv::Vec3d tone(uniform(more, 205, 230), uniform(more, 160, 180), uniform(more, 130, 150));
    if (kind.surface == Surface::hand) {
        // The fingers are painted before the paper is copied in, so the paper hides the part that
        // lies behind it.
        for (int f = 0; f < 4; ++f) {
            const double y = h - (0.05 + 0.085 * f) * paper_width;
            const cv::Point2f edge = in_frame(w, y);
            // Points outward from the right edge and is a tenth of the paper's width long. The
            // centre sits 0.6 of it beyond the edge and a finger is 0.24 widths long, so about a
            // quarter of it starts out behind the paper.
            const cv::Point2f along = in_frame(w + 0.1 * paper_width, y) - edge;
            skin(photo,
                 cv::RotatedRect(edge + along * 0.6f,
                                 cv::Size2f(static_cast<float>(0.24 * paper_width),
                                            static_cast<float>(0.08 * paper_width)),
                                 static_cast<float>(degrees_of(along) + uniform(more, -10, 10))),
                 tone);
        }
    }
    cv::Mat warped, warped_mask;
    cv::warpPerspective(canvas, warped, warp, frame, cv::INTER_AREA);
    cv::warpPerspective(canvas_mask, warped_mask, warp, frame, cv::INTER_LINEAR);
    // The comparison makes the mask hard: a pixel comes wholly from the paper or wholly from the
    // background. This keeps the black that the warp blends in at the rim mostly out of the photo.
    warped.copyTo(photo, warped_mask > 128);
    if (kind.surface == Surface::hand) {
        // The tip lies 1.4 line heights above the bottom edge, while the last baseline is about
        // three above it, which leaves the text uncovered. The thumb goes on after the paper, so
        // it lies on top.
        const double x = uniform(more, 0.2, 0.4) * w;
        const cv::Point2f tip = in_frame(x, h - 1.4 * sheet.line_height);
        const cv::Point2f down = in_frame(x, h) - tip;
        const double length = cv::norm(down);
        // The lower bound avoids a division by zero if both points coincide.
        const cv::Point2f unit = down * static_cast<float>(1 / std::max(length, 1e-6));
        const float thumb = static_cast<float>(0.24 * paper_width);
        // The centre lies half a thumb's length below the tip, so the upper end touches it. The
        // long side is the rectangle's height, hence the 90 degrees taken off: a thumb pointing
        // straight down has a direction of 90 and needs no turn.
        skin(photo,
             cv::RotatedRect(tip + unit * (thumb * 0.5f),
                             cv::Size2f(static_cast<float>(0.1 * paper_width), thumb),
                             static_cast<float>(degrees_of(unit) - 90 + uniform(more, -12, 12))),
             tone);
        // The ball of the hand, a broad and slightly darker ellipse centred half a paper width
        // below the tip, overlaps the thumb's foot.
        skin(photo,
             cv::RotatedRect(tip + unit * static_cast<float>(0.5 * paper_width),
                             cv::Size2f(static_cast<float>(0.55 * paper_width),
                                        static_cast<float>(0.45 * paper_width)),
                             static_cast<float>(degrees_of(unit) - 90)),
             tone * 0.92);
    }

    Picture picture;
    picture.rgb = exposed(photo, kind, random);
    // Exposure changes brightness but moves nothing, so outlines depend only on bend and warp.
    // Each point is mapped on its own, which lets an outline curve with its line.
    for (const LineBox& box : sheet.lines) {
        std::vector<cv::Point2f> points;
        for (const cv::Point2f& p : outline_of(box))
            points.push_back(mapped(warp, bend.forward(p)));
        picture.lines.emplace_back(box.text, points);
    }

    // The frame cut at the paper: into its margins, or inside its edges when
    // the photo is only the paper.
    if (kind.paper_only || kind.cut_left > 0 || kind.cut_right > 0 || kind.cut_top > 0 ||
        kind.cut_bottom > 0) {
        // The cut is worked out from the corners of the flat sheet, placed without the bend.
        const auto edge = [&](cv::Point2f a, cv::Point2f b) {
            return std::pair<cv::Point2f, cv::Point2f>{mapped(sheet_warp, a),
                                                       mapped(sheet_warp, b)};
        };
        const float sw = static_cast<float>(w), sh = static_cast<float>(h);
        const auto [tl, bl] = edge({0, 0}, {0, sh});
        const auto [tr, br] = edge({sw, 0}, {sw, sh});
        // Converts sheet pixels to frame pixels, measured along the top edge, which the
        // perspective shortens. The cuts are then fractions of the side margin and of 1.6 line
        // heights.
        const double scale = cv::norm(tr - tl) / w;
        const double side = sheet.margin * scale, blank = 1.6 * sheet.line_height * scale;
        double left = 0, right = frame.width, top = 0, bottom = frame.height;
        // The inner of the two corners is taken, so a tilted flat sheet leaves no table on that
        // side. With paper_only and no cut the limit is that corner itself; a cut of 0.5 with a
        // margin of 40 moves it 20 pixels further in. A side that is not asked for keeps the
        // frame's edge.
        if (kind.paper_only || kind.cut_left > 0)
            left = std::max(tl.x, bl.x) + kind.cut_left * side;
        if (kind.paper_only || kind.cut_right > 0)
            right = std::min(tr.x, br.x) - kind.cut_right * side;
        if (kind.paper_only || kind.cut_top > 0)
            top = std::max(tl.y, tr.y) + kind.cut_top * blank;
        if (kind.paper_only || kind.cut_bottom > 0)
            bottom = std::min(bl.y, br.y) - kind.cut_bottom * blank;
        // Left and top round up, right and bottom round down, so rounding does not let in
        // background. The intersection keeps the rectangle within the photo.
        const cv::Rect kept =
            cv::Rect(cv::Point(static_cast<int>(std::ceil(left)), static_cast<int>(std::ceil(top))),
                     cv::Point(static_cast<int>(right), static_cast<int>(bottom))) &
            cv::Rect(0, 0, frame.width, frame.height);
        picture.rgb = picture.rgb(kept).clone();
        // Outlines move with the new origin but are not clipped, so a line cut through at the edge
        // can have negative coordinates or ones past the image.
        for (auto& line : picture.lines)
            for (cv::Point2f& p : line.second)
                p -= cv::Point2f(static_cast<float>(kept.x), static_cast<float>(kept.y));
    }
    return picture;
}

// An app's screen showing the receipt: a status bar, a coloured bar with the
// title, the receipt's lines on a white card on a coloured background, and a
// button below; one long screenshot when the receipt is longer than the
// screen.
Picture screenshot(const PhotoReceipt& receipt, const PhotoKind& kind) {
    // The two colour choices below are the only draws here.
    std::mt19937 random(kind.seed * 2654435761u + 97);
    const QFont font = font_of(kind, kind.text_px, true);
    const QFontMetricsF metrics(font);
    const std::vector<std::string> lines = printed_lines(receipt, kind.paper_mm);
    const double advance = metrics.horizontalAdvance(QStringLiteral("0"));
    const double text_width = advance * static_cast<double>(columns_of(receipt, kind));
    // The text fills 84 % of the screen's width, so a text width of 840 gives a screen of 1000.
    // Other sizes are counted in `dp`, a 360th of that width, and scale with the text.
    const int width = static_cast<int>(std::lround(text_width / 0.84));
    const double dp = width / 360.0;
    const double line_height = metrics.height() * 1.35;
    const int status = static_cast<int>(24 * dp), bar = static_cast<int>(56 * dp);
    const int card_top = status + bar + static_cast<int>(12 * dp);
    // The card starts 12 dp from the screen's edge; this padding makes up the rest of the distance
    // to centred text.
    const double padding = (width - text_width) / 2 - 12 * dp;
    const int card_height =
        static_cast<int>(2 * 16 * dp + line_height * static_cast<double>(lines.size()));
    const int button_top = card_top + card_height + static_cast<int>(20 * dp);
    // Below the button's top come its own 48 dp, a gap of 24 and another 48 of background.
    const int height = button_top + static_cast<int>((48 + 24 + 48) * dp);

    static const std::array<QColor, 5> bars = {QColor(33, 150, 243), QColor(67, 160, 71),
                                               QColor(103, 58, 183), QColor(229, 57, 53),
                                               QColor(0, 137, 123)};
    static const std::array<QColor, 4> backgrounds = {QColor(232, 240, 254), QColor(255, 243, 205),
                                                      QColor(224, 242, 241), QColor(238, 238, 242)};
    const QColor bar_colour = bars[draw(random) % bars.size()];
    const QColor background = backgrounds[draw(random) % backgrounds.size()];

    QImage image(width, height, QImage::Format_RGB888);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(0, 0, width, status, bar_colour.darker(130));
    painter.fillRect(0, status, width, bar, bar_colour);
    QFont ui(QStringLiteral("DejaVu Sans"));
    ui.setPixelSize(std::max(8, static_cast<int>(14 * dp)));
    painter.setFont(ui);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(16 * dp, 0, width - 32 * dp, status), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("12:42"));
    painter.drawText(QRectF(16 * dp, 0, width - 32 * dp, status), Qt::AlignVCenter | Qt::AlignRight,
                     QStringLiteral("87%"));
    ui.setPixelSize(std::max(9, static_cast<int>(20 * dp)));
    painter.setFont(ui);
    painter.drawText(QRectF(16 * dp, status, width - 32 * dp, bar),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("←   Кассовый чек"));
    // The card and its shadow.
    const QRectF card(12 * dp, card_top, width - 24 * dp, card_height);
    // The shadow has the card's shape, 2 dp lower and mostly transparent, and is painted first so
    // that only its lower rim shows.
    QPainterPath rounded;
    rounded.addRoundedRect(card.translated(0, 2 * dp), 8 * dp, 8 * dp);
    painter.fillPath(rounded, QColor(0, 0, 0, 40));
    QPainterPath face;
    face.addRoundedRect(card, 8 * dp, 8 * dp);
    painter.fillPath(face, Qt::white);
    painter.setFont(font);
    painter.setPen(QColor(33, 33, 33));
    const double left = card.left() + padding;
    // The same left edge, first baseline and line height go to boxes() below, which keeps the
    // reported outlines on the drawn text.
    const double first_baseline = card.top() + 16 * dp + metrics.ascent();
    for (std::size_t i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(left, first_baseline + line_height * static_cast<double>(i)),
                         QString::fromStdString(lines[i]));
    // The button.
    QPainterPath button;
    // The corner radius is half the height, so the ends are semicircles.
    button.addRoundedRect(QRectF(16 * dp, button_top, width - 32 * dp, 48 * dp), 24 * dp, 24 * dp);
    painter.fillPath(button, bar_colour);
    ui.setPixelSize(std::max(8, static_cast<int>(16 * dp)));
    painter.setFont(ui);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(16 * dp, button_top, width - 32 * dp, 48 * dp), Qt::AlignCenter,
                     QStringLiteral("Поделиться"));
    painter.end();

    Picture picture;
    picture.rgb = to_mat(image);
    for (const LineBox& box : boxes(lines, metrics, left, first_baseline, line_height, 1.0))
        picture.lines.emplace_back(box.text, outline_of(box));
    return picture;
}

// The turn comes last and takes the finished pixels and outlines together, so neither maker has to
// know about it.
Picture pictured(const PhotoReceipt& receipt, const PhotoKind& kind) {
    return turned(kind.screenshot ? screenshot(receipt, kind) : photographed(receipt, kind),
                  kind.turn);
}

// How many degrees clockwise an EXIF orientation tag turns the stored pixels
// to show them.
int tag_turn(int orientation) {
    // Other values throw, including 2, 4, 5 and 7, which in EXIF also mirror the image and so are
    // not plain turns.
    switch (orientation) {
    case 1:
        return 0;
    case 3:
        return 180;
    case 6:
        return 90;
    case 8:
        return 270;
    default:
        throw std::runtime_error("the photo model writes orientation tags 1, 3, 6 and 8 only");
    }
}

// The JPEG `jpeg` with an EXIF segment holding only its orientation tag,
// right after the start of image.
QByteArray with_orientation(const QByteArray& jpeg, int orientation) {
    // Big-endian TIFF: the header, one directory of one SHORT entry (0x0112),
    // no next directory.
    const unsigned char exif[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E',  'x',
        'i',  'f',  0x00, 0x00, 'M',  'M',
        0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,
        0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
        0x00, 0x00, 0x00, 0x01, 0x00, static_cast<unsigned char>(orientation),
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // A JPEG starts with a two-byte marker; the segment goes between it and the rest, which stays
    // unchanged. The size is passed explicitly because the segment contains zero bytes.
    QByteArray out = jpeg.left(2);
    out.append(reinterpret_cast<const char*>(exif), sizeof exif);
    out.append(jpeg.mid(2));
    return out;
}

} // namespace

QRectF DrawnLine::box() const {
    if (outline.empty())
        return {};
    // Starting from the first point instead of zero gives the right bounds for outlines far from
    // the origin or partly at negative coordinates.
    double left = outline[0].x(), right = left, top = outline[0].y(), bottom = top;
    for (const QPointF& p : outline) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

DrawnPhoto draw_receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind) {
    const Picture picture = pictured(receipt, kind);
    DrawnPhoto out;
    // The image gets its own copy of the pixels, so it stays valid after `picture` is gone.
    out.image = to_image(picture.rgb);
    for (const auto& [text, points] : picture.lines) {
        DrawnLine line;
        line.text = text;
        for (const cv::Point2f& p : points)
            line.outline.emplace_back(p.x, p.y);
        out.lines.push_back(line);
    }
    return out;
}

QImage receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind) {
    return draw_receipt_photo(receipt, kind).image;
}

std::vector<DrawnLine> save_receipt_photo(const PhotoReceipt& receipt, const PhotoKind& kind,
                                          const std::string& path) {
    const DrawnPhoto photo = draw_receipt_photo(receipt, kind);
    const QString file = QString::fromStdString(path);
    // A quality of zero or less selects PNG. Since the tag is written only into JPEG data, a kind
    // that asks for one is refused before anything is saved.
    if (kind.jpeg_quality <= 0) {
        if (kind.exif_orientation != 1)
            throw std::runtime_error("an orientation tag needs a JPEG photo kind");
        if (!photo.image.save(file, "PNG"))
            throw std::runtime_error("cannot save a receipt photo to " + path);
        return photo.lines;
    }
    // Stored turned back by what the tag turns.
    const int back = (360 - tag_turn(kind.exif_orientation)) % 360;
    // For tag 6, which shows the image turned by 90, the pixels are stored turned by 270, and the
    // two add up to a full turn. The returned outlines refer to the upright picture, not to the
    // pixels as stored.
    QImage stored = photo.image;
    if (back != 0)
        stored = photo.image.transformed(QTransform().rotate(back));
    // Encoded in memory first, so that the tag can be inserted and the file is opened only after
    // encoding has succeeded.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "JPEG", kind.jpeg_quality))
        throw std::runtime_error("cannot encode a receipt photo for " + path);
    if (kind.exif_orientation != 1)
        jpeg = with_orientation(jpeg, kind.exif_orientation);
    QFile out(file);
    // A write that stores fewer bytes than the whole JPEG counts as a failure, too.
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
        throw std::runtime_error("cannot save a receipt photo to " + path);
    return photo.lines;
}

// A slightly tilted sheet on wood, with a shadow, mild blur and noise, stored as JPEG. The seed is
// fixed, so repeated calls describe the same photo; fields not set here keep the defaults of
// PhotoKind.
PhotoKind phone() {
    PhotoKind k;
    k.name = "phone";
    k.font = "DejaVu Sans Mono";
    k.text_px = 26;
    k.rotation_deg = 4;
    k.perspective = 0.06;
    k.shadow = 0.35;
    k.surface = Surface::wood;
    k.blur_px = 1.0;
    k.jpeg_quality = 85;
    k.noise = 3;
    k.seed = 2;
    return k;
}
