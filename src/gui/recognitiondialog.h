#pragma once

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class RecognitionProgress;

// A modal dialog that shows a recognition running on a worker thread and
// offers Cancel. run() returns only when the work has ended, cancelled or not,
// so that the slot that started it goes on in the order it always did; the
// window takes no input meanwhile.
class RecognitionDialog : public QDialog {
    Q_OBJECT

public:
    RecognitionDialog(QWidget* parent, const QString& what);
    ~RecognitionDialog() override;

    // Runs `work` on a worker thread while the dialog is shown. Returns false
    // when the user cancelled.
    bool run(const std::function<void(RecognitionProgress&)>& work);

    // Escape and the window's close button cancel, as the button does.
    void reject() override;

private:
    void cancel();
    void poll();

    QLabel* label;
    QProgressBar* bar;
    QPushButton* cancel_button;
    QTimer* timer;
    RecognitionProgress* progress = nullptr;
    const std::atomic<bool>* work_done = nullptr;
};
