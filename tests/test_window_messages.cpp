// What the main window tells the user: the first start of an installed
// program, the status bar after each action, the goods lines that do not add
// up, a store that reads the receipt better, and the sumtrail menu.
#include "mainwindow.h"
#include "outputdialog.h"
#include "reading/diagnosis.h"

#include "support/modal.h"
#include "support/store_file.h"
#include "support/sums_module.h"
#include "support/temp_home.h"
#include "support/window_test.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The sums module (support/sums_module.h) as the text of its file.
std::string sums_file(const std::string& display_name) {
    // The same name has to give the same text on each call: SamplesNeverReplaceWhatTheUserHas
    // compares a file with a second call's result.
    return sums_module(display_name).dump();
}

// Three goods of two lines each, the name above its numbers. The sums 2.40 + 95.41 + 0.95 make the
// printed 98.76. The middle one holds only after rounding, as 0.734 x 129.99 is 95.41266.
const QString sums_receipt = "Shop\nITEMS\nBread\n2 x 1.20 =2.40\nЯблоки Гала вес\n0.734 x "
                             "129.99 =95.41\nMilk\n1 x 0.95 =0.95\nTOTAL 98.76\n";

class WindowMessages : public WindowTest {
protected:
    // Presses Parse; an export dialog that opens is cancelled, its summary
    // line kept.
    std::string parse() {
        // The handler runs while the dialog is open, so the summary is copied before Cancel closes
        // it. What the base class returns is passed on; the tests compare it with the expected
        // error lines.
        return WindowTest::parse([this](OutputDialog* d) {
            opened_dialogs++;
            summary = d->findChild<QLabel*>("summaryLabel")->text();
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
    }

    // The 1-based editor lines painted as not adding up.
    std::vector<int> marked_lines(QPlainTextEdit* editor) const {
        // Reads the painted lines back from the editor's extra selections, one entry for each
        // selection. blockNumber() counts from 0, and a long line that wraps on screen is still
        // one block.
        std::vector<int> lines;
        for (const QTextEdit::ExtraSelection& s : editor->extraSelections())
            lines.push_back(s.cursor.block().blockNumber() + 1);
        return lines;
    }

    // Counts over the whole test and is not reset by parse(), so a second dialog makes it 2.
    int opened_dialogs = 0;
    QString summary; // the summary line of the dialog opened last
};

// A folder of sample modules, as an installed program has them.
std::string make_samples(const TempHome& home) {
    // The prefixes a- and b- fix the order in which the tests expect the stores to be listed.
    const std::string samples = home.path() + "/prefix/share/sumtrail/modules/stores";
    fs::create_directories(samples);
    write_file(samples + "/a-corner.json",
               store_json("Corner Shop", corner_shop.name, corner_shop.price, corner_shop.quantity,
                          corner_shop.start, corner_shop.end));
    write_file(samples + "/b-sums.json", sums_file("Sums"));
    // Neither copied nor counted: the first-start test expects two installed modules and no such
    // file in the store folder.
    write_file(samples + "/README.txt", "not a module");
    return samples;
}

TEST_F(WindowMessages, FirstStartInstallsTheSamplesAndSaysSo) {
    const std::string samples = make_samples(home);
    open(QString::fromStdString(samples));
    // The directory is created with its two console lines first.
    EXPECT_EQ(out, "No modules directory found. Created one at " + home.stores() +
                       "\nPlease, download modules to that directory from my git.\n");
    // Two samples and the automatic reading, which comes after the modules.
    ASSERT_EQ(stores()->count(), 3);
    EXPECT_EQ(stores()->itemText(0), "Corner Shop");
    EXPECT_EQ(stores()->itemText(1), "Sums");
    EXPECT_EQ(stores()->itemText(2), "Any receipt (automatic)");
    EXPECT_FALSE(fs::exists(home.stores() + "/README.txt"));
    EXPECT_EQ(status().toStdString(), "Installed 2 sample store modules into " + home.stores());
    EXPECT_EQ(err, "");
}

TEST_F(WindowMessages, SamplesNeverReplaceWhatTheUserHas) {
    const std::string samples = make_samples(home);
    // The user's file has the name of one sample but other content, so a copy over it would show
    // both in the list and in the file.
    const std::string own = home.add_store("a-corner.json", sums_file("My own"));
    open(QString::fromStdString(samples));
    // The user's module and the automatic reading. The sample b-sums.json is not added either,
    // though its name is free.
    ASSERT_EQ(stores()->count(), 2);
    EXPECT_EQ(stores()->itemText(0), "My own");
    EXPECT_EQ(read_file(own), sums_file("My own"));
    EXPECT_FALSE(status().contains("Installed"));
}

TEST_F(WindowMessages, WithoutSamplesAnEmptyListSaysWhereModulesGo) {
    // The folder does not exist, so there is nothing to install and the store list has no module.
    open(QString::fromStdString(home.path() + "/no-such-folder"));
    EXPECT_EQ(stores()->count(), 1) << "the automatic reading";
    EXPECT_TRUE(status().startsWith("No store module is installed. Put store module files into " +
                                    QString::fromStdString(home.stores())))
        << status().toStdString();
}

TEST_F(WindowMessages, SeveralBrokenModulesAreOneMessageNamingTheFiles) {
    home.add_store("a.json", "{\"name\": \"A\"}");
    // A module that loads, placed between the two broken ones, must be neither named nor counted
    // in the message.
    write_store(home, corner_shop, "b.json", "Good");
    home.add_store("c.json", "not json");
    open();
    // The column is 2 because the JSON parser takes the n for the start of null and stops at the
    // o.
    EXPECT_EQ(status().toStdString(),
              "2 store modules cannot be loaded: a.json (member \"goods_name_regex\" is missing); "
              "c.json (not valid JSON: parse error at line 1, column 2: syntax error while "
              "parsing value - invalid literal; last read: 'no')");
    // The status bar joins both problems into one message, while the error output has a line for
    // each file.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// The window says a module's problem in the interface language; in English
// it says what sumtrail-parse says.
TEST_F(WindowMessages, ModuleProblemsAreTheCommandLinesInEnglish) {
    // From here each file fails in its own way: a missing member, a member of the wrong type, an
    // array instead of an object, and a missing comma.
    nlohmann::json no_price = nlohmann::json::parse(sums_file("A"));
    no_price.erase("goods_price_regex");
    nlohmann::json number_name = nlohmann::json::parse(sums_file("B"));
    number_name["name"] = 5;
    home.add_store("a.json", no_price.dump());
    home.add_store("b.json", number_name.dump());
    home.add_store("c.json", "[1, 2]");
    home.add_store("d.json", "{\n  \"name\": \"x\"\n  \"goods\": 1}");
    // A directory with a module's name, which a listing that goes by the extension alone would
    // take for a file.
    fs::create_directories(home.stores() + "/e.json");
    // A link whose target does not exist. The next entry, g.json, is a pipe without a writer: a
    // plain blocking open for reading would wait on it and hang the test.
    fs::create_symlink(home.stores() + "/gone.json", home.stores() + "/f.json");
    ::mkfifo((home.stores() + "/g.json").c_str(), 0600);
    // Well-formed JSON, but 1048576 blanks and two braces make it two bytes larger than 1 MiB.
    home.add_store("h.json", "{" + std::string(1024 * 1024, ' ') + "}");
    std::string expected;
    for (const char* name :
         {"a.json", "b.json", "c.json", "d.json", "e.json", "f.json", "g.json", "h.json"}) {
        const std::string path = home.stores() + "/" + name;
        try {
            // The expected text comes from loading each file directly, so the test ties the window
            // to module_load_problem and not to a fixed wording. The names are in alphabetical
            // order because the window has to report them in that order.
            StoreModule module(path);
            FAIL() << name << " loaded";
        } catch (const std::exception& e) {
            expected += "Cannot load store module " + path + ": " + module_load_problem(e) + "\n";
        }
    }
    open();
    EXPECT_EQ(err, expected);
}

TEST_F(WindowMessages, EveryActionClearsWhatAnEarlierOneSaid) {
    write_store(home, corner_shop, "a.json", "Good");
    home.add_store("b.json", "{\"name\": 5}");
    open();
    // Whatever the change of store writes to the error output is captured and dropped; only the
    // status bar is checked here.
    testing::internal::CaptureStderr();
    stores()->setCurrentIndex(1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status().contains("member \"name\" is not a string")) << status().toStdString();

    stores()->setCurrentIndex(0);
    EXPECT_EQ(status().toStdString(), "Store «Good» (a.json) is ready");

    text_page()->setPlainText(corner_receipt);
    parse();
    // The message about the parse has replaced the one that said the store was ready.
    EXPECT_EQ(status().toStdString(), "2 goods lines parsed with «Good»");
    EXPECT_EQ(opened_dialogs, 1);
}

TEST_F(WindowMessages, ModuleProblemsNameTheMember) {
    const std::string path = write_store(home, corner_shop, "a.json", "Shop");
    open();
    // The file is changed after the window has listed it as a good module, so the error shows that
    // Parse reads the file again.
    nlohmann::json m = nlohmann::json::parse(read_file(path));
    m.erase("goods_price_regex");
    write_file(path, m.dump());
    text_page()->setPlainText(corner_receipt);
    const std::string said = parse();
    EXPECT_EQ(said,
              "Cannot load store module " + path + ": member \"goods_price_regex\" is missing\n");
    // The bar shows the same sentence as the error output, without its line end.
    EXPECT_EQ(status().toStdString() + "\n", said);

    // The character class is never closed, so the member is present and a string but does not
    // compile as a pattern.
    m["goods_price_regex"] = "[0-9";
    write_file(path, m.dump());
    parse();
    EXPECT_TRUE(status().contains(": goods_price_regex is not a valid regular expression: "))
        << status().toStdString();
}

// One receipt that gives no goods. Page 0 is the text page and page 1 the image page; the number
// also decides which editor gets the text.
struct NoGoodsCase {
    const char* title;
    int page;
    QString text;
    std::string expected; // the status bar's text
};

// GoogleTest finds this overload through the argument's type and prints the title instead of the
// raw bytes of the struct.
void PrintTo(const NoGoodsCase& c, std::ostream* out) {
    *out << c.title;
}

// WindowMessages is a test fixture already, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class NoGoods : public WindowMessages, public testing::WithParamInterface<NoGoodsCase> {};

TEST_P(NoGoods, SaysWhatIsWrongInTheUsersWords) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    widget<QComboBox>("checkType")->setCurrentIndex(GetParam().page);
    widget<QPlainTextEdit>(GetParam().page == 0 ? "checkContent" : "checkContentFromImage")
        ->setPlainText(GetParam().text);
    // The error output is the same line in each case; only the status bar tells the cases apart.
    EXPECT_EQ(parse(),
              "An error has occured. Check was matched incorrectly. Vector sizes are different\n");
    EXPECT_EQ(status().toStdString(), GetParam().expected);
    EXPECT_EQ(opened_dialogs, 0);
}

// In "counts differ" the Milk line has a name and a price but no number before "pc", which gives
// 2, 2 and 1. In the last case "two" is no digit, so the quantity count is 0, and without ITEMS
// and TOTAL both notes about the body's limits are added. The counts also exercise singular and
// plural words.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoGoods,
    testing::Values(
        NoGoodsCase{"empty text", 0, "",
                    "There is no text to parse: paste or type the receipt into Check content"},
        NoGoodsCase{"blank text", 0, "  \n\t\n",
                    "There is no text to parse: paste or type the receipt into Check content"},
        NoGoodsCase{"image page without a photo", 1, "",
                    "No photo recognised yet: press Choose and pick a photo of the receipt"},
        NoGoodsCase{"counts differ", 0, "ITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x pc\nTOTAL",
                    "No goods found: «Corner Shop» found 2 names, 2 prices and 1 quantity between "
                    "its start and end; a store module needs one of each per goods line"},
        NoGoodsCase{"no start and no end", 0, "Bread 1.20 x two pc",
                    "No goods found: «Corner Shop» found 1 name, 1 price and 0 quantities between "
                    "its start and end; a store module needs one of each per goods line. Its "
                    "start pattern found nothing, so the body starts at the top of the text. Its "
                    "end pattern found nothing, so the body runs to the end of the text"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in the name, so "empty text"
        // becomes "empty_text". Titles must still differ after that, as names have to be unique.
        // The cast is needed because isalnum is undefined for a negative char.
        std::string name;
        for (const char* c = info.param.title; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(WindowMessages, UnreadableCharactersAreWarnedAbout) {
    home.add_store("sums.json", sums_file("Sums"));
    open();
    // U+FFFD is what a decoder puts in place of bytes it cannot read. The change is made on a
    // copy, since replace() works in place and the receipt is shared by the tests.
    text_page()->setPlainText(QString(sums_receipt).replace("Гала", QString("\uFFFD\uFFFD\uFFFD")));
    parse();
    EXPECT_EQ(opened_dialogs, 1) << "the receipt still parses";
    EXPECT_TRUE(status().contains("characters that could not be read")) << status().toStdString();
    EXPECT_TRUE(status().contains("another encoding"));
}

TEST_F(WindowMessages, GoodsLinesThatDoNotAddUpAreMarkedAndNamed) {
    home.add_store("sums.json", sums_file("Sums"));
    open();
    // Line 6 of the text: 0.734 x 129.99 is 95.41, not 95.14.
    QString receipt = sums_receipt;
    // replace() changes receipt itself, so the comparison further down is with the altered text.
    text_page()->setPlainText(receipt.replace("=95.41", "=95.14"));
    parse();
    EXPECT_EQ(opened_dialogs, 1);
    EXPECT_EQ(marked_lines(text_page()), (std::vector<int>{5, 6}));
    // Painting must leave the text alone.
    EXPECT_EQ(text_page()->toPlainText(), receipt);
    EXPECT_EQ(status().toStdString(), "3 goods lines parsed with «Sums». 1 goods line does not add "
                                      "up to the printed sum (text lines 5–6)");
    EXPECT_TRUE(summary.endsWith(" 1 goods line does not add up to the printed sum."))
        << summary.toStdString();

    // Mended, nothing is marked any more.
    text_page()->setPlainText(sums_receipt);
    parse();
    EXPECT_TRUE(marked_lines(text_page()).empty());
    EXPECT_EQ(status().toStdString(), "3 goods lines parsed with «Sums»");
    EXPECT_EQ(summary.toStdString(),
              "3 goods lines, total 98.76; the receipt says 98.76: they add up.");
}

// A total that the module's pattern finds but that is no number: the goods
// open all the same, and the note names the pattern, as sumtrail-parse does.
TEST_F(WindowMessages, ATotalThatIsNoNumberIsNotedAndTheGoodsOpen) {
    nlohmann::json word = nlohmann::json::parse(sums_file("Sums"));
    // The pattern matches the word itself and not the amount after it, so the text to be read as a
    // number is "TOTAL".
    word["check_total_regex"] = "TOTAL";
    home.add_store("sums.json", word.dump());
    open();
    text_page()->setPlainText(sums_receipt);
    parse();
    EXPECT_EQ(opened_dialogs, 1);
    EXPECT_EQ(status().toStdString(),
              "3 goods lines parsed with «Sums». The store module could not read a number (in "
              "check_total_regex: not a number: \"TOTAL\")");
}

TEST_F(WindowMessages, AStoreThatReadsTheReceiptBetterIsSuggestedNeverPicked) {
    // This module comes first in the list and is therefore the chosen one, but it finds no goods
    // in the receipt.
    write_store(home, corner_shop, "a-corner.json", "Corner Shop");
    home.add_store("b-sums.json", sums_file("Sums"));
    open();
    text_page()->setPlainText(sums_receipt);
    parse();
    EXPECT_EQ(opened_dialogs, 0);
    // The better store is only named; the choice stays with the user.
    EXPECT_EQ(stores()->currentIndex(), 0);
    EXPECT_EQ(status().toStdString(),
              "No goods found with «Corner Shop». This receipt reads with «Sums»: 3 goods lines "
              "that add up to 98.76 — pick it in Store");
}

TEST_F(WindowMessages, GoodsThatDoNotAddUpOpenTheDialogAndPointToABetterStore) {
    // Reads the goods, but takes the total's first digit for the total.
    nlohmann::json off = nlohmann::json::parse(sums_file("Off"));
    // The look-behind is not part of the match and the class takes one character, so "TOTAL 98.76"
    // gives 9, which the goods' 98.76 cannot meet.
    off["check_total_regex"] = "(?<=TOTAL )[0-9]";
    home.add_store("a-off.json", off.dump());
    home.add_store("b-sums.json", sums_file("Sums"));
    open();
    text_page()->setPlainText(sums_receipt);
    parse();
    // Goods were read, so the dialog opens in spite of the wrong total, unlike in the test before,
    // where there was nothing to show.
    EXPECT_EQ(opened_dialogs, 1);
    EXPECT_EQ(stores()->currentIndex(), 0);
    EXPECT_EQ(status().toStdString(),
              "3 goods lines parsed with «Off». This receipt reads with «Sums»: 3 goods lines "
              "that add up to 98.76 — pick it in Store");
}

TEST_F(WindowMessages, ReloadPicksUpNewModulesAndKeepsTheCurrentStore) {
    write_store(home, corner_shop, "b.json", "Beta");
    write_store(home, corner_shop, "c.json", "Gamma");
    open();
    stores()->setCurrentIndex(1);
    // Sorts before the others and moves Gamma from index 1 to 2. A reload that kept the index
    // instead of the store would now show Beta.
    write_store(home, corner_shop, "a.json", "Alpha");

    action("reloadStoresAction")->trigger();
    // Three modules and the automatic reading; the status message counts the modules only.
    ASSERT_EQ(stores()->count(), 4);
    EXPECT_EQ(stores()->itemText(0), "Alpha");
    EXPECT_EQ(stores()->currentText(), "Gamma");
    EXPECT_EQ(status().toStdString(), "3 store modules listed");

    // The current store's file is gone: the first one is taken.
    fs::remove(home.stores() + "/c.json");
    action("reloadStoresAction")->trigger();
    ASSERT_EQ(stores()->count(), 3);
    EXPECT_EQ(stores()->currentIndex(), 0);
    // Parsing shows that the module in use has changed too, and not just the entry on display.
    text_page()->setPlainText(corner_receipt);
    parse();
    EXPECT_EQ(status().toStdString(), "2 goods lines parsed with «Alpha»");

    // The automatic reading stays chosen, wherever it moves.
    stores()->setCurrentIndex(2);
    EXPECT_EQ(stores()->currentText(), "Any receipt (automatic)");
    fs::remove(home.stores() + "/a.json");
    action("reloadStoresAction")->trigger();
    // With Alpha gone, Beta is at 0 and the automatic reading has moved from 2 to 1.
    EXPECT_EQ(stores()->currentIndex(), 1);
    EXPECT_EQ(stores()->currentText(), "Any receipt (automatic)");
}

// A receipt of a layout that the chosen module does not describe: the status
// bar says that the automatic reading reads it, and the store stays.
TEST_F(WindowMessages, TheAutomaticReadingIsSuggestedNeverPicked) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    // Both lines hold by themselves, 1 x 45.50 and 2 x 79.90 = 159.80, and together they make the
    // printed 205.30.
    text_page()->setPlainText("Лавка\nХлеб ржаной\n1 X 45.50 =45.50\nМолоко\n2 X 79.90 "
                              "=159.80\nИТОГ =205.30\n");
    parse();
    EXPECT_EQ(opened_dialogs, 0);
    EXPECT_EQ(stores()->currentIndex(), 0);
    EXPECT_EQ(status().toStdString(),
              "No goods found with «Corner Shop». This receipt reads automatically: 2 goods lines "
              "that add up to 205.30 — pick «Any receipt (automatic)» in Store");

    // Index 1 is the automatic reading, after the only module. The text is still in the editor, so
    // the same receipt is parsed again.
    stores()->setCurrentIndex(1);
    parse();
    EXPECT_EQ(opened_dialogs, 1);
    EXPECT_EQ(status().toStdString(), "2 goods lines read automatically");
    EXPECT_EQ(summary.toStdString(), "2 goods lines, total 205.30; the receipt says 205.30: they "
                                     "add up. 2 confirmed by their own arithmetic.");
}

// Automatically read: a line that does not add up is painted, named and
// left out; a row without a unit price rests on the total, and a discount
// printed apart is taken off before the goods meet the total.
TEST_F(WindowMessages, AutomaticReadingNamesWhatItDidNotReadAndHowTheRestIsConfirmed) {
    open();
    // The automatic reading is the last entry, however many modules are listed.
    stores()->setCurrentIndex(stores()->count() - 1);
    // The second item prints 98.00 for 1 x 99.00 and is left out. The rest is 45.50 + 159.80 =
    // 205.30, so 304.30 - 205.30 = 99.00 is reported as missing.
    text_page()->setPlainText("Лавка\nХлеб ржаной\n1 X 45.50 =45.50\nСыр\n1 X 99.00 =98.00\n"
                              "Молоко\n2 X 79.90 =159.80\nИТОГ =304.30\n");
    parse();
    EXPECT_EQ(opened_dialogs, 1);
    EXPECT_EQ(status().toStdString(), "2 goods lines read automatically. 1 line not read: nothing "
                                      "confirms its numbers (text lines 5)");
    // Only the line with the numbers is painted, not the name above it.
    EXPECT_EQ(marked_lines(text_page()), (std::vector<int>{5}));
    EXPECT_EQ(summary.toStdString(),
              "2 goods lines, total 205.30; the receipt says 304.30: 99.00 "
              "missing from the goods. 2 confirmed by their own arithmetic. 1 line not read.");

    // The goods are 45.50 + 5.00 + 159.80 = 210.30, and less the discount of 10.00 they meet the
    // printed 200.30. The 5.00 row has no quantity and price to multiply, so the total alone
    // confirms it.
    text_page()->setPlainText("Лавка\nХлеб ржаной\n1 X 45.50 =45.50\nПакет =5.00\n"
                              "Молоко\n2 X 79.90 =159.80\nСКИДКА =10.00\nИТОГ =200.30\n");
    parse();
    EXPECT_EQ(opened_dialogs, 2);
    EXPECT_EQ(summary.toStdString(),
              "3 goods lines, total 210.30, 200.30 after the discount of 10.00; the receipt says "
              "200.30: they add up. 2 confirmed by their own arithmetic, 1 only by the receipt's "
              "total.");
}

// Receives what the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices calls the handler by its name, so this has to be a slot known to the
    // meta-object system.
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

TEST_F(WindowMessages, MenuOpensTheFolderShowsAboutAndQuits) {
    open();
    UrlCatcher catcher;
    // Diverts file URLs to the catcher, so that no file manager is started by the test.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    action("openStoreFolderAction")->trigger();
    // The handler is set for the whole process, so it is removed before the catcher goes out of
    // scope and before other tests run.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toLocalFile().toStdString(), home.stores());

    QString about;
    // Set up before the action is triggered, because a modal box holds up the caller until it is
    // closed. The text is copied first, as the box may be gone afterwards.
    when_modal<QMessageBox>([&about](QMessageBox* box) {
        about = box->text();
        box->accept();
    });
    action("aboutAction")->trigger();
    // The two literals are joined at compile time, so the macro has to be a string literal.
    EXPECT_TRUE(about.contains("sumtrail " SUMTRAIL_VERSION)) << about.toStdString();
    for (const char* library : {"Qt", "Tesseract", "OpenCV", "ZBar", "PCRE2", "JSON"})
        EXPECT_TRUE(about.contains(library)) << library;

    EXPECT_FALSE(window->windowIcon().pixmap(32).isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the dialogs carry it too";

    action("quitAction")->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowMessages, OpeningTheMenuKeepsTheMessage) {
    // The message about the installed samples serves as the text that must stay.
    open(QString::fromStdString(make_samples(home)));
    const QString said = status();
    ASSERT_FALSE(said.isEmpty());
    auto* menu = widget<QMenu>("menusumtrail");
    // popup() returns at once, where exec() would wait for a choice.
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    // Does what hovering over the entry does: Qt sends the action's status tip, and an empty tip
    // would clear the status bar if the window let it through.
    menu->setActiveAction(action("aboutAction"));
    QCoreApplication::processEvents();
    menu->hide();
    EXPECT_EQ(status(), said);
}

TEST_F(WindowMessages, AMessageTooLongForTheBarIsItsTooltip) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    open();
    // Gives the long message that counts what the module found, which does not fit the bar.
    text_page()->setPlainText("x");
    parse();
    EXPECT_EQ(window->statusBar()->toolTip(), status());
    text_page()->setPlainText(corner_receipt);
    parse();
    // The short message of a good parse fits, so the earlier tooltip has to go.
    EXPECT_EQ(window->statusBar()->toolTip(), "");
}

// What a paste brings into either editor: the next-line character is a line
// end, as sumtrail-parse reads it; a paste that would make the receipt text
// larger than 16 MB of UTF-8 is refused whole, the editor left as it was.
struct PasteCase {
    const char* name;
    const char* editor;
    // The editor's text before the paste, the clipboard's text, and the editor's text afterwards.
    // A row whose after equals its before stands for a refused paste.
    QString before;
    QString pasted;
    QString after;
};

void PrintTo(const PasteCase& c, std::ostream* out) {
    *out << c.name;
}

class Paste : public WindowTest, public testing::WithParamInterface<PasteCase> {};

TEST_P(Paste, BringsWhatAReceiptCanHold) {
    open();
    auto* editor = widget<QPlainTextEdit>(GetParam().editor);
    editor->setPlainText(GetParam().before);
    // setPlainText() leaves the cursor at the start, and the paste has to go after the existing
    // text.
    editor->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(GetParam().pasted);
    testing::internal::CaptureStderr();
    editor->paste();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(editor->toPlainText(), GetParam().after);
    // This works only while each accepted row changes the text; a row that pastes nothing would be
    // taken for a refusal.
    const bool refused = GetParam().after == GetParam().before;
    EXPECT_EQ(status().startsWith("The text was not pasted"), refused) << status().toStdString();
    // A refusal is also written to the error output, and an accepted paste writes nothing there.
    EXPECT_EQ(said.empty(), !refused) << said;
}

const int megabytes_16 = 16 * 1024 * 1024;

// The limit is 16777216 bytes for the whole text. "Bread" and 16777212 letters make 16777217, one
// too many, though the paste alone would fit. The Cyrillic letter takes two bytes, so 8388609 of
// them make 16777218, while a count of characters would stay far below the limit.
INSTANTIATE_TEST_SUITE_P(
    Texts, Paste,
    testing::Values(PasteCase{"NextLineIsALineEnd", "checkContent", "",
                              QString::fromUtf8("Bread\u0085Milk"), "Bread\nMilk"},
                    PasteCase{"IntoTheRecognisedText", "checkContentFromImage", "ИТОГ",
                              QString::fromUtf8(" 2.40\u0085"), "ИТОГ 2.40\n"},
                    PasteCase{"AboveSixteenMegabytes", "checkContent", "",
                              QString(megabytes_16 + 1, 'x'), ""},
                    PasteCase{"AboveWithWhatIsThere", "checkContent", "Bread",
                              QString(megabytes_16 - 4, 'x'), "Bread"},
                    PasteCase{"CyrillicCountsTwoBytes", "checkContentFromImage", "",
                              QString(megabytes_16 / 2 + 1, QChar(0x42F)), ""}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

} // namespace

#include "test_window_messages.moc"
