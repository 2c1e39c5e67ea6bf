#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "app_icon.h"
#include "check/check.h"
#include "check/receipt_code.h"
#include "check/total_check.h"
#include "image/recognition.h"
#include "language.h"
#include "outputdialog.h"
#include "parser/diagnosis.h"
#include "parser/evaluation.h"
#include "parser/module_set.h"
#include "recognitiondialog.h"
#include "report.h"
#include "settings.h"
#include "utils/module_directory.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

namespace {

const char* const no_goods_line =
    "An error has occured. Check was matched incorrectly. Vector sizes are different";

// Editor lines of goods lines that do not add up, and the characters that
// the repair of a photo's text changed; the text stays as it is.
const QColor mismatch_colour(255, 224, 224);
const QColor repair_colour(255, 236, 153);

const char* const photo_mode_key = "recognition/photoMode";

QString file_name(const std::string& path) {
    return QString::fromStdString(path.substr(path.rfind('/') + 1));
}

QString store_name(const StoreModule& module) {
    return QString::fromStdWString(module.get_name());
}

// The place in a QString (UTF-16) of a place counted in code points, as the
// receipt's wide text counts them.
int utf16_position(const QString& text, std::size_t code_points) {
    int position = 0;
    for (std::size_t i = 0; i < code_points && position < text.size(); ++i)
        position += text.at(position).isHighSurrogate() ? 2 : 1;
    return std::min(position, static_cast<int>(text.size()));
}

// Why a pattern of the module failed on the receipt, naming the member.
QString pattern_failure(const StoreModule& module, const std::exception& e) {
    if (const std::optional<PatternProblem> problem = failing_pattern(module))
        return MainWindow::tr("%1 is not a valid regular expression: %2")
            .arg(QString::fromStdString(problem->member), QString::fromStdString(problem->reason));
    return QString::fromStdString(e.what());
}

// How well a module reads a receipt, in the user's words.
QString describe_reading(const Evaluation& e) {
    const int n = static_cast<int>(e.reading.goods.size());
    switch (e.fit()) {
    case Fit::total_adds_up:
        return MainWindow::tr("%n goods line(s) that add up to %1", "", n)
            .arg(QString::fromStdString(format_kopecks(*e.receipt_total_kopecks)));
    case Fit::lines_add_up:
        return MainWindow::tr("%n goods line(s) whose sums all add up", "", n);
    case Fit::goods:
    case Fit::no_goods:
        break;
    }
    return MainWindow::tr("%n goods line(s)", "", n);
}

// What the patterns found in a receipt that gave no goods.
QString describe_no_goods(const StoreModule& module, const ReceiptReading& r) {
    QString text =
        MainWindow::tr("No goods found: «%1» found %2, %3 and %4 between its start and end; a "
                       "store module needs one of each per goods line")
            .arg(store_name(module), MainWindow::tr("%n name(s)", "", int(r.names.size())),
                 MainWindow::tr("%n price(s)", "", int(r.prices.size())),
                 MainWindow::tr("%n quantity(ies)", "", int(r.quantities.size())));
    if (!r.body.start_found)
        text += MainWindow::tr(". Its start pattern found nothing, so the body starts at the top "
                               "of the text");
    if (!r.body.end_found)
        text += MainWindow::tr(". Its end pattern found nothing, so the body runs to the end of "
                               "the text");
    return text;
}

// Menu entries without a status tip send an empty one while the pointer is
// over them, which would wipe what the last action said.
class KeepStatusMessage : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StatusTip &&
            static_cast<QStatusTipEvent*>(event)->tip().isEmpty())
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(parent, installed_sample_folder()) {}

MainWindow::MainWindow(QWidget* parent, const QString& sample_folder)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::MainWindow>())
    , sample_folder(sample_folder) {
    install_language(remembered_language());
    ui->setupUi(this);
    installEventFilter(new KeepStatusMessage(this));
    {
        const QSignalBlocker quiet(ui->photoModeCheckBox);
        ui->photoModeCheckBox->setChecked(open_settings()->value(photo_mode_key, false).toBool());
    }
    setWindowIcon(app_icon());
    // Dialogs take the application's icon.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(windowIcon());
    setupStoresList();
}

MainWindow::~MainWindow() = default;

QString MainWindow::installed_sample_folder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/sumtrail/modules/stores"));
}

void MainWindow::show_status(const QString& message) {
    statusBar()->showMessage(message);
    // The bar cuts what does not fit; the tooltip holds the whole text.
    const int room = statusBar()->width() - 24;
    statusBar()->setToolTip(
        statusBar()->fontMetrics().horizontalAdvance(message) > room ? message : QString());
}

