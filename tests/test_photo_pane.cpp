// The photo beside its recognised text: in a window with the room, the image
// page shows the photo; the place of the cursor's line is marked and in
// view, also after the user edited the text around it; the lines painted as
// not adding up or not read come first and F8 steps through them. At the
// default size the window looks as it always did.
#include "gui/language.h"
#include "gui/photopane.h"
#include "mainwindow.h"

#include "support/receipt_image.h"
#include "support/window_test.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QTransform>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const QSize default_size(817, 659);
const QSize large_size(1400, 1000);

// The text lines of long_receipt(): goods are a name line and a numbers line.
const int third_goods_numbers = 9; // "0,350 кг 612,00 214,20"
const int last_goods_numbers = 21; // "1,240 кг 129,00 159,96"
const int first_line = 0;

QString receipt_text() {
    QStringList lines;
    for (const std::string& line : long_receipt())
        lines << QString::fromStdString(line);
    return lines.join('\n');
}

std::vector<LineBox> drawn_places(int pixel_size) {
    std::vector<LineBox> places;
    for (std::size_t i = 0; i < long_receipt().size(); ++i) {
        const QRect box = receipt_line_box(long_receipt(), i, pixel_size);
        places.push_back({box.x(), box.y(), box.width(), box.height()});
    }
    return places;
}

// A JPEG of `stored` with an EXIF orientation tag, as a phone writes a photo
// taken sideways: the viewer turns it by what the tag says.
void save_jpeg_with_orientation(const QImage& stored, int orientation, const std::string& path) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(stored.save(&buffer, "JPEG", 95));
    // APP1: "Exif", a big-endian TIFF header and one entry, the orientation.
    const char exif[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                         'M',    'M',    0, 42, 0,   0,   0,   8,   0, 1,
                         1,      0x12,   0, 3,  0,   0,   0,   1,   0, char(orientation),
                         0,      0,      0, 0,  0,   0};
    jpeg.insert(2, exif, sizeof exif);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
}

class PhotoPaneTest : public WindowTest {
protected:
    void resize(QSize size) {
        window->resize(size);
        QApplication::processEvents();
    }
    PhotoPane* pane() const { return widget<PhotoPane>("photoPane"); }
    QPlainTextEdit* image_page() const { return widget<QPlainTextEdit>("checkContentFromImage"); }

    // The receipt drawn at `pixel_size` as a photo, its text recognised into
    // the image page and the places of its lines given, as the recognition
    // gives them.
    void show_receipt(int pixel_size = 32, bool sideways = false) {
        const QImage upright = render_receipt(long_receipt(), 0, pixel_size);
        const std::string path = home.path() + (sideways ? "/receipt.jpg" : "/receipt.png");
        if (sideways)
            save_jpeg_with_orientation(upright.transformed(QTransform().rotate(-90)), 6, path);
        else
            save_png(upright, path);
        photo_size = upright.size();
        drawn_photo = upright;
        widget<QComboBox>("checkType")->setCurrentIndex(1);
        image_page()->setPlainText(receipt_text());
        window->show_photo(QString::fromStdString(path), drawn_places(pixel_size));
        QApplication::processEvents();
    }
    void put_cursor_on(int line) {
        image_page()->setTextCursor(QTextCursor(image_page()->document()->findBlockByNumber(line)));
        QApplication::processEvents();
    }
    // Paints text lines as the window paints the goods lines that do not
    // add up, with a repair mark on another line, which is no such line.
    void paint(const std::vector<int>& lines, int repaired) {
        QList<QTextEdit::ExtraSelection> marks;
        for (int line : lines) {
            QTextEdit::ExtraSelection mark;
            mark.format.setBackground(QColor(255, 224, 224));
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(image_page()->document()->findBlockByNumber(line));
            marks << mark;
        }
        QTextEdit::ExtraSelection repair;
        repair.format.setBackground(QColor(255, 236, 153));
        repair.cursor = QTextCursor(image_page()->document()->findBlockByNumber(repaired));
        repair.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        marks << repair;
        image_page()->setExtraSelections(marks);
    }
    void next_marked_line() {
        action("nextMarkedLineAction")->trigger();
        QApplication::processEvents();
    }
    QRect drawn(int line, int pixel_size = 32) const {
        return receipt_line_box(long_receipt(), line, pixel_size);
    }
    // The pane is open and shows text line `line` where it was drawn.
    void expect_shown(int line, int pixel_size = 32) const {
        ASSERT_TRUE(pane()->isVisible());
        EXPECT_EQ(pane()->marked_line(), line);
        ASSERT_TRUE(pane()->marked_place());
        EXPECT_EQ(*pane()->marked_place(), drawn(line, pixel_size));
        EXPECT_TRUE(pane()->shown_region().contains(drawn(line, pixel_size)))
            << "shown: " << pane()->shown_region().y() << " + " << pane()->shown_region().height()
            << ", the line at " << drawn(line, pixel_size).y();
    }

