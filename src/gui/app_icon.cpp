/*
 * Paints one receipt drawing into a transparent pixmap per icon size and collects the pixmaps in a
 * QIcon. The painter is scaled, not a finished picture, so edges and strokes are rendered anew at
 * each size.
 */
#include "gui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The drawing of the SVG, on its 128 × 128 canvas.
void paint_receipt(QPainter& p) {
    QPainterPath paper;
    paper.moveTo(28, 8);
    paper.lineTo(100, 8);
    paper.lineTo(100, 112);
    // The torn lower edge: teeth of 9 units back to the left side.
    for (int i = 0; i < 8; ++i)
        paper.lineTo(100 - 9 * (i + 1), i % 2 == 0 ? 106 : 112);
    // The eighth tooth point lies at x = 100 - 72 = 28, y = 112, straight below the start, so
    // closing the path draws the left edge.
    paper.closeSubpath();
    p.setPen(QPen(QColor("#5a5a52"), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor("#fdfdf8"));
    p.drawPath(paper);

    p.setPen(QPen(QColor("#8a8a80"), 5, Qt::SolidLine, Qt::RoundCap));
    for (const auto& [y, length] : {std::pair{28, 30}, std::pair{44, 24}, std::pair{60, 28}}) {
        p.drawLine(42, y, 42 + length, y);
        p.drawLine(80, y, 86, y);
    }

    QPen dashes(QColor("#5a5a52"), 3);
    // Dash lengths count in pen widths: 4/3 of 3 gives 4 units drawn and 4 left out.
    dashes.setDashPattern({4.0 / 3, 4.0 / 3});
    p.setPen(dashes);
    p.drawLine(40, 76, 88, 76);

    p.setPen(QPen(QColor("#2e9e5b"), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(42, 90, 60, 90);
    p.drawLine(72, 90, 86, 90);
}

} // namespace

QIcon app_icon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At 16 pixels the factor is 0.125, so the outline of 4 units becomes half a pixel wide.
        p.scale(size / 128.0, size / 128.0);
        paint_receipt(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
