/*
 * Shows the receipt photo beside its text and marks on it the line the text cursor is in.
 * show_photo takes a snapshot of the text along with the places of its lines; later cursor moves
 * go through show_line and place_of, which trace the edited line back to that snapshot and so to a
 * rectangle. The scene is measured in upright photo pixels, and the view's transform holds nothing
 * but the zoom. The fitting mode decides whether a resize computes the zoom again or leaves the
 * user's own.
 */
#include "gui/photopane.h"

#include "gui/marked_lines.h"
#include "utils/line_origins.h"

#include <QAction>
#include <QBrush>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QPen>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A larger photo is shown at this many pixels: more than a screen shows of
// it at any zoom that reads a line, for a fraction of the memory.
constexpr double most_shown_pixels = 16'000'000;
constexpr double least_zoom = 0.01;
constexpr double most_zoom = 8;
constexpr double zoom_step = 1.25;

const QColor mark_colour(0, 102, 204);

// One entry per text block, so the indexes agree with the cursor's blockNumber.
std::vector<std::wstring> lines_of(const QPlainTextEdit& text) {
    std::vector<std::wstring> lines;
    for (QTextBlock b = text.document()->begin(); b.isValid(); b = b.next())
        lines.push_back(b.text().toStdWString());
    return lines;
}

} // namespace

PhotoPane::PhotoPane(QPlainTextEdit* text, QAction* next_marked, QWidget* parent)
    : QWidget(parent)
    , text(text)
    , scene(new QGraphicsScene(this))
    , view(new QGraphicsView(scene, this))
    , zoom_out_button(new QToolButton(this))
    , zoom_in_button(new QToolButton(this))
    , whole_button(new QToolButton(this))
    , caption(new QLabel(this))
    , problem(new QLabel(this)) {
    setObjectName(QStringLiteral("photoPane"));
    view->setObjectName(QStringLiteral("photoView"));
    zoom_out_button->setObjectName(QStringLiteral("zoomOutButton"));
    zoom_in_button->setObjectName(QStringLiteral("zoomInButton"));
    whole_button->setObjectName(QStringLiteral("wholePhotoButton"));
    caption->setObjectName(QStringLiteral("photoCaption"));
    problem->setObjectName(QStringLiteral("photoProblem"));

    zoom_out_button->setText(QStringLiteral("−"));
    zoom_in_button->setText(QStringLiteral("+"));
    zoom_out_button->setShortcut(QKeySequence::ZoomOut);
    zoom_in_button->setShortcut(QKeySequence::ZoomIn);
    auto* next_button = new QToolButton(this);
    next_button->setObjectName(QStringLiteral("nextMarkedButton"));
    // The button takes its text, tool tip and enabled state from the action, which is why
    // retranslate leaves it alone.
    next_button->setDefaultAction(next_marked);
    // A long caption is cut rather than widening the pane.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    problem->setWordWrap(true);
    problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    problem->hide();

    view->setDragMode(QGraphicsView::ScrollHandDrag);
    view->setRenderHint(QPainter::SmoothPixmapTransform);
    view->setBackgroundBrush(palette().dark());
    // Wheel and resize events of the photo area arrive at the viewport, not at this pane, so
    // eventFilter has to catch them there.
    view->viewport()->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    for (QWidget* button :
         {static_cast<QWidget*>(zoom_out_button), static_cast<QWidget*>(zoom_in_button),
          static_cast<QWidget*>(whole_button), static_cast<QWidget*>(next_button)})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(caption);
    layout->addWidget(problem);
    layout->addWidget(view, 1);

    connect(zoom_out_button, &QToolButton::clicked, this, &PhotoPane::zoom_out);
    connect(zoom_in_button, &QToolButton::clicked, this, &PhotoPane::zoom_in);
    connect(whole_button, &QToolButton::clicked, this, &PhotoPane::show_whole);
    connect(text, &QPlainTextEdit::cursorPositionChanged, this, &PhotoPane::follow_cursor);
    // An edit only sets the flag; place_of matches the lines again when a place is next asked for,
    // so several edits before that cost one matching.
    connect(text->document(), &QTextDocument::contentsChanged, this,
            [this] { origins_stale = true; });
    retranslate();
}

void PhotoPane::retranslate() {
    zoom_out_button->setToolTip(tr("Zoom out (Ctrl+−, or Ctrl and the mouse wheel)"));
    zoom_in_button->setToolTip(tr("Zoom in (Ctrl++, or Ctrl and the mouse wheel)"));
    whole_button->setText(tr("Whole photo"));
    whole_button->setToolTip(tr("Show the whole photo"));
    say_line();
}

