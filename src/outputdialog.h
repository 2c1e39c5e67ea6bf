#pragma once

#include "check/line_check.h"
#include "check/receipt_date.h"
#include "gui/form_growth.h"
#include "gui/message.h"
#include "output/output_options.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <utility>

class Check;

namespace Ui {
class OutputDialog;
}

// The export dialog: the user picks the file, sets each field's position and
// header text and the header, total and exact products flags; OK writes the
// receipt. It refers to the receipt it was opened on, so whoever opens it
// deletes it when its run ends.
class OutputDialog : public QDialog {
    Q_OBJECT

public:
    OutputDialog(QWidget* parent, Check& check);
    ~OutputDialog() override;

    // The total the receipt itself states (from its QR code or its printed
    // total line), in kopecks; the summary line then says whether the goods
    // add up to it. Without one it gives only their number and total.
    void set_receipt_total(std::optional<long long> kopecks);
    // Whether each goods line adds up to its printed sum; the summary line
    // then says how many do not.
    void set_line_check(const LineCheck& lines);
    // How many goods lines their own arithmetic confirms, how many only the
    // receipt's total and how many nothing; the summary line then says so.
    void set_confirmations(std::size_t own, std::size_t by_total, std::size_t by_nothing);
    // How many lines looked like goods lines but were not read; the summary
    // line then says so, and that the goods cannot add up.
    void set_unread(std::size_t lines);
    // What the receipt takes off its goods' sums before its total, where it
    // prints that apart from the goods lines.
    void set_discount(long long kopecks);
    // The day the receipt was printed, before the dialog runs. With "Remember
    // these settings" on, the dialog proposes a file named after it (after
    // today without one) in the folder of the last export.
    void set_receipt_date(std::optional<CalendarDate> date);

    // What the window's status bar says once the run has ended: "Saved 12
    // goods lines to PATH" after the file was written, else empty.
    Message saved_message() const { return saved; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_buttonBox_accepted();
    void on_chooseFileButton_clicked();
    void on_printHeaderCheckBox_stateChanged(int value);
    void on_printTotalCheckBox_stateChanged(int value);

private:
    // Shows the message in the dialog and, in English, on standard error.
    void tell_user(const Message& message);
    // The folder the file chooser opens in.
    static QString start_folder();
    void show_summary();
    void show_path(const QString& path);
    // With "Remember these settings" on at the last export, its positions,
    // headers and check boxes.
    void restore_settings();
    // After an export: what to restore next time, or that nothing is to be.
    void remember_settings();

    OutputOptions options;
    Check& check;
    std::unique_ptr<Ui::OutputDialog> ui;
    FormGrowth growth;
    // The form's own size, which the dialog never goes below.
    QSize form_size;
    Message saved;
    std::optional<long long> receipt_total;
    LineCheck line_check;
    struct Confirmations {
        std::size_t own, by_total, by_nothing;
    };
    std::optional<Confirmations> confirmations;
    long long discount = 0;
    std::size_t unread = 0;
};

// The file that a name chosen for the export stands for: a name without an
// extension gets ".csv", unless it names something there that is no regular
// file (/dev/null, a FIFO), which is kept for OK to refuse.
QString export_file(const QString& chosen);

// The ordering of columns by ascending position.
bool compare_position(const Column& c1, const Column& c2);

// Adds or updates the column of type t at position value, or removes it when
// value is 0 (nothing to do when there is none). A negative value wraps to
// 2^32 + value.
void update_settings(OutputOptions& options, ColumnType t, std::string name, int value);
