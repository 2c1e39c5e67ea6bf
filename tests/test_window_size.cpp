// The main window at any size: at its default size every widget has the
// form's geometry; made larger, the editors take the room and the Parse
// button and the status bar's message follow the edges; its size and place
// are there again on the next start.
#include "gui/language.h"
#include "gui/settings.h"
#include "mainwindow.h"

#include "support/store_file.h"
#include "support/window_test.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const QSize default_size(817, 659);

// The widgets that take the room of a larger window, with their geometry in
// the form.
const std::map<std::string, QRect> form_geometry = {
    {"inputHolder", {10, 80, 501, 471}},       {"checkContent", {10, 50, 431, 401}},
    {"pathLabel", {110, 20, 381, 18}},         {"checkContentFromImage", {10, 80, 471, 371}},
    {"photoModeCheckBox", {10, 452, 471, 19}}, {"parseButton", {30, 560, 80, 26}},
};

// How far a widget is from the right and bottom edges of its parent.
struct Margins {
    int right;
    int bottom;
};

class WindowSize : public WindowTest {
protected:
    void resize(QSize size) {
        window->resize(size);
        QApplication::processEvents();
    }
    // A start of the program: the window before is closed as the user closes it.
    void restart() {
        window->close();
        window.reset();
        open();
    }
    // `name`'s margins in its parent; a page's widgets in the stacked widget,
    // which the pages fill.
    Margins margins(const char* name) const {
        auto* w = widget<QWidget>(name);
        QWidget* parent = w->parentWidget();
        if (parent->parentWidget() == widget<QWidget>("inputHolder"))
            parent = parent->parentWidget();
        return {parent->width() - w->geometry().right() - 1,
                parent->height() - w->geometry().bottom() - 1};
    }
    // The margins of each widget that follows the edges, at the window's size now.
    std::map<std::string, Margins> all_margins() const {
        std::map<std::string, Margins> found;
        for (const auto& [name, form] : form_geometry)
            found[name] = margins(name.c_str());
        return found;
    }
    void expect_form_geometry() const {
        for (const auto& [name, form] : form_geometry) {
            // A button that grew for its text keeps its width.
            QRect expected = form;
            if (name == "parseButton")
                expected.setWidth(widget<QWidget>("parseButton")->width());
            EXPECT_EQ(widget<QWidget>(name.c_str())->geometry(), expected) << name;
        }
    }
};

// Each widget of the current page and of the window's central area lies in
// its parent and clear of every other; the form's labels that touch their
// combo boxes by a pixel are the form's and stay so.
void expect_nothing_overlaps_or_is_cut(QWidget* area) {
    for (QObject* child : area->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || !w->isVisibleTo(area))
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(area->rect().contains(w->geometry()))
            << "in " << area->objectName().toStdString();
        if (form_geometry.count(w->objectName().toStdString()) == 0)
            continue;
        for (QObject* other : area->children()) {
            auto* sibling = qobject_cast<QWidget*>(other);
            if (sibling != nullptr && sibling != w && sibling->isVisibleTo(area)) {
                EXPECT_FALSE(w->geometry().intersects(sibling->geometry()))
                    << sibling->objectName().toStdString();
            }
        }
    }
}