    // How far the photo as the pane's scene draws it is from the drawing,
    // as a mean difference of grey levels (0 to 255) at a small scale.
    double difference_from_drawing() const {
        auto* scene = widget<QGraphicsView>("photoView")->scene();
        // Drawn at a size the painter scales to without losing lines, then
        // made small as the drawing is.
        const QSize rendered = drawn_photo.size().scaled(480, 1200, Qt::KeepAspectRatio);
        QImage shown(rendered, QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(rendered)), scene->sceneRect());
        painter.end();
        const QSize small = rendered / 4;
        const QImage seen = shown.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage drawn =
            drawn_photo.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double total = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                total += std::abs(qGray(seen.pixel(x, y)) - qGray(drawn.pixel(x, y)));
        return total / (small.width() * small.height());
    }

    QSize photo_size;
    QImage drawn_photo;
};

struct ShownCase {
    const char* name;
    int line;
    int zoom_ins;   // presses of the zoom-in button before the cursor moves
    bool whole;     // the whole photo shown before the cursor moves
    int pixel_size; // of the drawn receipt
    bool sideways;  // a JPEG stored sideways with an orientation tag
};

void PrintTo(const ShownCase& c, std::ostream* out) {
    *out << c.name;
}

class CursorLine : public PhotoPaneTest, public testing::WithParamInterface<ShownCase> {};

