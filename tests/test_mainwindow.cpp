/*
 * Puts the main window through whole user sessions, from the store files on disk to the exported
 * CSV. The usual path is to write store files into a temporary home, call open(), fill a receipt
 * editor, then call parse() and compare the printed text, the status bar and the saved file. Store
 * files come before open() because the selector is filled while the window starts; tests that
 * change a file afterwards show what is read again later. The export dialog is handled by a
 * callback given to parse(), and dialogs() then checks that no dialog is left behind.
 */
#include "mainwindow.h"
#include "outputdialog.h"

#include "support/modal.h"
#include "support/store_file.h"
#include "support/temp_home.h"
#include "support/window_test.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Columns are name, price, quantity, an empty field and the total, with numbers written to six
// decimals. The total is price times quantity: 1.20 x 2 gives 2.400000 for the bread, 0.95 x 1
// gives 0.950000 for the milk.
const std::string corner_csv = "Bread,1.200000,2.000000,,2.400000\n"
                               "Milk,0.950000,1.000000,,0.950000\n";
// Held without its line end, so a test that compares it with the whole output of parse() has to
// append "\n".
const std::string no_goods_line =
    "An error has occured. Check was matched incorrectly. Vector sizes are different";

// Adds the handling of the export dialog to the shared window fixture. The helpers are static and
// keep no state, so their results can be handed to parse() as plain callbacks.
class Window : public WindowTest {
protected:
    // Export dialogs anywhere: children of the window or windows of their own.
    static int dialogs() {
        // Asking the window for its children would miss a dialog that has no parent, so the count
        // goes through every widget the application still holds, hidden ones too. A dialog that
        // was closed but not deleted is therefore counted.
        int count = 0;
        for (QWidget* w : QApplication::allWidgets())
            count += qobject_cast<OutputDialog*>(w) != nullptr;
        return count;
    }

    // Chooses `path` through the export dialog's file chooser, then presses OK.
    static std::function<void(OutputDialog*)> export_to(const std::string& path) {
        // The path is captured by value because the callback runs after export_to() has returned,
        // when a reference could dangle. The answer to the file chooser is arranged before the
        // click that brings the chooser up, and OK comes last so that the dialog already has its
        // target.
        return [path](OutputDialog* d) {
            answer_file_chooser(QString::fromStdString(path));
            d->findChild<QPushButton*>("chooseFileButton")->click();
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        };
    }

    // Has the signature parse() expects of a callback, so it can be passed by name, or called as
    // the last step of a longer callback.
    static void cancel(OutputDialog* d) {
        d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    }
};

// One row of the layout table below; the widget is looked up by its object name and the other
// fields are compared with what is found.
struct ExpectedWidget {
    const char* name;
    const char* class_name;
    const char* parent;
    // Relative to the parent widget, as x, y, width, height. Moving a widget to another parent
    // changes these numbers even if it stays in place on the screen.
    QRect geometry;
    // Null for a widget whose text is not compared, such as a combo box or an editor.
    const char* text;
};