void MainWindow::clear_status() {
    statusBar()->clearMessage();
    statusBar()->setToolTip(QString());
}

void MainWindow::report(const QString& message) {
    show_status(report_line(message));
}

void MainWindow::tell(const QString& message) {
    show_status(message.simplified());
}

void MainWindow::setupStoresList() {
    parser = Parser();
    clear_status();
    QString installed;
    if (fill_store_list(installed)) {
        const QString summary = store_list_summary(installed);
        if (!summary.isEmpty())
            tell(summary);
    }
}

bool MainWindow::fill_store_list(QString& installed) {
    std::vector<std::string> paths;
    try {
        paths = parser.search_modules();
    } catch (const std::exception& e) {
        report(tr("Cannot list the store modules: %1").arg(QString::fromStdString(e.what())));
        return false;
    }

    if (paths.empty() && !sample_folder.isEmpty()) {
        try {
            const std::string directory = module_directory(store_modules_literal);
            const std::size_t copied =
                install_sample_modules(sample_folder.toStdString(), directory);
            if (copied > 0) {
                paths = parser.search_modules();
                installed = tr("Installed %n sample store module(s) into %1", "", int(copied))
                                .arg(QString::fromStdString(directory));
            }
        } catch (const std::exception& e) {
            report(tr("Cannot install the sample store modules from %1: %2")
                       .arg(sample_folder, QString::fromStdString(e.what())));
            return false;
        }
    }

    // Every entry gets an item, loadable or not, so that item i keeps naming
    // entry i of a listing. The first item is loaded by the store-change slot
    // as soon as it is appended; its failure is kept once with the others.
    filling_store_list = true;
    load_failures.clear();
    listed_paths = paths;
    for (const std::string& path : paths) {
        QString item;
        try {
            item = store_name(StoreModule(path));
        } catch (const std::exception& e) {
            item = file_name(path) + tr(" (cannot be loaded)");
            note_load_failure(path, e);
        }
        ui->storeType->addItem(item);
    }
    filling_store_list = false;
    return true;
}

void MainWindow::note_load_failure(const std::string& path, const std::exception& e) {
    for (const auto& failure : load_failures) {
        if (failure.first == path)
            return;
    }
    const QString problem = QString::fromStdString(module_load_problem(path, e));
    report_line(tr("Cannot load store module %1: %2").arg(QString::fromStdString(path), problem));
    load_failures.emplace_back(path, file_name(path) + " (" + problem + ")");
}

QString MainWindow::store_list_summary(const QString& installed) const {
    QStringList parts;
    if (!installed.isEmpty())
        parts << installed;
    if (!load_failures.empty()) {
        std::vector<std::pair<std::string, QString>> sorted = load_failures;
        std::sort(sorted.begin(), sorted.end());
        QStringList files;
        for (const auto& failure : sorted)
            files << failure.second;
        parts << tr("%n store module(s) cannot be loaded: %1", "", int(files.size()))
                     .arg(files.join(QStringLiteral("; ")));
    }
    if (ui->storeType->count() == 0) {
        QString directory;
        try {
            directory = QString::fromStdString(module_directory(store_modules_literal));
        } catch (const std::exception&) {
            return parts.join(QStringLiteral(". "));
        }
        parts << tr("No store module is installed. Put store module files into %1 and choose "
                    "Reload store modules in the sumtrail menu")
                     .arg(directory);
    }
    return parts.join(QStringLiteral(". "));
}

void MainWindow::on_checkType_currentIndexChanged(int index) {
    ui->inputHolder->setCurrentIndex(index);
}

std::string MainWindow::store_module_path(int index) {
    std::vector<std::string> paths;
    try {
        paths = parser.search_modules();
    } catch (const std::exception& e) {
        report(tr("Cannot list the store modules: %1").arg(QString::fromStdString(e.what())));
        return {};
    }
    if (index < 0 || static_cast<std::size_t>(index) >= paths.size()) {
        if (paths.empty() && ui->storeType->count() == 0) {
            report(tr("No store module is installed. Put store module files into %1 and choose "
                      "Reload store modules in the sumtrail menu")
                       .arg(QString::fromStdString(module_directory(store_modules_literal))));
        } else {
            report(tr("The store module directory has changed. Choose Reload store modules in "
                      "the sumtrail menu to refresh the store list"));
        }
        return {};
    }
    return paths[static_cast<std::size_t>(index)];
}

