/*
 * Drives a modal Qt export dialog through its own widgets and checks the CSV bytes, messages and
 * files it leaves behind. A dialog test builds a Harness over a Check and hands run() a lambda,
 * which executes inside the dialog's event loop. There choose() arms a polling timer before it
 * clicks, because the click returns only after the file chooser has been answered from a nested
 * loop. The fixture supplies fixed locales, a temporary home and an exports folder, so what one
 * case leaves on disk or in the settings can matter to the next case of the same test. The tests
 * at the end call the column-ordering and settings functions directly, without a dialog.
 */
#include "check/check.h"
#include "output/csv_writer.h"
#include "outputdialog.h"
#include "support/export_support.h"
#include "support/modal.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace {

// The names stand in the order of the table's rows, which is also the default column order.
const std::string header = "Name,Price,Quantity,Net weight,Total price\n";
// The empty field between two commas is the net weight, which these goods lack. The last field of
// the second line is 12.25 * 0.5 = 6.125 rounded to hundredths, 6.13, and then printed with six
// decimals.
const std::string records = "Bread,89.500000,2.000000,,179.000000\n"
                            "Apples,12.250000,0.500000,,6.130000\n";
// The sum of the rounded line totals, 179.00 + 6.13. No newline follows it, so a file that ends
// with the total has none at its end either.
const std::string total = "Total: 185.130000";

// The second product, 6.125, lies halfway between two hundredths, so rounded and exact exports of
// this receipt differ both in that line and in the total.
Check worked_check() {
    Check check;
    check.add_goods(Goods("Bread", 89.5, 2));
    check.add_goods(Goods("Apples", 12.25, 0.5));
    return check;
}

// What the file chooser offered when it opened.
struct ChooserSeen {
    // Absolute path, so that it can be compared with the folders a test builds from its temporary
    // home.
    QString folder;
    QStringList filters;
};

// Answers the next file dialog that opens modally: selects `path` and accepts
// it, or cancels when `path` is empty. `seen`, when given, receives what it
// offered.
void answer_file_dialog(const QString& path, std::shared_ptr<ChooserSeen> seen = nullptr) {
    // Allocated on the heap and owned by the application, because this function returns before the
    // chooser has even opened; the timer has to outlive the call.
    auto* timer = new QTimer(qApp);
    // Held through a shared pointer, since a lambda that is not mutable cannot change a counter it
    // captured by value.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, path, tries, seen] {
        // While no modal file dialog is up, including when some other kind of modal window is
        // active, the cast gives null and the tick only counts as a try.
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr) {
            // At one tick every 10 ms, 500 tries come to about five seconds before the wait is
            // reported as a failure.
            if (++*tries > 500) {
                ADD_FAILURE() << "no file dialog opened";
                timer->stop();
                timer->deleteLater();
            }
            // Leaves the timer running for another try, unless the limit above has just stopped
            // it.
            return;
        }
        // Stopped before the chooser is answered: accepting may open a further modal window with
        // its own event loop, in which a running timer would fire again.
        timer->stop();
        // Deletion is deferred because this lambda is running from the timer's own signal;
        // deleting the timer here would destroy the captures still in use below.
        timer->deleteLater();
        if (seen) {
            // Recorded before the answer below closes the chooser.
            seen->folder = chooser->directory().absolutePath();
            seen->filters = chooser->nameFilters();
        }
        // Typed into the name box, as a user would: selectFile leaves the box
        // alone while it has the focus.
        auto* name_box = chooser->findChild<QLineEdit*>("fileNameEdit");
        // A missing name box also ends in reject(), so that the chooser closes and the click that
        // opened it can return; the failure is recorded on the way.
        if (path.isEmpty() || name_box == nullptr) {
            EXPECT_TRUE(path.isEmpty() || name_box != nullptr) << "no file name box";
            chooser->reject();
        } else {
            name_box->setText(path);
            // QFileDialog::accept, reached through the public base.
            static_cast<QDialog*>(chooser)->accept();
        }
    });
    // The first tick comes after 10 ms and only once an event loop runs, so the caller has time to
    // click the button that opens the chooser.
    timer->start(10);
}

// Collects what goes to standard error while it lives.
class CapturedStderr {
public:
    // Swaps the buffer behind std::cerr and keeps the previous one, so text written through the
    // stream by any code in this process lands here; direct writes to the descriptor do not.
    CapturedStderr()
        : old(std::cerr.rdbuf(buffer.rdbuf())) {}
    // The old buffer goes back before the members are destroyed, so std::cerr is not left pointing
    // at a dead buffer.
    ~CapturedStderr() { std::cerr.rdbuf(old); }
    // A copy would put the old buffer back a second time, at a moment of its own.
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string text() const { return buffer.str(); }

private:
    // Declared before old, because members are initialised in declaration order and the
    // initialiser of old already hands this buffer to std::cerr.
    std::ostringstream buffer;
    std::streambuf* old;
};

// One export dialog over a window, driven through its widgets.
class Harness {
public:
    explicit Harness(Check& check)
        : dialog(&window, check) {}

    // findChild matches both the type and the object name, so a widget of another class counts as
    // missing. EXPECT_NE records the failure without stopping the test and null is still returned;
    // a caller that wants to stop there adds its own ASSERT_NE.
    template <class T> T* child(const char* name) const {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableWidget* table() const { return child<QTableWidget>("tableWidget"); }
    QString path_label() const { return child<QLabel>("pathLabel")->text(); }
    QString message() const { return child<QLabel>("messageLabel")->text(); }

    // The answer has to be armed before the click, since the click blocks until the chooser
    // closes. When this returns, the label and the message already reflect the answer, so a test
    // can read them on its next line. An empty answer cancels the chooser.
    void choose(const std::string& answer, std::shared_ptr<ChooserSeen> seen = nullptr) {
        answer_file_dialog(QString::fromStdString(answer), std::move(seen));
        child<QPushButton>("chooseFileButton")->click();
    }
    // Clicks the real button, so the dialog's own signal connections decide what happens.
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }
    // Presses OK and answers what it wrote to standard error.
    std::string press_ok() {
        // Lives only for this press. The text is copied into the return value before the
        // destructor gives std::cerr its buffer back.
        CapturedStderr err;
        press(QDialogButtonBox::Ok);
        return err.text();
    }

