// Receipt photo mode on the image page, on the real engine: off by default and
// remembered; when on, Choose reads the photo the way the chosen store's
// module reads it best, shows the repaired text and marks what the repair
// changed.
#include "gui/photopane.h"

#include "support/receipt_photo.h"
#include "support/window_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

const std::string modules = SUMTRAIL_SAMPLE_MODULES;

class PhotoMode : public WindowTest {
protected:
    QCheckBox* photo_mode() const { return widget<QCheckBox>("photoModeCheckBox"); }
    QPlainTextEdit* image_page() const { return widget<QPlainTextEdit>("checkContentFromImage"); }

    void choose(const std::string& path) {
        widget<QComboBox>("checkType")->setCurrentIndex(1);
        answer_file_chooser(QString::fromStdString(path));
        testing::internal::CaptureStdout();
        widget<QPushButton>("chooseImageButton")->click();
        testing::internal::GetCapturedStdout();
    }

    // A phone photo of a receipt in the numbered-lines layout, with that
    // layout's store module installed.
    std::string numbered_photo() {
        std::filesystem::create_directories(home.stores());
        std::filesystem::copy_file(modules + "/numbered-lines.json",
                                   home.stores() + "/numbered-lines.json");
        const std::string path = dir.path().toStdString() + "/receipt.jpg";
        save_receipt_photo(photo_receipt("e_numbered"), phone(), path);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(PhotoMode, OffByDefaultAndRememberedBetweenStarts) {
    open();
    EXPECT_EQ(photo_mode()->text(), "Receipt photo mode");
    EXPECT_FALSE(photo_mode()->isChecked());
    photo_mode()->setChecked(true);
    open();
    EXPECT_TRUE(photo_mode()->isChecked());
    photo_mode()->setChecked(false);
    open();
    EXPECT_FALSE(photo_mode()->isChecked());
}

TEST_F(PhotoMode, ChooseShowsTheRepairedTextWithTheRepairsMarked) {
    const std::string path = numbered_photo();
    open();
    photo_mode()->setChecked(true);
    choose(path);

    const QString said = status();
    EXPECT_TRUE(said.startsWith("Recognised ")) << said.toStdString();
    EXPECT_TRUE(said.contains(" from receipt.jpg in receipt photo mode. ")) << said.toStdString();
    EXPECT_TRUE(said.contains(" repaired") || said.contains("No number needed a repair"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("Every goods line adds up")) << said.toStdString();
    EXPECT_EQ(widget<QLabel>("pathLabel")->text().toStdString(), "Path to image: " + path);

    // The marks paint changed characters and leave the text as it is.
    const QString text = image_page()->toPlainText();
    const QList<QTextEdit::ExtraSelection> marks = image_page()->extraSelections();
    for (const QTextEdit::ExtraSelection& mark : marks) {
        EXPECT_TRUE(mark.cursor.hasSelection());
        EXPECT_LE(mark.cursor.selectionEnd(), text.size());
    }

    // The text reads with the store: every goods line of the photo comes out.
    int goods = -1;
    const QPointer<QTimer> answer = when_modal<OutputDialog>([&goods](OutputDialog* d) {
        goods = d->findChild<QLabel*>("summaryLabel")->text().section(' ', 0, 0).toInt();
        d->reject();
    });
    testing::internal::CaptureStderr();
    widget<QPushButton>("parseButton")->click();
    testing::internal::GetCapturedStderr();
    delete answer;
    EXPECT_EQ(goods, static_cast<int>(photo_receipt("e_numbered").goods.size()));
    EXPECT_EQ(image_page()->extraSelections().size(), marks.size())
        << "Parse keeps the repair's marks";
}

// A file that is no image fails in receipt photo mode as it does without it,
// and the failure is never taken for a cancel.
TEST_F(PhotoMode, AFileThatIsNoImageIsSaidSoNotCancelled) {
    const std::string path = dir.path().toStdString() + "/receipt.txt";
    {
        std::ofstream file(path);
        file << "КАССОВЫЙ ЧЕК\nХлеб\n1 X 45.00 =45.00\n";
    }
    open();
    image_page()->setPlainText("as it was");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "photo mode" : "plain");
        photo_mode()->setChecked(on);
        testing::internal::CaptureStderr();
        choose(path);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status().toStdString(), "Cannot recognise the text of " + path +
                                              ": it is not an image that sumtrail can read");
        EXPECT_EQ(image_page()->toPlainText(), "as it was");
    }
}

