/*
 * Drives the receipt window: receipt text that was typed, pasted or recognised from a photo is
 * read with the chosen store's module or automatically, doubtful lines are painted, and a dialog
 * opens on the goods found. Item i of the store list names entry i of the catalogue, and one more
 * item at the end stands for the automatic reading. Recognition leaves state for the next parse:
 * the QR code's total and date, how the photo was read, and the repair marks. Messages are kept in
 * `status` in translatable form, so that a language switch can say the last one again.
 */
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "check/check.h"
#include "check/receipt_code.h"
#include "check/total_check.h"
#include "gui/app_icon.h"
#include "gui/fit_texts.h"
#include "gui/language.h"
#include "gui/marked_lines.h"
#include "gui/message.h"
#include "gui/photo_chooser.h"
#include "gui/photopane.h"
#include "gui/receipt_editor.h"
#include "gui/recognitiondialog.h"
#include "gui/report.h"
#include "gui/settings.h"
#include "image/recognition.h"
#include "outputdialog.h"
#include "reading/diagnosis.h"
#include "reading/evaluation.h"
#include "reading/receipt_reader.h"
#include "utils/module_directory.h"
#include "utils/receipt_text.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

namespace {

// Written to stderr, untranslated, both when the text to parse is blank and when the reading gives
// no goods; the status bar tells the user which of the two it was.
const char* const no_goods_line =
    "An error has occured. Check was matched incorrectly. Vector sizes are different";

// Said once to a user of a Russian locale, while the interface is English.
const QString russian_hint = QString::fromUtf8(
    "Интерфейс можно переключить на русский: меню sumtrail → Language / Язык → Русский");

// Editor lines of goods lines that do not add up, and the characters that
// the repair of a photo's text changed; the text stays as it is.
const QColor mismatch_colour(255, 224, 224);
const QColor repair_colour(255, 236, 153);
// Goods lines that nothing confirms, as ReceiptResult::lines_to_check lists them; mark_lines gives
// them this colour instead of the mismatch colour.
const QColor unconfirmed_colour(222, 232, 250);

// Keys in the stored settings, written when the box is toggled and when the window closes, and
// read back by the constructor. Under another name the user's stored values would no longer be
// found.
const char* const photo_mode_key = "recognition/photoMode";
const char* const geometry_key = "window/geometry";

// The photo pane opens beside the text where the window gives it this much
// width; the forms keep this much between their widgets and the edges.
const int least_pane_width = 360;
const int form_gap = 10;

// Without a slash rfind returns npos, and npos + 1 wraps round to 0, so the whole name is kept:
// "stores/a.json" gives "a.json", and "a.json" stays as it is.
QString file_name(const std::string& path) {
    return QString::fromStdString(path.substr(path.rfind('/') + 1));
}

QString store_name(const StoreModule& module) {
    return QString::fromStdWString(module.get_name());
}

// Wraps text that has its wording already, such as an exception's message or a formatted sum, so
// that it can be an argument of a translated sentence without being looked up for translation
// itself.
Message plain(const std::string& text) {
    return Message(QString::fromStdString(text));
}

// A bound in bytes; every bound is whole megabytes.
Message size_message(std::uint64_t bytes) {
    return Message::translate("MainWindow", "%1 MB").arg(QString::number(bytes / (1024 * 1024)));
}

// What a file that is no regular file is, in the user's words.
Message file_type_message(FileType type) {
    // There is no default label, so a compiler that checks switches can point out a file type
    // added later; until it gets a case, such a type reads as "a special file".
    switch (type) {
    case FileType::directory:
        return Message::translate("MainWindow", "a directory");
    case FileType::fifo:
        return Message::translate("MainWindow", "a named pipe (FIFO)");
    case FileType::character_device:
    case FileType::block_device:
        return Message::translate("MainWindow", "a device");
    case FileType::socket:
        return Message::translate("MainWindow", "a socket");
    case FileType::regular:
    case FileType::other:
        break;
    }
    return Message::translate("MainWindow", "a special file");
}

// Why a store module file failed to load, in the user's words.
Message problem_message(const ModuleProblem& problem) {
    // The name of the offending member goes into the sentences of the three member kinds; the
    // others do without it.
    const QString member = QString::fromStdString(problem.member);
    switch (problem.kind) {
    case ModuleProblem::Kind::unreadable:
        return Message::translate("MainWindow", "cannot be read: %1").arg(plain(problem.detail));
    case ModuleProblem::Kind::directory:
        return Message::translate("MainWindow", "is a directory, not a module file");
    case ModuleProblem::Kind::not_regular_file:
        return Message::translate("MainWindow", "is %1, not a regular file")
            .arg(file_type_message(problem.file_type));
    case ModuleProblem::Kind::too_large:
        return Message::translate("MainWindow", "is larger than %1, more than any module needs")
            .arg(size_message(problem.limit));
    case ModuleProblem::Kind::not_json:
        return Message::translate("MainWindow", "not valid JSON: %1").arg(plain(problem.detail));
    case ModuleProblem::Kind::not_an_object:
        return Message::translate("MainWindow", "the top-level value is not an object");
    case ModuleProblem::Kind::member_missing:
        return Message::translate("MainWindow", "member \"%1\" is missing").arg(member);
    case ModuleProblem::Kind::member_not_string:
        return Message::translate("MainWindow", "member \"%1\" is not a string").arg(member);
    case ModuleProblem::Kind::member_not_unicode:
        return Message::translate("MainWindow",
                                  "member \"%1\" holds text that is not valid Unicode")
            .arg(member);
    case ModuleProblem::Kind::other:
        break;
    }
    // The kind `other` has no sentence of its own, so the detail is shown as it came, in whatever
    // language it was written.
    return plain(problem.detail);
}

// One wording for a module that does not load, shared by fill_store_list, which goes through the
// whole list, and load_store, which deals with the chosen entry.
Message load_failure(const std::string& path, const Message& problem) {
    return Message::translate("MainWindow", "Cannot load store module %1: %2")
        .arg(QString::fromStdString(path))
        .arg(problem);
}

// The place in a QString (UTF-16) of a place counted in code points, as the
// receipt's wide text counts them.
int utf16_position(const QString& text, std::size_t code_points) {
    // A character beyond the 16-bit range takes two QString places: after one such character and
    // an "a", 2 code points are position 3. The loop ends with the text, so a count that is too
    // large gives the end.
    int position = 0;
    for (std::size_t i = 0; i < code_points && position < text.size(); ++i)
        position += text.at(position).isHighSurrogate() ? 2 : 1;
    // An unpaired high surrogate as the last character would step one past the end; the smaller of
    // the two keeps the position valid for a text cursor.
    return std::min(position, static_cast<int>(text.size()));
}

// Why a pattern of the module failed on the receipt, naming the member.
Message pattern_failure(const std::exception& e) {
    // pattern_problem gives a value only when the exception stems from a pattern; any other
    // exception is told in its own words.
    if (const std::optional<PatternProblem> problem = pattern_problem(e))
        return Message::translate("MainWindow", "%1 is not a valid regular expression: %2")
            .arg(plain(problem->member))
            .arg(plain(problem->reason));
    return plain(e.what());
}

// Why a photo's file could not be read, in the user's words.
Message file_failure(const FileProblem& problem) {
    // The system words this reason from the saved error number. It is used for the two kinds where
    // opening or reading failed, and the other two ignore it.
    const Message reason = plain(std::strerror(problem.error_number));
    switch (problem.kind) {
    case FileProblem::Kind::cannot_open:
        return Message::translate("MainWindow", "it cannot be opened: %1").arg(reason);
    case FileProblem::Kind::cannot_read:
        return Message::translate("MainWindow", "it cannot be read: %1").arg(reason);
    case FileProblem::Kind::not_regular_file:
        return Message::translate("MainWindow", "it is %1, not a regular file")
            .arg(file_type_message(problem.type));
    case FileProblem::Kind::too_large:
        break;
    }
    // Reached by too_large, which leaves the switch with break, so that each path through the
    // function returns a message.
    return Message::translate("MainWindow", "it is larger than %1, more than any photo needs")
        .arg(size_message(problem.limit));
}

// An image the library refused as too large: by its pixels, by a side, or,
// where a decoder refused it, by a size not known.
Message too_large(const RecognitionFailure& failure) {
    const QString pixels = QString::number(failure.limit_pixels / 1'000'000);
    // A side of 0 means that the size is not known. This test has to stay ahead of the next one,
    // which divides by the width.
    if (failure.width == 0 || failure.height == 0)
        return Message::translate("MainWindow", "The image is larger than sumtrail reads: photos "
                                                "of up to %1 megapixels and %2 pixels on a side")
            .arg(pixels)
            .arg(QString::number(failure.limit_side));
    // Divides rather than multiplies, so that two huge sides cannot overflow. With a limit of
    // 100,000,000 pixels, an image of 20,000 × 15,000 gives 100,000,000 / 20,000 = 5,000, and
    // 15,000 is more, so the pixels are too many. When they are not, the image was refused for the
    // length of a side.
    const bool too_many_pixels = failure.height > failure.limit_pixels / failure.width;
    if (!too_many_pixels)
        return Message::translate("MainWindow", "The image is %1 × %2 pixels; sumtrail reads "
                                                "photos of at most %3 pixels on a side")
            .arg(QString::number(failure.width))
            .arg(QString::number(failure.height))
            .arg(QString::number(failure.limit_side));
    return Message::translate(
               "MainWindow",
               "The image is %1 × %2 pixels; sumtrail reads photos of up to %3 megapixels")
        .arg(QString::number(failure.width))
        .arg(QString::number(failure.height))
        .arg(pixels);
}

// Why recognition failed, in the user's language where the library says
// what kind of failure it was.
Message recognition_failure(const RecognitionOutcome& outcome) {
    const RecognitionFailure& failure = outcome.failure;
    // Kinds with a case get a translated sentence built from the numbers in the failure; `other`
    // leaves the switch and falls back on the library's own message.
    switch (failure.kind) {
    case RecognitionFailure::Kind::not_an_image:
        return Message::translate("MainWindow", "it is not an image that sumtrail can read");
    case RecognitionFailure::Kind::too_large:
        return too_large(failure);
    case RecognitionFailure::Kind::file:
        return file_failure(failure.file);
    case RecognitionFailure::Kind::too_many_scans:
        return Message::translate("MainWindow", "The JPEG image is written in %1 scans, more "
                                                "than any camera writes; sumtrail reads up to %2")
            .arg(QString::number(failure.scans))
            .arg(QString::number(failure.limit));
    case RecognitionFailure::Kind::timed_out:
        return Message::translate("MainWindow",
                                  "reading the photo took longer than %1 s; it was stopped")
            .arg(QString::number(failure.seconds));
    case RecognitionFailure::Kind::out_of_memory:
        return Message::translate("MainWindow", "there is not enough memory to read it");
    case RecognitionFailure::Kind::other:
        break;
    }
    return plain(outcome.message);
}

// How well another store reads a receipt, in the user's words.
Message describe_reading(const Suggestion& s) {
    const int n = static_cast<int>(s.goods);
    // The most telling fact wins: a known total first, then sums that all add up, and the bare
    // number of goods lines when neither is known.
    if (s.total_kopecks)
        return Message::translate("MainWindow", "%n goods line(s) that add up to %1", nullptr, n)
            .arg(plain(format_kopecks(*s.total_kopecks)));
    if (s.lines_add_up)
        return Message::translate("MainWindow", "%n goods line(s) whose sums all add up", nullptr,
                                  n);
    return Message::translate("MainWindow", "%n goods line(s)", nullptr, n);
}

// Used for the list item and for the advice to pick it, so the name in the sentence is the one the
// user finds in the list.
Message automatic_store_name() {
    return Message::translate("MainWindow", "Any receipt (automatic)");
}

// What the patterns found in a receipt that gave no goods.
Message describe_no_goods(const StoreModule& module, const ReceiptReading& r) {
    // All three counts are given because a difference shows which pattern to look at: 5 names, 5
    // prices and 4 quantities point to the quantity pattern. A start or end pattern without a
    // match is told as well, since it changes the part of the text that was searched.
    std::vector<Message> sentences = {
        Message::translate("MainWindow",
                           "No goods found: «%1» found %2, %3 and %4 between its start and end; a "
                           "store module needs one of each per goods line")
            .arg(store_name(module))
            .arg(Message::translate("MainWindow", "%n name(s)", nullptr, int(r.names.size())))
            .arg(Message::translate("MainWindow", "%n price(s)", nullptr, int(r.prices.size())))
            .arg(Message::translate("MainWindow", "%n quantity(ies)", nullptr,
                                    int(r.quantities.size())))};
    if (!r.body.start_found)
        sentences.push_back(Message::translate(
            "MainWindow",
            "Its start pattern found nothing, so the body starts at the top of the text"));
    if (!r.body.end_found)
        sentences.push_back(Message::translate(
            "MainWindow",
            "Its end pattern found nothing, so the body runs to the end of the text"));
    return Message::join(sentences, QStringLiteral(". "));
}

// Menu entries without a status tip send an empty one while the pointer is
// over them, which would wipe what the last action said.
class KeepStatusMessage : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true ends the event here, before the window handles it and empties the bar. Tips
    // that do hold text go on to the window as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StatusTip &&
            static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Takes the samples from the folder installed with the program; the constructor below accepts any
// other folder.
MainWindow::MainWindow(QWidget* parent)
    : MainWindow(parent, installed_sample_folder()) {}

// The order of the steps counts: translations before the form, the form's measures before anything
// resizes it, the photo pane before the first layout, and the store list last, when the widgets
// that its messages and signals touch are ready.
MainWindow::MainWindow(QWidget* parent, const QString& sample_folder)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , sample_folder(sample_folder)
    , language(remembered_language()) {
    // The translators have to be in place before setupUi, which looks up the widgets' texts while
    // it creates them.
    install_language(language);
    ui->setupUi(this);
    // The measures of the form as designed, taken while nothing has moved yet. lay_out works out
    // the extra room against them, so taking them after restoreGeometry would make an enlarged
    // window count as the design.
    form_size = size();
    form_pages = ui->inputHolder->geometry();
    form_parse_bottom = ui->parseButton->y() + ui->parseButton->height();
    // Says how each widget shares in the room beyond the designed form; nothing moves until
    // lay_out calls growth.place.
    growth.add(ui->inputHolder, FormGrowth::grow_wide | FormGrowth::grow_tall);
    growth.add(ui->checkContent, FormGrowth::grow_wide | FormGrowth::grow_tall);
    growth.add(ui->pathLabel, FormGrowth::grow_wide);
    growth.add(ui->checkContentFromImage, FormGrowth::grow_wide | FormGrowth::grow_tall);
    growth.add(ui->photoModeCheckBox, FormGrowth::grow_wide | FormGrowth::follow_bottom);
    growth.add(ui->parseButton, FormGrowth::follow_bottom);
    fit_to_texts({ui->chooseImageButton, ui->parseButton});
    // Added to the window itself, so that F8 works while the pane is hidden, and also handed to
    // the photo pane, which is why it is created before the pane.
    next_marked_action = new QAction(this);
    next_marked_action->setObjectName(QStringLiteral("nextMarkedLineAction"));
    next_marked_action->setShortcut(Qt::Key_F8);
    addAction(next_marked_action);
    connect(next_marked_action, &QAction::triggered, this, &MainWindow::go_to_next_marked_line);
    name_actions();
    // lay_out uses the pane at each resize, so it has to exist before the window gets its first
    // resize event. It starts hidden, and lay_out shows it once there is a photo and enough width.
    photo_pane = new PhotoPane(ui->checkContentFromImage, next_marked_action, ui->centralwidget);
    photo_pane->hide();
    auto* languages = new QActionGroup(this);
    languages->addAction(ui->englishAction);
    languages->addAction(ui->russianAction);
    (language == QLatin1String("ru") ? ui->russianAction : ui->englishAction)->setChecked(true);
    // The filter sees the window's events before the window does. As the window's child it is
    // deleted with it.
    installEventFilter(new KeepStatusMessage(this));
    for (ReceiptEditor* editor : {ui->checkContent, ui->checkContentFromImage})
        connect(editor, &ReceiptEditor::insertionRefused, this, [this] {
            report(Message::translate("MainWindow", "The text was not pasted: it would make the "
                                                    "receipt larger than %1, more than any "
                                                    "receipt needs")
                       .arg(size_message(max_receipt_text_bytes)));
        });
    {
        // Without the blocker, ticking the box here would run on_photoModeCheckBox_toggled and
        // write back the value just read.
        const QSignalBlocker quiet(ui->photoModeCheckBox);
        ui->photoModeCheckBox->setChecked(open_settings()->value(photo_mode_key, false).toBool());
    }
    // On a first start nothing is stored; an empty byte array makes restoreGeometry return false
    // and leaves the window at its designed size.
    restoreGeometry(open_settings()->value(geometry_key).toByteArray());
    setWindowIcon(app_icon());
    // Dialogs take the application's icon.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(windowIcon());
    setupStoresList();
    // Before the start's own message, which would hide it when it is long;
    // once the language is switched the message is said again without it.
    if (take_russian_hint()) {
        // Shown through display_status, which leaves `status` alone; that is why the hint is gone
        // when retranslate repeats the message.
        const QString said = statusBar()->currentMessage();
        display_status(said.isEmpty() ? russian_hint : russian_hint + QStringLiteral(". ") + said);
    }
}

// Defined here, where ui_mainwindow.h makes Ui::MainWindow a complete type, as unique_ptr needs
// that to delete the form.
MainWindow::~MainWindow() = default;

// Relative to the program's own folder, so an installation can stand under any prefix: a program
// in /usr/bin gives /usr/share/sumtrail/modules/stores.
QString MainWindow::installed_sample_folder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/sumtrail/modules/stores"));
}