    // Shows and runs the dialog as the main window does, calling `drive` from
    // inside its run. A dialog still open after `drive` is cancelled.
    int run(const std::function<void()>& drive) {
        // The parent is shown first, then the dialog, so the dialog is already visible when exec()
        // starts its loop.
        window.show();
        dialog.show();
        // A zero timeout waits for the event loop, so drive runs once exec() is under way. The
        // dialog as context drops the call if the dialog is destroyed first, and drive is captured
        // by copy.
        QTimer::singleShot(0, &dialog, [this, drive] {
            drive();
            // A successful OK has already hidden the dialog. If it is still open, Cancel ends
            // exec(), which is why tests of a refused export see Rejected instead of hanging.
            if (dialog.isVisible())
                press(QDialogButtonBox::Cancel);
        });
        return dialog.exec();
    }

    // Declared before the dialog, which takes it as parent. Members are destroyed in reverse
    // order, so the dialog leaves its parent first and the window does not try to delete an object
    // it did not allocate.
    QWidget window;
    OutputDialog dialog;
};

// Returns bare names, subfolders included, without descending into them. A directory is iterated
// in no specified order, so the names are sorted before anyone compares them.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ExportDialog : public testing::Test {
protected:
    // The expected bytes are written with a decimal point, and the system's
    // reasons in English.
    ScopedLocale locale{LC_NUMERIC, "C"};
    ScopedLocale messages{LC_MESSAGES, "C"};
    // The dialog takes the receipt by reference, so it is a fixture member that outlives the
    // Harness objects built in a test.
    Check check = worked_check();
    // The file chooser keeps its settings under HOME, so the exports go to a
    // folder of their own.
    TempHome home;
    // Initialised from home, so it has to stay declared after it.
    const std::string dir = home.path() + "/exports";

    // The test framework builds a new fixture for each test, so the folder is created once per
    // test; cases looping inside one test share it.
    void SetUp() override { fs::create_directory(dir); }
};

TEST_F(ExportDialog, WidgetTreeAndTexts) {
    Harness h(check);
    OutputDialog& d = h.dialog;
    EXPECT_EQ(d.objectName(), "OutputDialog");
    EXPECT_STREQ(d.metaObject()->className(), "OutputDialog");
    EXPECT_EQ(d.parentWidget(), &h.window);
    EXPECT_EQ(d.size(), QSize(586, 431));
    EXPECT_EQ(d.windowTitle(), "Dialog");

    struct Widget {
        const char* name;
        const char* class_name;
        QRect geometry;
        const char* text;
    };
    // Listed in the order the dialog creates its children, because the list is compared with
    // d.children() below. A widget that is added, removed, renamed or created at another point
    // makes that comparison fail.
    const Widget widgets[] = {
        {"buttonBox", "QDialogButtonBox", QRect(410, 390, 166, 26), ""},
        {"pathLabel", "QLabel", QRect(10, 20, 271, 18), "Path to export: "},
        {"chooseFileButton", "QPushButton", QRect(290, 20, 80, 26), "Choose"},
        // Wider than the form first had them, so that their texts fit.
        {"printHeaderCheckBox", "QCheckBox", QRect(10, 50, 151, 24), "Print header"},
        {"tableWidget", "QTableWidget", QRect(10, 130, 566, 185), ""},
        {"printTotalCheckBox", "QCheckBox", QRect(10, 90, 151, 24), "Print total"},
        // Added to the form, in its free space.
        {"summaryLabel", "QLabel", QRect(10, 317, 566, 42),
         "2 goods lines, total 185.13; the receipt's own total is not known."},
        {"messageLabel", "QLabel", QRect(10, 361, 391, 62), ""},
        {"exactProductsCheckBox", "QCheckBox", QRect(170, 90, 271, 24),
         "Exact products (unrounded)"},
        {"exactNamesCheckBox", "QCheckBox", QRect(380, 20, 200, 24), "Write names exactly"},
        {"rememberCheckBox", "QCheckBox", QRect(290, 50, 286, 24), "Remember these settings"},
    };
    // children() also holds objects that are not widgets; those are left out of the comparison.
    QStringList created;
    for (QObject* object : d.children()) {
        if (object->isWidgetType())
            created << object->objectName();
    }
    QStringList listed;
    for (const Widget& w : widgets) {
        SCOPED_TRACE(w.name);
        listed << w.name;
        QWidget* widget = h.child<QWidget>(w.name);
        // Stops the test here, since the lines below dereference the widget.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parent(), &d);
        EXPECT_STREQ(widget->metaObject()->className(), w.class_name);
        EXPECT_EQ(widget->geometry(), w.geometry);
        // A class without a text property yields an invalid QVariant, whose string is empty; that
        // is why the table and the button box are listed with an empty text.
        EXPECT_EQ(widget->property("text").toString(), w.text);
        EXPECT_TRUE(QRect(QPoint(0, 0), d.size()).contains(widget->geometry()));
        // Compares each pair of rectangles. For example, the path label spans x from 10 up to 281
        // and the Choose button starts at 290, so they do not meet.
        for (const Widget& other : widgets) {
            if (&other != &w) {
                EXPECT_FALSE(w.geometry.intersects(other.geometry)) << other.name;
            }
        }
    }
    EXPECT_EQ(created, listed) << "children in creation order";

    auto* box = h.child<QDialogButtonBox>("buttonBox");
    EXPECT_EQ(box->orientation(), Qt::Horizontal);
    EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (const char* name : {"printHeaderCheckBox", "printTotalCheckBox", "exactProductsCheckBox",
                             "exactNamesCheckBox"}) {
        EXPECT_EQ(h.child<QCheckBox>(name)->checkState(), Qt::Unchecked) << name;
        EXPECT_FALSE(h.child<QCheckBox>(name)->isTristate()) << name;
    }

    QTableWidget* table = h.table();
    // The counts are asserted, not merely expected, because the header items and cells are
    // dereferenced by index below.
    ASSERT_EQ(table->rowCount(), 5);
    ASSERT_EQ(table->columnCount(), 2);
    // With sorting on, editing a position cell could move its row, and these tests address the
    // goods fields by row number.
    EXPECT_FALSE(table->isSortingEnabled());
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "position");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "name");
    // The first entry is the row's header; the other two are its cells, hence the 1 + column
    // further down.
    const char* const rows[5][3] = {{"Goods name", "1", "Name"},
                                    {"Goods price", "2", "Price"},
                                    {"Goods quantity", "3", "Quantity"},
                                    {"Goods net weight", "4", "Net weight"},
                                    {"Goods total", "5", "Total price"}};
    // Taken from a freshly built item, so the test asks for Qt's own defaults, editing included,
    // without spelling the flags out.
    const Qt::ItemFlags default_flags = QTableWidgetItem().flags();
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table->verticalHeaderItem(row)->text(), rows[row][0]);
        for (int column = 0; column < 2; ++column) {
            ASSERT_NE(table->item(row, column), nullptr);
            EXPECT_EQ(table->item(row, column)->text(), rows[row][1 + column]);
            EXPECT_EQ(table->item(row, column)->flags(), default_flags);
        }
    }

    // methodOffset() is the index of the first method this class adds to those it inherits, so the
    // difference below counts only the dialog's own signals, slots and invokable methods.
    const QMetaObject* meta = d.metaObject();
    // Names of the form on_object_signal are what QMetaObject::connectSlotsByName matches, so the
    // object part has to agree with the widget names listed above.
    const std::vector<std::string> expected_slots = {
        "on_buttonBox_accepted()", "on_chooseFileButton_clicked()",
        "on_printHeaderCheckBox_stateChanged(int)", "on_printTotalCheckBox_stateChanged(int)"};
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), static_cast<int>(expected_slots.size()));
    for (std::size_t i = 0; i < expected_slots.size(); ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + static_cast<int>(i));
        EXPECT_EQ(method.methodSignature().toStdString(), expected_slots[i]);
        EXPECT_EQ(method.methodType(), QMetaMethod::Slot);
        EXPECT_EQ(method.access(), QMetaMethod::Private);
    }
    // The class adds no Qt properties to those it inherits.
    EXPECT_EQ(meta->propertyCount(), meta->propertyOffset());
}

