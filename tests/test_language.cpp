// The interface in English and in Russian: the Language / Язык submenu, both
// forms and the messages in either language, the choice kept between starts,
// standard error in English whatever the window says, and the one hint at
// the Russian interface under a Russian locale.
#include "gui/language.h"
#include "gui/recognitiondialog.h"
#include "gui/settings.h"
#include "mainwindow.h"
#include "outputdialog.h"
#include "reading/diagnosis.h"
#include "reading/evaluation.h"

#include "support/crafted_images.h"
#include "support/store_file.h"
#include "support/window_test.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// What a form shows: each text by the widget (or item) that shows it.
using Texts = std::map<std::string, QString>;

// The texts of the main window, its menu included.
Texts window_texts(const MainWindow& w) {
    // Widgets are found by their object names, so renaming one in the form means renaming it here
    // and in both tables of expected texts. The generic "text" property lets one loop read labels,
    // buttons and the check box alike, since QWidget itself has no text() method.
    Texts texts;
    texts["window title"] = w.windowTitle();
    for (const char* name : {"storeTypeLabel", "checkTypeLabel", "checkContentLabel", "pathLabel",
                             "chooseImageButton", "label", "photoModeCheckBox", "parseButton"})
        texts[name] = w.findChild<QWidget*>(name)->property("text").toString();
    texts["photoModeCheckBox tooltip"] = w.findChild<QWidget*>("photoModeCheckBox")->toolTip();
    const auto* check_type = w.findChild<QComboBox*>("checkType");
    for (int i = 0; i < check_type->count(); ++i)
        texts["checkType item " + std::to_string(i)] = check_type->itemText(i);
    const auto* menu = w.findChild<QMenu*>("menusumtrail");
    texts["menu"] = menu->title();
    // Counts the entries that have a text and passes over separators, so adding or moving a
    // separator does not renumber the keys. The language submenu sits in the list as an action of
    // its own, with the submenu's title as its text.
    int entry = 0;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts["menu entry " + std::to_string(entry++)] = action->text();
    }
    const auto* languages = w.findChild<QMenu*>("languageMenu");
    entry = 0;
    for (const QAction* action : languages->actions())
        texts["language entry " + std::to_string(entry++)] = action->text();
    return texts;
}

// Has the same 20 keys as the Russian table below, since expect_texts compares the sizes first. A
// new text in window_texts needs a line in both tables.
const Texts english_window = {
    {"window title", "MainWindow"},
    {"storeTypeLabel", "Store"},
    {"checkTypeLabel", "Check type"},
    {"checkContentLabel", "Check content"},
    {"pathLabel", "Path to image: "},
    {"chooseImageButton", "Choose"},
    {"label", "Here is recognised check text. Please, edit it if something's wrong:"},
    {"photoModeCheckBox", "Receipt photo mode"},
    {"photoModeCheckBox tooltip",
     "Find the paper, straighten it, even out the light, read the photo several ways and keep the "
     "reading whose goods add up; numbers that recognition confused are repaired and marked"},
    {"parseButton", "Parse"},
    {"checkType item 0", "Text"},
    {"checkType item 1", "Image (OCR)"},
    {"menu", "sumtrail"},
    {"menu entry 0", "Open store module folder"},
    {"menu entry 1", "Reload store modules"},
    {"menu entry 2", "Language / Язык"},
    {"menu entry 3", "About sumtrail"},
    {"menu entry 4", "Quit"},
    {"language entry 0", "English"},
    {"language entry 1", "Русский"},
};

// The two language entries and the submenu's title are the same as in English, so that a user who
// cannot read the current language still finds the way to the other one.
const Texts russian_window = {
    {"window title", "sumtrail"},
    {"storeTypeLabel", "Магазин"},
    {"checkTypeLabel", "Тип чека"},
    {"checkContentLabel", "Текст чека"},
    {"pathLabel", "Путь к фото: "},
    {"chooseImageButton", "Выбрать"},
    {"label", "Распознанный текст чека. Исправьте, если что-то не так:"},
    {"photoModeCheckBox", "Режим фото чека"},
    {"photoModeCheckBox tooltip",
     "Найти чек на фото, выпрямить его, выровнять освещение, прочитать фото несколькими способами "
     "и оставить прочтение, в котором позиции сходятся; числа, которые распознавание спутало, "
     "исправляются и выделяются"},
    {"parseButton", "Разобрать"},
    {"checkType item 0", "Текст"},
    {"checkType item 1", "Фото чека"},
    {"menu", "sumtrail"},
    {"menu entry 0", "Открыть папку модулей магазинов"},
    {"menu entry 1", "Перечитать модули магазинов"},
    {"menu entry 2", "Language / Язык"},
    {"menu entry 3", "О программе sumtrail"},
    {"menu entry 4", "Выход"},
    {"language entry 0", "English"},
    {"language entry 1", "Русский"},
};

// The texts of the export dialog: labels, buttons, check boxes, the table's
// headers and cells.
Texts dialog_texts(const OutputDialog& d) {
    // Works like window_texts, but the dialog has to be open while this runs, so the tests call it
    // from the callback they hand to parse and compare the result afterwards.
    Texts texts;
    texts["window title"] = d.windowTitle();
    for (const char* name :
         {"pathLabel", "chooseFileButton", "printHeaderCheckBox", "printTotalCheckBox",
          "exactProductsCheckBox", "exactNamesCheckBox", "rememberCheckBox", "summaryLabel"})
        texts[name] = d.findChild<QWidget*>(name)->property("text").toString();
    for (const char* name : {"exactNamesCheckBox", "rememberCheckBox"})
        texts[std::string(name) + " tooltip"] = d.findChild<QWidget*>(name)->toolTip();
    const auto* box = d.findChild<QDialogButtonBox*>("buttonBox");
    texts["OK"] = box->button(QDialogButtonBox::Ok)->text();
    texts["Cancel"] = box->button(QDialogButtonBox::Cancel)->text();
    const auto* table = d.findChild<QTableWidget*>("tableWidget");
    for (int column = 0; column < table->columnCount(); ++column)
        texts["column " + std::to_string(column)] = table->horizontalHeaderItem(column)->text();
    // Cell keys are "row,column": the price row is row 1, so its position is "cell 1,0" and its
    // column heading in the export is "cell 1,1". The vertical header holds the row's label, which
    // is a text apart from that heading.
    for (int row = 0; row < table->rowCount(); ++row) {
        const std::string r = std::to_string(row);
        texts["row " + r] = table->verticalHeaderItem(row)->text();
        for (int column = 0; column < table->columnCount(); ++column)
            texts["cell " + r + "," + std::to_string(column)] = table->item(row, column)->text();
    }
    return texts;
}