// In a window wide enough for the photo beside its text, the cursor on the
// third goods line of a recognised phone photo marks the place where that
// line was printed, as the recognition found it.
TEST_F(PhotoMode, TheCursorsGoodsLineIsMarkedWherePrintedOnThePhoto) {
    std::filesystem::create_directories(home.stores());
    std::filesystem::copy_file(modules + "/numbered-lines.json",
                               home.stores() + "/numbered-lines.json");
    const std::string path = dir.path().toStdString() + "/receipt.jpg";
    const std::vector<DrawnLine> drawn =
        save_receipt_photo(photo_receipt("e_numbered"), phone(), path);
    open();
    window->resize(1400, 1000);
    QApplication::processEvents();
    photo_mode()->setChecked(true);
    choose(path);
    QApplication::processEvents();

    // The third goods line: "3.ГРЕЧКА 900Г  102.00 *3  =   306.00".
    QTextBlock line = image_page()->document()->begin();
    while (line.isValid() && !line.text().contains(QStringLiteral("ГРЕЧКА")))
        line = line.next();
    ASSERT_TRUE(line.isValid()) << image_page()->toPlainText().toStdString();
    image_page()->setTextCursor(QTextCursor(line));
    QApplication::processEvents();

    const auto* pane = window->findChild<PhotoPane*>("photoPane");
    ASSERT_TRUE(pane != nullptr && pane->isVisible());
    ASSERT_TRUE(pane->marked_place());
    const QRect marked = *pane->marked_place();
    const auto printed = std::find_if(
        drawn.begin(), drawn.end(), [](const DrawnLine& l) { return l.text.rfind("3.", 0) == 0; });
    ASSERT_NE(printed, drawn.end());
    const QRect where = printed->box().toAlignedRect();
    // The marked place holds the middle of the printed line and is about one
    // line high, whatever slope the photo gives it.
    EXPECT_TRUE(marked.contains(where.center()))
        << "marked " << marked.x() << "," << marked.y() << " " << marked.width() << "x"
        << marked.height() << "; printed " << where.x() << "," << where.y() << " " << where.width()
        << "x" << where.height();
    EXPECT_LT(marked.height(), where.height() * 2);
    EXPECT_TRUE(pane->shown_region().contains(QRectF(marked)));
}

