#pragma once

#include "reading/photo_text.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPlainTextEdit;
class QToolButton;

// A receipt photo beside the text recognised from it: the place on the photo
// of the line the text's cursor is on is marked and brought into view. The
// photo can be zoomed (the buttons, or Ctrl and the mouse wheel); it opens
// as wide as the pane.
class PhotoPane : public QWidget {
    Q_OBJECT

public:
    // Follows the cursor of `text`; the pane's button for the next marked
    // line is `next_marked`.
    PhotoPane(QPlainTextEdit* text, QAction* next_marked, QWidget* parent);

    // Shows the photo at `path` upright, as its EXIF orientation tag says;
    // `places[i]` is where line i of the text, as it is now, was read on it,
    // in the photo's pixels (an empty box where that is not known). The
    // lines keep their places while the user edits the text around them.
    // Where the photo cannot be read, the pane says why.
    void show_photo(const QString& path, std::vector<LineBox> places);
    // Whether a photo, or why it cannot be shown, is there to see.
    bool is_empty() const { return path.isEmpty(); }

    // The photo's size upright, in its pixels; empty without a photo.
    QSize photo_size() const { return upright_size; }
    // The part of the photo in view, in its pixels.
    QRectF shown_region() const;
    // The place marked on the photo, of the text line `marked_line()`.
    std::optional<QRect> marked_place() const;
    int marked_line() const { return line_shown; }

    void zoom_in();
    void zoom_out();
    // The whole photo in view.
    void show_whole();

    void retranslate();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Fit { width, whole, none };

    void follow_cursor();
    // Marks the place of text line `line` and brings it into view.
    void show_line(int line);
    std::optional<QRect> place_of(int line);
    void set_zoom(double zoom);
    void fit();
    void say_line();

    QPlainTextEdit* text;
    QGraphicsScene* scene;
    QGraphicsView* view;
    QGraphicsPixmapItem* photo = nullptr;
    QGraphicsRectItem* mark = nullptr;
    QToolButton* zoom_out_button;
    QToolButton* zoom_in_button;
    QToolButton* whole_button;
    QLabel* caption;
    QLabel* problem;

    QString path;
    QString reason;
    QSize upright_size;
    Fit fitting = Fit::width;
    // The text as it was when the photo came, each line's place, and which
    // of those lines each line of the text now is.
    std::vector<std::wstring> recognised_lines;
    std::vector<LineBox> places;
    std::vector<std::optional<std::size_t>> origins;
    bool origins_stale = false;
    int line_shown = -1;
    std::optional<QRect> marked;
};
