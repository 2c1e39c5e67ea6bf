// The export dialog tells whether the goods add up to the receipt's own total:
// its QR code for a photo, else the total printed in the text.
#include "check/check.h"
#include "check/line_check.h"
#include "check/total_check.h"
#include "gui/language.h"
#include "gui/settings.h"
#include "mainwindow.h"
#include "outputdialog.h"

#include "support/modal.h"
#include "support/receipt_image.h"
#include "support/temp_home.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <optional>
#include <string>

namespace {

// One receipt with the sentence expected for it in both languages. Tests are named by index,
// because a gtest name may not hold the blanks a title has; the title only labels the row.
struct SummaryCase {
    const char* title;
    std::vector<Goods> goods;
    // In kopecks, so 22530 is 225.30. An empty value means the receipt's own total is unknown,
    // which gets a sentence of its own and is not treated as a difference.
    std::optional<long long> total;
    std::string text;
    // True where a known total disagrees with the goods. An unknown total stays plain in these
    // cases, even when the goods sum is out of range.
    bool highlighted;
    // Russian has three plural forms, so the table holds receipts of 1, 2 and 5 goods: позиция,
    // позиции, позиций.
    std::string russian;
};

// The language is state shared by the whole process, so each test has to hand it back as English.
class SummaryLine : public testing::TestWithParam<SummaryCase> {
protected:
    // gtest runs this after a fatal assertion too, so a test that stops halfway cannot leave
    // Russian on for the tests after it.
    void TearDown() override { install_language("en"); }
};

// Neither dialog is shown; the label is read straight after the total is set. The Russian sentence
// comes from a second dialog built after the language switch, while the first one stays alive for
// the checks of geometry and the OK button.
TEST_P(SummaryLine, SaysWhetherTheGoodsAddUp) {
    Check check;
    for (const Goods& g : GetParam().goods)
        check.add_goods(g);
    OutputDialog dialog(nullptr, check);
    dialog.set_receipt_total(GetParam().total);
    // Looked up by object name and type, so renaming the widget in the form yields null here. The
    // assertion stops the test before the pointer is used.
    auto* line = dialog.findChild<QLabel*>("summaryLabel");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().toStdString(), GetParam().text);
    // In English the line is the one sumtrail-parse writes.
    EXPECT_EQ(TotalCheck(check, GetParam().total).describe(), GetParam().text);
    // Only the presence of a style is compared, so the colour can change without touching the
    // test.
    EXPECT_EQ(!line->styleSheet().isEmpty(), GetParam().highlighted);
    install_language("ru");
    OutputDialog russian(nullptr, check);
    russian.set_receipt_total(GetParam().total);
    EXPECT_EQ(russian.findChild<QLabel*>("summaryLabel")->text().toStdString(), GetParam().russian);
    // It sits in the free band between the table and the buttons.
    EXPECT_EQ(line->geometry(), QRect(10, 317, 566, 42));
    // OK stays available whatever the line says.
    EXPECT_TRUE(dialog.findChild<QDialogButtonBox*>("buttonBox")
                    ->button(QDialogButtonBox::Ok)
                    ->isEnabled());
}

