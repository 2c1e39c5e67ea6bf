/*
 * Drives the export form, from the facts about a receipt to the CSV file on disk. The setters for
 * totals, discount, line checks, confirmations and unread lines store their value and rebuild one
 * summary line, so they can be called in any order. The path in the options and the path on the
 * label change together in show_path(). OK turns table rows into columns, builds the CSV text in
 * memory, replaces the file, stores the settings and closes the dialog; a failure that it reports
 * leaves the dialog open. Restoring settings has to come before a file name is proposed, because
 * the proposal depends on the remember box.
 */
#include "outputdialog.h"

#include "check/check.h"
#include "check/total_check.h"
#include "gui/fit_texts.h"
#include "gui/report.h"
#include "gui/settings.h"
#include "output/csv_writer.h"
#include "output/replace_file.h"
#include "ui_outputdialog.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// Written after each successful export, even with the remember box off; start_folder() reads it
// back.
const QString last_folder_key = QStringLiteral("export/lastFolder");
const QString remember_key = QStringLiteral("export/remember");
const QString positions_key = QStringLiteral("export/positions");
const QString headers_key = QStringLiteral("export/headers");

// A line that does not fit its label wraps at the spaces; what still does
// not fit (a long path) can be read whole in the tooltip.
void show_line(QLabel* label, const QString& text) {
    label->setText(text);
    label->setToolTip(text);
}

Message money(long long kopecks) {
    return Message(QString::fromStdString(format_kopecks(kopecks)));
}

// What the goods lines' printed sums say, when the module reads them: a
// module without a sum pattern leaves the line as it always was.
Message line_summary(const LineCheck& lines) {
    if (!lines.available())
        return {};
    const int sums = static_cast<int>(lines.sum_count());
    const int goods = static_cast<int>(lines.line_count());
    // Sums are compared with goods lines by their order, so with 11 sums for 12 lines no pair can
    // be relied on and the mismatches are not reported at all.
    if (!lines.counts_agree())
        return Message::translate("OutputDialog", "The goods lines cannot be checked against "
                                                  "their sums (the sum pattern found %1 for %2).")
            .arg(Message::translate("OutputDialog", "%n sum(s)", nullptr, sums))
            .arg(Message::translate("OutputDialog", "%n goods line(s)", nullptr, goods));
    const int wrong = static_cast<int>(lines.mismatches().size());
    // Lines that all agree add nothing to the summary; only trouble is mentioned.
    if (wrong == 0)
        return {};
    return Message::translate("OutputDialog", "%n goods line(s) do not add up to the printed sum.",
                              nullptr, wrong);
}

// TotalCheck::describe(), word for word in English.
Message summary(const TotalCheck& total) {
    const int n = static_cast<int>(total.goods_count());
    const std::optional<long long> goods_total = total.goods_total_kopecks();
    Message goods =
        goods_total ? Message::translate("OutputDialog", "%n goods line(s), total %1", nullptr, n)
                          .arg(money(*goods_total))
                    : Message::translate("OutputDialog", "%n goods line(s), total out of range",
                                         nullptr, n);
    // The discounted figure is shown only beside a known receipt total, since it is there to be
    // compared with it. Goods of 100000 kopecks with a discount of 5000 are given as 95000 after
    // the discount.
    if (goods_total && total.discount_kopecks() != 0 && total.receipt_total_kopecks())
        goods = Message::translate("OutputDialog", "%1, %2 after the discount of %3")
                    .arg(goods)
                    .arg(money(*goods_total - total.discount_kopecks()))
                    .arg(money(total.discount_kopecks()));
    const std::optional<long long> receipt_total = total.receipt_total_kopecks();
    if (!receipt_total)
        return Message::translate("OutputDialog", "%1; the receipt's own total is not known.")
            .arg(goods);
    const Message receipt = money(*receipt_total);
    if (total.adds_up())
        return Message::translate("OutputDialog", "%1; the receipt says %2: they add up.")
            .arg(goods)
            .arg(receipt);
    // Without a goods total there is no difference to name, so this has to return before the
    // subtraction below reads the empty optional.
    if (!goods_total)
        return Message::translate("OutputDialog", "%1; the receipt says %2: they do not add up.")
            .arg(goods)
            .arg(receipt);
    // The discount comes off the goods first. With a receipt total of 95000, goods of 92000 and a
    // discount of 1000, the difference is 95000 - 91000 = 4000, missing from the goods; with goods
    // of 97000 it is -1000, so 1000 too much in the goods.
    const long long difference = *receipt_total - (*goods_total - total.discount_kopecks());
    const Message amount = money(std::llabs(difference));
    if (difference > 0)
        return Message::translate("OutputDialog",
                                  "%1; the receipt says %2: %3 missing from the goods.")
            .arg(goods)
            .arg(receipt)
            .arg(amount);
    return Message::translate("OutputDialog",
                              "%1; the receipt says %2: %3 more in the goods than on the receipt.")
        .arg(goods)
        .arg(receipt)
        .arg(amount);
}