// Made larger, the dialog gives the table the room, the lines under it and
// the path the width, and the buttons follow the corner; at its own size
// again every widget is back in its place. It never gets smaller.
TEST_F(ExportDialog, GrowsWithItsWindow) {
    Harness h(check);
    OutputDialog& d = h.dialog;
    h.window.show();
    d.show();
    QApplication::processEvents();
    // Keeps the places at the form's own size, to compare with once the dialog has grown and
    // shrunk again.
    std::vector<std::pair<QWidget*, QRect>> form;
    for (QObject* object : d.children()) {
        if (auto* widget = qobject_cast<QWidget*>(object))
            form.emplace_back(widget, widget->geometry());
    }
    EXPECT_EQ(d.minimumSize(), QSize(586, 431));
    const int name_column = h.table()->columnWidth(1);

    d.resize(1000, 700);
    QApplication::processEvents();
    // The extra width is 414 and the extra height 269. The table therefore becomes 980 by 454, and
    // the button box moves to (824, 659), where its right edge at 990 keeps the same margin of 10
    // as before.
    const int wider = 1000 - 586;
    const int taller = 700 - 431;
    struct Expected {
        const char* name;
        QRect geometry;
    };
    // A term added to x or y moves a widget, a term added to width or height stretches it; the
    // widgets with neither stay at the top left.
    const Expected grown[] = {
        {"pathLabel", QRect(10, 20, 271 + wider, 18)},
        {"chooseFileButton", QRect(290 + wider, 20, 80, 26)},
        {"exactNamesCheckBox", QRect(380 + wider, 20, 200, 24)},
        {"rememberCheckBox", QRect(290, 50, 286, 24)},
        {"printHeaderCheckBox", QRect(10, 50, 151, 24)},
        {"printTotalCheckBox", QRect(10, 90, 151, 24)},
        {"exactProductsCheckBox", QRect(170, 90, 271, 24)},
        {"tableWidget", QRect(10, 130, 566 + wider, 185 + taller)},
        {"summaryLabel", QRect(10, 317 + taller, 566 + wider, 42)},
        {"messageLabel", QRect(10, 361 + taller, 391 + wider, 62)},
        {"buttonBox", QRect(410 + wider, 390 + taller, 166, 26)},
    };
    for (const Expected& e : grown) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(h.child<QWidget>(e.name)->geometry(), e.geometry);
    }
    // Uses the live geometry rather than the expected table, so a child that the table does not
    // list is also checked for leaving the dialog or overlapping another.
    for (const auto& [widget, place] : form) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_TRUE(d.rect().contains(widget->geometry()));
        for (const auto& [other, other_place] : form) {
            if (other != widget) {
                EXPECT_FALSE(widget->geometry().intersects(other->geometry()))
                    << other->objectName().toStdString();
            }
        }
    }
    EXPECT_GT(h.table()->columnWidth(1), name_column) << "the header texts take the width";

    // Asks for less than the minimum size, so Qt stops at 586 by 431 and the layout has to return
    // exactly to the stored places.
    d.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(d.size(), QSize(586, 431));
    for (const auto& [widget, place] : form) {
        EXPECT_EQ(widget->geometry(), place) << widget->objectName().toStdString();
    }
}

TEST_F(ExportDialog, TableDefaultsAgreeWithTheDefaultOptions) {
    Harness h(check);
    OutputOptions defaults = default_output_options(false, false);
    ASSERT_EQ(defaults.get_columns().size(), 5u);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const Column& column = defaults.get_columns()[static_cast<std::size_t>(row)];
        // Ties the row number to the enumerator's value: row 0 is the type with value 0, and so
        // on. Reordering the enumeration or the table's rows alone breaks this.
        EXPECT_EQ(static_cast<int>(column.type), row);
        EXPECT_EQ(h.table()->item(row, 0)->text().toUInt(), column.position);
        EXPECT_EQ(h.table()->item(row, 1)->text().toStdString(), column.name);
    }
}