TEST_F(Window, WidgetTreeGeometryAndTexts) {
    open();
    // Pins the layout to the pixel, so a deliberate change to the form needs the same change here.
    // The editors are listed as ReceiptEditor although other tests reach them as QPlainTextEdit;
    // this is where the concrete class is checked.
    const ExpectedWidget expected[] = {
        {"storeType", "QComboBox", "centralwidget", {90, 10, 211, 31}, nullptr},
        {"storeTypeLabel", "QLabel", "centralwidget", {10, 10, 81, 31}, "Store"},
        {"checkTypeLabel", "QLabel", "centralwidget", {10, 50, 81, 20}, "Check type"},
        {"checkType", "QComboBox", "centralwidget", {90, 50, 211, 26}, nullptr},
        {"inputHolder", "QStackedWidget", "centralwidget", {10, 80, 501, 471}, nullptr},
        {"checkContentLabel", "QLabel", "page_5", {10, 10, 101, 18}, "Check content"},
        {"checkContent", "ReceiptEditor", "page_5", {10, 50, 431, 401}, nullptr},
        {"pathLabel", "QLabel", "page_6", {110, 20, 381, 18}, "Path to image: "},
        {"chooseImageButton", "QPushButton", "page_6", {10, 20, 80, 26}, "Choose"},
        {"label",
         "QLabel",
         "page_6",
         {10, 50, 571, 18},
         "Here is recognised check text. Please, edit it if something's wrong:"},
        {"checkContentFromImage", "ReceiptEditor", "page_6", {10, 80, 471, 371}, nullptr},
        {"parseButton", "QPushButton", "centralwidget", {30, 560, 80, 26}, "Parse"},
    };
    for (const ExpectedWidget& row : expected) {
        SCOPED_TRACE(row.name);
        auto* w = widget<QWidget>(row.name);
        // Stops the test here, since the lines below dereference the pointer.
        ASSERT_NE(w, nullptr);
        // className() returns a C string, so the characters have to be compared; EXPECT_EQ would
        // compare two addresses.
        EXPECT_STREQ(w->metaObject()->className(), row.class_name);
        EXPECT_EQ(w->parentWidget()->objectName(), row.parent);
        EXPECT_EQ(w->geometry(), row.geometry);
        // The text is read as a Qt property, which serves labels and buttons alike without a cast
        // to either class.
        if (row.text != nullptr) {
            EXPECT_EQ(w->property("text").toString(), QString(row.text));
        }
    }

    EXPECT_EQ(window->objectName(), "MainWindow");
    EXPECT_EQ(window->windowTitle(), "MainWindow");
    EXPECT_EQ(window->size(), QSize(817, 659));
    EXPECT_EQ(window->centralWidget()->objectName(), "centralwidget");
    EXPECT_EQ(window->menuBar()->objectName(), "menubar");
    EXPECT_EQ(window->statusBar()->objectName(), "statusbar");
    auto* menu = widget<QMenu>("menusumtrail");
    EXPECT_EQ(menu->title(), "sumtrail");
    QStringList entries;
    // Separators become "-", so that one list comparison covers the entries, their order and their
    // grouping.
    for (const QAction* action : menu->actions())
        entries << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(entries, QStringList({"Open store module folder", "Reload store modules", "-",
                                    "Language / Язык", "About sumtrail", "-", "Quit"}));
    EXPECT_TRUE(window->menuBar()->actions().contains(menu->menuAction()));

    auto* holder = widget<QStackedWidget>("inputHolder");
    // Has to hold before the pages are fetched by index: widget() gives null for an index out of
    // range.
    ASSERT_EQ(holder->count(), 2);
    EXPECT_EQ(holder->widget(0)->objectName(), "page_5");
    EXPECT_EQ(holder->widget(1)->objectName(), "page_6");
    EXPECT_EQ(holder->currentIndex(), 0);

    auto* check_type = widget<QComboBox>("checkType");
    ASSERT_EQ(check_type->count(), 2);
    EXPECT_EQ(check_type->itemText(0), "Text");
    EXPECT_EQ(check_type->itemText(1), "Image (OCR)");
    EXPECT_EQ(check_type->currentIndex(), 0);
    EXPECT_TRUE(widget<QPlainTextEdit>("checkContent")->toPlainText().isEmpty());
}

// Switching the check type must change the visible page and nothing else. Each editor is filled at
// a different moment, one before the first switch and one after it, and both texts are read again
// at the end.
TEST_F(Window, CheckTypeSwitchesPagesAndKeepsBothTexts) {
    open();
    auto* holder = widget<QStackedWidget>("inputHolder");
    auto* check_type = widget<QComboBox>("checkType");
    widget<QPlainTextEdit>("checkContent")->setPlainText("typed receipt");

    check_type->setCurrentIndex(1);
    EXPECT_EQ(holder->currentWidget()->objectName(), "page_6");
    widget<QPlainTextEdit>("checkContentFromImage")->setPlainText("recognised receipt");

    check_type->setCurrentIndex(0);
    EXPECT_EQ(holder->currentWidget()->objectName(), "page_5");
    EXPECT_EQ(widget<QPlainTextEdit>("checkContent")->toPlainText(), "typed receipt");
    EXPECT_EQ(widget<QPlainTextEdit>("checkContentFromImage")->toPlainText(), "recognised receipt");
}

