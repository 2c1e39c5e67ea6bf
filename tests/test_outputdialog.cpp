#include "check/check.h"
#include "output/csv_writer.h"
#include "outputdialog.h"
#include "support/export_support.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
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
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string header = "Name,Price,Quantity,Net weight,Total price\n";
const std::string records = "Bread,89.500000,2.000000,TODO,179.000000\n"
                            "Apples,12.250000,0.500000,TODO,6.125000\n";
const std::string total = "Total: 185.125000";

Check worked_check() {
    Check check;
    check.add_goods(Goods("Bread", 89.5, 2));
    check.add_goods(Goods("Apples", 12.25, 0.5));
    return check;
}

// Answers the next file dialog that opens modally: selects `path` and accepts
// it, or cancels when `path` is empty.
void answer_file_dialog(const QString& path) {
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, path, tries] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr) {
            if (++*tries > 500) {
                ADD_FAILURE() << "no file dialog opened";
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        // Typed into the name box, as a user would: selectFile leaves the box
        // alone while it has the focus.
        auto* name_box = chooser->findChild<QLineEdit*>("fileNameEdit");
        if (path.isEmpty() || name_box == nullptr) {
            EXPECT_TRUE(path.isEmpty() || name_box != nullptr) << "no file name box";
            chooser->reject();
        } else {
            name_box->setText(path);
            // QFileDialog::accept, reached through the public base.
            static_cast<QDialog*>(chooser)->accept();
        }
    });
    timer->start(10);
}

// Collects what goes to standard error while it lives.
class CapturedStderr {
public:
    CapturedStderr()
        : old(std::cerr.rdbuf(buffer.rdbuf())) {}
    ~CapturedStderr() { std::cerr.rdbuf(old); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string text() const { return buffer.str(); }

private:
    std::ostringstream buffer;
    std::streambuf* old;
};

// One export dialog over a window, driven through its widgets.
class Harness {
public:
    explicit Harness(Check& check)
        : dialog(&window, check) {}

    template <class T> T* child(const char* name) const {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableWidget* table() const { return child<QTableWidget>("tableWidget"); }
    QString path_label() const { return child<QLabel>("pathLabel")->text(); }
    QString message() const { return child<QLabel>("messageLabel")->text(); }

    void choose(const std::string& answer) {
        answer_file_dialog(QString::fromStdString(answer));
        child<QPushButton>("chooseFileButton")->click();
    }
    void press(QDialogButtonBox::StandardButton which) {
        child<QDialogButtonBox>("buttonBox")->button(which)->click();
    }
    // Presses OK and answers what it wrote to standard error.
    std::string press_ok() {
        CapturedStderr err;
        press(QDialogButtonBox::Ok);
        return err.text();
    }

    // Shows and runs the dialog as the main window does, calling `drive` from
    // inside its run. A dialog still open after `drive` is cancelled.
    int run(const std::function<void()>& drive) {
        window.show();
        dialog.show();
        QTimer::singleShot(0, &dialog, [this, drive] {
            drive();
            if (dialog.isVisible())
                press(QDialogButtonBox::Cancel);
        });
        return dialog.exec();
    }

    QWidget window;
    OutputDialog dialog;
};

std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ExportDialog : public testing::Test {
protected:
    // The expected bytes are written with a decimal point.
    ScopedLocale locale{LC_NUMERIC, "C"};
    Check check = worked_check();
    // The file chooser keeps its settings under HOME, so the exports go to a
    // folder of their own.
    TempHome home;
    const std::string dir = home.path() + "/exports";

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
    const Widget widgets[] = {
        {"buttonBox", "QDialogButtonBox", QRect(410, 390, 166, 26), ""},
        {"pathLabel", "QLabel", QRect(10, 20, 271, 18), "Path to export: "},
        {"chooseFileButton", "QPushButton", QRect(290, 20, 80, 26), "Choose"},
        {"printHeaderCheckBox", "QCheckBox", QRect(10, 50, 111, 24), "Print header"},
        {"tableWidget", "QTableWidget", QRect(10, 130, 321, 181), ""},
        {"printTotalCheckBox", "QCheckBox", QRect(10, 90, 111, 24), "Print total"},
        {"summaryLabel", "QLabel", QRect(10, 320, 566, 24),
         "2 goods lines, total 185.13; the receipt's own total is not known."},
        {"messageLabel", "QLabel", QRect(10, 355, 566, 24), ""},
    };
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
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parent(), &d);
        EXPECT_STREQ(widget->metaObject()->className(), w.class_name);
        EXPECT_EQ(widget->geometry(), w.geometry);
        EXPECT_EQ(widget->property("text").toString(), w.text);
        // The two lines added to the form sit in its free space.
        const std::string name = w.name;
        if (name != "messageLabel" && name != "summaryLabel") {
            EXPECT_FALSE(widget->geometry().intersects(QRect(10, 320, 566, 59)));
        }
    }
    EXPECT_EQ(created, listed) << "children in creation order";