// The weighed goods show that each line is rounded to kopecks before the sum: 53.90 x 1.035 =
// 55.7865 gives 55.79 and 189.99 x 0.238 = 45.21762 gives 45.22, together 101.01. Adding first and
// rounding last would give 101.00. A price of 1e15 must be reported as out of range instead of as
// a number, with or without a known total.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryLine,
    testing::Values(
        SummaryCase{"add up",
                    {Goods("Хлеб", 45.5, 1), Goods("Молоко", 89.9, 2)},
                    22530,
                    "2 goods lines, total 225.30; the receipt says 225.30: they add up.",
                    false,
                    "2 позиции на сумму 225.30; в чеке указан итог 225.30: суммы сходятся."},
        SummaryCase{"one kopeck off",
                    {Goods("Хлеб", 45.5, 1)},
                    4551,
                    "1 goods line, total 45.50; the receipt says 45.51: 0.01 missing from the "
                    "goods.",
                    true,
                    "1 позиция на сумму 45.50; в чеке указан итог 45.51: в позициях не хватает "
                    "0.01."},
        SummaryCase{"more in the goods", std::vector<Goods>(5, Goods("Вода", 20, 1)), 9000,
                    "5 goods lines, total 100.00; the receipt says 90.00: 10.00 more in the goods "
                    "than on the receipt.",
                    true,
                    "5 позиций на сумму 100.00; в чеке указан итог 90.00: в позициях на 10.00 "
                    "больше, чем в чеке."},
        SummaryCase{"weighed goods",
                    {Goods("Сыр", 53.90, 1.035), Goods("Кофе", 189.99, 0.238)},
                    10101,
                    "2 goods lines, total 101.01; the receipt says 101.01: they add up.",
                    false,
                    "2 позиции на сумму 101.01; в чеке указан итог 101.01: суммы сходятся."},
        SummaryCase{"no known total",
                    {Goods("Хлеб", 45.5, 1)},
                    std::nullopt,
                    "1 goods line, total 45.50; the receipt's own total is not known.",
                    false,
                    "1 позиция на сумму 45.50; итог чека неизвестен."},
        SummaryCase{
            "a total out of range",
            {Goods("Ошибка", 1e15, 1), Goods("Хлеб", 45.5, 1)},
            4550,
            "2 goods lines, total out of range; the receipt says 45.50: they do not add up.",
            true,
            "2 позиции, сумма вне допустимого диапазона; в чеке указан итог 45.50: суммы "
            "не сходятся."},
        SummaryCase{"a total out of range and none known",
                    {Goods("Ошибка", 1e15, 1)},
                    std::nullopt,
                    "1 goods line, total out of range; the receipt's own total is not known.",
                    false,
                    "1 позиция, сумма вне допустимого диапазона; итог чека неизвестен."}),
    [](const testing::TestParamInfo<SummaryCase>& info) { return std::to_string(info.index); });

// Both texts are only the part appended to the sentence about the total. They are empty when every
// line adds up, so a receipt in order gets no extra words.
struct LineSummaryCase {
    const char* title;
    std::vector<std::string> sums; // the printed sums of Bread and Milk
    std::string english;           // what follows the receipt total's sentence
    std::string russian;
};

class LineSummary : public testing::TestWithParam<LineSummaryCase> {
protected:
    // Puts English back after the Russian half of the test, as in SummaryLine.
    void TearDown() override { install_language("en"); }
};

// No receipt total is given to the dialog, so the first sentence is the one for an unknown total
// and the difference between the cases lies in what follows it.
TEST_P(LineSummary, SaysWhatThePrintedSumsShow) {
    Check check;
    const std::vector<Goods> goods = {Goods("Хлеб", 45.5, 1), Goods("Молоко", 89.9, 2)};
    for (const Goods& g : goods)
        check.add_goods(g);
    // Sums belong to goods by position: 45.50 goes with 45.5 x 1 and 179.80 with 89.9 x 2. With
    // fewer sums than goods the pairing is unknown and no line can be judged.
    const LineCheck lines(goods, GetParam().sums);
    // Builds a new dialog on each call, so the same lambda gives the English text now and the
    // Russian one after the switch below.
    const auto summary = [&] {
        OutputDialog dialog(nullptr, check);
        dialog.set_line_check(lines);
        return dialog.findChild<QLabel*>("summaryLabel")->text().toStdString();
    };
    const std::string total = TotalCheck(check, std::nullopt).describe();
    EXPECT_EQ(summary(), total + GetParam().english);
    // True for the last case alone, with one sum for two goods. The text in brackets must then be
    // exactly what describe() returns, so that the two wordings cannot drift apart.
    if (!lines.counts_agree()) {
        EXPECT_EQ(GetParam().english, " The goods lines cannot be checked against their sums (" +
                                          lines.describe() + ").")
            << "the reason is the command line's";
    }
    install_language("ru");
    EXPECT_EQ(summary(), "2 позиции на сумму 225.30; итог чека неизвестен." + GetParam().russian);
}

// 178.80 differs from 179.80 and 45.05 from 45.50, which gives one and then two wrong lines and so
// checks the singular and the plural wording.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSummary,
    testing::Values(LineSummaryCase{"every line adds up", {"45.50", "179.80"}, "", ""},
                    LineSummaryCase{"one line does not",
                                    {"45.50", "178.80"},
                                    " 1 goods line does not add up to the printed sum.",
                                    " 1 позиция не сходится с напечатанной суммой."},
                    LineSummaryCase{"both do not",
                                    {"45.05", "178.80"},
                                    " 2 goods lines do not add up to the printed sum.",
                                    " 2 позиции не сходятся с напечатанными суммами."},
                    LineSummaryCase{
                        "a sum too few",
                        {"45.50"},
                        " The goods lines cannot be checked against their sums (the sum pattern "
                        "found 1 sum for 2 goods lines).",
                        " Позиции нельзя сверить с их суммами (шаблон сумм нашёл 1 сумму на 2 "
                        "позиции)."}),
    [](const testing::TestParamInfo<LineSummaryCase>& info) { return std::to_string(info.index); });