// "11 confirmed by their own arithmetic, 1 only by the receipt's total, 2 by
// nothing."
Message confirmation_summary(std::size_t own, std::size_t by_total, std::size_t by_nothing) {
    const int confirmed = static_cast<int>(own);
    const int by_total_only = static_cast<int>(by_total);
    const int unconfirmed = static_cast<int>(by_nothing);
    std::vector<Message> parts;
    // This part is given even for 0, so the joined list is never empty; the other two appear only
    // when they count something.
    parts.push_back(Message::translate("OutputDialog", "%n confirmed by their own arithmetic",
                                       nullptr, confirmed));
    if (by_total_only > 0)
        parts.push_back(Message::translate("OutputDialog", "%n only by the receipt's total",
                                           nullptr, by_total_only));
    if (unconfirmed > 0)
        parts.push_back(Message::translate("OutputDialog", "%n by nothing", nullptr, unconfirmed));
    return Message::translate("OutputDialog", "%1.")
        .arg(Message::join(parts, QStringLiteral(", ")));
}

} // namespace

OutputDialog::OutputDialog(QWidget* parent, Check& check)
    : QDialog(parent)
    , check(check)
    , ui(std::make_unique<Ui::OutputDialog>()) {
    // Creates the widgets, so nothing may use ui's members before it. It also connects the
    // on_<object>_<signal> slots by name: renaming a widget or such a slot breaks the connection
    // without a compile error.
    ui->setupUi(this);
    fit_to_texts({ui->chooseFileButton, ui->printHeaderCheckBox, ui->printTotalCheckBox,
                  ui->exactProductsCheckBox, ui->exactNamesCheckBox, ui->rememberCheckBox});
    // The positions take what their numbers and header need, the header
    // texts the rest of the table's width.
    QHeaderView* header = ui->tableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    // A larger dialog gives the table room and the lines below it their
    // whole width; the path takes the width of the top row.
    form_size = size();
    setMinimumSize(form_size);
    growth.add(ui->pathLabel, FormGrowth::grow_wide);
    growth.add(ui->chooseFileButton, FormGrowth::follow_right);
    growth.add(ui->exactNamesCheckBox, FormGrowth::follow_right);
    growth.add(ui->tableWidget, FormGrowth::grow_wide | FormGrowth::grow_tall);
    growth.add(ui->summaryLabel, FormGrowth::grow_wide | FormGrowth::follow_bottom);
    growth.add(ui->messageLabel, FormGrowth::grow_wide | FormGrowth::follow_bottom);
    growth.add(ui->buttonBox, FormGrowth::follow_right | FormGrowth::follow_bottom);
    // The order matters. The first call fills the summary line, restore_settings() may tick the
    // remember box, and set_receipt_date() proposes a file only when that box is ticked. Without a
    // date it uses today, until a caller passes the receipt's own.
    set_receipt_total(std::nullopt);
    restore_settings();
    set_receipt_date(std::nullopt);
}