// Column 0 numbers the five fields from 1 to 5 in the order they are exported, and column 1 holds
// the heading each gets in the file. The summary line depends on the corner shop's receipt, so
// these texts hold only for a dialog opened on that receipt.
const Texts english_dialog = {
    {"window title", "Dialog"},
    {"pathLabel", "Path to export: "},
    {"chooseFileButton", "Choose"},
    {"printHeaderCheckBox", "Print header"},
    {"printTotalCheckBox", "Print total"},
    {"exactProductsCheckBox", "Exact products (unrounded)"},
    {"exactNamesCheckBox", "Write names exactly"},
    {"exactNamesCheckBox tooltip",
     "A name that begins with =, +, - or @ is written with a ' in front, so that a spreadsheet "
     "shows it instead of running it as a formula; tick to write every name exactly as it is"},
    {"rememberCheckBox", "Remember these settings"},
    {"rememberCheckBox tooltip",
     "Open the dialog next time with these positions, headers and check boxes, and with a file "
     "named after the receipt's date in the folder of this export"},
    {"summaryLabel", "2 goods lines, total 3.35; the receipt's own total is not known."},
    {"OK", "OK"},
    {"Cancel", "Cancel"},
    {"column 0", "position"},
    {"column 1", "name"},
    {"row 0", "Goods name"},
    {"row 1", "Goods price"},
    {"row 2", "Goods quantity"},
    {"row 3", "Goods net weight"},
    {"row 4", "Goods total"},
    {"cell 0,0", "1"},
    {"cell 0,1", "Name"},
    {"cell 1,0", "2"},
    {"cell 1,1", "Price"},
    {"cell 2,0", "3"},
    {"cell 2,1", "Quantity"},
    {"cell 3,0", "4"},
    {"cell 3,1", "Net weight"},
    {"cell 4,0", "5"},
    {"cell 4,1", "Total price"},
};

// Not only the labels change: the default headings in column 1 are Russian too, so an export with
// a header made in this language starts with Russian column names. The amount keeps its decimal
// point, 3.35, in both languages.
const Texts russian_dialog = {
    {"window title", "Экспорт в CSV"},
    {"pathLabel", "Файл для экспорта: "},
    {"chooseFileButton", "Выбрать"},
    {"printHeaderCheckBox", "Печатать заголовок"},
    {"printTotalCheckBox", "Печатать итог"},
    {"exactProductsCheckBox", "Суммы без округления"},
    {"exactNamesCheckBox", "Названия как есть"},
    {"exactNamesCheckBox tooltip",
     "Название, которое начинается с =, +, - или @, записывается с ' в начале, чтобы электронная "
     "таблица показала его, а не выполнила как формулу; отметьте, чтобы записывать все названия "
     "как есть"},
    {"rememberCheckBox", "Запоминать эти настройки"},
    {"rememberCheckBox tooltip",
     "В следующий раз открывать диалог с этим порядком столбцов, заголовками и отметками и "
     "предлагать файл, названный по дате чека, в папке этого экспорта"},
    {"summaryLabel", "2 позиции на сумму 3.35; итог чека неизвестен."},
    {"OK", "OK"},
    {"Cancel", "Отмена"},
    {"column 0", "Порядок"},
    {"column 1", "Заголовок"},
    {"row 0", "Наименование"},
    {"row 1", "Цена"},
    {"row 2", "Количество"},
    {"row 3", "Вес нетто"},
    {"row 4", "Сумма"},
    {"cell 0,0", "1"},
    {"cell 0,1", "Наименование"},
    {"cell 1,0", "2"},
    {"cell 1,1", "Цена"},
    {"cell 2,0", "3"},
    {"cell 2,1", "Количество"},
    {"cell 3,0", "4"},
    {"cell 3,1", "Вес нетто"},
    {"cell 4,0", "5"},
    {"cell 4,1", "Сумма"},
};

// Sets or unsets environment variables while it lives.
class ScopedEnvironment {
public:
    // Each old value is read before it is changed, and a variable that was not set is remembered
    // as nullopt, which is different from one set to an empty string.
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // The value is copied into a string at once, because the pointer from getenv may no
            // longer hold after a later setenv or unsetenv.
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Puts back what was there before, also when an ASSERT leaves the test early. A variable that
    // did not exist is removed again instead of being left empty, since the two can mean different
    // things to a locale lookup.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // A copy would restore the same variables a second time, possibly after someone else had set
    // them anew.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved;
};

