#pragma once

#include "mainwindow.h"
#include "outputdialog.h"

#include "support/modal.h"
#include "support/temp_home.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QString>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>

// A receipt of the corner shop (support/store_file.h) as pasted into the window.
inline const QString corner_receipt =
    "Corner Shop\nITEMS\nBread 1.20 x 2 pc\nMilk 0.95 x 1 pc\nTOTAL 3.35\n";

// A main window on a throwaway home, with what it printed while it was built.
class WindowTest : public testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_NUMERIC, "C"); }

    // The window as the program builds it, or with `samples` as the folder of
    // the sample store modules installed with it.
    void open(const QString& samples = QString()) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        window = samples.isEmpty() ? std::make_unique<MainWindow>()
                                   : std::make_unique<MainWindow>(nullptr, samples);
        window->show();
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
    }

    template <class T> T* widget(const char* name) const {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox* stores() const { return widget<QComboBox>("storeType"); }
    QPlainTextEdit* text_page() const { return widget<QPlainTextEdit>("checkContent"); }
    QString status() const { return window->statusBar()->currentMessage(); }
    QAction* action(const char* name) const { return widget<QAction>(name); }

    // Presses Parse and returns what it wrote to standard error; when the
    // export dialog opens, `answer` handles it.
    std::string parse(const std::function<void(OutputDialog*)>& answer = {}) {
        QPointer<QTimer> pending;
        if (answer)
            pending = when_modal<OutputDialog>(answer);
        testing::internal::CaptureStderr();
        widget<QPushButton>("parseButton")->click();
        // No dialog came: the answer must not reach a later one.
        delete pending;
        return testing::internal::GetCapturedStderr();
    }

    TempHome home;
    std::unique_ptr<MainWindow> window;
    std::string out;
    std::string err;
};
