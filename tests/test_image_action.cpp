/*
 * Drives the main window's image button from the click to the label, the editor and the status
 * bar, with a real modal file dialog and real recognition. The fixture presses the button, and a
 * polling timer answers the dialog from inside its nested event loop, so the answering object has
 * to exist before the click. The click returns only when the dialog and the recognition are over,
 * after which the tests read the widgets and the captured streams. SetUp puts a marker text into
 * the editor, by which the tests of cancelling and failing tell that it was left alone.
 */
#include "image/checkimage.h"
#include "mainwindow.h"

#include "support/receipt_image.h"
#include "support/temp_home.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Answers the next modal file dialog the way a user would: types `path` into
// its file name box and accepts, or cancels when `path` is empty.
class FileDialogAnswer {
public:
    // The connection captures this, and the timer is a member, so it stops with the object. No
    // dialog need be open yet: the timer asks every 10 ms until one is.
    explicit FileDialogAnswer(const std::string& path)
        : path(QString::fromStdString(path)) {
        QObject::connect(&timer, &QTimer::timeout, [this] { answer(); });
        timer.start(10);
    }

    bool dialog_seen() const { return seen; }
    bool choice_taken() const { return taken; }
    // The folder the dialog opened in, its name filters and whether they
    // ignore case.
    QString folder() const { return opened_in; }
    QStringList filters() const { return name_filters; }
    bool ignores_case() const { return any_case; }

private:
    void answer() {
        // The cast gives null while no modal widget is up, and also when the modal widget is some
        // other dialog; the timer then tries again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        // Stopping first makes the answer happen once, even if accepting or rejecting runs the
        // event loop again.
        timer.stop();
        seen = true;
        opened_in = dialog->directory().absolutePath();
        name_filters = dialog->nameFilters();
        // QDir::CaseSensitive is a flag that turns case-sensitive matching on, so its absence
        // means that names are matched in any case.
        any_case = !(dialog->filter() & QDir::CaseSensitive);
        // This is the object name Qt gives the file name box of its own dialog; a dialog without
        // such a box is cancelled, and choice_taken() stays false.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (path.isEmpty() || name == nullptr) {
            dialog->reject();
            return;
        }
        name->setText(path);
        // QFileDialog hides its override of accept(), which checks the choice.
        static_cast<QDialog*>(dialog)->accept();
        // A refused choice leaves the dialog open with a result other than Accepted, and the click
        // would go on waiting; rejecting the dialog lets the test continue and report the refusal.
        taken = dialog->result() == QDialog::Accepted;
        if (!taken)
            dialog->reject();
    }

    QString path;
    QTimer timer;
    bool seen = false;
    bool taken = false;
    QString opened_in;
    QStringList name_filters;
    bool any_case = false;
};

class ImageActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        label = window.findChild<QLabel*>("pathLabel");
        editor = window.findChild<QPlainTextEdit*>("checkContentFromImage");
        button = window.findChild<QPushButton*>("chooseImageButton");
        check_type = window.findChild<QComboBox*>("checkType");
        pages = window.findChild<QStackedWidget*>("inputHolder");
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use these
        // pointers unchecked.
        ASSERT_NE(label, nullptr);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(check_type, nullptr);
        ASSERT_NE(pages, nullptr);
        editor->setPlainText("the user's corrected text");
    }

    std::string file(const std::string& name) const {
        return dir.path().toStdString() + "/" + name;
    }

    // Presses Choose, answers the dialog with `path` (cancels it when empty)
    // and returns what the slot wrote to standard output; `seen`, when given,
    // is what the dialog offered.
    std::string choose(const std::string& path, FileDialogAnswer* seen = nullptr) {
        FileDialogAnswer own(path);
        const FileDialogAnswer& answer = seen != nullptr ? *seen : own;
        // Only the click is captured, so the returned text is everything printed from opening the
        // dialog to the end of recognition.
        testing::internal::CaptureStdout();
        button->click();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(answer.dialog_seen()) << "no file dialog was opened";
        if (!path.empty()) {
            EXPECT_TRUE(answer.choice_taken()) << "the file dialog refused " << path;
        }
        return out;
    }

    // Members are built in this order and destroyed in reverse: the temporary home is in place
    // before the window is built and outlives it.
    TempHome home;
    QTemporaryDir dir;
    MainWindow window;
    QLabel* label = nullptr;
    QPlainTextEdit* editor = nullptr;
    QPushButton* button = nullptr;
    QComboBox* check_type = nullptr;
    QStackedWidget* pages = nullptr;
};