// Decodes the UTF-8 first and then looks for a character in the Cyrillic block, U+0400 to U+04FF.
// Merely looking for bytes above 127 would also hit signs such as « or —, which are not Russian.
bool has_cyrillic(const std::string& text) {
    for (const QChar c : QString::fromStdString(text)) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

// The fixture for the tests of both languages. Tests call start() to open a window on the
// temporary home, switch with russian() or english(), and read the status bar, the forms or the
// saved setting. Calling start() again plays a restart: the settings in the home are kept, the
// window is not. The first group of helpers is public because the cases of Reports are lambdas
// outside the class that get a Language&; the rest serves the tests, which derive from it.
class Language : public WindowTest {
public:
    // Presses Parse on the corner shop's receipt; in the export dialog, when
    // it opens, OK is pressed before a file was chosen, and what the dialog
    // then says is `seen`.
    std::string parse_receipt() {
        text_page()->setPlainText(corner_receipt);
        return parse([this](OutputDialog* d) {
            auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
            box->button(QDialogButtonBox::Ok)->click();
            // Without a file OK leaves the dialog open with a message in it, so the message can be
            // read here, before Cancel closes the dialog and lets parse return.
            seen = d->findChild<QLabel*>("messageLabel")->text();
            box->button(QDialogButtonBox::Cancel)->click();
        });
    }
    std::string store_file(const std::string& name) const { return home.stores() + "/" + name; }
    // Pastes `text` into the text page; answers what went to standard error.
    std::string paste(const QString& text) {
        // The text goes through the clipboard and the page's own paste(), not setPlainText,
        // because the limit under test belongs to pasting.
        QApplication::clipboard()->setText(text);
        testing::internal::CaptureStderr();
        text_page()->paste();
        return testing::internal::GetCapturedStderr();
    }
    // A FIFO in the home that nothing writes to.
    std::string home_fifo(const std::string& name) const {
        // Opening a FIFO for reading normally waits until somebody opens it for writing. As nobody
        // does here, a program that opened the file before looking at its type would hang instead
        // of reporting it.
        const std::string path = home.path() + "/" + name;
        ::mkfifo(path.c_str(), 0600);
        return path;
    }
    // Answers the full path, so that a case can make the file and choose it as the photo in one
    // expression.
    std::string home_file(const std::string& name, const std::string& content) const {
        const std::string path = home.path() + "/" + name;
        write_file(path, content);
        return path;
    }
    // Chooses `path` as the photo on the image page; returns what went to
    // standard error.
    std::string choose_photo(const std::string& path) {
        // Index 1 is the "Image (OCR)" entry, which brings up the page with the Choose button.
        widget<QComboBox>("checkType")->setCurrentIndex(1);
        // The answer has to be ready before the click, since the click is what opens the file
        // chooser and waits for it.
        answer_file_chooser(QString::fromStdString(path));
        // Standard output is caught too, but only to keep it out of the test's own output; what is
        // returned is standard error alone.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        widget<QPushButton>("chooseImageButton")->click();
        testing::internal::GetCapturedStdout();
        return testing::internal::GetCapturedStderr();
    }

protected:
    // The next test starts as the program does, with no translation installed.
    void TearDown() override {
        // The installed language belongs to the whole program and not to this fixture, so without
        // this a test that ended in Russian would hand Russian texts to the next one. The window
        // goes first, so that it does not have to follow this last switch.
        window.reset();
        install_language(QStringLiteral("en"));
    }

    // A start of the program: the window before is gone first.
    void start(const QString& samples = QString()) {
        // Nothing but the files in the home passes from one start to the next. `samples` is the
        // directory of sample modules for the window to install from; most tests leave it empty.
        window.reset();
        open(samples);
    }

    // Triggers the menu's action by its object name, which takes the same path through the window
    // as a user's click on the entry.
    void choose(const char* action) { widget<QAction>(action)->trigger(); }
    void russian() { choose("russianAction"); }
    void english() { choose("englishAction"); }
    // Reads the saved setting and not the window's state. A key that was never written gives an
    // empty string, which the tests tell apart from "en", an English that was chosen.
    QString chosen() const {
        return open_settings()->value(QStringLiteral("interface/language")).toString();
    }
    // Static, so that it can be handed to parse as the callback by its bare name.
    static void cancel(OutputDialog* d) {
        d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    }

    // Empty means that no export dialog reported anything. Reports relies on this to decide
    // whether the message to check is the dialog's or the status bar's.
    std::optional<QString> seen;
};

// Each text with its name, so that a failure says which one differs.
void expect_texts(const Texts& actual, const Texts& expected) {
    // The loop below walks the expected texts only, so a text that the form shows and the table
    // lacks is caught by this comparison of sizes.
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [name, text] : expected) {
        const auto found = actual.find(name);
        // Has to stop here, as the next line reads through the iterator. It ends this helper and
        // skips the remaining names; the calling test goes on.
        ASSERT_NE(found, actual.end()) << name;
        EXPECT_EQ(found->second.toStdString(), text.toStdString()) << name;
    }
}

TEST_F(Language, TheWindowSwitchesAtOnceAndBackToItsEnglishTexts) {
    start();
    expect_texts(window_texts(*window), english_window);
    EXPECT_TRUE(widget<QAction>("englishAction")->isChecked());
    EXPECT_FALSE(widget<QAction>("russianAction")->isChecked());
    // No choice and a chosen English look the same in the window, yet they are saved differently:
    // later, after english(), the setting is "en" and no longer empty. The hint at the Russian
    // interface depends on that difference.
    EXPECT_EQ(chosen(), "") << "a fresh home has no choice";

    russian();
    expect_texts(window_texts(*window), russian_window);
    EXPECT_TRUE(widget<QAction>("russianAction")->isChecked());
    EXPECT_FALSE(widget<QAction>("englishAction")->isChecked());
    EXPECT_EQ(chosen(), "ru");
    // The switch keeps what the user had done.
    EXPECT_EQ(widget<QComboBox>("checkType")->currentIndex(), 0);

    english();
    expect_texts(window_texts(*window), english_window);
    EXPECT_TRUE(widget<QAction>("englishAction")->isChecked());
    EXPECT_EQ(chosen(), "en");
    // The buttons that grew for their Russian texts have the form's sizes again.
    EXPECT_EQ(widget<QWidget>("chooseImageButton")->geometry(), QRect(10, 20, 80, 26));
    EXPECT_EQ(widget<QWidget>("parseButton")->geometry(), QRect(30, 560, 80, 26));
}

TEST_F(Language, ADialogOpenedAfterwardsComesUpInTheNewLanguage) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    start();
    text_page()->setPlainText(corner_receipt);
    // Russian comes a second time after English, so that a switch which works only once, or leaves
    // something behind on the way back, shows up. The window stays open throughout; only the
    // dialog is new in each round.
    for (const auto& [action, expected] :
         {std::pair{"russianAction", &russian_dialog}, std::pair{"englishAction", &english_dialog},
          std::pair{"russianAction", &russian_dialog}}) {
        SCOPED_TRACE(action);
        choose(action);
        // A local variable that hides the fixture's member of the same name; it holds all the
        // texts of one dialog.
        Texts seen;
        parse([&seen](OutputDialog* d) {
            seen = dialog_texts(*d);
            cancel(d);
        });
        // The comparison waits until the dialog is closed: the callback only gathers the texts.
        expect_texts(seen, *expected);
    }
}