bool MainWindow::load_store_module(const std::string& path) {
    try {
        parser.set_module(path);
        return true;
    } catch (const std::exception& e) {
        if (filling_store_list)
            note_load_failure(path, e);
        else
            report(tr("Cannot load store module %1: %2")
                       .arg(QString::fromStdString(path),
                            QString::fromStdString(module_load_problem(path, e))));
        return false;
    }
}

void MainWindow::on_storeType_currentIndexChanged(int index) {
    if (!filling_store_list)
        clear_status();
    const std::string path = store_module_path(index);
    if (!path.empty() && load_store_module(path) && !filling_store_list)
        tell(tr("Store «%1» (%2) is ready").arg(store_name(parser.get_module()), file_name(path)));
}

void MainWindow::on_parseButton_clicked() {
    clear_status();
    ui->checkContent->setExtraSelections({});
    ui->checkContentFromImage->setExtraSelections(repair_marks);

    const bool image_page = ui->checkType->currentIndex() == 1;
    QPlainTextEdit* editor = image_page ? ui->checkContentFromImage : ui->checkContent;
    const QString text = editor->toPlainText();
    const std::wstring check_plaintext = text.toStdWString();

    const std::string path = store_module_path(ui->storeType->currentIndex());
    if (path.empty() || !load_store_module(path))
        return;
    const StoreModule& module = parser.get_module();

    if (text.trimmed().isEmpty()) {
        std::cerr << no_goods_line << std::endl;
        if (!image_page)
            tell(tr("There is no text to parse: paste or type the receipt into Check content"));
        else if (!photo_recognised)
            tell(tr("No photo recognised yet: press Choose and pick a photo of the receipt"));
        else
            tell(tr("There is no text to parse: nothing was recognised in the photo. Choose a "
                    "sharper photo, or type the receipt in"));
        return;
    }

    Evaluation evaluation;
    try {
        evaluation = evaluate(module, check_plaintext, image_page ? photo_total : std::nullopt);
    } catch (const std::exception& e) {
        report(tr("Cannot parse the receipt with store module %1: %2")
                   .arg(QString::fromStdString(path), pattern_failure(module, e)));
        return;
    }

    QStringList parts;
    const std::vector<Goods>& goods = evaluation.reading.goods;
    QString better;
    if (goods.empty() || !evaluation.adds_up())
        better = better_store(path, evaluation, check_plaintext);
    if (goods.empty()) {
        std::cerr << no_goods_line << std::endl;
        // Where another store reads the receipt, that is what the user needs
        // to know; the pattern counts are for the module's author.
        parts << (better.isEmpty() ? describe_no_goods(module, evaluation.reading)
                                   : tr("No goods found with «%1»").arg(store_name(module)));
    } else {
        parts << tr("%n goods line(s) parsed with «%1»", "", int(goods.size()))
                     .arg(store_name(module));
        const QString marked = mark_lines_that_do_not_add_up(evaluation);
        if (!marked.isEmpty())
            parts << marked;
        for (const std::string* problem : {&evaluation.sum_problem, &evaluation.total_problem}) {
            if (!problem->empty())
                parts << tr("The store module could not read a number (%1)")
                             .arg(QString::fromStdString(*problem));
        }
    }
    if (!better.isEmpty())
        parts << better;
    if (text.contains(QChar(0xFFFD)))
        parts << tr("The text holds characters that could not be read (shown as �); it may have "
                    "been copied from a file in another encoding");
    tell(parts.join(QStringLiteral(". ")));
    if (goods.empty())
        return;

    Check check = evaluation.check();
    // The dialog refers to this receipt, so it goes with it. Shown before
    // exec(), it would stay modeless and leave Parse pressable while it is
    // open on this receipt.
    OutputDialog d(this, check);
    d.set_receipt_total(evaluation.receipt_total_kopecks);
    d.set_line_check(evaluation.lines);
    d.setModal(true);
    d.show();
    if (d.exec() == QDialog::Accepted)
        tell(d.saved_message());
}