struct SizeCase {
    const char* name;
    QSize size;
    int page; // 0: text, 1: image
    bool russian;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowSizes : public WindowSize, public testing::WithParamInterface<SizeCase> {
protected:
    void TearDown() override {
        window.reset();
        install_language(QStringLiteral("en"));
    }
};

TEST_P(WindowSizes, TheEditorsTakeTheRoomAndNothingOverlapsOrIsCut) {
    const SizeCase& c = GetParam();
    open();
    if (c.russian)
        action("russianAction")->trigger();
    widget<QComboBox>("checkType")->setCurrentIndex(c.page);
    const std::map<std::string, Margins> at_default = all_margins();
    auto* editor = widget<QPlainTextEdit>(c.page == 0 ? "checkContent" : "checkContentFromImage");
    const QSize editor_at_default = editor->size();

    resize(c.size);
    EXPECT_EQ(window->size(), c.size);
    EXPECT_EQ(window->statusBar()->width(), c.size.width());
    const QSize room = c.size - default_size;
    // A window smaller than the form cuts it, as it always did.
    if (room.width() < 0 || room.height() < 0) {
        expect_form_geometry();
        return;
    }
    auto* page = widget<QStackedWidget>("inputHolder")->currentWidget();
    EXPECT_EQ(page->size(), widget<QWidget>("inputHolder")->size());
    expect_nothing_overlaps_or_is_cut(window->centralWidget());
    expect_nothing_overlaps_or_is_cut(page);

    // Where the window grew, the editor grew with it and the widgets that
    // follow an edge keep their distance from it.
    EXPECT_EQ(editor->width() > editor_at_default.width(), room.width() > 0);
    EXPECT_EQ(editor->height() > editor_at_default.height(), room.height() > 0);
    for (const auto& [name, margins] : all_margins()) {
        SCOPED_TRACE(name);
        const Margins expected = at_default.at(name);
        if (room.width() > 0 && name != "parseButton") {
            EXPECT_EQ(margins.right, expected.right);
        }
        if (room.height() > 0 && name != "pathLabel") {
            EXPECT_EQ(margins.bottom, expected.bottom);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizes,
                         testing::Values(SizeCase{"larger_text_page", {1400, 1000}, 0, false},
                                         SizeCase{"larger_image_page", {1400, 1000}, 1, false},
                                         SizeCase{"full_HD_in_Russian", {1920, 1080}, 1, true},
                                         SizeCase{"wider_only", {1400, 659}, 1, false},
                                         SizeCase{"taller_only", {817, 1000}, 0, false},
                                         SizeCase{"smaller_than_the_default", {700, 500}, 1, false},
                                         SizeCase{"laptop_screen", {1366, 705}, 1, false},
                                         SizeCase{
                                             "large_screen_in_Russian", {2560, 1400}, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSize, BackAtTheDefaultSizeEveryWidgetHasTheFormsGeometryAgain) {
    open();
    for (const QSize size : {QSize(1400, 1000), QSize(1000, 700), default_size}) {
        SCOPED_TRACE(size.width());
        resize(size);
    }
    expect_form_geometry();
    widget<QComboBox>("checkType")->setCurrentIndex(1);
    expect_form_geometry();
}

TEST_F(WindowSize, TheStatusBarsMessageFollowsTheRightEdge) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    text_page()->setPlainText("x");
    parse();
    const QString said = status();
    const int wide = window->statusBar()->fontMetrics().horizontalAdvance(said) + 60;
    ASSERT_GT(wide, default_size.width()) << "the message fits the default width";
    EXPECT_EQ(window->statusBar()->toolTip(), said);

    // Where the whole message shows, no tooltip repeats it; where it is cut
    // again, the tooltip holds it.
    resize({wide, default_size.height()});
    EXPECT_EQ(status(), said);
    EXPECT_EQ(window->statusBar()->toolTip(), "");
    resize(default_size);
    EXPECT_EQ(window->statusBar()->toolTip(), said);
}

struct RestoreCase {
    const char* name;
    QPoint position;
    QSize size;
};

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.name;
}

class Restore : public WindowSize, public testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, TheNextStartHasTheSizeAndPlaceTheWindowWasClosedWith) {
    const RestoreCase& c = GetParam();
    open();
    window->move(c.position);
    resize(c.size);
    restart();
    EXPECT_EQ(window->pos(), c.position);
    EXPECT_EQ(window->size(), c.size);
    // Laid out for that size.
    if (c.size.height() > default_size.height()) {
        EXPECT_GT(text_page()->height(), form_geometry.at("checkContent").height());
    } else {
        expect_form_geometry();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Restore,
                         testing::Values(RestoreCase{"larger", {130, 70}, {1200, 900}},
                                         RestoreCase{"default_size_moved", {40, 300}, default_size},
                                         RestoreCase{"smaller", {20, 40}, {640, 480}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSize, AMaximisedWindowStartsMaximised) {
    open();
    window->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    restart();
    EXPECT_TRUE(window->isMaximized());
}

TEST_F(WindowSize, AnUnreadableRememberedGeometryGivesTheDefaultWindow) {
    open_settings()->setValue(QStringLiteral("window/geometry"), QByteArray("not a geometry"));
    open();
    EXPECT_EQ(window->size(), default_size);
    expect_form_geometry();
}

} // namespace