TEST_F(Language, TheOtherDialogsAndTheSavedMessageSpeakRussian) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    start();
    russian();

    QString about_title;
    QString about;
    // Has to be set up before the action is triggered, because the message box holds up trigger()
    // until it is closed. The accept() in here is what lets the test go on.
    when_modal<QMessageBox>([&](QMessageBox* box) {
        about_title = box->windowTitle();
        about = box->text();
        box->accept();
    });
    action("aboutAction")->trigger();
    EXPECT_EQ(about_title, "О программе sumtrail");
    EXPECT_TRUE(about.contains("Превращает текст кассового чека")) << about.toStdString();
    // The version comes from the build, so the expected heading follows it without an edit here.
    // The heading is the same in both languages.
    EXPECT_TRUE(about.contains("<h3>sumtrail " SUMTRAIL_VERSION "</h3>")) << about.toStdString();

    // Built directly and not shown: the texts are set when the dialog is made, so no recognition
    // has to run. The button is looked up without a name.
    const RecognitionDialog recognising(window.get(), QStringLiteral("…"));
    EXPECT_EQ(recognising.windowTitle(), "Распознавание");
    EXPECT_EQ(recognising.findChild<QPushButton*>()->text(), "Отмена");

    // Paths may hold what looks like a placeholder; they stay as they are. The
    // system's reason comes as the system gives it.
    const std::string missing = home.path() + "/нет %2/чек.csv";
    // With chained QString::arg calls, a %1 or %2 inside a path that was already put in would be
    // taken for a marker by the next call and swallow its value. This name holds both, and the
    // folder above holds %2. That folder is never made, so writing there has to fail.
    const std::string target = home.path() + "/чек %1 на 100%2.csv";
    std::string failure;
    text_page()->setPlainText(corner_receipt);
    // One dialog does both exports. The first OK fails and leaves it open, so the message can be
    // read; the second has a path that can be written and closes the dialog itself, which is why
    // there is no Cancel here.
    parse([&](OutputDialog* d) {
        auto* ok = d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        answer_file_chooser(QString::fromStdString(missing));
        d->findChild<QPushButton*>("chooseFileButton")->click();
        ok->click();
        failure = d->findChild<QLabel*>("messageLabel")->text().toStdString();
        answer_file_chooser(QString::fromStdString(target));
        d->findChild<QPushButton*>("chooseFileButton")->click();
        ok->click();
    });
    // The part after the colon is the system's text for the error and stays English in the Russian
    // window.
    EXPECT_EQ(failure, "Не удаётся записать " + missing + ": No such file or directory");
    EXPECT_EQ(status().toStdString(), "Сохранены 2 позиции в файл " + target);
    english();
    // The switch says the last message anew in English, with the same count and the same path,
    // markers in the path included.
    EXPECT_EQ(status().toStdString(), "Saved 2 goods lines to " + target);
}

TEST_F(Language, AFreshHomeStartsInEnglishWhateverAnotherHomeChose) {
    start();
    russian();
    window.reset();
    {
        // Takes the place of the fixture's home until the end of the block. The test itself does
        // not put the language back in between, so the new window has to come up in English
        // because this home holds no choice.
        TempHome other;
        start();
        expect_texts(window_texts(*window), english_window);
        EXPECT_TRUE(widget<QAction>("englishAction")->isChecked());
        EXPECT_EQ(chosen(), "");
        // The window goes before `other` does, so that it never outlives the home it was opened
        // on.
        window.reset();
    }
    // The first home is in force again, and the Russian saved there has to be untouched by the
    // start in the other one.
    start();
    expect_texts(window_texts(*window), russian_window);
}

TEST_F(Language, TheChoiceSurvivesARestart) {
    // Both directions are tried: Russian has to be read back at a start, and English has to
    // replace a saved Russian and not just switch the open window.
    start();
    russian();
    start();
    expect_texts(window_texts(*window), russian_window);
    EXPECT_TRUE(widget<QAction>("russianAction")->isChecked());

    english();
    start();
    expect_texts(window_texts(*window), english_window);
    EXPECT_TRUE(widget<QAction>("englishAction")->isChecked());
}

TEST_F(Language, WhatTheWindowSaidIsSaidAgainInTheNewLanguage) {
    write_store(home, corner_shop, "a.json", "Corner Shop");
    // The name is a number, so this module cannot be loaded. It is still listed, with a remark
    // that needs translating, while the name of the loadable one comes from its file and stays as
    // it is.
    home.add_store("b.json", "{\"name\": 5}");
    start();
    EXPECT_EQ(stores()->itemText(1), "b.json (cannot be loaded)");
    text_page()->setPlainText(corner_receipt);
    // Cancelling the export leaves the message about the parsing in the status bar, which is the
    // one that the switch has to say again.
    parse(cancel);
    const QString english_status = status();
    ASSERT_EQ(english_status, "2 goods lines parsed with «Corner Shop»");

    russian();
    EXPECT_EQ(status(), "Модуль «Corner Shop» разобрал 2 позиции");
    EXPECT_EQ(stores()->itemText(0), "Corner Shop");
    EXPECT_EQ(stores()->itemText(1), "b.json (не загружается)");
    // Rewriting the list's texts must not move the selection, and the next line checks the same
    // for the receipt's text.
    EXPECT_EQ(stores()->currentIndex(), 0);
    EXPECT_EQ(widget<QPlainTextEdit>("checkContent")->toPlainText(), corner_receipt);

    english();
    EXPECT_EQ(status(), english_status);
    EXPECT_EQ(stores()->itemText(1), "b.json (cannot be loaded)");

    // A bar that was cleared stays clear.
    window->statusBar()->clearMessage();
    russian();
    EXPECT_EQ(status(), "");
}