    auto* box = h.child<QDialogButtonBox>("buttonBox");
    EXPECT_EQ(box->orientation(), Qt::Horizontal);
    EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (const char* name : {"printHeaderCheckBox", "printTotalCheckBox"}) {
        EXPECT_EQ(h.child<QCheckBox>(name)->checkState(), Qt::Unchecked) << name;
        EXPECT_FALSE(h.child<QCheckBox>(name)->isTristate()) << name;
    }

    QTableWidget* table = h.table();
    ASSERT_EQ(table->rowCount(), 5);
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_FALSE(table->isSortingEnabled());
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "position");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "name");
    const char* const rows[5][3] = {{"Goods name", "1", "Name"},
                                    {"Goods price", "2", "Price"},
                                    {"Goods quantity", "3", "Quantity"},
                                    {"Goods net weight", "4", "Net weight"},
                                    {"Goods total", "5", "Total price"}};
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

    const QMetaObject* meta = d.metaObject();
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
    EXPECT_EQ(meta->propertyCount(), meta->propertyOffset());
}

TEST_F(ExportDialog, TableDefaultsAgreeWithTheDefaultOptions) {
    Harness h(check);
    OutputOptions defaults = default_output_options(false, false);
    ASSERT_EQ(defaults.get_columns().size(), 5u);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const Column& column = defaults.get_columns()[static_cast<std::size_t>(row)];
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
        h.choose("");
        EXPECT_EQ(h.path_label(), "Path to export: ");
        h.choose(second);
        EXPECT_EQ(h.path_label().toStdString(), "Path to export: " + second);
        EXPECT_EQ(h.press_ok(), "");
        EXPECT_FALSE(h.dialog.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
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
        Harness h(check);
        const int result = h.run([&] {
            h.choose(path);
            for (const char* name : {"printHeaderCheckBox", "printTotalCheckBox"}) {
                auto* box = h.child<QCheckBox>(name);
                const int clicks =
                    name == std::string("printHeaderCheckBox") ? c.header_clicks : c.total_clicks;
                for (int i = 0; i < clicks; ++i)
                    box->click();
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
    const Case cases[] = {
        {"defaults", {"1", "2", "3", "4", "5"}, "Price", header + records + total},
        {"price first",
         {"2", "1", "3", "4", "5"},
         "Price",
         "Price,Name,Quantity,Net weight,Total price\n"
         "89.500000,Bread,2.000000,TODO,179.000000\n"
         "12.250000,Apples,0.500000,TODO,6.125000\n" +
             total},
        {"all at one", {"1", "1", "1", "1", "1"}, "Price", header + records + total},
        {"two at five", {"1", "2", "3", "5", "5"}, "Price", header + records + total},
        {"none at five", {"1", "2", "3", "4", "9"}, "Price", header + records + total},
        {"emptied cell",
         {"1", "2", "3", "", "5"},
         "Price",
         "Net weight,Name,Price,Quantity,Total price\n"
         "TODO,Bread,89.500000,2.000000,179.000000\n"
         "TODO,Apples,12.250000,0.500000,6.125000\n" +
             total},
        {"not a number",
         {"1", "2", "three", "4", "5"},
         "Price",
         "Quantity,Name,Price,Net weight,Total price\n"
         "2.000000,Bread,89.500000,TODO,179.000000\n"
         "0.500000,Apples,12.250000,TODO,6.125000\n" +
             total},
        {"beyond int",
         {"1", "2", "3", "4", "99999999999"},
         "Price",
         "Total price,Name,Price,Quantity,Net weight\n"
         "179.000000,Bread,89.500000,2.000000,TODO\n"
         "6.125000,Apples,12.250000,0.500000,TODO\n" +
             total},
        {"negative wraps to last",
         {"-1", "2", "3", "4", "5"},
         "Price",
         "Price,Quantity,Net weight,Total price,Name\n"
         "89.500000,2.000000,TODO,179.000000,Bread\n"
         "12.250000,0.500000,TODO,6.125000,Apples\n" +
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
            for (int row = 0; row < 5; ++row)
                h.table()->item(row, 0)->setText(c.positions[row]);
            h.table()->item(1, 1)->setText(QString::fromUtf8(c.price_header));
            h.press_ok();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(read_file(path), c.expected);
    }
}

TEST_F(ExportDialog, OkWithoutAFileTellsTheUserAndStaysOpen) {
    for (bool chose_then_cancelled : {false, true}) {
        SCOPED_TRACE(chose_then_cancelled);
        const std::string kept = dir + "/kept.csv";
        Harness h(check);
        const int result = h.run([&] {
            if (chose_then_cancelled) {
                h.choose(kept);
                write_file(kept, "old contents");
                h.choose("");
            }
            const std::string err = h.press_ok();
            EXPECT_TRUE(h.dialog.isVisible());
            EXPECT_EQ(h.message(), "Choose a file to export to.");
            EXPECT_EQ(err, h.message().toStdString() + "\n");
        });
        EXPECT_EQ(result, QDialog::Rejected);
        if (chose_then_cancelled) {
            EXPECT_EQ(files_in(dir), std::vector<std::string>{"kept.csv"});
            EXPECT_EQ(read_file(kept), "old contents");
        } else {
            EXPECT_TRUE(files_in(dir).empty());
        }
        fs::remove(kept);
    }
}

TEST_F(ExportDialog, UnwritablePathTellsTheUserAndLetsAnotherBeChosen) {
    struct Case {
        const char* label;
        std::string path;
        bool make_directory;
    };
    const Case cases[] = {
        {"missing directory", dir + "/missing/out.csv", false},
        {"a directory", dir + "/folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string good = dir + "/good.csv";
        Harness h(check);
        const int result = h.run([&] {
            h.choose(c.path);
            if (c.make_directory)
                fs::create_directory(c.path);
            const std::string err = h.press_ok();
            EXPECT_TRUE(h.dialog.isVisible());
            const std::string message = h.message().toStdString();
            const std::string start = "Cannot write " + c.path + ": ";
            EXPECT_EQ(message.compare(0, start.size(), start), 0) << message;
            EXPECT_GT(message.size(), start.size()) << "the reason is given";
            EXPECT_EQ(err, message + "\n");
            // The receipt is not lost: another file can be chosen.
            h.choose(good);
            h.press_ok();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(read_file(good), records);
        if (c.make_directory) {
            EXPECT_TRUE(fs::is_directory(c.path));
            EXPECT_TRUE(fs::is_empty(c.path));
            fs::remove(c.path);
        } else {
            EXPECT_FALSE(fs::exists(dir + "/missing"));
        }
        EXPECT_EQ(files_in(dir), std::vector<std::string>{"good.csv"});
        fs::remove(good);
    }
}

// A failed OK sorts the columns; the next OK must still break ties by row.
TEST_F(ExportDialog, EqualPositionsKeepRowOrderAfterAFailedOk) {
    const std::string good = dir + "/good.csv";
    Harness h(check);
    h.child<QCheckBox>("printHeaderCheckBox")->click();
    const int result = h.run([&] {
        const char* first[] = {"2", "1", "3", "4", "5"};
        for (int row = 0; row < 5; ++row)
            h.table()->item(row, 0)->setText(first[row]);
        h.choose(dir + "/missing/out.csv");
        h.press_ok();
        EXPECT_TRUE(h.dialog.isVisible());

        const char* second[] = {"1", "1", "3", "4", "5"};
        for (int row = 0; row < 5; ++row)
            h.table()->item(row, 0)->setText(second[row]);
        h.choose(good);
        h.press_ok();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const std::string text = read_file(good);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Name,Price,Quantity,Net weight,Total price");
}

TEST_F(ExportDialog, CancelWritesNothing) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        const std::string path = dir + "/out.csv";
        Harness h(check);
        const int result = h.run([&] {
            h.choose(path);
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
        fs::remove(path);
    }
}

TEST_F(ExportDialog, OkReplacesAnExistingFileWhole) {
    const std::string path = dir + "/out.csv";
    Harness h(check);
    const int result = h.run([&] {
        h.choose(path);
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
    const Case cases[] = {
        {1, 2, true}, {2, 1, false}, {3, 3, false}, {0, 4294967295u, true}, {4294967295u, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " < " + std::to_string(c.b));
        const Column a{ColumnType::goods_name, "a", c.a};
        const Column b{ColumnType::goods_total, "b", c.b};
        EXPECT_EQ(compare_position(a, b), c.less);
    }
}

TEST(UpdateSettings, AddsUpdatesAndRemovesByPosition) {
    struct Step {
        ColumnType type;
        const char* name;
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
        OutputOptions options;
        for (const Step& s : c.steps)
            update_settings(options, s.type, s.name, s.value);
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
    EXPECT_NO_THROW(update_settings(options, ColumnType::goods_total, "Total", 0));
    ASSERT_EQ(options.get_columns().size(), 1u);
    EXPECT_EQ(options.get_columns()[0].type, ColumnType::goods_name);
}

} // namespace