// With no store module, the selector holds the automatic reading alone.
TEST_F(Window, MissingDirectoryIsCreatedAndOnlyTheAutomaticReadingIsListed) {
    open();
    EXPECT_EQ(out, "No modules directory found. Created one at " + home.stores() +
                       "\nPlease, download modules to that directory from my git.\n");
    // One item and no error: a missing directory is an ordinary first start, reported on standard
    // output while standard error stays empty.
    ASSERT_EQ(stores()->count(), 1);
    EXPECT_EQ(stores()->itemText(0), "Any receipt (automatic)");
    EXPECT_EQ(stores()->currentIndex(), 0);
    EXPECT_EQ(err, "");
}

// The files are written in the order c, a, b, and the names are chosen to tell the sort keys
// apart. By file name the list is Альфа, Beta, Gamma; by the code points of the displayed names
// the Cyrillic one would come last. The automatic reading follows the modules, and the first
// module is the one selected.
TEST_F(Window, ListsStoresSortedByFileName) {
    write_store(home, corner_shop, "c.json", "Gamma");
    write_store(home, corner_shop, "a.json", "Альфа");
    write_store(home, corner_shop, "b.json", "Beta");
    open();
    ASSERT_EQ(stores()->count(), 4);
    EXPECT_EQ(stores()->itemText(0), "Альфа");
    EXPECT_EQ(stores()->itemText(1), "Beta");
    EXPECT_EQ(stores()->itemText(2), "Gamma");
    EXPECT_EQ(stores()->itemText(3), "Any receipt (automatic)");
    EXPECT_EQ(stores()->currentIndex(), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(Window, SelectingAStoreLoadsThatFile) {
    write_store(home, corner_shop, "a.json", "A");
    write_store(home, corner_shop, "b.json", "B");
    const std::string third = write_store(home, corner_shop, "c.json", "C");
    open();

    // Break the third file after start: selecting item 2 must try to load it.
    write_file(third, "{");
    // GoogleTest allows one capture of a stream at a time, so each capture here is closed by
    // GetCapturedStderr() before the next one starts. That also ties every message to a single
    // selection.
    testing::internal::CaptureStderr();
    stores()->setCurrentIndex(2);
    const std::string loaded = testing::internal::GetCapturedStderr();
    // The damaged file is the probe: an error that names its path shows that the selection went to
    // the disk for this very file and did not rely on what was read at start.
    EXPECT_NE(loaded.find(third), std::string::npos) << loaded;
    EXPECT_TRUE(status().contains("c.json"));

    // Choosing the item that is current reads nothing.
    testing::internal::CaptureStderr();
    // A QComboBox sends no currentIndexChanged when the index stays the same. The file is still
    // damaged, so another read would show up as a second error.
    stores()->setCurrentIndex(2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    // b.json is still intact, so loading it is silent, and the earlier failure does not carry over
    // to the next selection.
    stores()->setCurrentIndex(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Three ways into the list: a good module, valid JSON whose name is a number, and a directory
// among the files. The last two stay visible under their file names with a mark, so with the
// automatic reading there are four items.
TEST_F(Window, BrokenModuleGetsAMarkedItemAndTheWindowSurvives) {
    write_store(home, corner_shop, "a.json", "Good");
    home.add_store("b.json", "{\"name\": 5}");
    fs::create_directory(home.stores() + "/c-dir");
    open();

    ASSERT_EQ(stores()->count(), 4);
    EXPECT_EQ(stores()->itemText(0), "Good");
    EXPECT_EQ(stores()->itemText(1), "b.json (cannot be loaded)");
    EXPECT_EQ(stores()->itemText(2), "c-dir (cannot be loaded)");
    // One line each, naming the file.
    EXPECT_NE(err.find(home.stores() + "/b.json"), std::string::npos) << err;
    EXPECT_NE(err.find(home.stores() + "/c-dir"), std::string::npos) << err;
    // Counting line ends catches repeated reports as well as missing ones: two unusable entries
    // give two lines, and the good module adds none.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;

    // Selecting the broken item keeps the good module: Parse still works
    // with the item the user then picks again.
    testing::internal::CaptureStderr();
    // Loading is tried again on selection, so the error appears a second time, now in the status
    // bar too.
    stores()->setCurrentIndex(1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("b.json"), std::string::npos);
    EXPECT_TRUE(status().contains("b.json"));
}

// The first item is also the current one after start, so its file matters both to the listing and
// to the selection. The count of one line end makes sure the user is not told twice.
TEST_F(Window, BrokenFirstModuleIsReportedOnce) {
    home.add_store("a.json", "not json");
    write_store(home, corner_shop, "b.json", "Good");
    open();
    EXPECT_EQ(stores()->itemText(0), "a.json (cannot be loaded)");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("a.json"), std::string::npos);
}

// Store modules that cannot be listed leave the automatic reading, which
// reads the receipt all the same.
TEST_F(Window, FailedListingStillOpensTheWindow) {
    // The parent directories are made first, so that an ordinary file can then be put at the very
    // path where the store directory is expected.
    fs::create_directories(home.path() + "/.local/share/sumtrail/modules");
    write_file(home.stores(), "a file, not a directory");
    open();
    ASSERT_EQ(stores()->count(), 1);
    EXPECT_EQ(stores()->itemText(0), "Any receipt (automatic)");
    EXPECT_NE(err.find("store modules"), std::string::npos) << err;
    EXPECT_FALSE(status().isEmpty());
    widget<QPlainTextEdit>("checkContent")
        ->setPlainText("Лавка\nХлеб ржаной\n1 X 45.50 =45.50\nИТОГ =45.50\n");
    // The dialog does open, because the automatic reading finds the 45.50 line; rejecting it
    // leaves the status at what Parse found.
    parse([](OutputDialog* d) { d->reject(); });
    EXPECT_EQ(status().toStdString(), "1 goods line read automatically");
}

TEST_F(Window, UnsetHomeStillOpensTheWindow) {
    // Has to precede open(), as the complaint about HOME is expected among the messages of the
    // start.
    unsetenv("HOME");
    open();
    EXPECT_EQ(stores()->count(), 1) << "the automatic reading";
    EXPECT_NE(err.find("HOME"), std::string::npos) << err;
}

TEST_F(Window, ParseExportsTheGoodsOfTheTextPage) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    widget<QPlainTextEdit>("checkContent")->setPlainText(corner_receipt);
    // The check type is left at its first entry, so this page is hidden and its text must not
    // reach the export.
    widget<QPlainTextEdit>("checkContentFromImage")->setPlainText("ignored");

    const std::string target = home.path() + "/goods.csv";
    // An empty result means that Parse printed nothing; success is reported in the status bar
    // alone.
    EXPECT_EQ(parse(export_to(target)), "");
    EXPECT_EQ(read_file(target), corner_csv);
    EXPECT_EQ(status().toStdString(), "Saved 2 goods lines to " + target);
    EXPECT_EQ(dialogs(), 0) << "the dialog went with its receipt";
}

TEST_F(Window, ParseUsesTheImagePageWithTheUsersEdits) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    widget<QComboBox>("checkType")->setCurrentIndex(1);
    // A readable receipt on the hidden page: if Parse took the wrong editor, the export would hold
    // a tea line instead of the bread.
    widget<QPlainTextEdit>("checkContent")->setPlainText("ITEMS\nTea 9.99 x 9 pc\nTOTAL");
    auto* editor = widget<QPlainTextEdit>("checkContentFromImage");
    editor->setPlainText("ITEMS\nBreab 1.20 x 2 pc\nTOTAL");
    // the user corrects a recognition error
    editor->setPlainText(editor->toPlainText().replace("Breab", "Bread"));

    const std::string target = home.path() + "/goods.csv";
    parse(export_to(target));
    EXPECT_EQ(read_file(target), "Bread,1.200000,2.000000,,2.400000\n");
}

TEST_F(Window, ParseAppliesTheSelectedStore) {
    write_store(home, corner_shop, "a.json", "Corner Shop");
    // This store reads another notation altogether. In "tea: 4 each, 3 units" the name is the
    // lower-case word before the colon, the price is the number before " each" and the quantity
    // the number before " units", hence 4 x 3 = 12. The bread line has no colon and yields
    // nothing, so its absence from the export shows that the selected module was applied and not
    // the first one.
    write_store(home, {"^", "END", "[a-z]+(?=:)", "[0-9]+(?= each)", "[0-9]+(?= units)"}, "b.json",
                "Lower Shop");
    open();
    stores()->setCurrentIndex(1);
    widget<QPlainTextEdit>("checkContent")
        ->setPlainText("tea: 4 each, 3 units\nBread 1.20 x 2 pc\n");

    const std::string target = home.path() + "/goods.csv";
    parse(export_to(target));
    EXPECT_EQ(read_file(target), "tea,4.000000,3.000000,,12.000000\n");
}

TEST_F(Window, NoGoodsPrintsTheLineAndOpensNoDialog) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    auto* editor = widget<QPlainTextEdit>("checkContent");
    // The first text has a milk line with no number between "x" and "pc", so one line of two is
    // incomplete; the second has nothing to match. Both must end the same way, with no partial
    // export of the bread.
    for (const QString& text :
         {QString("ITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x pc\nTOTAL"), QString("nothing at all")}) {
        SCOPED_TRACE(text.toStdString());
        editor->setPlainText(text);
        EXPECT_EQ(parse(), no_goods_line + "\n");
        EXPECT_TRUE(status().startsWith("No goods found: «Corner Shop» found "))
            << status().toStdString();
        EXPECT_EQ(dialogs(), 0);
        EXPECT_EQ(editor->toPlainText(), text);
    }
}

TEST_F(Window, CancelWritesNothingAndParseAgainMakesANewDialog) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    widget<QPlainTextEdit>("checkContent")->setPlainText(corner_receipt);
    const std::string target = home.path() + "/goods.csv";

    // A file is chosen before the dialog is cancelled, so the missing file afterwards proves that
    // choosing a target does not create it; the file is written on OK.
    parse([target](OutputDialog* d) {
        answer_file_chooser(QString::fromStdString(target));
        d->findChild<QPushButton*>("chooseFileButton")->click();
        cancel(d);
    });
    EXPECT_FALSE(fs::exists(target));
    // What Parse found is said; nothing was saved.
    EXPECT_EQ(status().toStdString(), "2 goods lines parsed with «Corner Shop»");
    EXPECT_EQ(dialogs(), 0);

    // The same window and the same text again: a cancelled export must not block the next one or
    // leave its dialog behind.
    parse(export_to(target));
    EXPECT_EQ(dialogs(), 0);
    EXPECT_EQ(read_file(target), corner_csv);
}