TEST_P(CursorLine, IsMarkedWhereItWasReadAndInView) {
    const ShownCase& c = GetParam();
    open();
    resize(large_size);
    show_receipt(c.pixel_size, c.sideways);
    EXPECT_EQ(pane()->photo_size(), photo_size) << "upright, in the photo's pixels";
    EXPECT_LT(difference_from_drawing(), 12) << "the photo shown upright at its own size";
    for (int i = 0; i < c.zoom_ins; ++i)
        pane()->zoom_in();
    if (c.whole)
        pane()->show_whole();
    put_cursor_on(c.line);
    expect_shown(c.line, c.pixel_size);
    // A part of the photo, not all of it: the view came to the line.
    if (c.zoom_ins > 0) {
        EXPECT_LT(pane()->shown_region().height(), photo_size.height());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorLine,
    testing::Values(
        ShownCase{"third_goods_line", third_goods_numbers, 0, false, 32, false},
        ShownCase{"third_goods_line_zoomed_in", third_goods_numbers, 3, false, 32, false},
        ShownCase{"last_goods_line_zoomed_in", last_goods_numbers, 3, false, 32, false},
        ShownCase{"first_line_zoomed_in", first_line, 3, false, 32, false},
        ShownCase{"last_goods_line_of_the_whole_photo", last_goods_numbers, 0, true, 32, false},
        ShownCase{"sideways_photo_with_an_orientation_tag", third_goods_numbers, 2, false, 32,
                  true},
        // Some 24 megapixels, shown at fewer; the places stay in
        // the photo's own pixels.
        ShownCase{"photo_larger_than_shown", last_goods_numbers, 0, false, 200, false},
        ShownCase{"large_sideways_photo", third_goods_numbers, 0, false, 200, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoPaneTest, ThePhotoOpensAsWideAsThePane) {
    open();
    resize(large_size);
    show_receipt();
    const QRectF shown = pane()->shown_region();
    EXPECT_EQ(shown.left(), 0);
    EXPECT_NEAR(shown.width(), photo_size.width(), 1);
}

TEST_F(PhotoPaneTest, APlaceStaysWithItsLineThroughTheUsersEdits) {
    open();
    resize(large_size);
    show_receipt();
    QTextCursor top(image_page()->document());
    top.insertText("Кассовый чек 1042\nИНН 7701234567\n");
    put_cursor_on(third_goods_numbers + 2);
    EXPECT_EQ(pane()->marked_place(), drawn(third_goods_numbers));

    // A misread number corrected in place.
    QTextCursor line(image_page()->document()->findBlockByNumber(third_goods_numbers + 2));
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    line.insertText("0,350 кг 612,00 214,20");
    put_cursor_on(last_goods_numbers + 2);
    put_cursor_on(third_goods_numbers + 2);
    EXPECT_EQ(pane()->marked_place(), drawn(third_goods_numbers));

    // A line the user typed was read nowhere on the photo.
    put_cursor_on(0);
    EXPECT_FALSE(pane()->marked_place());
    EXPECT_EQ(widget<QLabel>("photoCaption")->text(),
              "Line 1: where it is on the photo is not known");
}

TEST_F(PhotoPaneTest, ThePaneOpensOnTheFirstMarkedLineAndF8StepsThroughThem) {
    open();
    show_receipt();
    paint({last_goods_numbers, third_goods_numbers}, 5);
    EXPECT_FALSE(pane()->isVisible()) << "no room at the default size";

    resize(large_size);
    expect_shown(third_goods_numbers);
    EXPECT_EQ(image_page()->textCursor().blockNumber(), 0) << "the user's cursor stays";

    next_marked_line();
    EXPECT_EQ(image_page()->textCursor().blockNumber(), third_goods_numbers);
    expect_shown(third_goods_numbers);
    next_marked_line();
    expect_shown(last_goods_numbers);
    // The repair's mark is no line to step to: round to the first again.
    next_marked_line();
    expect_shown(third_goods_numbers);
}

TEST_F(PhotoPaneTest, AtTheDefaultSizeTheWindowIsAsItWasAndF8StillSteps) {
    open();
    show_receipt();
    paint({third_goods_numbers}, 5);
    QApplication::processEvents();
    EXPECT_FALSE(pane()->isVisible());
    for (const auto& [name, geometry] :
         {std::pair{"inputHolder", QRect(10, 80, 501, 471)},
          std::pair{"checkContentFromImage", QRect(10, 80, 471, 371)},
          std::pair{"pathLabel", QRect(110, 20, 381, 18)},
          std::pair{"photoModeCheckBox", QRect(10, 452, 471, 19)}})
        EXPECT_EQ(widget<QWidget>(name)->geometry(), geometry) << name;
    next_marked_line();
    EXPECT_EQ(image_page()->textCursor().blockNumber(), third_goods_numbers);
}

struct OpenCase {
    const char* name;
    QSize size;
    int page;
    bool open;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.name;
}

class PaneRoom : public PhotoPaneTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(PaneRoom, OpensBesideTheTextWhereItFits) {
    const OpenCase& c = GetParam();
    open();
    show_receipt();
    widget<QComboBox>("checkType")->setCurrentIndex(c.page);
    resize(c.size);
    EXPECT_EQ(pane()->isVisible(), c.open);
    const QRect pages = widget<QWidget>("inputHolder")->geometry();
    if (!c.open) {
        // The pages have all the room.
        EXPECT_EQ(pages.right(), c.size.width() - default_size.width() + 510);
        return;
    }
    EXPECT_GT(pages.width(), 501) << "the text grows too";
    const QRect area = window->centralWidget()->rect();
    EXPECT_TRUE(area.contains(pane()->geometry()));
    for (QObject* child : window->centralWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w != nullptr && w != pane() && w->isVisible()) {
            EXPECT_FALSE(w->geometry().intersects(pane()->geometry()))
                << w->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PaneRoom,
    testing::Values(OpenCase{"large_image_page", large_size, 1, true},
                    OpenCase{"full_HD_image_page", {1920, 1080}, 1, true},
                    OpenCase{"large_text_page", large_size, 0, false},
                    OpenCase{"a_little_wider_than_the_default", {900, 700}, 1, false},
                    OpenCase{"default_size", default_size, 1, false},
                    OpenCase{"laptop_screen", {1366, 705}, 1, true},
                    OpenCase{"just_wide_enough", {1000, 700}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoPaneTest, ButtonsAndCtrlWheelZoom) {
    open();
    resize(large_size);
    show_receipt();
    auto* view = widget<QWidget>("photoView");
    const auto zoom = [view] { return static_cast<QGraphicsView*>(view)->transform().m11(); };
    const double fitted = zoom();
    pane()->zoom_in();
    EXPECT_GT(zoom(), fitted);
    pane()->zoom_out();
    pane()->zoom_out();
    EXPECT_LT(zoom(), fitted);

    const double before = zoom();
    QWidget* viewport = static_cast<QGraphicsView*>(view)->viewport();
    const QPointF centre = viewport->rect().center();
    QWheelEvent ctrl_wheel(centre, viewport->mapToGlobal(centre.toPoint()), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                           false);
    QApplication::sendEvent(viewport, &ctrl_wheel);
    EXPECT_GT(zoom(), before);
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const double zoomed = zoom();
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(zoom(), zoomed) << "the plain wheel scrolls";
}

TEST_F(PhotoPaneTest, APhotoThatCannotBeShownIsSaidInThePane) {
    open();
    resize(large_size);
    widget<QComboBox>("checkType")->setCurrentIndex(1);
    const std::string path = home.path() + "/not-a-photo.jpg";
    write_file(path, "not an image");
    window->show_photo(QString::fromStdString(path), {});
    QApplication::processEvents();
    ASSERT_TRUE(pane()->isVisible());
    const QString said = widget<QLabel>("photoProblem")->text();
    EXPECT_TRUE(said.startsWith("Cannot show the photo " + QString::fromStdString(path) + ": "))
        << said.toStdString();
    EXPECT_FALSE(pane()->marked_place());
    put_cursor_on(0);
    image_page()->setPlainText("typed in");

    // The next photo is shown again.
    show_receipt();
    EXPECT_FALSE(widget<QLabel>("photoProblem")->isVisible());
    put_cursor_on(third_goods_numbers);
    expect_shown(third_goods_numbers);
}

TEST_F(PhotoPaneTest, ThePaneSpeaksTheChosenLanguage) {
    open();
    resize(large_size);
    show_receipt();
    put_cursor_on(0);
    image_page()->textCursor().insertText("\n");
    put_cursor_on(0);
    action("russianAction")->trigger();
    EXPECT_EQ(widget<QToolButton>("wholePhotoButton")->text(), "Всё фото");
    EXPECT_EQ(widget<QToolButton>("nextMarkedButton")->text(), "Следующая выделенная строка");
    EXPECT_EQ(widget<QLabel>("photoCaption")->text(), "Строка 1: где она на фото, неизвестно");
    action("englishAction")->trigger();
    EXPECT_EQ(widget<QLabel>("photoCaption")->text(),
              "Line 1: where it is on the photo is not known");
    install_language(QStringLiteral("en"));
}

} // namespace