TEST_F(ExportDialog, ChooseSetsThePathAndTheLabel) {
    Harness h(check);
    const std::string first = dir + "/first.csv";
    const std::string second = dir + "/second.csv";
    const int result = h.run([&] {
        h.choose(first);
        EXPECT_EQ(h.path_label().toStdString(), "Path to export: " + first);
        // Cancelling drops the path chosen earlier instead of keeping it, so the next OK would
        // have nothing to write to.
        h.choose("");
        EXPECT_EQ(h.path_label(), "Path to export: ");
        h.choose(second);
        EXPECT_EQ(h.path_label().toStdString(), "Path to export: " + second);
        EXPECT_EQ(h.press_ok(), "");
        EXPECT_FALSE(h.dialog.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The first choice left no file behind: choosing only records a path, and the file is written
    // at OK.
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"second.csv"});
    EXPECT_EQ(read_file(second), records);
}

TEST_F(ExportDialog, CheckBoxesSetTheHeaderAndTotalFlags) {
    struct Case {
        int header_clicks;
        int total_clicks;
        bool partially_checked;
        std::string expected;
    };
    // A click toggles the box, so two clicks end unticked and three end ticked. The last case uses
    // no clicks and sets the partial state directly.
    const Case cases[] = {
        {0, 0, false, records},
        {1, 0, false, header + records},
        {0, 1, false, records + total},
        {1, 1, false, header + records + total},
        {2, 1, false, records + total},
        {3, 2, false, header + records},
        // Any state other than unchecked counts as checked.
        {0, 0, true, header + records + total},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string path = dir + "/case" + std::to_string(n++) + ".csv";
        // A new dialog for each case, so the boxes start unticked and the click counts mean what
        // they say.
        Harness h(check);
        const int result = h.run([&] {
            h.choose(path);
            for (const char* name : {"printHeaderCheckBox", "printTotalCheckBox"}) {
                auto* box = h.child<QCheckBox>(name);
                const int clicks =
                    name == std::string("printHeaderCheckBox") ? c.header_clicks : c.total_clicks;
                for (int i = 0; i < clicks; ++i)
                    box->click();
                // Applied to both boxes, which is why this case expects the header as well as the
                // total.
                if (c.partially_checked) {
                    box->setTristate(true);
                    box->setCheckState(Qt::PartiallyChecked);
                }
            }
            h.press_ok();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(read_file(path), c.expected);
    }
}

TEST_F(ExportDialog, TableCellsSetPositionsAndHeaderTexts) {
    struct Case {
        const char* label;
        const char* positions[5];
        const char* price_header;
        std::string expected;
    };
    // Columns are written in ascending position, and equal positions keep row order. A cell that
    // is empty, not a number or too large for an int puts its column ahead of position 1, and the
    // column is still written. A cell of -1 becomes 4294967295 as an unsigned position and goes
    // last. The total line stays the same whatever the order. In the last case the header holds a
    // comma and quotes, so it is quoted and its inner quotes are doubled.
    const Case cases[] = {
        {"defaults", {"1", "2", "3", "4", "5"}, "Price", header + records + total},
        {"price first",
         {"2", "1", "3", "4", "5"},
         "Price",
         "Price,Name,Quantity,Net weight,Total price\n"
         "89.500000,Bread,2.000000,,179.000000\n"
         "12.250000,Apples,0.500000,,6.130000\n" +
             total},
        {"all at one", {"1", "1", "1", "1", "1"}, "Price", header + records + total},
        {"two at five", {"1", "2", "3", "5", "5"}, "Price", header + records + total},
        {"none at five", {"1", "2", "3", "4", "9"}, "Price", header + records + total},
        {"emptied cell",
         {"1", "2", "3", "", "5"},
         "Price",
         "Net weight,Name,Price,Quantity,Total price\n"
         ",Bread,89.500000,2.000000,179.000000\n"
         ",Apples,12.250000,0.500000,6.130000\n" +
             total},
        {"not a number",
         {"1", "2", "three", "4", "5"},
         "Price",
         "Quantity,Name,Price,Net weight,Total price\n"
         "2.000000,Bread,89.500000,,179.000000\n"
         "0.500000,Apples,12.250000,,6.130000\n" +
             total},
        {"beyond int",
         {"1", "2", "3", "4", "99999999999"},
         "Price",
         "Total price,Name,Price,Quantity,Net weight\n"
         "179.000000,Bread,89.500000,2.000000,\n"
         "6.130000,Apples,12.250000,0.500000,\n" +
             total},
        {"negative wraps to last",
         {"-1", "2", "3", "4", "5"},
         "Price",
         "Price,Quantity,Net weight,Total price,Name\n"
         "89.500000,2.000000,,179.000000,Bread\n"
         "12.250000,0.500000,,6.130000,Apples\n" +
             total},
        {"header text only changes the header",
         {"1", "2", "3", "4", "5"},
         "Цена, \"руб\"",
         "Name,\"Цена, \"\"руб\"\"\",Quantity,Net weight,Total price\n" + records + total},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir + "/table" + std::to_string(n++) + ".csv";
        Harness h(check);
        const int result = h.run([&] {
            h.choose(path);
            h.child<QCheckBox>("printHeaderCheckBox")->click();
            h.child<QCheckBox>("printTotalCheckBox")->click();
            // Column 0 of the table holds the positions; rows 0 to 4 are name, price, quantity,
            // net weight and total.
            for (int row = 0; row < 5; ++row)
                h.table()->item(row, 0)->setText(c.positions[row]);
            // Row 1, column 1 is the header text of the price column.
            h.table()->item(1, 1)->setText(QString::fromUtf8(c.price_header));
            h.press_ok();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(read_file(path), c.expected);
    }
}

TEST_F(ExportDialog, OkWithoutAFileTellsTheUserAndStaysOpen) {
    // The second pass shows that a path chosen and then cancelled is forgotten, not merely hidden
    // from the label.
    for (bool chose_then_cancelled : {false, true}) {
        SCOPED_TRACE(chose_then_cancelled);
        const std::string kept = dir + "/kept.csv";
        Harness h(check);
        const int result = h.run([&] {
            if (chose_then_cancelled) {
                h.choose(kept);
                // Written after the choice, so the file did not exist yet when the chooser
                // answered. An OK that still used the old path would overwrite these contents.
                write_file(kept, "old contents");
                h.choose("");
            }
            const std::string err = h.press_ok();
            EXPECT_TRUE(h.dialog.isVisible());
            EXPECT_EQ(h.message(), "Choose a file to export to.");
            // The same sentence goes to the label and to standard error, where a newline ends it.
            EXPECT_EQ(err, h.message().toStdString() + "\n");
        });
        // The refused OK leaves the dialog open, so run() cancels it.
        EXPECT_EQ(result, QDialog::Rejected);
        if (chose_then_cancelled) {
            EXPECT_EQ(files_in(dir), std::vector<std::string>{"kept.csv"});
            EXPECT_EQ(read_file(kept), "old contents");
        } else {
            EXPECT_TRUE(files_in(dir).empty());
        }
        // Does nothing in the first pass, where the file was not created; std::filesystem::remove
        // does not throw for a missing path.
        fs::remove(kept);
    }
}

TEST_F(ExportDialog, UnwritablePathTellsTheUserAndLetsAnotherBeChosen) {
    struct Case {
        const char* label;
        const char* name;
        // Makes the thing once the chooser has answered (it would not take a
        // directory as a name, and asks before it names an existing file);
        // false when this machine cannot make it.
        std::function<bool(const std::string& path)> make;
        // The missing directory is the one case that fails with a system reason; the others are
        // refused for what they are.
        std::string reason; // empty: "not a regular file"
    };
    const Case cases[] = {
        {"missing directory", "missing/out.csv", [](const std::string&) { return true; },
         "No such file or directory"},
        {"a directory", "folder.csv",
         [](const std::string& path) { return fs::create_directory(path); }, ""},
        {"a FIFO", "fifo.csv",
         [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }, ""},
        {"a device", "null.csv",
         [](const std::string& path) {
             // Creating a device node normally needs extra privileges, so for an ordinary user
             // this returns false and the case is skipped.
             return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         },
         ""},
        {"a link to a file in /proc", "version.csv",
         [](const std::string& path) {
             // Throws if the link cannot be made, so the return value below is simply true.
             fs::create_symlink("/proc/version", path);
             return true;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir + "/" + c.name;
        const std::string good = dir + "/good.csv";
        Harness h(check);
        bool made = false;
        fs::file_type type = fs::file_type::not_found;
        const int result = h.run([&] {
            h.choose(path);
            made = c.make(path);
            // Returns with the dialog still open; run() then cancels it, and the case is reported
            // as skipped after the loop has ended.
            if (!made)
                return;
            // symlink_status looks at the link itself rather than its target, so the later
            // comparison also notices a link that was replaced by a plain file.
            type = fs::symlink_status(path).type();
            const std::string err = h.press_ok();
            EXPECT_TRUE(h.dialog.isVisible());
            const std::string expected =
                c.reason.empty() ? path + " is not a regular file; choose a file to export to."
                                 : "Cannot write " + path + ": " + c.reason;
            EXPECT_EQ(h.message().toStdString(), expected);
            EXPECT_EQ(err, expected + "\n");
            // The receipt is not lost: another file can be chosen, and what
            // was said of the first one goes.
            h.choose(good);
            EXPECT_EQ(h.message(), "");
            h.press_ok();
        });
        // The whole case is skipped, cleanup included, since nothing was made and nothing
        // exported.
        if (!made) {
            std::cout << "skipped " << c.label << ": this machine cannot make one\n";
            continue;
        }
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(h.dialog.saved_message().english().toStdString(),
                  "Saved 2 goods lines to " + good);
        EXPECT_EQ(read_file(good), records);
        EXPECT_EQ(fs::symlink_status(path).type(), type) << "left as it was";
        if (type == fs::file_type::directory) {
            EXPECT_TRUE(fs::is_empty(path));
        }
        std::vector<std::string> expected_files = {"good.csv"};
        // For the missing directory the type stays not_found, so only the good file is expected in
        // the folder.
        if (type != fs::file_type::not_found)
            expected_files.push_back(c.name);
        std::sort(expected_files.begin(), expected_files.end());
        EXPECT_EQ(files_in(dir), expected_files);
        // Empties the folder again, because the next case compares its full listing. For a link,
        // remove_all deletes the link and not what it points to.
        fs::remove_all(path);
        fs::remove(good);
        fs::remove_all(dir + "/missing");
    }
}

TEST_F(ExportDialog, SavedMessageCountsTheGoodsLines) {
    struct Case {
        int goods;
        std::string start;
    };
    // One goods line takes the singular, the other counts the plural.
    const Case cases[] = {
        {1, "Saved 1 goods line to "},
        {2, "Saved 2 goods lines to "},
        {12, "Saved 12 goods lines to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        Check receipt;
        for (int i = 0; i < c.goods; ++i)
            receipt.add_goods(Goods("Goods " + std::to_string(i), 10, 1));
        const std::string path = dir + "/saved" + std::to_string(c.goods) + ".csv";
        Harness h(receipt);
        // The message is empty until an export has succeeded, which lets a caller tell whether
        // there is anything to report.
        EXPECT_TRUE(h.dialog.saved_message().isEmpty()) << "nothing saved yet";
        const int result = h.run([&] {
            h.choose(path);
            h.press_ok();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(h.dialog.saved_message().english().toStdString(), c.start + path);
    }
}

TEST_F(ExportDialog, MessagesThatNoLongerApplyAreCleared) {
    Harness h(check);
    const int result = h.run([&] {
        const QString no_file = "Choose a file to export to.";
        // The steps below depend on each other: each starts from the message and the path that the
        // one before left.
        h.press_ok();
        EXPECT_EQ(h.message(), no_file);
        // Still true after a cancelled chooser.
        h.choose("");
        EXPECT_EQ(h.message(), no_file);
        h.choose(dir + "/missing/out.csv");
        // Choosing clears the message without trying the path, so the missing folder shows up only
        // at the OK that follows.
        EXPECT_EQ(h.message(), "");
        h.press_ok();
        EXPECT_NE(h.message(), "");
        // The failure was about that path; with none chosen, OK says so again.
        h.choose("");
        EXPECT_EQ(h.message(), "");
        h.press_ok();
        EXPECT_EQ(h.message(), no_file);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Neither kind of failed OK may leave a saved message behind.
    EXPECT_TRUE(h.dialog.saved_message().isEmpty());
    EXPECT_TRUE(files_in(dir).empty());
}

TEST_F(ExportDialog, LineTotalsAreWhatTheRegisterPrintedUnlessExactProductsAreTicked) {
    // The two passes differ only in the exact products box and write to separate files.
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        const std::string path = dir + (exact ? "/exact.csv" : "/rounded.csv");
        Harness h(check);
        const int result = h.run([&] {
            h.choose(path);
            h.child<QCheckBox>("printHeaderCheckBox")->click();
            h.child<QCheckBox>("printTotalCheckBox")->click();
            if (exact)
                h.child<QCheckBox>("exactProductsCheckBox")->click();
            h.press_ok();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        if (exact) {
            // Unrounded, the second line is 12.25 * 0.5 = 6.125 and the total 179 + 6.125 =
            // 185.125. The total thus follows the lines as written: it is not rounded on its own.
            EXPECT_EQ(read_file(path), header + "Bread,89.500000,2.000000,,179.000000\n"
                                                "Apples,12.250000,0.500000,,6.125000\n"
                                                "Total: 185.125000");
        } else {
            EXPECT_EQ(read_file(path), header + records + total);
            // The same total as the summary line above the buttons.
            EXPECT_TRUE(h.child<QLabel>("summaryLabel")->text().contains("total 185.13"));
        }
    }
}

TEST_F(ExportDialog, NamesAreSafeForSpreadsheetsUnlessWriteNamesExactlyIsTicked) {
    Check receipt;
    // Begins with an equals sign, which a spreadsheet would take for a formula, so by default an
    // apostrophe goes in front.
    receipt.add_goods(Goods("=1+2", 10, 1));
    // The minus sign stands inside the name and not at its start, so this name is written
    // unchanged in both passes.
    receipt.add_goods(Goods("Омыватель -20", 5, 2));
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        const std::string path = dir + (exact ? "/exact.csv" : "/safe.csv");
        Harness h(receipt);
        const int result = h.run([&] {
            h.choose(path);
            // Header texts get the same treatment as goods names: this one starts with an at sign.
            h.table()->item(1, 1)->setText("@price");
            h.child<QCheckBox>("printHeaderCheckBox")->click();
            if (exact)
                h.child<QCheckBox>("exactNamesCheckBox")->click();
            h.press_ok();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        const std::string sign = exact ? "" : "'";
        EXPECT_EQ(read_file(path), "Name," + sign + "@price,Quantity,Net weight,Total price\n" +
                                       sign + "=1+2,10.000000,1.000000,,10.000000\n" +
                                       "Омыватель -20,5.000000,2.000000,,10.000000\n");
    }
}

TEST_F(ExportDialog, ChooserStartsInTheFolderOfTheLastExport) {
    const std::string documents = home.path() + "/Documents";
    const std::string receipts = dir + "/receipts";
    fs::create_directory(receipts);
    struct Step {
        const char* label;
        std::function<void()> before;
        std::string expected_folder;
        std::string export_to; // empty: cancel the chooser
    };
    // The order matters, because the steps share one home and so the remembered folder. Only the
    // third step exports, to the receipts folder; the fourth then opens there. The fifth removes
    // that folder first, and the chooser falls back to the documents folder.
    const Step steps[] = {
        {"fresh home without a documents folder", [] {}, home.path(), ""},
        {"documents folder", [&] { fs::create_directory(documents); }, documents, ""},
        {"export elsewhere", [] {}, documents, receipts + "/first.csv"},
        {"the folder of that export", [] {}, receipts, ""},
        {"that folder removed", [&] { fs::remove_all(receipts); }, documents, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.before();
        // Shared with the timer's lambda, which holds its own reference, so it can be read here
        // after the run.
        auto seen = std::make_shared<ChooserSeen>();
        Harness h(check);
        h.run([&] {
            h.choose(step.export_to, seen);
            // In the other steps nothing was chosen; run() cancels the dialog and the remembered
            // folder stays as it was.
            if (!step.export_to.empty())
                h.press_ok();
        });
        EXPECT_EQ(seen->folder.toStdString(), step.expected_folder);
        EXPECT_EQ(seen->filters, QStringList({"CSV files (*.csv)", "All files (*)"}));
    }
}

TEST_F(ExportDialog, ANameWithoutExtensionGetsCsv) {
    Harness h(check);
    std::string label;
    h.run([&] {
        h.choose(dir + "/receipt");
        // Read before OK, which shows that the extension is added when the name is chosen and that
        // the user sees the final path.
        label = h.child<QLabel>("pathLabel")->text().toStdString();
        h.press_ok();
    });
    EXPECT_EQ(label, "Path to export: " + dir + "/receipt.csv");
    EXPECT_TRUE(fs::is_regular_file(dir + "/receipt.csv"));
    EXPECT_FALSE(fs::exists(dir + "/receipt"));
}

// What the chooser's answer becomes: ".csv" is added to a new name without
// one, never to something there that is no regular file, which OK refuses.
TEST_F(ExportDialog, TheChooserAddsCsvOnlyToANewName) {
    struct Case {
        const char* label;
        std::function<std::string(const std::string& dir)> make; // answers the chosen path
        std::function<std::string(const std::string& chosen)> expected;
        bool refused;
    };
    // The lambdas make what the case needs and return the name to type; the expected path is then
    // derived from that name. A name that already has an extension, even a different one, is kept.
    const Case cases[] = {
        {"a new name", [](const std::string& d) { return d + "/receipt"; },
         [](const std::string& p) { return p + ".csv"; }, false},
        {"a new name with a dot", [](const std::string& d) { return d + "/receipt.txt"; },
         [](const std::string& p) { return p; }, false},
        {"/dev/null", [](const std::string&) { return std::string("/dev/null"); },
         [](const std::string& p) { return p; }, true},
        {"a FIFO",
         [](const std::string& d) {
             ::mkfifo((d + "/pipe").c_str(), 0644);
             return d + "/pipe";
         },
         [](const std::string& p) { return p; }, true},
        {"a file without an extension",
         [](const std::string& d) {
             // This file already exists without an extension, so the export goes to a new file
             // beside it, notes.csv.
             write_file(d + "/notes", "mine");
             return d + "/notes";
         },
         [](const std::string& p) { return p + ".csv"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Made before the dialog runs, so the chooser's answer is worked out with the thing
        // already on disk.
        const std::string chosen = c.make(dir);
        const std::string expected = c.expected(chosen);
        Harness h(check);
        std::string err;
        h.run([&] {
            h.choose(chosen);
            EXPECT_EQ(h.path_label().toStdString(), "Path to export: " + expected);
            err = h.press_ok();
        });
        if (c.refused) {
            EXPECT_EQ(err, expected + " is not a regular file; choose a file to export to.\n");
            // The refusal must not fall back to a neighbouring name with the extension added.
            EXPECT_FALSE(fs::exists(expected + ".csv"));
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(read_file(expected), records);
        }
    }
    // The file whose bare name was typed keeps its contents, since the export went to the name
    // with the extension.
    EXPECT_EQ(read_file(dir + "/notes"), "mine");
}

// A file that is there is replaced only when the user says so.
TEST_F(ExportDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string path = dir + "/kept.csv";
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        // Written anew for each pass, so the answer to the question alone decides what the file
        // holds at the end.
        write_file(path, "old contents");
        Harness h(check);
        QString asked;
        // Armed before the run, because the question blocks the code that opens it. The lambda
        // refers to locals of this pass, so the timer must not outlive them.
        const QPointer<QTimer> answer = when_modal<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        const int result = h.run([&] {
            h.choose(path);
            h.press_ok();
        });
        // Removes a timer whose question never came. If the timer has already been destroyed, the
        // QPointer is null and delete does nothing.
        delete answer;
        EXPECT_EQ(asked.toStdString(), path + " already exists. Do you want to replace it?");
        // Answering No leaves the path empty, so the OK in the run is refused and run() cancels
        // the dialog.
        EXPECT_EQ(result, replace ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(read_file(path), replace ? records : "old contents");
        if (!replace) {
            EXPECT_EQ(h.path_label(), "Path to export: ");
        }
    }
}

// What the dialog shows that "Remember these settings" keeps: the table's
// cells, the check boxes and the path.
struct Shown {
    // Row by row, two cells each, so the cell at a row and column has index 2 * row + column.
    std::vector<std::string> cells;
    // In the order of remembered_boxes.
    std::vector<bool> boxes;
    std::string path;

    bool operator==(const Shown& other) const {
        return cells == other.cells && boxes == other.boxes && path == other.path;
    }
};

// Lets the test framework print a readable value when a comparison of two of these fails: the
// cells separated by bars, the boxes as 0 or 1, then the path.
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    for (const std::string& cell : s.cells)
        os << cell << "|";
    for (bool box : s.boxes)
        os << box;
    return os << " " << s.path;
}

// Includes the remember box itself, so clicking each of these once on a fresh dialog ticks it too.
const char* const remembered_boxes[] = {"printHeaderCheckBox", "printTotalCheckBox",
                                        "exactProductsCheckBox", "exactNamesCheckBox",
                                        "rememberCheckBox"};

Shown shown(const Harness& h) {
    Shown s;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 2; ++column)
            s.cells.push_back(h.table()->item(row, column)->text().toStdString());
    for (const char* name : remembered_boxes)
        s.boxes.push_back(h.child<QCheckBox>(name)->isChecked());
    s.path = h.path_label().toStdString();
    return s;
}

// Ten receipts in a row without setting the dialog up again: with "Remember
// these settings" ticked, each next dialog opens as the last export was set
// up, with a new file named after the receipt's day in the folder of the last
// export; unticked, as it always opened.
TEST_F(ExportDialog, RemembersTheLastExportOnlyWhenAskedTo) {
    Check receipt;
    // The receipt has a name that starts with an equals sign, so the export shows whether the
    // exact names box took effect. The name also carries a weight, 200 г, and the export gives
    // 0.400000 as the net weight for two of them.
    receipt.add_goods(Goods("=Сыр 200г", 159.9, 2));
    Shown fresh;
    {
        Harness h(receipt);
        // Taken before anything is edited, as the picture a dialog must return to once remembering
        // is turned off.
        fresh = shown(h);
        h.run([&] {
            // In row order: name 2, price 1, quantity 3, net weight 0, total 5. Sorted, that gives
            // net weight, price, name, quantity, total, and the column at 0 is still written.
            const char* positions[] = {"2", "1", "3", "0", "5"};
            for (int row = 0; row < 5; ++row)
                h.table()->item(row, 0)->setText(positions[row]);
            h.table()->item(1, 1)->setText("Цена");
            for (const char* name : remembered_boxes)
                h.child<QCheckBox>(name)->click();
            h.choose(dir + "/first.csv");
            h.press_ok();
        });
    }
    EXPECT_EQ(fresh.path, "Path to export: ");
    // The name has no apostrophe in front, because the exact names box was ticked along with the
    // others.
    const std::string set_up = "Net weight,Цена,Name,Quantity,Total price\n"
                               "0.400000,159.900000,=Сыр 200г,2.000000,319.800000\n"
                               "Total: 319.800000";
    EXPECT_EQ(read_file(dir + "/first.csv"), set_up);

    struct Next {
        std::optional<CalendarDate> date;
        std::string file;
    };
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    // The order matters: the second entry has the same day as the first, whose file exists by
    // then, so the new name gets -2. Without a receipt date the current day is used.
    const Next next[] = {{CalendarDate{2023, 3, 24}, "receipt-2023-03-24.csv"},
                         {CalendarDate{2023, 3, 24}, "receipt-2023-03-24-2.csv"},
                         {std::nullopt, "receipt-" + today + ".csv"}};
    for (const Next& n : next) {
        SCOPED_TRACE(n.file);
        Harness h(receipt);
        // Set before the dialog is read, since the proposed file name contains this day.
        h.dialog.set_receipt_date(n.date);
        const Shown restored = shown(h);
        EXPECT_EQ(restored.path, "Path to export: " + dir + "/" + n.file);
        EXPECT_EQ(restored.boxes, std::vector<bool>(5, true));
        // Index 2 is row 1, column 0: the price column's position; index 3 is its header text.
        EXPECT_EQ(restored.cells[2], "1");
        EXPECT_EQ(restored.cells[3], "Цена");
        // Only OK is pressed. The same bytes can come out only if positions, header text, check
        // boxes and path were all restored.
        const int result = h.run([&] { h.press_ok(); });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(read_file(dir + "/" + n.file), set_up);
    }

    // Unticked at an export, the next dialog opens as a fresh one.
    {
        Harness h(receipt);
        h.run([&] {
            // The box opens ticked from the exports before, so one click unticks it; the path is
            // already proposed, so OK needs no chooser.
            h.child<QCheckBox>("rememberCheckBox")->click();
            h.press_ok();
        });
    }
    Harness h(receipt);
    h.dialog.set_receipt_date(CalendarDate{2023, 3, 25});
    // Although a receipt date is set, no file name is proposed: the comparison includes the empty
    // path of the fresh dialog.
    EXPECT_EQ(shown(h), fresh);
}

TEST_F(ExportDialog, TextsFit) {
    Harness h(check);
    h.window.show();
    h.dialog.show();
    // Lets the pending show and layout events run, so that the widths and scroll bars read below
    // are final.
    QApplication::processEvents();

    // The table shows every row and column whole, without scrolling.
    QTableWidget* table = h.table();
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    // QTableView makes sizeHintForColumn protected while it is public in QAbstractItemView, so the
    // call has to go through the base class.
    const auto* view = static_cast<const QAbstractItemView*>(table);
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(table->columnWidth(column), view->sizeHintForColumn(column));
        EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column));
    }
    for (int row = 0; row < 5; ++row)
        EXPECT_LE(table->rowViewportPosition(row) + table->rowHeight(row),
                  table->viewport()->height())
            << row;

    for (const char* name : {"printHeaderCheckBox", "printTotalCheckBox", "exactProductsCheckBox",
                             "exactNamesCheckBox", "rememberCheckBox", "chooseFileButton"}) {
        auto* widget = h.child<QWidget>(name);
        // The check box or button is at least as wide as Qt asks for its text in the current font.
        EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
    }

    // The longest summary there is, in the bold of a mismatch, and a long
    // failure wrap within their lines; each can also be read in its tooltip.
    Check many;
    // 120 lines of 1000.01 add up to 120001.20, one hundredth more than the receipt total set
    // below.
    for (int i = 0; i < 120; ++i)
        many.add_goods(Goods("Goods", 1000.01, 1));
    Harness big(many);
    big.dialog.show();
    // The amount is given in hundredths: 12000119 stands for 120001.19.
    big.dialog.set_receipt_total(12000119);
    QApplication::processEvents();
    auto* summary = big.child<QLabel>("summaryLabel");
    EXPECT_EQ(summary->text(), "120 goods lines, total 120001.20; the receipt says 120001.19: "
                               "0.01 more in the goods than on the receipt.");
    EXPECT_EQ(summary->toolTip(), summary->text());
    EXPECT_TRUE(summary->wordWrap());
    // heightForWidth gives the height the wrapped text needs at the label's width, which must fit
    // the fixed height of the label.
    EXPECT_LE(summary->heightForWidth(summary->width()), summary->height());

    const std::string long_path =
        home.path() + "/Документы/Чеки за январь/2024-01-15 Пятёрочка.csv";
    auto* message = big.child<QLabel>("messageLabel");
    big.run([&] {
        big.choose(long_path);
        // Creates only the first of the two folders in the path. The inner one is still missing,
        // so the write fails with the long message that has to fit.
        fs::create_directory(home.path() + "/Документы");
        big.press_ok();
        EXPECT_EQ(message->text().toStdString(),
                  "Cannot write " + long_path + ": No such file or directory");
        EXPECT_EQ(message->toolTip(), message->text());
        EXPECT_TRUE(message->wordWrap());
        EXPECT_LE(message->heightForWidth(message->width()), message->height());
        // The path label keeps its place; the whole path is in its tooltip.
        EXPECT_EQ(big.child<QLabel>("pathLabel")->toolTip().toStdString(), long_path);
    });
}

// A failed OK sorts the columns; the next OK must still break ties by row.
TEST_F(ExportDialog, EqualPositionsKeepRowOrderAfterAFailedOk) {
    const std::string good = dir + "/good.csv";
    Harness h(check);
    h.child<QCheckBox>("printHeaderCheckBox")->click();
    const int result = h.run([&] {
        // Puts the price before the name, so the failed OK leaves any columns it sorted in that
        // order.
        const char* first[] = {"2", "1", "3", "4", "5"};
        for (int row = 0; row < 5; ++row)
            h.table()->item(row, 0)->setText(first[row]);
        h.choose(dir + "/missing/out.csv");
        h.press_ok();
        EXPECT_TRUE(h.dialog.isVisible());

        // Name and price now tie at 1. If the next sort started from the order of the failed OK,
        // the tie would come out as Price,Name; the expected header shows that it starts from row
        // order again.
        const char* second[] = {"1", "1", "3", "4", "5"};
        for (int row = 0; row < 5; ++row)
            h.table()->item(row, 0)->setText(second[row]);
        h.choose(good);
        h.press_ok();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const std::string text = read_file(good);
    // Only the first line, the header, is compared, as it is enough to show the column order.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Name,Price,Quantity,Net weight,Total price");
}

TEST_F(ExportDialog, CancelWritesNothing) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        const std::string path = dir + "/out.csv";
        Harness h(check);
        const int result = h.run([&] {
            h.choose(path);
            // In the second pass the file appears after the choice, so Cancel has something it
            // could damage.
            if (existing)
                write_file(path, "old contents");
            h.child<QCheckBox>("printHeaderCheckBox")->click();
            h.press(QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        if (existing) {
            EXPECT_EQ(files_in(dir), std::vector<std::string>{"out.csv"});
            EXPECT_EQ(read_file(path), "old contents");
        } else {
            EXPECT_TRUE(files_in(dir).empty());
        }
        // Clears the path for the next pass; a missing file is not an error here.
        fs::remove(path);
    }
}

TEST_F(ExportDialog, OkReplacesAnExistingFileWhole) {
    const std::string path = dir + "/out.csv";
    Harness h(check);
    const int result = h.run([&] {
        h.choose(path);
        // A thousand bytes is far longer than the roughly 130 of the export, so an overwrite that
        // left the old tail in place would show in the comparison.
        write_file(path, std::string(1000, 'x'));
        h.child<QCheckBox>("printHeaderCheckBox")->click();
        h.child<QCheckBox>("printTotalCheckBox")->click();
        h.press_ok();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(read_file(path), header + records + total);
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"out.csv"}) << "no temporary left";
}

// --- Free functions kept with the dialog ---------------------------------------

TEST(ComparePosition, OrdersByUnsignedPosition) {
    struct Case {
        std::uint32_t a;
        std::uint32_t b;
        bool less;
    };
    // Equal positions are not less than each other, as a sort's comparison requires. The pairs
    // with 4294967295 fail if positions are compared as signed numbers, where that value would be
    // -1 and come before 0.
    const Case cases[] = {
        {1, 2, true}, {2, 1, false}, {3, 3, false}, {0, 4294967295u, true}, {4294967295u, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " < " + std::to_string(c.b));
        // The first column has a different type and name from the second in all cases, yet the
        // result follows the positions alone.
        const Column a{ColumnType::goods_name, "a", c.a};
        const Column b{ColumnType::goods_total, "b", c.b};
        EXPECT_EQ(compare_position(a, b), c.less);
    }
}

TEST(UpdateSettings, AddsUpdatesAndRemovesByPosition) {
    struct Step {
        ColumnType type;
        const char* name;
        // Signed, as the value is passed in, while the stored position is unsigned; -1 therefore
        // becomes 4294967295.
        int value;
    };
    struct Expected {
        ColumnType type;
        const char* name;
        std::uint32_t position;
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
        std::vector<Expected> expected;
    };
    // In the third case the name column stays first although its position becomes 3, behind the 2
    // of the quantity: an update changes the entry where it stands and does not sort. In the last
    // case the value 0 removes the entry, and the name passed with it has no effect.
    const Case cases[] = {
        {"value 5 on fresh options",
         {{ColumnType::goods_total, "Total", 5}},
         {{ColumnType::goods_total, "Total", 5}}},
        {"negative value wraps",
         {{ColumnType::goods_name, "Name", -1}},
         {{ColumnType::goods_name, "Name", 4294967295u}}},
        {"second value updates in place",
         {{ColumnType::goods_name, "Name", 1},
          {ColumnType::goods_quantity, "Qty", 2},
          {ColumnType::goods_name, "Title", 3}},
         {{ColumnType::goods_name, "Title", 3}, {ColumnType::goods_quantity, "Qty", 2}}},
        {"value 0 removes the type",
         {{ColumnType::goods_name, "Name", 1},
          {ColumnType::goods_quantity, "Qty", 2},
          {ColumnType::goods_name, "ignored", 0}},
         {{ColumnType::goods_quantity, "Qty", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // New options for each case start without columns, so the expected list holds just what
        // the steps added.
        OutputOptions options;
        for (const Step& s : c.steps)
            update_settings(options, s.type, s.name, s.value);
        // Asserted, so that a wrong count stops the test before the loop indexes past the end.
        ASSERT_EQ(options.get_columns().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(options.get_columns()[i].type, c.expected[i].type);
            EXPECT_EQ(options.get_columns()[i].name, c.expected[i].name);
            EXPECT_EQ(options.get_columns()[i].position, c.expected[i].position);
        }
    }
}

// Position 0 means "not exported", which holds already for a type with no column.
TEST(UpdateSettings, ValueZeroForAnAbsentTypeChangesNothing) {
    OutputOptions options;
    update_settings(options, ColumnType::goods_name, "Name", 1);
    // The call must neither throw for a type it cannot find nor add a column with position 0.
    EXPECT_NO_THROW(update_settings(options, ColumnType::goods_total, "Total", 0));
    ASSERT_EQ(options.get_columns().size(), 1u);
    EXPECT_EQ(options.get_columns()[0].type, ColumnType::goods_name);
}

} // namespace