QString MainWindow::mark_lines_that_do_not_add_up(const Evaluation& evaluation) {
    const std::vector<LineMismatch>& mismatches = evaluation.lines.mismatches();
    if (mismatches.empty())
        return {};
    QPlainTextEdit* editor =
        ui->checkType->currentIndex() == 1 ? ui->checkContentFromImage : ui->checkContent;
    const QString text = editor->toPlainText();
    const ReceiptReading& r = evaluation.reading;

    QList<QTextEdit::ExtraSelection> marks;
    QStringList lines;
    for (const LineMismatch& m : mismatches) {
        // A goods line runs from the first to the last of its matches.
        std::size_t first = r.names[m.index].position;
        std::size_t last = r.names[m.index].position + r.names[m.index].length;
        for (const auto* field : {&r.prices, &r.quantities, &r.sums}) {
            if (m.index < field->size()) {
                first = std::min(first, (*field)[m.index].position);
                last = std::max(last, (*field)[m.index].position + (*field)[m.index].length);
            }
        }
        const QTextBlock top = editor->document()->findBlock(utf16_position(text, first));
        const QTextBlock bottom =
            editor->document()->findBlock(utf16_position(text, last > first ? last - 1 : last));
        for (QTextBlock b = top; b.isValid() && b.blockNumber() <= bottom.blockNumber();
             b = b.next()) {
            QTextEdit::ExtraSelection mark;
            mark.format.setBackground(mismatch_colour);
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(b);
            marks << mark;
        }
        lines << (top.blockNumber() == bottom.blockNumber() ? QString::number(top.blockNumber() + 1)
                                                            : QStringLiteral("%1–%2")
                                                                  .arg(top.blockNumber() + 1)
                                                                  .arg(bottom.blockNumber() + 1));
    }
    // The lines come under the repair's marks, which stay visible on them.
    editor->setExtraSelections(marks + (editor == ui->checkContentFromImage
                                            ? repair_marks
                                            : QList<QTextEdit::ExtraSelection>()));
    return tr("%n goods line(s) do not add up to the printed sum (text lines %1)", "",
              int(mismatches.size()))
        .arg(lines.join(QStringLiteral(", ")));
}

QString MainWindow::better_store(const std::string& chosen_path, const Evaluation& chosen,
                                 const std::wstring& text) {
    std::vector<std::string> others;
    try {
        others = parser.search_modules();
    } catch (const std::exception&) {
        return {};
    }
    others.erase(std::remove(others.begin(), others.end(), chosen_path), others.end());
    const ModuleSet set = load_store_modules(others);
    const bool image_page = ui->checkType->currentIndex() == 1;
    const std::optional<ModuleChoice> choice =
        choose_module(set.modules, text, image_page ? photo_total : std::nullopt);
    if (!choice || !reads_better(choice->evaluation, chosen))
        return {};
    return tr("This receipt reads with «%1»: %2 — pick it in Store")
        .arg(store_name(set.modules[choice->index]), describe_reading(choice->evaluation));
}

void MainWindow::on_chooseImageButton_clicked() {
    const QString filename = QFileDialog::getOpenFileName();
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
    if (photo_mode && ui->storeType->currentIndex() >= 0 &&
        static_cast<std::size_t>(ui->storeType->currentIndex()) < listed_paths.size())
        module = listed_paths[static_cast<std::size_t>(ui->storeType->currentIndex())];

    RecognitionOutcome recognised;
    PhotoOutcome photo;
    QrCodeOutcome code;
    std::string unavailable;
    RecognitionDialog dialog(this, tr("Recognising the text of %1…").arg(name));
    const bool completed = dialog.run([&](RecognitionProgress& progress) {
        try {
            const RecognitionApi& api = Recognition::api();
            if (photo_mode) {
                photo = api.recognise_photo(path, module, &progress);
                recognised.status = photo.status;
                recognised.text = photo.repaired_text;
                recognised.message = photo.message;
                code.ok = true;
                code.code = photo.qr_code;
            } else {
                recognised = api.recognise_text(path, &progress);
                if (recognised.status == RecognitionStatus::ok && !progress.cancelled())
                    code = api.read_qr_code(path);
            }
        } catch (const std::exception& e) {
            unavailable = e.what();
        }
    });

    // Cancelled or failed, the label and the editor keep the photo they show.
    if (!completed || recognised.status == RecognitionStatus::cancelled) {
        tell(tr("Recognition of %1 cancelled; the text is as it was").arg(name));
        return;
    }
    if (!unavailable.empty()) {
        report(QString::fromStdString(unavailable));
        return;
    }
    if (recognised.status != RecognitionStatus::ok) {
        report(tr("Cannot recognise the text of %1: %2")
                   .arg(filename, QString::fromStdString(recognised.message)));
        return;
    }

    // What was said of the previous photo, its QR code included, is stale.
    photo_total.reset();
    photo_recognised = true;
    const std::string new_text = "Path to image: " + path;
    ui->pathLabel->setText(QString::fromStdString(new_text));
    const QString text = QString::fromStdString(recognised.text);
    ui->checkContentFromImage->setPlainText(text);
    repair_marks.clear();
    const int lines = text.split('\n', Qt::SkipEmptyParts).size();
    if (!photo_mode) {
        ui->checkContentFromImage->setExtraSelections({});
        tell(tr("Recognised %n line(s) from %1", "", lines).arg(name));
    } else {
        mark_repairs(text, photo.changed);
        QStringList parts{
            tr("Recognised %n line(s) from %1 in receipt photo mode", "", lines).arg(name),
            photo.numbers_repaired == 0
                ? tr("No number needed a repair")
                : tr("%n number(s) repaired", "", int(photo.numbers_repaired))};
        if (photo.lines_not_adding_up)
            parts << (*photo.lines_not_adding_up == 0 ? tr("Every goods line adds up")
                                                      : tr("%n goods line(s) still do not add up",
                                                           "", int(*photo.lines_not_adding_up)));
        if (photo.too_coarse)
            parts << tr("The letters of the photo are too small to read reliably: take the photo "
                        "closer");
        tell(parts.join(QStringLiteral(". ")));
    }
    show_receipt_code(filename, code);
}