TEST_F(ImageActionTest, ChosenImageIsEchoedShownAndRecognised) {
    const std::string first = file("receipt.png");
    save_png(render_receipt(short_receipt()), first);
    // A folder and a file with Cyrillic names check that the path survives the way through the
    // dialog, the label and standard output as UTF-8.
    std::filesystem::create_directory(file("Чеки"));
    const std::string second = file("Чеки") + "/хлеб.png";
    save_png(render_receipt({"Хлеб ржаной", "1 шт 45,50 45,50", "ИТОГО 45,50"}), second);
    const int type = check_type->currentIndex();
    const int page = pages->currentIndex();

    // A second choice replaces the text and the path of the first one.
    for (const std::string& path : {first, second}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(choose(path), path + "\n");
        EXPECT_EQ(label->text().toStdString(), "Path to image: " + path);
        // The expected text comes from reading the same file directly, so the test holds however
        // well the recognition does on the picture.
        EXPECT_EQ(editor->toPlainText().toStdString(), CheckImage(path).parse_text());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(check_type->currentIndex(), type);
    EXPECT_EQ(pages->currentIndex(), page);
}

TEST_F(ImageActionTest, TheChooserListsImagesAndOpensWhereTheLastPhotoWas) {
    const std::string pictures = home.path() + "/Pictures";
    const std::string photos = file("Фото чеков");
    std::filesystem::create_directory(photos);
    const std::string photo = photos + "/IMG_0001.JPG";
    save_png(render_receipt(short_receipt()), photo);
    struct Step {
        const char* label;
        std::function<void()> before;
        std::string expected_folder;
        std::string choose; // empty: cancel the chooser
    };
    // The steps build on each other: choosing the photo in the third makes the fourth open in its
    // folder, and removing that folder in the fifth sends the chooser back to Pictures.
    const Step steps[] = {
        {"fresh home without a pictures folder", [] {}, home.path(), ""},
        {"pictures folder", [&] { std::filesystem::create_directory(pictures); }, pictures, ""},
        {"a photo elsewhere", [] {}, pictures, photo},
        {"the folder of that photo", [] {}, photos, ""},
        {"that folder removed", [&] { std::filesystem::remove_all(photos); }, pictures, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.before();
        FileDialogAnswer seen(step.choose);
        choose(step.choose, &seen);
        EXPECT_EQ(seen.folder().toStdString(), step.expected_folder);
        ASSERT_EQ(seen.filters().size(), 2);
        EXPECT_TRUE(seen.filters()[0].startsWith("Images (*.jpg *.jpeg *.png "))
            << seen.filters()[0].toStdString();
        EXPECT_EQ(seen.filters()[1], "All files (*)");
        EXPECT_TRUE(seen.ignores_case()) << "IMG_0001.JPG is listed";
    }
    // The photo was read, whatever the case of its extension.
    EXPECT_EQ(label->text().toStdString(), "Path to image: " + photo);
}

TEST_F(ImageActionTest, TheLabelKeepsThePhotoInEitherLanguage) {
    const std::string path = file("receipt.png");
    save_png(render_receipt(short_receipt()), path);
    choose(path);
    auto* russian = window.findChild<QAction*>("russianAction");
    auto* english = window.findChild<QAction*>("englishAction");
    russian->trigger();
    EXPECT_EQ(label->text().toStdString(), "Путь к фото: " + path);
    english->trigger();
    EXPECT_EQ(label->text().toStdString(), "Path to image: " + path);
}

TEST_F(ImageActionTest, CancelledChooserChangesNothing) {
    const QString caption = label->text();
    const QString status = window.statusBar()->currentMessage();

    EXPECT_EQ(choose(""), "");
    EXPECT_EQ(label->text(), caption);
    EXPECT_EQ(editor->toPlainText(), "the user's corrected text");
    EXPECT_EQ(window.statusBar()->currentMessage(), status);
}

TEST_F(ImageActionTest, FailureKeepsTheTextAndIsReportedOnOneLine) {
    // The dialog takes this file, since it exists; it is the reading that fails, as plain text is
    // no image.
    const std::string path = file("receipt.txt");
    std::ofstream(path) << "Магазин Ромашка\nИТОГО 225,30\n";

    // The platform plugin's own warnings about the dialog are no line of ours.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    testing::internal::CaptureStderr();
    EXPECT_EQ(choose(path), path + "\n");
    const std::string err = testing::internal::GetCapturedStderr();
    // The old handler returns only after the capture is read, so that no Qt message slips into the
    // text compared below.
    qInstallMessageHandler(previous);

    // The label keeps naming the photo whose text the editor holds.
    EXPECT_EQ(label->text().toStdString(), "Path to image: ");
    EXPECT_EQ(editor->toPlainText(), "the user's corrected text");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const std::string status = window.statusBar()->currentMessage().toStdString();
    EXPECT_NE(status.find(path), std::string::npos) << status;
    EXPECT_EQ(err, status + "\n");
}

// Recognition runs on a worker thread: the window's event loop goes on, and a
// modal dialog with Cancel stands in front of the window meanwhile.
TEST_F(ImageActionTest, RecognitionKeepsTheEventLoopRunningBehindAModalDialog) {
    const std::string path = file("long.png");
    save_png(render_receipt(long_receipt()), path);
    int ticks = 0;
    bool dialog_in_front = false;
    QTimer watch;
    // The flag is set only from a timer tick, so it proves both that the dialog was up and that
    // events were handled meanwhile.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        if (QApplication::activeModalWidget() != nullptr &&
            QApplication::activeModalWidget()->objectName() == "RecognitionDialog")
            dialog_in_front = true;
    });
    watch.start(5);
    choose(path);
    watch.stop();
    EXPECT_TRUE(dialog_in_front);
    EXPECT_GT(ticks, 3) << "the event loop stood still while recognising";
    EXPECT_EQ(label->text().toStdString(), "Path to image: " + path);
    EXPECT_EQ(label->toolTip().toStdString(), path) << "a long path is cut off in the label";
    EXPECT_FALSE(editor->toPlainText().isEmpty());
}

TEST_F(ImageActionTest, CancelLeavesTheLabelAndTheTextAsTheyWere) {
    const std::string first = file("first.png");
    save_png(render_receipt(short_receipt()), first);
    choose(first);
    // The text is edited after the first recognition, so a second result, or the first one put
    // back, would show.
    editor->setPlainText("the user's corrected text");

    const std::string second = file("second.png");
    save_png(render_receipt(long_receipt()), second);
    QTimer press_cancel;
    QObject::connect(&press_cancel, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The file dialog is modal as well; the object name keeps this timer from pressing a
        // button in it.
        if (modal != nullptr && modal->objectName() == "RecognitionDialog") {
            // Stopped before the click, so that a later tick cannot press the button again.
            press_cancel.stop();
            modal->findChild<QPushButton*>()->click();
        }
    });
    press_cancel.start(5);
    choose(second);
    EXPECT_EQ(label->text().toStdString(), "Path to image: " + first);
    EXPECT_EQ(editor->toPlainText(), "the user's corrected text");
    EXPECT_TRUE(window.statusBar()->currentMessage().contains("cancelled"))
        << window.statusBar()->currentMessage().toStdString();
}

} // namespace