TEST_F(Window, NoDialogOutlivesItsRun) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    auto* editor = widget<QPlainTextEdit>("checkContent");
    // Six runs cover every mix of the two conditions. Runs 0 and 4 save two lines, 1 and 3 save
    // one line, 2 cancels with two lines and 5 cancels with one.
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        // Every other run holds one goods line only, and every third is cancelled.
        const bool one_line = run % 2 == 1;
        editor->setPlainText(one_line ? "ITEMS\nTea 0.75 x 3 pc\nTOTAL 2.25\n" : corner_receipt);
        // A file name of its own for each run, so that the check for a missing file is not upset
        // by an earlier export.
        const std::string target = home.path() + "/run" + std::to_string(run) + ".csv";
        if (run % 3 == 2) {
            parse(cancel);
            EXPECT_FALSE(fs::exists(target));
            EXPECT_EQ(status().toStdString(), one_line ? "1 goods line parsed with «Corner Shop»"
                                                       : "2 goods lines parsed with «Corner Shop»");
        } else {
            parse(export_to(target));
            EXPECT_EQ(status().toStdString(),
                      (one_line ? "Saved 1 goods line to " : "Saved 2 goods lines to ") + target);
        }
        EXPECT_EQ(dialogs(), 0);
        // Checked beside the count over the whole application: this one asks whether the
        // long-lived window still owns a dialog, which would otherwise pile up with every Parse.
        EXPECT_TRUE(window->findChildren<OutputDialog*>().isEmpty());
    }
}