// A goods line whose sum no longer agrees, in the text photo mode
// recognised: read line by line, the other lines open in the dialog and that
// one is named and painted; with photo mode off, Parse is as it always was.
TEST_F(PhotoMode, ALineThatDoesNotAddUpIsNamedAndTheOthersOpen) {
    const std::string path = numbered_photo();
    open();
    photo_mode()->setChecked(true);
    choose(path);
    QString text = image_page()->toPlainText();
    // A price misread: the line's sum, as read, still makes the total.
    const QRegularExpression price(QStringLiteral("[0-9]+\\.[0-9]([0-9]) *\\*"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = price.match(text);
    ASSERT_TRUE(found.hasMatch()) << text.toStdString();
    const int digit = found.capturedStart(1);
    text[digit] = text[digit] == '9' ? '8' : QChar(text[digit].unicode() + 1);
    image_page()->setPlainText(text);
    const int broken = text.left(digit).count('\n');
    const int goods = static_cast<int>(photo_receipt("e_numbered").goods.size());

    const auto dialog_goods = [&] {
        int count = -1;
        const QPointer<QTimer> answer = when_modal<OutputDialog>([&count](OutputDialog* d) {
            count = d->findChild<QLabel*>("summaryLabel")->text().section(' ', 0, 0).toInt();
            d->reject();
        });
        testing::internal::CaptureStderr();
        widget<QPushButton>("parseButton")->click();
        testing::internal::GetCapturedStderr();
        delete answer;
        return count;
    };
    EXPECT_EQ(dialog_goods(), goods - 1);
    EXPECT_TRUE(status().contains(QStringLiteral("1 line not read: ")) &&
                status().contains(QStringLiteral("(text lines %1)").arg(broken + 1)))
        << status().toStdString();
    bool painted = false;
    for (const QTextEdit::ExtraSelection& mark : image_page()->extraSelections())
        painted = painted || (mark.format.hasProperty(QTextFormat::FullWidthSelection) &&
                              mark.cursor.blockNumber() == broken);
    EXPECT_TRUE(painted);

    photo_mode()->setChecked(false);
    EXPECT_EQ(dialog_goods(), goods);
    EXPECT_TRUE(status().contains("1 goods line does not add up to the printed sum"))
        << status().toStdString();
}

// A line of quantity 1 whose price and sum hold the same misread digit, on a
// receipt whose goods then miss the total: the line opens with the others,
// said to be confirmed by nothing, and is painted apart from the line that
// was not read, for the user to check.
TEST_F(PhotoMode, ALineNothingConfirmsOpensAndIsPaintedForChecking) {
    const std::string path = numbered_photo();
    open();
    photo_mode()->setChecked(true);
    choose(path);
    QString text = image_page()->toPlainText();
    ASSERT_EQ(text.count(QStringLiteral("45.50")), 2) << text.toStdString();
    ASSERT_EQ(text.count(QStringLiteral("79.90")), 1) << text.toStdString();
    text.replace(QStringLiteral("45.50"), QStringLiteral("45.90"));
    text.replace(QStringLiteral("79.90"), QStringLiteral("79.30"));
    image_page()->setPlainText(text);
    const int bread = text.left(text.indexOf(QStringLiteral("45.90"))).count('\n');
    const int milk = text.left(text.indexOf(QStringLiteral("79.30"))).count('\n');

    QString summary;
    const QPointer<QTimer> answer = when_modal<OutputDialog>([&summary](OutputDialog* d) {
        summary = d->findChild<QLabel*>("summaryLabel")->text();
        d->reject();
    });
    testing::internal::CaptureStderr();
    widget<QPushButton>("parseButton")->click();
    testing::internal::GetCapturedStderr();
    delete answer;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("3 goods lines")) &&
                summary.contains(QStringLiteral("2 confirmed by their own arithmetic, 1 by "
                                                "nothing.")))
        << summary.toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("1 goods line confirmed by nothing: check its "
                                                 "numbers against the receipt (text lines %1)")
                                      .arg(bread + 1)))
        << status().toStdString();
    std::map<int, QColor> painted;
    for (const QTextEdit::ExtraSelection& mark : image_page()->extraSelections())
        if (mark.format.hasProperty(QTextFormat::FullWidthSelection))
            painted[mark.cursor.blockNumber()] = mark.format.background().color();
    ASSERT_TRUE(painted.count(bread) && painted.count(milk));
    EXPECT_NE(painted[bread], painted[milk]);
}

// The plain engine call finds no goods on a phone photo: Parse then says
// first that receipt photo mode reads it better, and no more once it did.
TEST_F(PhotoMode, NoGoodsFromAPlainReadingPointsToPhotoMode) {
    const std::string path = numbered_photo();
    open();
    const QString hint =
        "Receipt photo mode reads receipt photos better: tick it and choose the photo again";
    choose(path);
    parse();
    EXPECT_TRUE(status().startsWith(hint + ". No goods found: ")) << status().toStdString();

    photo_mode()->setChecked(true);
    choose(path);
    image_page()->setPlainText("nothing to read");
    parse();
    EXPECT_FALSE(status().contains(hint)) << status().toStdString();
}

} // namespace