// Defined here because the header only declares Ui::OutputDialog, and unique_ptr needs the
// complete type to delete it.
OutputDialog::~OutputDialog() = default;

void OutputDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A form of 600x400 enlarged to 700x450 hands 100x50 to the growth rules, not the new size
    // itself.
    growth.place(size() - form_size);
}

void OutputDialog::set_receipt_total(std::optional<long long> kopecks) {
    receipt_total = kopecks;
    show_summary();
}

void OutputDialog::set_line_check(const LineCheck& lines) {
    line_check = lines;
    show_summary();
}

// With the remember box off the path stays as it is. With it on, the call replaces whatever path
// was set, including one the user chose.
void OutputDialog::set_receipt_date(std::optional<CalendarDate> date) {
    if (!ui->rememberCheckBox->isChecked())
        return;
    const QString day =
        date ? QString::fromStdString(iso_date(*date)) : QDate::currentDate().toString(Qt::ISODate);
    // Receipts of the same day each get a file of their own.
    const QString name = QDir(start_folder()).filePath(tr("receipt-%1").arg(day));
    QString path = name + QStringLiteral(".csv");
    // Counting starts at 2 because the plain name is the first: receipt-D.csv, then
    // receipt-D-2.csv, receipt-D-3.csv. exists() follows symbolic links and is false for a
    // dangling one, so links are tested separately and their names are passed over too.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = name + QStringLiteral("-%1.csv").arg(n);
    show_path(path);
}

void OutputDialog::set_confirmations(std::size_t own, std::size_t by_total,
                                     std::size_t by_nothing) {
    // Once set, the counts stay in the summary, even if all of them are 0.
    confirmations = Confirmations{own, by_total, by_nothing};
    show_summary();
}

void OutputDialog::set_unread(std::size_t lines) {
    unread = lines;
    show_summary();
}

void OutputDialog::set_discount(long long kopecks) {
    discount = kopecks;
    show_summary();
}

// Builds the whole line anew from the stored values, with a fresh TotalCheck each time. Goods that
// do not add up to the receipt, inconsistent line sums or unread lines turn it red and bold; the
// confirmation counts change only the words.
void OutputDialog::show_summary() {
    const TotalCheck total(check, receipt_total, discount);
    const int unread_lines = static_cast<int>(unread);
    show_line(ui->summaryLabel,
              Message::join(
                  {summary(total), line_summary(line_check),
                   confirmations ? confirmation_summary(confirmations->own, confirmations->by_total,
                                                        confirmations->by_nothing)
                                 : Message(),
                   unread == 0 ? Message()
                               : Message::translate("OutputDialog", "%n line(s) not read.", nullptr,
                                                    unread_lines)},
                  QStringLiteral(" "))
                  .translated());
    // A mismatch stands out but never blocks the export.
    ui->summaryLabel->setStyleSheet(total.adds_up() && line_check.consistent() && unread == 0
                                        ? QString()
                                        : QStringLiteral("color: #b00020; font-weight: bold;"));
}

