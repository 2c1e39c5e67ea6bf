#include "outputdialog.h"

#include "check/check.h"
#include "check/total_check.h"
#include "output/csv_writer.h"
#include "report.h"
#include "ui_outputdialog.h"

#include <QFileDialog>
#include <QSaveFile>

#include <cstdint>
#include <sstream>
#include <utility>

OutputDialog::OutputDialog(QWidget* parent, Check& check)
    : QDialog(parent)
    , check(check)
    , ui(std::make_unique<Ui::OutputDialog>()) {
    ui->setupUi(this);
    set_receipt_total(std::nullopt);
}

OutputDialog::~OutputDialog() = default;

void OutputDialog::set_receipt_total(std::optional<long long> kopecks) {
    const TotalCheck total(check, kopecks);
    ui->summaryLabel->setText(QString::fromStdString(total.describe()));
    // A mismatch stands out but never blocks the export.
    ui->summaryLabel->setStyleSheet(
        total.adds_up() ? QString() : QStringLiteral("color: #b00020; font-weight: bold;"));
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

    if (options.get_path().empty()) {
        tell_user(tr("Choose a file to export to."));
        return;
    }

    std::ostringstream text;
    write_check_csv(text, check, options);
    const std::string bytes = text.str();

    // QSaveFile writes beside the target and replaces it only on commit, so a
    // failed export leaves an existing file as it was.
    const QString path = QString::fromStdString(options.get_path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        tell_user(tr("Cannot write %1: %2").arg(path, file.errorString()));
        return;
    }
    accept();
}

void OutputDialog::on_chooseFileButton_clicked() {
    const QString filename = QFileDialog::getSaveFileName();
    // A cancelled chooser answers an empty name, which is stored all the same.
    options.set_path(filename.toStdString());
    ui->pathLabel->setText(tr("Path to export: ") + filename);
}

void OutputDialog::on_printHeaderCheckBox_stateChanged(int value) {
    options.set_print_header(value != 0);
}

void OutputDialog::on_printTotalCheckBox_stateChanged(int value) {
    options.set_print_total(value != 0);
}

void OutputDialog::tell_user(const QString& message) {
    ui->messageLabel->setText(report_line(message));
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