TEST_F(Language, AMessageMadeOfMessagesIsSaidAgainWhole) {
    // Reads "NAME\nQTY x PRICE =SUM" lines and the total, where the corner
    // shop finds nothing.
    nlohmann::json sums = nlohmann::json::parse(
        store_json("Sums", "[^\n]+(?=\n[0-9.]+ x [0-9.]+ =)", "(?<= x )[0-9.]+(?= =)",
                   "[0-9.]+(?= x )", "ITEMS\n", "TOTAL"));
    // In "2 x 1.20 =2.40" the patterns give the quantity 2, the price 1.20 and the sum 2.40, and
    // the line above it, "Bread", is the name. With Milk's 0.95 the sums make 3.35, which is the
    // number after TOTAL, so this module's reading is confirmed by the receipt's own total.
    sums["goods_sum_regex"] = "(?<= =)[0-9.]+";
    sums["check_total_regex"] = "(?<=TOTAL )[0-9.]+";
    // The file names put the corner shop first in the list, so it is the module in use when Parse
    // is pressed and the other one has to be suggested.
    write_store(home, corner_shop, "a-corner.json", "Corner Shop");
    home.add_store("b-sums.json", sums.dump());
    start();
    text_page()->setPlainText(
        "Shop\nITEMS\nBread\n2 x 1.20 =2.40\nMilk\n1 x 0.95 =0.95\nTOTAL 3.35\n");
    parse();
    // The message has smaller ones inside: the failure, the suggestion and the count of goods
    // lines. Each has to be said again in the new language; keeping the finished English pieces
    // would give a mixed sentence.
    const std::string in_english = "No goods found with «Corner Shop». This receipt reads with "
                                   "«Sums»: 2 goods lines that add up to 3.35 — pick it in Store";
    EXPECT_EQ(status().toStdString(), in_english);
    russian();
    EXPECT_EQ(status().toStdString(),
              "Модуль «Corner Shop» не нашёл товаров. Этот чек лучше читается модулем «Sums»: 2 "
              "позиции, сумма сходится с итогом 3.35 — выберите его в поле «Магазин»");
    english();
    EXPECT_EQ(status().toStdString(), in_english);
}

TEST_F(Language, RussianPluralFormsFollowTheNumber) {
    // Russian has three forms. Numbers ending in 1 take the first, except 11; those ending in 2 to
    // 4 take the second, except 12 to 14; the rest take the third. So 21 goes with 1 and 22 with
    // 2, while 11 goes with 5. The counts have to rise from case to case, because the loop below
    // only adds modules.
    const std::pair<int, const char*> cases[] = {
        {1, "В списке 1 модуль магазина"},     {2, "В списке 2 модуля магазинов"},
        {4, "В списке 4 модуля магазинов"},    {5, "В списке 5 модулей магазинов"},
        {11, "В списке 11 модулей магазинов"}, {21, "В списке 21 модуль магазина"},
        {22, "В списке 22 модуля магазинов"},
    };
    start();
    russian();
    int written = 0;
    for (const auto& [count, expected] : cases) {
        SCOPED_TRACE(count);
        // `written` carries over between the cases: going from 2 to 4 writes m102.json and
        // m103.json only. The modules share the name "M", which does not matter, as the message
        // counts files and not different names.
        for (; written < count; ++written)
            write_store(home, corner_shop, "m" + std::to_string(100 + written) + ".json", "M");
        widget<QAction>("reloadStoresAction")->trigger();
        EXPECT_EQ(status().toStdString(), expected);
    }
}

// A failure the window reports, said in English and then in Russian.
struct Report {
    // Also becomes the test's name once its other characters are turned into underscores, so two
    // cases must not end up with the same one.
    const char* title;
    // Sets the home up before the window opens.
    std::function<void(const TempHome&)> prepare;
    // What the user does once it is open; the window's start is the action
    // when there is none.
    std::function<std::string(Language&)> act;
    // {stores} stands for the store module directory, {reason} for the
    // regular expression engine's reason why a pattern of corner.json fails.
    std::string english;
    // Both texts may also hold {home}, the path of the temporary home. The markers are filled in
    // after the action, as the paths differ from run to run.
    std::string russian;
};

// GoogleTest finds this by the argument's type, which is why it stands in the same namespace.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Report& r, std::ostream* out) {
    *out << r.title;
}

// Turns an expected text into the one for this run by putting real values in place of the markers.
std::string filled(std::string text, const TempHome& home) {
    const std::string module = home.stores() + "/corner.json";
    // The engine's own reason for the corner shop's broken pattern, as the
    // reading gives it.
    std::string reason;
    // Runs the module on a small text with the corner shop's markers just to get the engine's
    // wording, which is thereby not fixed in this file. Most cases have no broken pattern; then
    // the reason stays empty, and their texts do not ask for it.
    try {
        evaluate(StoreModule(module), L"ITEMS\nTOTAL\n");
    } catch (const std::exception& e) {
        // Other errors, such as a module that cannot be loaded, are passed over here. simplified()
        // turns line breaks and runs of spaces into single spaces, as the message stands on one
        // line.
        if (const std::optional<PatternProblem> problem = pattern_problem(e))
            reason = QString::fromStdString(problem->reason).simplified().toStdString();
    }
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{stores}", home.stores()},
                                     {"{home}", home.path()},
                                     {"{reason}", reason}}) {
        // Replaces each occurrence and searches from the beginning again each time, so it ends
        // only because no value contains its own marker.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Joins the fixture with the table of cases, so a case's action can use the helpers of the very
// fixture that runs it.
class Reports : public Language, public testing::WithParamInterface<Report> {};

// Gives the member the shape that Report::act wants, so that the table can name it directly.
std::string parse_receipt(Language& t) {
    return t.parse_receipt();
}

TEST_P(Reports, StandardErrorStaysEnglishAndTheWindowSpeaksTheChosenLanguage) {
    const Report& r = GetParam();
    std::string english_err;
    // English has to come first, as its standard error is what the Russian round is measured
    // against. Both rounds use one home, so a case's prepare runs twice and has to cope with the
    // files it made before.
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        // The choice is saved before the window opens, so the window comes up in the language and
        // its messages at the start are covered too, not only those after a switch.
        remember_language(language);
        r.prepare(home);
        start();
        // What the start itself wrote counts when the case has no action; otherwise the action's
        // own output takes its place.
        std::string said = err;
        // Clears what the first round left; otherwise an old dialog text would be checked in place
        // of the status bar.
        seen.reset();
        if (r.act)
            said = r.act(*this);
        const QString shown = seen ? *seen : status();
        // The loop variable is a plain pointer, so one side is made a string to compare the
        // letters and not the addresses.
        if (language == std::string("en")) {
            english_err = said;
            EXPECT_EQ(shown.toStdString(), filled(r.english, home));
        } else {
            EXPECT_EQ(said, english_err) << "standard error is the same in either language";
            EXPECT_EQ(shown.toStdString(), filled(r.russian, home));
        }
    }
    // Two empty outputs would be equal and hold no Cyrillic, so without this a failure that
    // reported nothing to standard error would pass.
    EXPECT_FALSE(english_err.empty());
    EXPECT_FALSE(has_cyrillic(english_err)) << english_err;
}