// The text must already hold the recognised lines, in the order of line_places: it is copied here
// as the state that later edits are compared with.
void PhotoPane::show_photo(const QString& photo_path, std::vector<LineBox> line_places) {
    path = photo_path;
    places = std::move(line_places);
    recognised_lines = lines_of(*text);
    origins_stale = true;
    line_shown = -1;
    marked.reset();
    // Clearing deletes the scene's items, so both pointers to them are reset. A null photo then
    // makes fit and show_line return early, which also covers an image that cannot be read.
    scene->clear();
    photo = nullptr;
    mark = nullptr;
    upright_size = QSize();

    QImageReader reader(path);
    reader.setAutoTransform(true);
    // This is the size as stored, before the automatic turn. A photo stored as 4000 × 3000 and
    // shown after a quarter turn gets an upright size of 3000 × 4000.
    const QSize stored = reader.size();
    if (stored.isValid() && double(stored.width()) * stored.height() > most_shown_pixels) {
        // For 8000 × 6000, 48 million pixels, the scale is about 0.577 and the image is read at
        // 4618 × 3464. The product is taken in double because it could overflow an int.
        const double scale =
            std::sqrt(most_shown_pixels / (double(stored.width()) * stored.height()));
        reader.setScaledSize(QSize(std::max(1, int(stored.width() * scale)),
                                   std::max(1, int(stored.height() * scale))));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        reason = reader.errorString();
        view->hide();
        problem->show();
        say_line();
        return;
    }
    reason.clear();
    problem->hide();
    view->show();
    // The places are in the photo's own pixels, upright: the scene is too,
    // whatever size the image was read at.
    upright_size = !stored.isValid() ? image.size()
                   : reader.transformation() & QImageIOHandler::TransformationRotate90
                       ? stored.transposed()
                       : stored;
    photo = scene->addPixmap(QPixmap::fromImage(image));
    photo->setTransformationMode(Qt::SmoothTransformation);
    // Stretches a reduced image back to the photo's own measure, so line places need no
    // conversion: 4618 pixels read for a width of 8000 give a factor of about 1.73.
    photo->setTransform(QTransform::fromScale(double(upright_size.width()) / image.width(),
                                              double(upright_size.height()) / image.height()));
    scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(upright_size)));
    QPen pen(mark_colour, 2);
    // A cosmetic pen stays 2 pixels wide on the screen at any zoom.
    pen.setCosmetic(true);
    QColor fill = mark_colour;
    fill.setAlpha(48);
    mark = scene->addRect(QRectF(), pen, QBrush(fill));
    mark->setZValue(1);
    mark->hide();
    fitting = Fit::width;
    // Fitting comes before the cursor is followed, because show_line judges by the current zoom
    // what is in view.
    fit();
    follow_cursor();
}

QRectF PhotoPane::shown_region() const {
    if (photo == nullptr)
        return QRectF();
    // The viewport can reach past a small photo, so the region is cut to the scene.
    return view->mapToScene(view->viewport()->rect())
        .boundingRect()
        .intersected(scene->sceneRect());
}

std::optional<QRect> PhotoPane::marked_place() const {
    return marked;
}

void PhotoPane::zoom_in() {
    // Leaving the fitting mode keeps the next resize from undoing the user's zoom.
    fitting = Fit::none;
    set_zoom(view->transform().m11() * zoom_step);
}

void PhotoPane::zoom_out() {
    fitting = Fit::none;
    set_zoom(view->transform().m11() / zoom_step);
}

void PhotoPane::show_whole() {
    fitting = Fit::whole;
    fit();
}

void PhotoPane::set_zoom(double zoom) {
    // The limits hold for buttons, wheel and fitting alike, so a huge photo may stay larger than
    // the view even when fitted.
    zoom = std::clamp(zoom, least_zoom, most_zoom);
    view->setTransform(QTransform::fromScale(zoom, zoom));
}