void OutputDialog::on_buttonBox_accepted() {
    // Every row becomes a column, position 0 included; a cell that is not a
    // base-10 int counts as 0. The writer sorts the list in place, so after an
    // OK that could not write, the list starts again in row order: columns
    // of equal position keep the order of the rows.
    options.get_columns().clear();
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        Column column;
        // The row number is the column type, so the rows of the form's table must stay in the
        // order of the ColumnType values.
        column.type = static_cast<ColumnType>(row);
        // A negative number wraps to a very large position: -1 becomes 4294967295 and so sorts
        // after the ordinary ones.
        column.position = static_cast<std::uint32_t>(ui->tableWidget->item(row, 0)->text().toInt());
        column.name = ui->tableWidget->item(row, 1)->text().toStdString();
        options.add_or_update_column(column);
    }
    // These two flags are read only here, while the header and total flags reach the options
    // through their stateChanged slots.
    options.set_exact_products(ui->exactProductsCheckBox->isChecked());
    options.set_exact_names(ui->exactNamesCheckBox->isChecked());

    // The path is empty when none was proposed or chosen, or after a cancelled chooser. Returning
    // without accept() keeps the dialog open for another try.
    if (options.get_path().empty()) {
        tell_user(Message::translate("OutputDialog", "Choose a file to export to."));
        return;
    }

    // The whole text is built before the file is touched, so a failure while producing it cannot
    // leave a half-written export.
    std::ostringstream text;
    write_check_csv(text, check, options);

    const QString path = QString::fromStdString(options.get_path());
    try {
        // Only ReplaceFileError is turned into a message here; any other exception leaves the
        // slot. On failure neither the last folder nor the settings are stored.
        replace_file(options.get_path(), text.str());
    } catch (const ReplaceFileError& e) {
        if (e.kind() == ReplaceFileError::Kind::not_regular_file)
            tell_user(Message::translate("OutputDialog",
                                         "%1 is not a regular file; choose a file to export to.")
                          .arg(path));
        else
            tell_user(Message::translate("OutputDialog", "Cannot write %1: %2")
                          .arg(path)
                          .arg(QString::fromLocal8Bit(e.reason().c_str())));
        return;
    }

    open_settings()->setValue(last_folder_key, QFileInfo(path).absolutePath());
    remember_settings();
    const int lines = static_cast<int>(check.get_goods().size());
    // Set before accept() ends the run, so that whoever opened the dialog finds it in
    // saved_message() afterwards. It stays empty when the dialog is cancelled.
    saved = Message::translate("OutputDialog", "Saved %n goods line(s) to %1", nullptr, lines)
                .arg(path);
    accept();
}

