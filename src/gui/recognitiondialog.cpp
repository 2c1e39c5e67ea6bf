#include "gui/recognitiondialog.h"

#include "image/recognition_api.h"
#include "utils/tasks.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>

RecognitionDialog::RecognitionDialog(QWidget* parent, const QString& what)
    : QDialog(parent)
    , label(new QLabel(what, this))
    , bar(new QProgressBar(this))
    , cancel_button(new QPushButton(tr("Cancel"), this))
    , timer(new QTimer(this)) {
    setObjectName(QStringLiteral("RecognitionDialog"));
    setWindowTitle(tr("Recognising"));
    setModal(true);
    label->setWordWrap(true);
    bar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(cancel_button, 0, Qt::AlignRight);
    resize(420, sizeHint().height());
    connect(cancel_button, &QPushButton::clicked, this, &RecognitionDialog::cancel);
    connect(timer, &QTimer::timeout, this, &RecognitionDialog::poll);
}

RecognitionDialog::~RecognitionDialog() = default;

bool RecognitionDialog::run(const std::function<void(RecognitionProgress&)>& work) {
    RecognitionProgress shared;
    std::atomic<bool> done{false};
    progress = &shared;
    work_done = &done;
    // The work catches its own failures; whatever escapes, of any type, must
    // not end the process from a thread.
    const auto guarded = [&] {
        try {
            work(shared);
        } catch (...) {
        }
        done = true;
    };
    TaskGroup worker;
    worker.start(guarded);
    if (worker.unstarted()) {
        // No thread to be had: the work runs here, the window waiting for it.
        guarded();
    } else {
        timer->start(40);
        // poll() ends the dialog's run once the work is done, and only then.
        exec();
        timer->stop();
        // The run also ends early when the application quits: the work need
        // not go on then.
        if (!done)
            shared.cancel();
        worker.join();
    }
    progress = nullptr;
    work_done = nullptr;
    return !shared.cancelled();
}

void RecognitionDialog::poll() {
    if (progress != nullptr)
        bar->setValue(progress->percent());
    if (work_done != nullptr && *work_done && isVisible())
        accept();
}

void RecognitionDialog::cancel() {
    if (progress == nullptr || progress->cancelled())
        return;
    progress->cancel();
    cancel_button->setEnabled(false);
    label->setText(tr("Cancelling…"));
}

void RecognitionDialog::reject() {
    // The dialog closes when the work has stopped, never before.
    cancel();
}