void PhotoPane::fit() {
    if (photo == nullptr || fitting == Fit::none)
        return;
    // The room without scroll bars; a photo fitted to the width that is
    // taller than the view leaves room for the vertical one.
    const QSize room = view->maximumViewportSize();
    if (room.isEmpty())
        return;
    const double width = upright_size.width();
    const double height = upright_size.height();
    double zoom = std::min(room.width() / width, room.height() / height);
    if (fitting == Fit::width) {
        // In a room of 400 × 800 a photo of 1000 × 3000 gets zoom 0.4 and would be 1200 high. That
        // needs the vertical scroll bar, so with a bar of 16 the zoom becomes 384 / 1000 = 0.384.
        // The whole photo would get 800 / 3000, about 0.267.
        zoom = room.width() / width;
        if (height * zoom > room.height())
            zoom = (room.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / width;
    }
    set_zoom(zoom);
}

void PhotoPane::follow_cursor() {
    show_line(text->textCursor().blockNumber());
}

void PhotoPane::show_line(int line) {
    if (photo == nullptr)
        return;
    // Stored before the caption is set, since say_line reads both line_shown and marked.
    line_shown = line;
    marked = place_of(line);
    say_line();
    mark->setVisible(marked.has_value());
    if (!marked)
        return;
    mark->setRect(*marked);
    // Hidden, the view has no size to bring anything into.
    if (!isVisible())
        return;
    // The line with some of the photo around it.
    const int around = marked->height();
    const QRectF wanted = QRectF(*marked)
                              .adjusted(-around / 2, -around, around / 2, around)
                              .intersected(scene->sceneRect());
    // While the line is in view the photo stays still, so moving between neighbouring lines does
    // not make it jump.
    if (shown_region().contains(wanted))
        return;
    const QSize room = view->viewport()->size();
    const double zoom = view->transform().m11();
    // The zoom is lowered when the line does not fit, but not raised for a small one. It then
    // counts as chosen, and a resize will not fit the photo again.
    if (wanted.width() * zoom > room.width() || wanted.height() * zoom > room.height()) {
        fitting = Fit::none;
        set_zoom(std::min(room.width() / wanted.width(), room.height() / wanted.height()));
    }
    view->centerOn(wanted.center());
}

std::optional<QRect> PhotoPane::place_of(int line) {
    if (line < 0)
        return std::nullopt;
    if (origins_stale) {
        origins = line_origins(recognised_lines, lines_of(*text));
        origins_stale = false;
    }
    if (static_cast<std::size_t>(line) >= origins.size() || !origins[line])
        return std::nullopt;
    const std::size_t origin = *origins[line];
    if (origin >= places.size() || places[origin].empty())
        return std::nullopt;
    const LineBox& box = places[origin];
    // A box may reach past the photo's edge; the part inside is kept, and a box wholly outside
    // counts as no place.
    const QRect place =
        QRect(box.x, box.y, box.width, box.height).intersected(QRect(QPoint(0, 0), upright_size));
    if (place.isEmpty())
        return std::nullopt;
    return place;
}

// Builds the texts from stored state alone, so retranslate can call it to say the same in a new
// language. Lines count from 0 inside and from 1 in the caption.
void PhotoPane::say_line() {
    if (!reason.isEmpty()) {
        problem->setText(tr("Cannot show the photo %1: %2").arg(path, reason));
        caption->clear();
        return;
    }
    const bool any_place =
        std::any_of(places.begin(), places.end(), [](const LineBox& box) { return !box.empty(); });
    if (!any_place || line_shown < 0)
        caption->setText(QFileInfo(path).fileName());
    else if (marked)
        caption->setText(tr("Line %1").arg(line_shown + 1));
    else
        caption->setText(tr("Line %1: where it is on the photo is not known").arg(line_shown + 1));
}

void PhotoPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window
    // returns; the user's zoom and position are kept then.
    if (event->spontaneous() || photo == nullptr)
        return;
    // The photo may have been loaded while the pane was hidden, so the fitting is repeated now
    // that there is a size.
    fit();
    // The lines painted as not adding up or not read come first.
    const std::vector<int> painted = marked_lines(*text);
    const int line = text->textCursor().blockNumber();
    show_line(painted.empty() || std::binary_search(painted.begin(), painted.end(), line)
                  ? line
                  : painted.front());
}

bool PhotoPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier && wheel->angleDelta().y() != 0) {
            fitting = Fit::none;
            // The point under the mouse stays in place during this zoom; afterwards the anchor
            // returns to the centre for the buttons.
            view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
            const double factor = wheel->angleDelta().y() > 0 ? zoom_step : 1 / zoom_step;
            set_zoom(view->transform().m11() * factor);
            view->setTransformationAnchor(QGraphicsView::AnchorViewCenter);
            // Swallowed, so that the view does not scroll as well; a wheel turn without Ctrl goes
            // on to the view.
            return true;
        }
    } else if (watched == view->viewport() && event->type() == QEvent::Resize) {
        fit();
        // The line last shown is brought back into view, which need not be the cursor's line after
        // showEvent.
        show_line(line_shown);
    }
    return QWidget::eventFilter(watched, event);
}