// Without a store module the receipt is read automatically; one that it
// cannot read says where modules go as well.
TEST_F(Window, ParseWithoutAnyStoreReadsAutomaticallyAndSaysWhereModulesGo) {
    open();
    widget<QPlainTextEdit>("checkContent")->setPlainText(corner_receipt);
    // The automatic reading makes nothing of this receipt, though the corner shop's module reads
    // it. The printed line is the usual one; the hint about modules and their directory goes to
    // the status bar.
    EXPECT_EQ(parse(), "An error has occured. Check was matched incorrectly. Vector sizes are "
                       "different\n");
    EXPECT_TRUE(status().contains("No goods found")) << status().toStdString();
    EXPECT_TRUE(status().contains("No store module is installed")) << status().toStdString();
    EXPECT_TRUE(status().contains(QString::fromStdString(home.stores()))) << status().toStdString();
    EXPECT_EQ(dialogs(), 0);

    // The same window then reads a receipt of another form, with the name on one line and count,
    // price and sum on the next: 2 x 79.90 = 159.80. The earlier failure must leave no trace in
    // the status.
    widget<QPlainTextEdit>("checkContent")
        ->setPlainText("Лавка\nХлеб ржаной\n1 X 45.50 =45.50\nМолоко\n2 X 79.90 =159.80\n"
                       "ИТОГ =205.30\n");
    parse([](OutputDialog* d) { d->reject(); });
    EXPECT_EQ(status().toStdString(), "2 goods lines read automatically");
}