void MainWindow::mark_repairs(const QString& text,
                              const std::vector<std::pair<std::size_t, std::size_t>>& changed) {
    QTextDocument* document = ui->checkContentFromImage->document();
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

void MainWindow::on_photoModeCheckBox_toggled(bool checked) {
    open_settings()->setValue(photo_mode_key, checked);
}

void MainWindow::show_receipt_code(const QString& path, const QrCodeOutcome& code) {
    if (!code.ok) {
        report(tr("Cannot look for a QR code in %1: %2")
                   .arg(path, QString::fromStdString(code.message)));
        return;
    }
    // Most photos show no code, and that is no error.
    if (!code.code)
        return;
    try {
        const ReceiptCode receipt = ReceiptCode::parse(*code.code);
        photo_total = receipt.total_kopecks;
        tell(statusBar()->currentMessage() + QStringLiteral(". ") +
             tr("Receipt QR code: %1").arg(QString::fromStdString(receipt.describe())));
    } catch (const std::exception& e) {
        report(tr("The QR code in %1 is not a receipt's: %2")
                   .arg(path, QString::fromStdString(e.what())));
    }
}

void MainWindow::on_openStoreFolderAction_triggered() {
    clear_status();
    QString folder;
    try {
        // Listing creates the directory when it is missing.
        parser.search_modules();
        folder = QString::fromStdString(module_directory(store_modules_literal));
    } catch (const std::exception& e) {
        report(tr("Cannot open the store module folder: %1").arg(QString::fromStdString(e.what())));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        report(tr("Cannot open %1 in the file manager").arg(folder));
    else
        tell(tr("Opened the store module folder %1").arg(folder));
}

void MainWindow::on_reloadStoresAction_triggered() {
    clear_status();
    // The current store is kept when its file is still there.
    std::string current;
    const int index = ui->storeType->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < listed_paths.size())
        current = listed_paths[static_cast<std::size_t>(index)];

    QString installed;
    {
        const QSignalBlocker quiet(ui->storeType);
        ui->storeType->clear();
        listed_paths.clear();
        if (!fill_store_list(installed))
            return;
    }

    int keep = 0;
    if (ui->storeType->count() > 0) {
        const auto found = std::find(listed_paths.begin(), listed_paths.end(), current);
        if (found != listed_paths.end())
            keep = static_cast<int>(found - listed_paths.begin());
        {
            const QSignalBlocker quiet(ui->storeType);
            ui->storeType->setCurrentIndex(keep);
        }
        filling_store_list = true;
        on_storeType_currentIndexChanged(keep);
        filling_store_list = false;
    }
    QString summary = tr("%n store module(s) listed", "", ui->storeType->count());
    const QString more = store_list_summary(installed);
    if (!more.isEmpty())
        summary += QStringLiteral(". ") + more;
    tell(summary);
}

void MainWindow::on_aboutAction_triggered() {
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
           "<li>Boost.Regex (Boost Software License 1.0)</li>"
           "<li>JSON for Modern C++ by Niels Lohmann (MIT License)</li></ul>")
            .arg(QStringLiteral(SUMTRAIL_VERSION), QString::fromLatin1(qVersion())));
}

void MainWindow::on_quitAction_triggered() {
    close();
}