// Its s field equals the goods of typed_receipt, 225.30, and its day differs from the date the
// export test puts into the text, so a test can tell which source was used.
const std::string code_payload =
    "t=20201225T1016&s=225.30&fn=9282440300829880&i=10556&fp=189504453&n=1";

// A price is an amount followed by a blank and a second amount at the line's end, so "2 шт 89,90
// 179,80" yields 89,90. A name is a run of letters and blanks that reaches the line's end, which a
// line ending in digits does not. There is no sum pattern, so the summary says nothing about
// single lines.
std::string module_with_total() {
    nlohmann::json module = {
        {"name", "Ромашка"},
        {"check_start_regex", "Кассовый чек\n"},
        {"check_end_regex", "ИТОГО"},
        {"goods_name_regex", "[А-Яа-яЁё ]+(?=\n)"},
        {"goods_price_regex", "[0-9]+,[0-9]{2}(?= [0-9]+,[0-9]{2}(?:\n|$))"},
        {"goods_quantity_regex", "[0-9]+(?= шт)"},
        {"check_total_regex", "(?<=ИТОГО )[0-9]+,[0-9]{2}"},
    };
    return module.dump();
}

// Drives the real main window on a home directory of its own, from pressing Parse to the export
// dialog that opens.
class ReceiptTotal : public testing::Test {
protected:
    // The store file is written before the window is built, so it is there whenever the window
    // looks for modules.
    void SetUp() override {
        // Keeps the decimal point a point for C library number functions, whatever locale the
        // application start has set.
        std::setlocale(LC_NUMERIC, "C");
        home.add_store("romashka.json", module_with_total());
        window = std::make_unique<MainWindow>();
        window->show();
    }

    // Gives null when the name or the type does not fit. The callers use the result unchecked, so
    // a renamed widget ends the test with a crash.
    template <class T> T* widget(const char* name) const { return window->findChild<T*>(name); }

