#include "outputdialog.h"

#include "check/check.h"
#include "check/total_check.h"
#include "output/csv_writer.h"
#include "output/replace_file.h"
#include "report.h"
#include "settings.h"
#include "ui_outputdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>

#include <cstdint>
#include <sstream>
#include <utility>

namespace {

const QString last_folder_key = QStringLiteral("export/lastFolder");

// A line that does not fit its label wraps at the spaces; what still does
// not fit (a long path) can be read whole in the tooltip.
void show_line(QLabel* label, const QString& text) {
    label->setText(text);
    label->setToolTip(text);
}

} // namespace

OutputDialog::OutputDialog(QWidget* parent, Check& check)
    : QDialog(parent)
    , check(check)
    , ui(std::make_unique<Ui::OutputDialog>()) {
    ui->setupUi(this);
    // The positions take what their numbers and header need, the header
    // texts the rest of the table's width.
    QHeaderView* header = ui->tableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    set_receipt_total(std::nullopt);
}

OutputDialog::~OutputDialog() = default;

void OutputDialog::set_receipt_total(std::optional<long long> kopecks) {
    receipt_total = kopecks;
    show_summary();
}

void OutputDialog::set_line_check(const LineCheck& lines) {
    line_check = lines;
    show_summary();
}

void OutputDialog::show_summary() {
    const TotalCheck total(check, receipt_total);
    QString summary = QString::fromStdString(total.describe());
    // Only a module with a sum pattern checks the lines; without one the line
    // reads as it always did.
    if (line_check.available()) {
        if (!line_check.counts_agree())
            summary += tr(" The goods lines cannot be checked against their sums (%1).")
                           .arg(QString::fromStdString(line_check.describe()));
        else if (!line_check.mismatches().empty())
            summary += tr(" %n goods line(s) do not add up to the printed sum.", "",
                          int(line_check.mismatches().size()));
    }
    show_line(ui->summaryLabel, summary);
    // A mismatch stands out but never blocks the export.
    ui->summaryLabel->setStyleSheet(total.adds_up() && line_check.consistent()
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
        column.type = static_cast<ColumnType>(row);
        column.position = static_cast<std::uint32_t>(ui->tableWidget->item(row, 0)->text().toInt());
        column.name = ui->tableWidget->item(row, 1)->text().toStdString();
        options.add_or_update_column(column);
    }
    options.set_round_to_kopecks(ui->roundToKopecksCheckBox->isChecked());

    if (options.get_path().empty()) {
        tell_user(tr("Choose a file to export to."));
        return;
    }

    std::ostringstream text;
    write_check_csv(text, check, options);

    const QString path = QString::fromStdString(options.get_path());
    try {
        replace_file(options.get_path(), text.str());
    } catch (const ReplaceFileError& e) {
        if (e.kind() == ReplaceFileError::Kind::not_regular_file)
            tell_user(tr("%1 is not a regular file; choose a file to export to.").arg(path));
        else
            tell_user(
                tr("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(e.reason().c_str())));
        return;
    }

    open_settings()->setValue(last_folder_key, QFileInfo(path).absolutePath());
    const std::size_t lines = check.get_goods().size();
    saved = lines == 1 ? tr("Saved 1 goods line to %1").arg(path)
                       : tr("Saved %1 goods lines to %2").arg(lines).arg(path);
    accept();
}

void OutputDialog::on_chooseFileButton_clicked() {
    const QString filename = QFileDialog::getSaveFileName(nullptr, QString(), start_folder(),
                                                          tr("CSV files (*.csv);;All files (*)"));
    // A cancelled chooser answers an empty name, which is stored all the same.
    options.set_path(filename.toStdString());
    ui->pathLabel->setText(tr("Path to export: ") + filename);
    ui->pathLabel->setToolTip(filename);
    // What OK said was about the path before; only "choose a file" still
    // holds when the chooser was cancelled.
    if (!filename.isEmpty() || ui->messageLabel->text() != tr("Choose a file to export to."))
        show_line(ui->messageLabel, QString());
}

void OutputDialog::on_printHeaderCheckBox_stateChanged(int value) {
    options.set_print_header(value != 0);
}

void OutputDialog::on_printTotalCheckBox_stateChanged(int value) {
    options.set_print_total(value != 0);
}

void OutputDialog::tell_user(const QString& message) {
    show_line(ui->messageLabel, report_line(message));
}

QString OutputDialog::start_folder() {
    const QString last = open_settings()->value(last_folder_key).toString();
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

bool compare_position(const Column& c1, const Column& c2) {
    return c1.position < c2.position;
}

void update_settings(OutputOptions& options, ColumnType t, std::string name, int value) {
    const Column column{t, std::move(name), static_cast<std::uint32_t>(value)};
    if (value != 0)
        options.add_or_update_column(column);
    else if (options.column_exist(t))
        options.remove_column(t);
}