// Changes what is shown but not `status`, so text shown by this call alone is not repeated after a
// language switch.
void MainWindow::display_status(const QString& text) {
    statusBar()->showMessage(text);
    fit_status_tip();
}

void MainWindow::fit_status_tip() {
    const QString text = statusBar()->currentMessage();
    // A message wider than the bar less 24 pixels gets a tooltip with the full text. A shorter one
    // sets an empty tooltip, or the one of an earlier long message would stay.
    const int room = statusBar()->width() - 24;
    statusBar()->setToolTip(statusBar()->fontMetrics().horizontalAdvance(text) > room ? text
                                                                                      : QString());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The photo pane can open or close with the width, and a message that fitted before may now be
    // cut off, so both are worked out again.
    lay_out();
    fit_status_tip();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Read back by the constructor at the next start. Quit in the menu calls close(), so it passes
    // through here as well.
    open_settings()->setValue(geometry_key, saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::lay_out() {
    // The room beyond the designed form, cut off at 0 in each direction, so a window smaller than
    // the design lays the form out at its designed size.
    const QSize room = (size() - form_size).expandedTo(QSize(0, 0));
    // Beside the pages the pane has the room the form leaves there and half
    // the room to the right; it goes down as far as the Parse button.
    const int left = form_pages.x() + form_pages.width() + room.width() / 2 + form_gap;
    // Say the form is 800 wide with pages from 10 to 510, and the window is 1200 wide: the room is
    // 400, left is 510 + 200 + 10 = 720 and the pane gets 1200 - 10 - 720 = 470, enough to open.
    // Its top is at form_gap, hence the height less one gap to end level with the Parse button.
    const QRect pane(left, form_gap, form_size.width() + room.width() - form_gap - left,
                     form_parse_bottom + room.height() - form_gap);
    // Three conditions at once: the photo page is in front, a photo is there to show, and the pane
    // would not be too narrow to be of use.
    const bool pane_open = ui->checkType->currentIndex() == 1 && !photo_pane->is_empty() &&
                           pane.width() >= least_pane_width;
    // With the pane open the widgets may take only half of the extra width, the same half that
    // `left` was moved by; with all of it they would run under the pane.
    growth.place(pane_open ? QSize(room.width() / 2, room.height()) : room);
    photo_pane->setGeometry(pane);
    photo_pane->setVisible(pane_open);
}

void MainWindow::show_photo(const QString& path, std::vector<LineBox> places_by_text_line) {
    // The pane has to hold the photo before lay_out runs, because an empty pane is kept hidden.
    photo_pane->show_photo(path, std::move(places_by_text_line));
    lay_out();
}

void MainWindow::go_to_next_marked_line() {
    QPlainTextEdit* editor =
        ui->checkType->currentIndex() == 1 ? ui->checkContentFromImage : ui->checkContent;
    // The leading :: calls the free function of the same name; without it the name would mean this
    // method. The focus moves to the editor only when the call reports success.
    if (::go_to_next_marked_line(*editor))
        editor->setFocus();
}

// Empties the kept message together with the bar, so that no stale message is said again. The
// tooltip was set separately and does not go with the bar's text.
void MainWindow::clear_status() {
    status = Message();
    statusBar()->clearMessage();
    statusBar()->setToolTip(QString());
}

// For failures, whose shown text comes from report_line; tell is for other messages. Both replace
// `status`, so a message that should add to the previous one has to join it in first, as
// show_receipt_code does.
void MainWindow::report(const Message& message) {
    status = message;
    display_status(report_line(message));
}

void MainWindow::tell(const Message& message) {
    status = message;
    // simplified() turns line breaks and runs of spaces into single spaces, as the bar has one
    // line.
    display_status(message.translated().simplified());
}

void MainWindow::setupStoresList() {
    // Starts from a parser without a module, so that a list that cannot be filled leaves none from
    // before in use.
    parser = Parser();
    clear_status();
    // fill_store_list has already reported why it failed, and a summary would replace that report.
    if (!fill_store_list())
        return;
    // The first store is the one in use, as soon as it is listed; its failure
    // is said once in the summary with the others.
    if (!catalogue.empty())
        load_store(0, true);
    // Empty when no sample was installed, all files load and there is at least one store; the bar
    // then stays blank.
    const Message summary = store_list_summary();
    if (!summary.isEmpty())
        tell(summary);
}

// A module that does not load has no store name to offer, so its file name stands in and tells the
// user which file is meant.
Message MainWindow::store_item(const StoreCatalogue::Entry& entry) {
    if (entry.loads())
        return Message(QString::fromStdWString(entry.name));
    return Message::translate("MainWindow", "%1 (cannot be loaded)").arg(file_name(entry.path));
}

// Returns false when the modules could not be listed. The catalogue is then empty and the list
// holds the automatic item alone, at index 0, so automatic_chosen still gives the right answer.
bool MainWindow::fill_store_list() {
    // The first item added to an empty list becomes the current one and would signal a change,
    // which would load a store while the list is only half filled.
    const QSignalBlocker quiet(ui->storeType);
    bool listed = true;
    try {
        catalogue = StoreCatalogue::of_user(sample_folder.toStdString());
    } catch (const SampleInstallFailed& e) {
        catalogue = StoreCatalogue();
        listed = false;
        report(
            Message::translate("MainWindow", "Cannot install the sample store modules from %1: %2")
                .arg(sample_folder)
                .arg(plain(e.what())));
    } catch (const std::exception& e) {
        catalogue = StoreCatalogue();
        listed = false;
        report(Message::translate("MainWindow", "Cannot list the store modules: %1")
                   .arg(plain(e.what())));
    }
    // Every entry gets an item, loadable or not, so that item i keeps naming
    // entry i of the catalogue.
    for (const StoreCatalogue::Entry& entry : catalogue.entries()) {
        ui->storeType->addItem(store_item(entry).translated());
        if (!entry.loads())
            report_line(load_failure(entry.path, problem_message(*entry.problem)));
    }
    // Always there, after the modules, so that the first item stays the
    // first module; also where no module can be listed.
    ui->storeType->addItem(automatic_store_name().translated());
    return listed;
}

// With three modules, items 0 to 2 are theirs and item 3 is the automatic one. No selection is -1
// and is ruled out first, before the cast would turn it into a huge number. The answer holds only
// while list and catalogue belong together.
bool MainWindow::automatic_chosen() const {
    return ui->storeType->currentIndex() >= 0 &&
           static_cast<std::size_t>(ui->storeType->currentIndex()) == catalogue.entries().size();
}

// Gathers what is worth saying about the list: samples newly installed, files that do not load
// with their reasons, and advice when there is no module. With none of these the message is empty,
// and setupStoresList tests for that.
Message MainWindow::store_list_summary() const {
    std::vector<Message> parts;
    if (catalogue.installed_samples() > 0)
        parts.push_back(Message::translate("MainWindow",
                                           "Installed %n sample store module(s) into %1", nullptr,
                                           int(catalogue.installed_samples()))
                            .arg(plain(catalogue.folder())));
    std::vector<Message> files;
    for (const StoreCatalogue::Entry& entry : catalogue.entries()) {
        if (!entry.loads())
            files.push_back(Message(QStringLiteral("%1 (%2)"))
                                .arg(file_name(entry.path))
                                .arg(problem_message(*entry.problem)));
    }
    if (!files.empty())
        parts.push_back(Message::translate("MainWindow", "%n store module(s) cannot be loaded: %1",
                                           nullptr, int(files.size()))
                            .arg(Message::join(files, QStringLiteral("; "))));
    // Without a folder there is no place to tell the user to put the files, so the advice is left
    // out.
    if (catalogue.empty() && !catalogue.folder().empty())
        parts.push_back(no_store_module(catalogue.folder()));
    return Message::join(parts, QStringLiteral(". "));
}

Message MainWindow::no_store_module(const std::string& directory) {
    return Message::translate("MainWindow",
                              "No store module is installed. Put store module files into %1 and "
                              "choose Reload store modules in the sumtrail menu")
        .arg(plain(directory));
}

// setupUi connects the slots named on_<object>_<signal> by their names, so renaming a widget or
// such a method cuts the connection without an error from the compiler. The layout follows because
// the photo pane belongs to page 1 only.
void MainWindow::on_checkType_currentIndexChanged(int index) {
    ui->inputHolder->setCurrentIndex(index);
    lay_out();
}

// Makes the module of entry `index` the parser's own and returns whether that worked. With
// `quietly` set the bar is left alone, for callers that name the failing modules in a summary of
// their own.
bool MainWindow::load_store(int index, bool quietly) {
    if (catalogue.empty()) {
        if (!quietly)
            report(no_store_module(catalogue.folder().empty()
                                       ? module_directory(store_modules_literal)
                                       : catalogue.folder()));
        return false;
    }
    std::string path;
    try {
        // No selection, -1, is taken as the first entry.
        path = catalogue.path_of(static_cast<std::size_t>(std::max(index, 0)));
    } catch (const StoreListChanged&) {
        // path_of throws this when the directory no longer agrees with the catalogue. Going on
        // could load another store than the one the item names, so the user is asked to reload the
        // list.
        if (!quietly)
            report(Message::translate("MainWindow",
                                      "The store module directory has changed. Choose Reload "
                                      "store modules in the sumtrail menu to refresh the store "
                                      "list"));
        return false;
    } catch (const std::exception& e) {
        if (!quietly)
            report(Message::translate("MainWindow", "Cannot list the store modules: %1")
                       .arg(plain(e.what())));
        return false;
    }
    try {
        parser.set_module(path);
        return true;
    } catch (const std::exception& e) {
        // The exception is sorted into a ModuleProblem first, so that the reason has the same
        // wording here as in the summary of the list.
        if (!quietly)
            report(load_failure(path, problem_message(module_problem(e))));
        return false;
    }
}

void MainWindow::on_storeType_currentIndexChanged(int index) {
    clear_status();
    // There is no module to load for this item, and its index lies past the last entry, so
    // load_store must not be asked for it.
    if (automatic_chosen()) {
        tell(Message::translate("MainWindow",
                                "Any receipt is read automatically: its goods lines are found by "
                                "their own arithmetic, whatever its layout"));
        return;
    }
    if (load_store(index, false))
        tell(Message::translate("MainWindow", "Store «%1» (%2) is ready")
                 .arg(store_name(parser.get_module()))
                 .arg(file_name(parser.get_module().get_path())));
}

// Reads the text of the page in front: sets the store's module, turns blank text away, reads the
// receipt, says what was found while painting the doubtful lines, and opens the dialog only when
// there are goods. Each early return leaves its reason on the status bar.
void MainWindow::on_parseButton_clicked() {
    clear_status();
    // Marks from an earlier parse go before anything can return early. The repair marks belong to
    // the photo's text rather than to a parse, so they are put back.
    ui->checkContent->setExtraSelections({});
    ui->checkContentFromImage->setExtraSelections(repair_marks);

    const bool image_page = ui->checkType->currentIndex() == 1;
    QPlainTextEdit* editor = image_page ? ui->checkContentFromImage : ui->checkContent;
    const QString text = editor->toPlainText();
    const std::wstring check_plaintext = text.toStdWString();

    const int index = ui->storeType->currentIndex();
    const bool automatic = automatic_chosen();
    // The module is set anew for each parse. A failure has been reported by load_store by then, so
    // returning is enough.
    if (!automatic && !load_store(index, false))
        return;
    const StoreModule& module = parser.get_module();
    // Blank text has three causes, each with its own advice: nothing typed in, no photo recognised
    // so far, or a photo in which no text was found.
    if (text.trimmed().isEmpty()) {
        std::cerr << no_goods_line << std::endl;
        if (!image_page)
            tell(Message::translate(
                "MainWindow",
                "There is no text to parse: paste or type the receipt into Check content"));
        else if (!photo_recognised)
            tell(Message::translate(
                "MainWindow",
                "No photo recognised yet: press Choose and pick a photo of the receipt"));
        else
            tell(Message::translate("MainWindow",
                                    "There is no text to parse: nothing was recognised in the "
                                    "photo. Choose a sharper photo, or type the receipt in"));
        return;
    }

    ReceiptResult result;
    try {
        // Text that receipt photo mode recognised is read line by line, so
        // that a misread line costs that line only.
        const bool photo_mode = image_page && photo_recognised && !photo_read_plainly &&
                                ui->photoModeCheckBox->isChecked();
        // The total from the QR code goes along for the photo page only, since it says nothing
        // about text typed on the other page. The other stores are loaded only when a store is
        // chosen; the automatic reading takes none.
        result = read_receipt_text(
            {check_plaintext, image_page ? photo_total : std::nullopt, photo_mode,
             image_page && photo_recognised},
            automatic
                ? StoreChoice::automatic()
                : StoreChoice::one(module, catalogue.load_others(static_cast<std::size_t>(index))));
    } catch (const std::exception& e) {
        report(Message::translate("MainWindow", "Cannot parse the receipt with store module %1: %2")
                   .arg(plain(module.get_path()))
                   .arg(pattern_failure(e)));
        return;
    }

    std::vector<Message> parts;
    Message better;
    // `better` stays empty when no other way of reading is suggested, and the wording for a
    // receipt without goods depends on that.
    if (result.suggestion && result.suggestion->kind == Suggestion::Kind::module)
        better =
            Message::translate("MainWindow", "This receipt reads with «%1»: %2 — pick it in Store")
                .arg(QString::fromStdWString(result.suggestion->name))
                .arg(describe_reading(*result.suggestion));
    else if (result.suggestion)
        better = Message::translate("MainWindow",
                                    "This receipt reads automatically: %1 — pick «%2» in Store")
                     .arg(describe_reading(*result.suggestion))
                     .arg(automatic_store_name());
    if (!result.has_goods()) {
        std::cerr << no_goods_line << std::endl;
        // Where another store reads the receipt, that is what the user needs
        // to know; the pattern counts are for the module's author.
        // A photo read plainly rarely gives goods: what to do about it
        // comes first.
        if (better.isEmpty() && image_page && photo_read_plainly)
            parts.push_back(Message::translate("MainWindow",
                                               "Receipt photo mode reads receipt photos better: "
                                               "tick it and choose the photo again"));
        // The automatic reading has no patterns whose matches could be counted, so it gets a
        // sentence of its own.
        if (automatic) {
            parts.push_back(Message::translate(
                "MainWindow", "No goods found: no line of the text holds a price, a quantity and "
                              "their sum"));
            if (catalogue.empty() && !catalogue.folder().empty())
                parts.push_back(no_store_module(catalogue.folder()));
        } else
            parts.push_back(better.isEmpty()
                                ? describe_no_goods(module, result.evaluation.reading)
                                : Message::translate("MainWindow", "No goods found with «%1»")
                                      .arg(store_name(module)));
        // Called without goods too, because lines that were not read can still be painted and
        // named.
        parts.push_back(mark_lines(result));
    } else {
        if (automatic)
            parts.push_back(Message::translate("MainWindow", "%n goods line(s) read automatically",
                                               nullptr, int(result.lines.size())));
        else
            parts.push_back(Message::translate("MainWindow", "%n goods line(s) parsed with «%1»",
                                               nullptr, int(result.lines.size()))
                                .arg(store_name(module)));
        // Said only when lines were added to the module's own; the count is part of the number in
        // the sentence before, not in addition to it.
        if (result.lines_read_automatically > 0)
            parts.push_back(Message::translate("MainWindow",
                                               "%n of them read automatically where the store "
                                               "module's patterns did not match",
                                               nullptr, int(result.lines_read_automatically)));
        parts.push_back(mark_lines(result));
        for (const ReadingNote& note : result.evaluation.notes)
            parts.push_back(
                Message::translate("MainWindow", "The store module could not read a number (%1)")
                    .arg(plain("in " + note.member + ": " + note.reason)));
    }
    parts.push_back(better);
    if (text.contains(QChar(0xFFFD)))
        parts.push_back(Message::translate(
            "MainWindow", "The text holds characters that could not be read (shown as �); it may "
                          "have been copied from a file in another encoding"));
    // Said before the dialog opens, since exec() returns only after it has closed. A receipt
    // without goods ends here and gets no dialog.
    tell(Message::join(parts, QStringLiteral(". ")));
    if (!result.has_goods())
        return;

    // Declared before the dialog, because locals are destroyed in reverse order and the check has
    // to outlive the dialog that refers to it.
    Check check = result.check();
    // The dialog refers to this receipt, so it goes with it. Shown before
    // exec(), it would stay modeless and leave Parse pressable while it is
    // open on this receipt.
    OutputDialog d(this, check);
    d.set_receipt_total(result.receipt_total_kopecks);
    d.set_line_check(result.evaluation.lines);
    d.set_discount(result.discount_kopecks);
    // A store module's plain reading says what it always said; the others
    // say how their lines are confirmed.
    if (result.reader != ReceiptResult::Reader::module)
        d.set_confirmations(result.confirmed(), result.confirmed_by_total(),
                            result.confirmed_by_nothing());
    d.set_unread(result.unread.size());
    // The date from the QR code counts for the photo page only, like the total; for typed text no
    // photo date is passed.
    d.set_receipt_date(receipt_date(check_plaintext, image_page ? photo_date : std::nullopt));
    d.setModal(true);
    d.show();
    // A dialog closed without being accepted leaves the summary of the parse on the bar.
    if (d.exec() == QDialog::Accepted)
        tell(d.saved_message());
}

// Paints the lines that do not add up, those that nothing confirms and those not read, and returns
// a sentence for each group that is not empty. The editor's earlier marks are replaced as a whole,
// so all groups are collected in one list first.
Message MainWindow::mark_lines(const ReceiptResult& result) {
    QPlainTextEdit* editor =
        ui->checkType->currentIndex() == 1 ? ui->checkContentFromImage : ui->checkContent;
    QList<QTextEdit::ExtraSelection> marks;
    // Paints text lines [first, last] and names them as the user counts them.
    const auto paint = [&](std::size_t first, std::size_t last,
                           const QColor& colour = mismatch_colour) {
        const QTextBlock top = editor->document()->findBlockByNumber(int(first));
        const QTextBlock bottom = editor->document()->findBlockByNumber(int(last));
        // Blocks past the end of the document are invalid and have the number -1, so a range whose
        // last line does not exist paints nothing.
        for (QTextBlock b = top; b.isValid() && b.blockNumber() <= bottom.blockNumber();
             b = b.next()) {
            QTextEdit::ExtraSelection mark;
            mark.format.setBackground(colour);
            // Colours the line across the full width of the editor; a cursor without a selection
            // is enough for that.
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(b);
            marks << mark;
        }
        return first == last ? QString::number(first + 1)
                             : QStringLiteral("%1–%2").arg(first + 1).arg(last + 1);
    };

    std::vector<Message> said;
    const std::vector<LineMismatch>& mismatches = result.evaluation.lines.mismatches();
    if (!mismatches.empty()) {
        QStringList lines;
        // A mismatch names its goods line by index, and the goods line knows its text lines, of
        // which there may be several.
        for (const LineMismatch& m : mismatches)
            lines << paint(result.lines[m.index].first_line, result.lines[m.index].last_line);
        said.push_back(
            Message::translate("MainWindow",
                               "%n goods line(s) do not add up to the printed sum (text lines %1)",
                               nullptr, int(mismatches.size()))
                .arg(lines.join(QStringLiteral(", "))));
    }
    if (const std::vector<const GoodsLine*> check = result.lines_to_check(); !check.empty()) {
        QStringList lines;
        for (const GoodsLine* line : check)
            lines << paint(line->first_line, line->last_line, unconfirmed_colour);
        said.push_back(Message::translate("MainWindow",
                                          "%n goods line(s) confirmed by nothing: check their "
                                          "numbers against the receipt (text lines %1)",
                                          nullptr, int(lines.size()))
                           .arg(lines.join(QStringLiteral(", "))));
    }
    if (!result.unread.empty()) {
        QStringList lines;
        for (const UnreadLine& unread : result.unread)
            lines << paint(unread.line, unread.line);
        said.push_back(Message::translate("MainWindow",
                                          "%n line(s) not read: nothing confirms their numbers "
                                          "(text lines %1)",
                                          nullptr, int(result.unread.size()))
                           .arg(lines.join(QStringLiteral(", "))));
    }
    // The lines come under the repair's marks, which stay visible on them.
    editor->setExtraSelections(marks + (editor == ui->checkContentFromImage
                                            ? repair_marks
                                            : QList<QTextEdit::ExtraSelection>()));
    return Message::join(said, QStringLiteral(". "));
}

// Runs the recognition behind a progress dialog and changes the photo page only after it has
// succeeded. The new text, label, photo and marks are then set in one go, and the QR code comes
// last.
void MainWindow::on_chooseImageButton_clicked() {
    const QString filename = choose_photo(this);
    // A cancelled chooser leaves the label and the user's corrected text alone.
    if (filename.isEmpty())
        return;

    clear_status();
    const std::string path = filename.toStdString();
    std::cout << path << std::endl;
    const QString name = QFileInfo(filename).fileName();
    const bool photo_mode = ui->photoModeCheckBox->isChecked();
    // Photo mode reads the photo the way the chosen store's module reads it
    // best; without a store it takes the plain reading.
    std::string module;
    // The automatic item lies past the last entry, so it fails this test and leaves `module`
    // empty.
    if (photo_mode && ui->storeType->currentIndex() >= 0 &&
        static_cast<std::size_t>(ui->storeType->currentIndex()) < catalogue.entries().size())
        module = catalogue.entries()[static_cast<std::size_t>(ui->storeType->currentIndex())].path;

    // Filled by the work below through references and looked at only after dialog.run has
    // returned.
    RecognitionOutcome recognised;
    PhotoOutcome photo;
    QrCodeOutcome code;
    std::string unavailable;
    RecognitionDialog dialog(this, tr("Recognising the text of %1…").arg(name));
    // The recognition runs on another thread than the window, so the work touches no widget: path,
    // module and mode were read beforehand. Exceptions are caught inside and kept as text, to be
    // reported once the dialog is done.
    const bool completed = dialog.run([&](RecognitionProgress& progress) {
        try {
            const RecognitionApi& api = Recognition::api();
            if (photo_mode) {
                photo = api.recognise_photo(path, module, &progress, false);
                // Copied into the same variables that the plain reading fills, so that the checks
                // below serve both modes.
                recognised.status = photo.status;
                recognised.text = photo.repaired_text;
                recognised.message = photo.message;
                recognised.failure = photo.failure;
                // In photo mode the code comes with the reading and there is no separate search
                // that could fail, so only a code or its absence is passed on.
                code.ok = true;
                code.code = photo.qr_code;
            } else {
                recognised = api.recognise_text(path, &progress);
                code = recognised.code;
            }
        } catch (const std::exception& e) {
            unavailable = e.what();
        }
    });

    // Cancelled or failed, the label and the editor keep the photo they show.
    if (!completed || recognised.status == RecognitionStatus::cancelled) {
        tell(Message::translate("MainWindow", "Recognition of %1 cancelled; the text is as it was")
                 .arg(name));
        return;
    }
    // An exception leaves `recognised` without a result, so this has to be told before its status
    // is taken for a recognition failure.
    if (!unavailable.empty()) {
        report(plain(unavailable));
        return;
    }
    if (recognised.status != RecognitionStatus::ok) {
        report(Message::translate("MainWindow", "Cannot recognise the text of %1: %2")
                   .arg(filename)
                   .arg(recognition_failure(recognised)));
        return;
    }

    // What was said of the previous photo, its QR code included, is stale.
    photo_total.reset();
    // Both are cleared up front because show_receipt_code sets them only for a code it can parse;
    // otherwise the next parse would use the total and date of another receipt.
    photo_date.reset();
    photo_recognised = true;
    photo_read_plainly = !photo_mode;
    photo_path = filename;
    ui->pathLabel->setText(tr("Path to image: ") + photo_path);
    // A long path runs past the label; the tooltip shows it whole.
    ui->pathLabel->setToolTip(photo_path);
    const QString text = QString::fromStdString(recognised.text);
    ui->checkContentFromImage->setPlainText(text);
    std::vector<LineBox> places;
    // A plain reading leaves text_lines empty, so the pane then gets the photo without places of
    // lines.
    for (const LinePlace& line : photo.text_lines)
        places.push_back({line.left, line.top, line.width, line.height});
    show_photo(photo_path, std::move(places));
    // The old marks point into text that has just been replaced, and mark_repairs appends to this
    // list, so it has to be empty first.
    repair_marks.clear();
    // Blank lines do not count: "a", an empty line and "b" make two.
    const int lines = text.split('\n', Qt::SkipEmptyParts).size();
    if (!photo_mode) {
        ui->checkContentFromImage->setExtraSelections({});
        tell(Message::translate("MainWindow", "Recognised %n line(s) from %1", nullptr, lines)
                 .arg(name));
    } else {
        mark_repairs(text, photo.changed);
        const int repaired = static_cast<int>(photo.numbers_repaired);
        std::vector<Message> parts{
            Message::translate("MainWindow", "Recognised %n line(s) from %1 in receipt photo mode",
                               nullptr, lines)
                .arg(name),
            repaired == 0
                ? Message::translate("MainWindow", "No number needed a repair")
                : Message::translate("MainWindow", "%n number(s) repaired", nullptr, repaired)};
        // No value means that there is no count to tell, and nothing is said. Zero is an answer of
        // its own: each goods line adds up.
        if (photo.lines_not_adding_up) {
            const int wrong = static_cast<int>(*photo.lines_not_adding_up);
            parts.push_back(wrong == 0
                                ? Message::translate("MainWindow", "Every goods line adds up")
                                : Message::translate("MainWindow",
                                                     "%n goods line(s) still do not add up",
                                                     nullptr, wrong));
        }
        if (const int others = static_cast<int>(photo.lines_from_others); others > 0)
            parts.push_back(Message::translate(
                "MainWindow", "%n goods line(s) taken from other readings", nullptr, others));
        if (photo.too_coarse)
            parts.push_back(Message::translate("MainWindow",
                                               "The letters of the photo are too small to read "
                                               "reliably: take the photo closer"));
        tell(Message::join(parts, QStringLiteral(". ")));
    }
    // Comes last because it joins the code's text to `status`, which has to hold the summary of
    // the recognition by then.
    show_receipt_code(filename, code);
}

void MainWindow::mark_repairs(const QString& text,
                              const std::vector<std::pair<std::size_t, std::size_t>>& changed) {
    QTextDocument* document = ui->checkContentFromImage->document();
    // Position and length count code points, so both ends are converted from the start of the
    // text. With one character beyond the 16-bit range at the front, position 3 and length 2
    // become the places 4 to 6; adding the length to a converted start would miss such a character
    // inside the range.
    for (const auto& [position, length] : changed) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(repair_colour);
        mark.cursor = QTextCursor(document);
        mark.cursor.setPosition(utf16_position(text, position));
        mark.cursor.setPosition(utf16_position(text, position + length), QTextCursor::KeepAnchor);
        repair_marks << mark;
    }
    ui->checkContentFromImage->setExtraSelections(repair_marks);
}

// Stored at once, not when the window closes. The box counts again at the next parse: text
// recognised in photo mode is read line by line only while it is ticked.
void MainWindow::on_photoModeCheckBox_toggled(bool checked) {
    open_settings()->setValue(photo_mode_key, checked);
}

void MainWindow::show_receipt_code(const QString& path, const QrCodeOutcome& code) {
    // A search that failed is reported, unlike a search that found no code, which passes in
    // silence.
    if (!code.ok) {
        report(Message::translate("MainWindow", "Cannot look for a QR code in %1: %2")
                   .arg(path)
                   .arg(plain(code.message)));
        return;
    }
    // Most photos show no code, and that is no error.
    if (!code.code)
        return;
    try {
        // Throws when the code is not a receipt's. Total and date are assigned after it, so they
        // then stay empty as the caller left them.
        const ReceiptCode receipt = ReceiptCode::parse(*code.code);
        photo_total = receipt.total_kopecks;
        photo_date = CalendarDate{receipt.year, receipt.month, receipt.day};
        const Message said =
            Message::translate("MainWindow", "Receipt QR code: %1, total %2, FN %3, FD %4, FP %5")
                .arg(plain(receipt.date_time()))
                .arg(plain(format_kopecks(receipt.total_kopecks)))
                .arg(plain(receipt.fiscal_drive))
                .arg(plain(receipt.document))
                .arg(plain(receipt.fiscal_sign));
        // Joined to the summary of the recognition, which tell would replace otherwise.
        tell(Message::join({status, said}, QStringLiteral(". ")));
    } catch (const std::exception& e) {
        report(Message::translate("MainWindow", "The QR code in %1 is not a receipt's: %2")
                   .arg(path)
                   .arg(plain(e.what())));
    }
}

void MainWindow::on_openStoreFolderAction_triggered() {
    clear_status();
    QString folder;
    try {
        // Listing creates the directory when it is missing.
        search_module_directory(store_modules_literal);
        folder = QString::fromStdString(module_directory(store_modules_literal));
    } catch (const std::exception& e) {
        report(Message::translate("MainWindow", "Cannot open the store module folder: %1")
                   .arg(plain(e.what())));
        return;
    }
    // fromLocalFile turns the path into a file URL, so that spaces or a # in a folder's name are
    // not taken for parts of a URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        report(Message::translate("MainWindow", "Cannot open %1 in the file manager").arg(folder));
    else
        tell(Message::translate("MainWindow", "Opened the store module folder %1").arg(folder));
}

void MainWindow::on_reloadStoresAction_triggered() {
    clear_status();
    // The current store is kept when its file is still there.
    std::string current;
    // Both have to be asked before the list is cleared, as clearing resets the index, and before
    // the catalogue is replaced, which the answer is measured against.
    const bool was_automatic = automatic_chosen();
    const int index = ui->storeType->currentIndex();
    // Remembered by its path, because its index can shift when files are added or removed.
    if (index >= 0 && static_cast<std::size_t>(index) < catalogue.entries().size())
        current = catalogue.entries()[static_cast<std::size_t>(index)].path;

    {
        const QSignalBlocker quiet(ui->storeType);
        ui->storeType->clear();
    }
    if (!fill_store_list())
        return;
    // The automatic item is kept by its meaning and not its index: when three modules become four,
    // it moves from 3 to 4. A store whose file has gone gives way to the first entry, and without
    // any module the automatic item, at index 0, is what remains.
    const int keep = was_automatic || catalogue.empty()
                         ? static_cast<int>(catalogue.entries().size())
                         : static_cast<int>(catalogue.find(current).value_or(0));
    {
        // Selecting with signals on would run on_storeType_currentIndexChanged and load the store
        // with a message of its own.
        const QSignalBlocker quiet(ui->storeType);
        ui->storeType->setCurrentIndex(keep);
    }
    // Quiet, because a module that does not load is already named in the summary that follows.
    if (!automatic_chosen())
        load_store(keep, true);
    tell(Message::join({Message::translate("MainWindow", "%n store module(s) listed", nullptr,
                                           int(catalogue.entries().size())),
                        store_list_summary()},
                       QStringLiteral(". ")));
}

void MainWindow::on_aboutAction_triggered() {
    // qVersion() gives the version of the Qt library in use at run time. Both values are filled in
    // by one arg call, so a % sign in the first could not be taken for the place of the second.
    QMessageBox::about(
        this, tr("About sumtrail"),
        tr("<h3>sumtrail %1</h3>"
           "<p>Turns the text of a shop receipt, typed, pasted or recognised from a photo, into a "
           "CSV table of goods.</p>"
           "<p>sumtrail uses these libraries, under their own licenses:</p>"
           "<ul><li>Qt %2 (GNU LGPL 3)</li>"
           "<li>Tesseract OCR (Apache License 2.0)</li>"
           "<li>OpenCV (Apache License 2.0)</li>"
           "<li>ZBar (GNU LGPL 2.1)</li>"
           "<li>PCRE2 (BSD License)</li>"
           "<li>JSON for Modern C++ by Niels Lohmann (MIT License)</li></ul>")
            .arg(QStringLiteral(SUMTRAIL_VERSION), QString::fromLatin1(qVersion())));
}

void MainWindow::on_quitAction_triggered() {
    close();
}

void MainWindow::on_englishAction_triggered() {
    choose_language(QStringLiteral("en"));
}

void MainWindow::on_russianAction_triggered() {
    choose_language(QStringLiteral("ru"));
}

void MainWindow::choose_language(const QString& chosen) {
    // Chosen, even as it was, the language is no longer the locale's to hint at.
    remember_language(chosen);
    // Choosing the language already in use needs no new translators and leaves the message on the
    // bar, the Russian hint included.
    if (chosen == language)
        return;
    language = chosen;
    // The new translators have to be installed before retranslate, which looks all texts up again.
    install_language(language);
    retranslate();
}

// This action is created in code and not in the form, so retranslateUi does not reach it; the
// constructor and retranslate both call here.
void MainWindow::name_actions() {
    next_marked_action->setText(tr("Next marked line"));
    next_marked_action->setToolTip(
        tr("Go to the next line painted as not adding up or not read (F8)"));
}

// retranslateUi renews the texts of the form. Whatever was set or measured in code has to be done
// again after it, in this method; a new text set from code needs a line here too.
void MainWindow::retranslate() {
    ui->retranslateUi(this);
    // The same label can be longer in the other language, so the buttons are fitted again.
    fit_to_texts({ui->chooseImageButton, ui->parseButton});
    name_actions();
    photo_pane->retranslate();
    // The items are renamed in place rather than filled in again, which keeps the chosen store and
    // the order that ties item i to entry i.
    for (std::size_t i = 0; i < catalogue.entries().size(); ++i)
        ui->storeType->setItemText(static_cast<int>(i),
                                   store_item(catalogue.entries()[i]).translated());
    // The automatic item is the last one, after the modules; before the list is first filled there
    // is nothing to rename.
    if (ui->storeType->count() > 0)
        ui->storeType->setItemText(ui->storeType->count() - 1, automatic_store_name().translated());
    // retranslateUi has put the form's own text back on the label, so the path of the photo is
    // written again.
    if (!photo_path.isEmpty())
        ui->pathLabel->setText(tr("Path to image: ") + photo_path);
    // What the bar still shows is said again in the new language.
    if (!statusBar()->currentMessage().isEmpty())
        display_status(status.translated().simplified());
}