void OutputDialog::on_chooseFileButton_clicked() {
    QFileDialog chooser(nullptr, QString(), start_folder(), tr("CSV files (*.csv);;All files (*)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    // The chooser's own suffix would make /dev/null into /dev/null.csv, and
    // its question would be about the name before the suffix: both are ours.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    QString filename = chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty()
                           ? export_file(chooser.selectedFiles().front())
                           : QString();
    // Asks about the final name: for a typed "receipt" it is receipt.csv that is looked for.
    // Devices and folders are not regular files, so they pass without a question and are left for
    // OK to deal with. Any answer but Yes counts as a cancelled chooser.
    if (!filename.isEmpty() && QFileInfo(filename).isFile() &&
        QMessageBox::question(this, tr("Replace the file?"),
                              tr("%1 already exists. Do you want to replace it?").arg(filename)) !=
            QMessageBox::Yes)
        filename.clear();
    // A cancelled chooser answers an empty name, which is stored all the same.
    show_path(filename);
    // What OK said was about the path before; only "choose a file" still
    // holds when the chooser was cancelled.
    if (!filename.isEmpty() || ui->messageLabel->text() != tr("Choose a file to export to."))
        show_line(ui->messageLabel, QString());
}

void OutputDialog::show_path(const QString& path) {
    // The options and the label are set together, so the label shows the path that OK will write
    // to.
    options.set_path(path.toStdString());
    ui->pathLabel->setText(tr("Path to export: ") + path);
    ui->pathLabel->setToolTip(path);
}

namespace {

// The check boxes that are remembered, by their keys.
struct RememberedBox {
    const char* key;
    QCheckBox* box;
};

// Restoring, storing and removing all walk this list, so a further remembered box needs only an
// entry here. The pointers belong to the form and are valid only while it lives.
std::vector<RememberedBox> remembered_boxes(const Ui::OutputDialog& ui) {
    return {{"export/printHeader", ui.printHeaderCheckBox},
            {"export/printTotal", ui.printTotalCheckBox},
            {"export/exactProducts", ui.exactProductsCheckBox},
            {"export/exactNames", ui.exactNamesCheckBox}};
}

} // namespace

void OutputDialog::restore_settings() {
    const std::unique_ptr<QSettings> settings = open_settings();
    // Without a remembered export the form keeps the texts and ticks it was designed with.
    if (!settings->value(remember_key, false).toBool())
        return;
    ui->rememberCheckBox->setChecked(true);
    const QStringList positions = settings->value(positions_key).toStringList();
    const QStringList headers = settings->value(headers_key).toStringList();
    // Rows beyond the end of a stored list keep the form's text: with 4 stored positions and 5
    // rows, the fifth is left alone. item() returns null for a cell without an item, so the form
    // must fill both cells of each row.
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        if (row < positions.size())
            ui->tableWidget->item(row, 0)->setText(positions[row]);
        if (row < headers.size())
            ui->tableWidget->item(row, 1)->setText(headers[row]);
    }
    // A box without a stored value is unticked. Where setChecked() changes a box, its stateChanged
    // signal also carries the header and total flags into the options.
    for (const RememberedBox& b : remembered_boxes(*ui))
        b.box->setChecked(settings->value(QLatin1String(b.key), false).toBool());
}

void OutputDialog::remember_settings() {
    const std::unique_ptr<QSettings> settings = open_settings();
    const bool remember = ui->rememberCheckBox->isChecked();
    settings->setValue(remember_key, remember);
    // Switching the box off erases what was stored earlier; the "off" itself and the last folder
    // remain.
    if (!remember) {
        for (const QString& key : {positions_key, headers_key})
            settings->remove(key);
        for (const RememberedBox& b : remembered_boxes(*ui))
            settings->remove(QLatin1String(b.key));
        return;
    }
    QStringList positions;
    QStringList headers;
    for (int row = 0; row < ui->tableWidget->rowCount(); ++row) {
        // The cell's text is stored as typed, not as a number, so an entry that counted as 0 comes
        // back unchanged.
        positions << ui->tableWidget->item(row, 0)->text();
        headers << ui->tableWidget->item(row, 1)->text();
    }
    settings->setValue(positions_key, positions);
    settings->setValue(headers_key, headers);
    for (const RememberedBox& b : remembered_boxes(*ui))
        settings->setValue(QLatin1String(b.key), b.box->isChecked());
}

// Qt sends 0 for an unticked box and 2 for a ticked one. It sends nothing when the state stays the
// same, so the options' initial flags have to match the form's initial ticks.
void OutputDialog::on_printHeaderCheckBox_stateChanged(int value) {
    options.set_print_header(value != 0);
}

void OutputDialog::on_printTotalCheckBox_stateChanged(int value) {
    options.set_print_total(value != 0);
}

void OutputDialog::tell_user(const Message& message) {
    show_line(ui->messageLabel, report_line(message));
}

// Tries the folder of the last export, then the documents folder, then home. A folder that has
// since been deleted is passed over.
QString OutputDialog::start_folder() {
    const QString last = open_settings()->value(last_folder_key).toString();
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

QString export_file(const QString& chosen) {
    const QFileInfo info(chosen);
    // Any dot in the last part of the path counts as an extension, so "a.txt" and ".hidden" are
    // kept. Dots in folder names do not count: /tmp/a.b/receipt becomes /tmp/a.b/receipt.csv.
    if (info.fileName().contains(QLatin1Char('.')))
        return chosen;
    // Something that is there but is no file, a device or a FIFO, stays what
    // it is, so that OK can say so.
    if ((info.exists() || info.isSymLink()) && !info.isFile())
        return chosen;
    return chosen + QStringLiteral(".csv");
}

// Equal positions compare false both ways, so only a stable sort keeps them in their earlier
// order.
bool compare_position(const Column& c1, const Column& c2) {
    return c1.position < c2.position;
}

void update_settings(OutputOptions& options, ColumnType t, std::string name, int value) {
    const Column column{t, std::move(name), static_cast<std::uint32_t>(value)};
    // Here 0 removes the column, unlike in the OK handler, which keeps columns of position 0 in
    // the list.
    if (value != 0)
        options.add_or_update_column(column);
    else if (options.column_exist(t))
        options.remove_column(t);
}