    // Presses Parse and returns the summary line of the export dialog,
    // which it then cancels.
    std::string summary_of_parse() {
        // The handler holds its own reference, so the string lives as long as either side needs
        // it. If no dialog opens it stays empty and the caller's comparison fails.
        auto line = std::make_shared<std::string>();
        // Has to be registered before the click, because the dialog opens and closes inside that
        // click.
        when_modal<OutputDialog>([line](OutputDialog* d) {
            *line = d->findChild<QLabel*>("summaryLabel")->text().toStdString();
            // Cancel closes the dialog without exporting, which lets the click below return.
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
        widget<QPushButton>("parseButton")->click();
        return *line;
    }

    // Presses Parse and returns the path the export dialog proposes, which
    // it then cancels.
    std::string proposed_path() {
        auto path = std::make_shared<std::string>();
        // Same order as in summary_of_parse: handler first, then the click. The path is taken from
        // the label's tool tip, not from its visible text.
        when_modal<OutputDialog>([path](OutputDialog* d) {
            *path = d->findChild<QLabel*>("pathLabel")->toolTip().toStdString();
            d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
        widget<QPushButton>("parseButton")->click();
        return *path;
    }

    // The chooser's answer is prepared before the click that opens it. Standard output is captured
    // during the click, and the capture must be ended each time, because gtest allows only one at
    // once and the tests choose two photos.
    void choose_photo(const std::string& path) {
        answer_file_chooser(QString::fromStdString(path));
        testing::internal::CaptureStdout();
        widget<QPushButton>("chooseImageButton")->click();
        testing::internal::GetCapturedStdout();
    }

    // Declared before the window, so it is destroyed after it and the directory outlives the
    // window that uses it.
    TempHome home;
    std::unique_ptr<MainWindow> window;
};

// The goods agree with the printed total: 2 x 89,90 = 179,80 and 179,80 + 45,50 = 225,30.
const QString typed_receipt = "Магазин Ромашка\nКассовый чек\nМолоко\n2 шт 89,90 179,80\nХлеб\n"
                              "1 шт 45,50 45,50\nИТОГО 225,30\n";

TEST_F(ReceiptTotal, PrintedTotalOfTheTextPage) {
    widget<QPlainTextEdit>("checkContent")->setPlainText(typed_receipt);
    EXPECT_EQ(summary_of_parse(),
              "2 goods lines, total 225.30; the receipt says 225.30: they add up.");

    QString misread = typed_receipt;
    // Changes only the price of Хлеб. The goods then make 179.80 + 46.50 = 226.30 against the
    // printed 225.30.
    misread.replace("45,50 45,50", "46,50 45,50");
    widget<QPlainTextEdit>("checkContent")->setPlainText(misread);
    EXPECT_EQ(
        summary_of_parse(),
        "2 goods lines, total 226.30; the receipt says 225.30: 1.00 more in the goods than on "
        "the receipt.");
}

TEST_F(ReceiptTotal, QrCodeOfThePhotoComesFirstUntilAnotherPhotoIsChosen) {
    const std::string with_code = home.path() + "/with-code.png";
    const std::string without_code = home.path() + "/plain.png";
    // Both photos show the same receipt, so the code is the one thing that differs between them.
    save_png(receipt_with_qr_code(short_receipt(), code_payload), with_code);
    save_png(render_receipt(short_receipt()), without_code);
    // Switches to photo input, whose recognised text has an editor of its own.
    widget<QComboBox>("checkType")->setCurrentIndex(1);
    auto* editor = widget<QPlainTextEdit>("checkContentFromImage");

    choose_photo(with_code);
    const std::string said = window->statusBar()->currentMessage().toStdString();
    EXPECT_NE(said.find("Receipt QR code: 25.12.2020 10:16, total 225.30, FN 9282440300829880, "
                        "FD 10556, FP 189504453"),
              std::string::npos)
        << said;
    // Said again in Russian, the QR code's line included.
    widget<QAction>("russianAction")->trigger();
    const QString russian = window->statusBar()->currentMessage();
    EXPECT_TRUE(russian.startsWith("Распознан")) << russian.toStdString();
    EXPECT_TRUE(russian.endsWith(". QR-код чека: 25.12.2020 10:16, итог 225.30, ФН "
                                 "9282440300829880, ФД 10556, ФП 189504453"))
        << russian.toStdString();
    // Back to English, in which the summaries below are expected.
    widget<QAction>("englishAction")->trigger();
    // The user corrects the recognised text; its printed total is misread.
    QString corrected = typed_receipt;
    // replace() works in place, so corrected keeps the misread 226,30 and is used again for the
    // second photo. Here the code's 225.30 has to win over the text, hence "they add up".
    editor->setPlainText(corrected.replace("ИТОГО 225,30", "ИТОГО 226,30"));
    EXPECT_EQ(summary_of_parse(),
              "2 goods lines, total 225.30; the receipt says 225.30: they add up.");

    // The new photo must also drop the code read from the previous one. Without that the summary
    // below would still compare with 225.30.
    choose_photo(without_code);
    EXPECT_FALSE(window->statusBar()->currentMessage().contains("QR"));
    // With no code left, the text's 226.30 counts and the goods are 1.00 short of it.
    editor->setPlainText(corrected);
    EXPECT_EQ(summary_of_parse(), "2 goods lines, total 225.30; the receipt says 226.30: 1.00 "
                                  "missing from the goods.");
}

// With "Remember these settings" on, the file proposed is named after the
// receipt's day: its QR code's when the photo shows one, else the date the
// text prints.
TEST_F(ReceiptTotal, TheExportIsNamedAfterTheReceiptsDay) {
    // Written after the window was built in SetUp, so the test also needs the setting to be looked
    // up later than that.
    open_settings()->setValue(QStringLiteral("export/remember"), true);
    // Day and month are both below 13 and differ, so a swapped order would show: the name must
    // hold 2021-02-01, not 2021-01-02.
    const QString dated = typed_receipt + "01.02.2021 12:00\n";
    widget<QPlainTextEdit>("checkContent")->setPlainText(dated);
    EXPECT_EQ(proposed_path(), home.path() + "/receipt-2021-02-01.csv");

    const std::string with_code = home.path() + "/with-code.png";
    const std::string without_code = home.path() + "/plain.png";
    save_png(receipt_with_qr_code(short_receipt(), code_payload), with_code);
    save_png(render_receipt(short_receipt()), without_code);
    widget<QComboBox>("checkType")->setCurrentIndex(1);
    auto* editor = widget<QPlainTextEdit>("checkContentFromImage");
    choose_photo(with_code);
    // The text still says 2021 while the code says 25.12.2020, so the name shows which of them was
    // taken.
    editor->setPlainText(dated);
    EXPECT_EQ(proposed_path(), home.path() + "/receipt-2020-12-25.csv");
    // Choosing a photo without a code makes the printed date count again.
    choose_photo(without_code);
    editor->setPlainText(dated);
    EXPECT_EQ(proposed_path(), home.path() + "/receipt-2021-02-01.csv");
}

} // namespace