// A sound module as JSON, so that a case can spoil a single member and leave the rest in order.
// The reported reason can then only come from that member.
nlohmann::json corner_module() {
    return nlohmann::json::parse(store_json("Corner Shop", corner_shop.name, corner_shop.price,
                                            corner_shop.quantity, corner_shop.start,
                                            corner_shop.end));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reports,
    testing::Values(
        Report{"modules that cannot be loaded at the start",
               [](const TempHome& home) {
                   // Lacks every pattern, but the message names just one, goods_name_regex.
                   home.add_store("a.json", "{\"name\": \"A\"}");
                   home.add_store("b.json", "not json");
                   nlohmann::json c = corner_module();
                   // A number where a pattern is expected: the file is valid JSON and the member
                   // is there, so only its type is wrong.
                   c["goods_sum_regex"] = 7;
                   home.add_store("c.json", c.dump());
                   // A directory in among the modules is reported like a bad file and counted,
                   // which makes four.
                   fs::create_directories(home.stores() + "/d-folder");
               },
               nullptr,
               "4 store modules cannot be loaded: a.json (member \"goods_name_regex\" is "
               "missing); b.json (not valid JSON: parse error at line 1, column 2: syntax error "
               "while parsing value - invalid literal; last read: 'no'); c.json (member "
               "\"goods_sum_regex\" is not a string); d-folder (is a directory, not a module file)",
               "Не загружаются 4 модуля магазинов: a.json (нет поля «goods_name_regex»); b.json "
               "(некорректный JSON: parse error at line 1, column 2: syntax error while parsing "
               "value - invalid literal; last read: 'no'); c.json (поле «goods_sum_regex» — не "
               "строка); d-folder (это папка, а не файл модуля)"},
        Report{"a module broken before Parse",
               [](const TempHome& home) {
                   write_store(home, corner_shop, "corner.json", "Corner Shop");
               },
               [](Language& t) {
                   // By now the window has opened with the sound module, so the message shows that
                   // Parse reads the file again. The next round's prepare writes the sound one
                   // back.
                   nlohmann::json m = corner_module();
                   m.erase("goods_price_regex");
                   write_file(t.store_file("corner.json"), m.dump());
                   return parse_receipt(t);
               },
               "Cannot load store module {stores}/corner.json: member \"goods_price_regex\" is "
               "missing",
               "Не удаётся загрузить модуль магазина {stores}/corner.json: нет поля "
               "«goods_price_regex»"},
        Report{"a pattern that is not a regular expression",
               [](const TempHome& home) {
                   nlohmann::json m = corner_module();
                   // The bracket is never closed. As JSON this is an ordinary string, so the
                   // module loads and the pattern fails only when a receipt is read with it.
                   m["goods_name_regex"] = "[A-Z";
                   home.add_store("corner.json", m.dump());
               },
               parse_receipt,
               "Cannot parse the receipt with store module {stores}/corner.json: goods_name_regex "
               "is not a valid regular expression: {reason}",
               "Не удаётся разобрать чек модулем магазина {stores}/corner.json: goods_name_regex "
               "— некорректное регулярное выражение: {reason}"},
        Report{"no store module", [](const TempHome&) {}, parse_receipt,
               "No goods found: no line of the text holds a price, a quantity and their sum. No "
               "store module is installed. Put store module files into {stores} and choose "
               "Reload store modules in the sumtrail menu. 2 lines not read: nothing confirms "
               "their numbers (text lines 3, 4)",
               "Позиции не найдены: ни в одной строке текста нет цены, количества и их суммы. Не "
               "установлено ни одного модуля магазина. Положите файлы модулей магазинов в "
               "{stores} и выберите «Перечитать модули магазинов» в меню sumtrail. 2 строки не "
               "прочитаны: их числа ничем не подтверждены (строки текста 3, 4)"},
        Report{"OK before a file was chosen",
               [](const TempHome& home) {
                   write_store(home, corner_shop, "corner.json", "Corner Shop");
               },
               parse_receipt, "Choose a file to export to.", "Выберите файл для экспорта."},
        Report{"a file that is no image chosen as the photo", [](const TempHome&) {},
               [](Language& t) {
                   // Plain text, and Russian at that: the report names the path but must not carry
                   // the content into standard error, which is checked for Cyrillic.
                   return t.choose_photo(t.home_file("receipt.txt", "ИТОГО 225,30\n"));
               },
               "Cannot recognise the text of {home}/receipt.txt: it is not an image that "
               "sumtrail can read",
               "Не удаётся распознать текст {home}/receipt.txt: это не изображение, которое "
               "sumtrail может прочитать"},
        Report{"modules that are no regular files or too large at the start",
               [](const TempHome& home) {
                   // The spaces alone make 1 MB, 1048576 bytes, and the braces bring it to
                   // 1048578, just over the limit. It is still valid JSON, so nothing but its size
                   // can be the reason.
                   home.add_store("a-big.json", "{" + std::string(1024 * 1024, ' ') + "}");
                   ::mkfifo((home.stores() + "/b-fifo.json").c_str(), 0600);
                   // In the second round the link is already there. Taking the error here keeps
                   // create_symlink from throwing; the mkfifo above fails quietly for the same
                   // reason.
                   std::error_code there;
                   fs::create_symlink("/dev/zero", home.stores() + "/c-zero.json", there);
               },
               nullptr,
               "3 store modules cannot be loaded: a-big.json (is larger than 1 MB, more than any "
               "module needs); b-fifo.json (is a named pipe (FIFO), not a regular file); "
               "c-zero.json (is a device, not a regular file)",
               "Не загружаются 3 модуля магазинов: a-big.json (больше 1 МБ — столько не нужно ни "
               "одному модулю); b-fifo.json (это именованный канал (FIFO), а не обычный файл); "
               "c-zero.json (это устройство, а не обычный файл)"},
        Report{"a FIFO chosen as the photo", [](const TempHome&) {},
               [](Language& t) { return t.choose_photo(t.home_fifo("photo.jpg")); },
               "Cannot recognise the text of {home}/photo.jpg: it is a named pipe (FIFO), not a "
               "regular file",
               "Не удаётся распознать текст {home}/photo.jpg: это именованный канал (FIFO), а не "
               "обычный файл"},
        Report{"a photo file larger than any photo", [](const TempHome&) {},
               [](Language& t) {
                   const std::string photo = t.home_file("huge.jpg", "");
                   // 256 MB is 268435456 bytes, so this is one byte too many. Growing the file
                   // this way avoids writing the content, and the limit has to act on the file's
                   // size before anything is read.
                   fs::resize_file(photo, 256 * 1024 * 1024 + 1);
                   return t.choose_photo(photo);
               },
               "Cannot recognise the text of {home}/huge.jpg: it is larger than 256 MB, more than "
               "any photo needs",
               "Не удаётся распознать текст {home}/huge.jpg: файл больше 256 МБ — столько не "
               "нужно ни одному фото"},
        Report{"a JPEG of more scans than any camera writes", [](const TempHome&) {},
               [](Language& t) {
                   // The file has 1001 scans, as the message says, one more than the 1000 that are
                   // read.
                   return t.choose_photo(t.home_file("scans.jpg", progressive_jpeg(64, 48, 1000)));
               },
               "Cannot recognise the text of {home}/scans.jpg: The JPEG image is written in 1001 "
               "scans, more than any camera writes; sumtrail reads up to 1000",
               "Не удаётся распознать текст {home}/scans.jpg: число проходов в изображении JPEG — "
               "1001, больше, чем пишет любая камера, а sumtrail читает не больше 1000"},
        Report{"a photo wider than the engine reads", [](const TempHome&) {},
               [](Language& t) {
                   // Only the header of a PGM image, 40000 wide and 10 high, with no pixels after
                   // it. The width has to be refused from the header alone, or the report would be
                   // about missing data instead.
                   return t.choose_photo(t.home_file("wide.pgm", "P5\n40000 10\n255\n"));
               },
               "Cannot recognise the text of {home}/wide.pgm: The image is 40000 × 10 pixels; "
               "sumtrail reads photos of at most 32767 pixels on a side",
               "Не удаётся распознать текст {home}/wide.pgm: изображение размером 40000 × 10 "
               "пикселей, а sumtrail читает фото не больше 32767 пикселей по стороне"},
        Report{"a paste larger than any receipt", [](const TempHome&) {},
               [](Language& t) { return t.paste(QString(16 * 1024 * 1024 + 1, 'x')); },
               "The text was not pasted: it would make the receipt larger than 16 MB, more than "
               "any receipt needs",
               "Текст не вставлен: чек стал бы больше 16 МБ — столько не нужно ни одному чеку"}),
    [](const auto& info) {
        // GoogleTest takes letters, digits and underscores in the name of a case, so "a FIFO
        // chosen as the photo" becomes "a_FIFO_chosen_as_the_photo". The cast is needed because
        // isalnum is undefined for negative values, which a plain char can have.
        std::string name;
        for (const char* c = info.param.title; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// In Russian even though the window is still English when it comes up, since it is meant for those
// who would rather read Russian.
const QString hint =
    "Интерфейс можно переключить на русский: меню sumtrail → Language / Язык → Русский";

struct HintCase {
    const char* title;
    // The variables a case sets for its start; the ones it does not list stay as they were.
    std::map<std::string, std::optional<std::string>> environment;
    // The language chosen before this start, if any.
    const char* chosen;
    // Whether an earlier start is to have shown the hint already, which the test plays by saving
    // the mark for it.
    bool shown_before;
    // Whether the first start shows the hint. The second one must not in any case.
    bool expected;
};

void PrintTo(const HintCase& c, std::ostream* out) {
    *out << c.title;
}

class Hint : public Language, public testing::WithParamInterface<HintCase> {};

TEST_P(Hint, ComesOnceUnderARussianLocaleUntilALanguageIsChosen) {
    const HintCase& c = GetParam();
    // Set before the window opens and kept until the test ends, so the second start sees the same
    // locale. If the hint is gone then, it is because it was shown and not because the locale
    // changed.
    const ScopedEnvironment environment(c.environment);
    if (c.chosen != nullptr)
        remember_language(c.chosen);
    if (c.shown_before)
        open_settings()->setValue(QStringLiteral("interface/russianHintShown"), true);
    // With one sound module the start has nothing of its own to say, so the status bar holds
    // either the hint or nothing.
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    start();
    EXPECT_EQ(status(), c.expected ? hint : QString());
    EXPECT_EQ(err, "") << "the hint is for the window only";

    // Never twice.
    start();
    EXPECT_EQ(status(), "");
}

// The first variable that is set decides, in the order LC_ALL, LC_MESSAGES, LANG: C in LC_ALL
// hides a Russian LANG, and ru_UA there beats a German LANG. The language has to be exactly "ru",
// with or without a country, so "ru" counts and "rup_RO" does not. A chosen language ends the hint
// even when the choice was English.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hint,
    testing::Values(
        HintCase{"russian LANG", {{"LANG", "ru_RU.UTF-8"}}, nullptr, false, true},
        HintCase{"russian LC_MESSAGES over another LANG",
                 {{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}},
                 nullptr,
                 false,
                 true},
        HintCase{
            "russian LC_ALL over everything",
            {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LC_ALL", "ru_UA.UTF-8"}},
            nullptr,
            false,
            true},
        HintCase{"plain ru", {{"LANG", "ru"}}, nullptr, false, true},
        HintCase{"C in LC_ALL over a russian LANG",
                 {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C"}},
                 nullptr,
                 false,
                 false},
        HintCase{
            "a language that merely starts with ru", {{"LANG", "rup_RO"}}, nullptr, false, false},
        HintCase{"english locale", {{"LANG", "en_US.UTF-8"}}, nullptr, false, false},
        HintCase{"english chosen before", {{"LANG", "ru_RU.UTF-8"}}, "en", false, false},
        HintCase{"already shown", {{"LANG", "ru_RU.UTF-8"}}, nullptr, true, false}),
    [](const auto& info) {
        // The same rule for names as in the cases above: "plain ru" becomes "plain_ru".
        std::string name;
        for (const char* c = info.param.title; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(Language, TheHintGoesBeforeTheStartsOwnMessageAndLeavesWithTheSwitch) {
    const ScopedEnvironment environment(
        std::map<std::string, std::optional<std::string>>{{"LANG", "ru_RU.UTF-8"}});
    // A directory of samples with one module in it, laid out as under an installation prefix. The
    // home has no modules yet, so the start copies the sample and has a message of its own to show
    // beside the hint.
    const std::string samples = home.path() + "/prefix/share/sumtrail/modules/stores";
    fs::create_directories(samples);
    write_file(samples + "/corner.json", corner_module().dump());
    start(QString::fromStdString(samples));
    // Both share the status bar: the hint, a full stop, then the start's message, which is still
    // in English as no language was chosen.
    EXPECT_EQ(status().toStdString(),
              (hint + ". Installed 1 sample store module into ").toStdString() + home.stores());

    // After the switch the hint has served its purpose, so only the start's message is said again,
    // now in Russian.
    russian();
    EXPECT_EQ(status().toStdString(),
              "Установлен 1 образец модуля магазина в папку " + home.stores());
}

// Whether each text of a form shows whole within its widget, as far as the
// widget can be seen in its parent.
void expect_texts_fit(QWidget* form, const std::vector<const char*>& names) {
    // Measures each kind of widget in its own way: a label by its text, a combo box by each of its
    // entries, and buttons and check boxes by the size they ask for.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto* w = form->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr);
        // A widget can reach past its parent's edge, and what lies beyond is not seen. One 80 wide
        // at x = 350 in a parent 400 wide shows only 50.
        const int visible = std::min(w->width(), w->parentWidget()->width() - w->x());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), visible)
                << label->text().toStdString();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // All the entries are measured and not just the current one, as the user may pick a
            // longer one. The style adds the frame and the arrow to the text's width, so the text
            // alone would give too small a number.
            for (int i = 0; i < combo->count(); ++i) {
                QStyleOptionComboBox option;
                option.initFrom(combo);
                const QSize content(combo->fontMetrics().horizontalAdvance(combo->itemText(i)),
                                    combo->fontMetrics().height());
                EXPECT_LE(combo->style()
                              ->sizeFromContents(QStyle::CT_ComboBox, &option, content, combo)
                              .width(),
                          visible)
                    << combo->itemText(i).toStdString();
            }
        } else {
            EXPECT_LE(w->sizeHint().width(), visible)
                << w->property("text").toString().toStdString();
            // A button or check box that grew for its text stays clear of the rest.
            for (QObject* other : w->parentWidget()->children()) {
                // The children may include objects that are no widgets, such as layouts, for which
                // the cast gives null. Widgets that merely touch do not intersect, so they may
                // stand side by side.
                auto* sibling = qobject_cast<QWidget*>(other);
                if (sibling != nullptr && sibling != w) {
                    EXPECT_FALSE(w->geometry().intersects(sibling->geometry()))
                        << sibling->objectName().toStdString();
                }
            }
        }
    }
}

TEST_F(Language, RussianTextsFitTheirWidgets) {
    write_store(home, corner_shop, "corner.json", "Corner Shop");
    start();
    russian();
    // Lets the pending layout and change events run first; otherwise the sizes could still be
    // those from before the switch.
    QApplication::processEvents();
    expect_texts_fit(window.get(), {"storeTypeLabel", "checkTypeLabel", "checkType",
                                    "checkContentLabel", "pathLabel", "chooseImageButton", "label",
                                    "photoModeCheckBox", "parseButton"});
    // The menu bar is laid out by the toolkit; the menu must not be wider than
    // the window.
    EXPECT_LE(widget<QMenu>("menusumtrail")->sizeHint().width(), window->width());

    text_page()->setPlainText(corner_receipt);
    parse([](OutputDialog* d) {
        // The dialog has just been opened, so its layout also has to settle before it is measured.
        QApplication::processEvents();
        expect_texts_fit(d, {"pathLabel", "chooseFileButton", "printHeaderCheckBox",
                             "printTotalCheckBox", "exactProductsCheckBox", "exactNamesCheckBox"});
        // The button box lays out its own buttons, so each is compared with its own width and
        // needs no check against its neighbours.
        for (QAbstractButton* button : d->findChild<QDialogButtonBox*>("buttonBox")->buttons())
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        auto* table = d->findChild<QTableWidget*>("tableWidget");
        // The two columns, position and heading, have to be wide enough for their Russian titles.
        // The vertical header, checked below, holds the row labels, of which "Наименование" is the
        // longest.
        for (int column = 0; column < 2; ++column)
            EXPECT_GE(table->columnWidth(column),
                      table->horizontalHeader()->sectionSizeHint(column))
                << column;
        EXPECT_GE(table->verticalHeader()->width(), table->verticalHeader()->sizeHint().width());
        // Closes the dialog after the checks; parse does not return while it is open.
        cancel(d);
    });
}

} // namespace