TEST_F(Window, ParseAfterTheDirectoryChangedAsksForAReload) {
    const std::string path = write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    // Removed after open(), so the selector still offers a store whose file is gone. Parse has to
    // notice this and name the menu entry that puts the list right.
    fs::remove(path);
    widget<QPlainTextEdit>("checkContent")->setPlainText(corner_receipt);
    const std::string message = parse();
    EXPECT_NE(message.find("Reload store modules"), std::string::npos) << message;
    EXPECT_EQ(dialogs(), 0);
}

struct ParseFailure {
    const char* title;
    std::string module;   // the module file's content when Parse is pressed
    std::string expected; // what the message must name
};

// Window already brings the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class ParseFailures : public Window, public testing::WithParamInterface<ParseFailure> {};

TEST_P(ParseFailures, TellTheUserAndKeepEverything) {
    const std::string path = write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    // The module is valid while the window starts and is replaced afterwards, so the failure
    // belongs to Parse and not to the listing.
    write_file(path, GetParam().module);
    auto* editor = widget<QPlainTextEdit>("checkContent");
    editor->setPlainText(corner_receipt);

    const std::string message = parse();
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // The status bar shows the same sentence as the printed message, which differs by its line end
    // alone.
    EXPECT_EQ(status().toStdString() + "\n", message);
    EXPECT_EQ(dialogs(), 0);
    EXPECT_EQ(editor->toPlainText(), corner_receipt);

    // The store stays usable once its file is mended.
    write_file(path, store_json("Corner Shop", corner_shop.name, corner_shop.price,
                                corner_shop.quantity, corner_shop.start, corner_shop.end));
    const std::string target = home.path() + "/goods.csv";
    // No reload and no new selection in between: the export succeeds because Parse reads the
    // module file again.
    parse(export_to(target));
    EXPECT_EQ(read_file(target), corner_csv);
}

// Three stages at which a module can fail: JSON without its closing brace, a pattern with an
// unclosed bracket, and a pattern that compiles but matches text that is no number. In the last
// case the message must quote the match, "x 2"; in the others it must name the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFailures,
    testing::Values(
        ParseFailure{"module made invalid", "{\"name\": \"Corner Shop\"", "corner.json"},
        ParseFailure{"invalid pattern",
                     store_json("Corner Shop", "[A-Z", corner_shop.price, corner_shop.quantity,
                                corner_shop.start, corner_shop.end),
                     "corner.json"},
        ParseFailure{"price not a number",
                     store_json("Corner Shop", corner_shop.name, "x [0-9]", corner_shop.quantity,
                                corner_shop.start, corner_shop.end),
                     "\"x 2\""}));

} // namespace
