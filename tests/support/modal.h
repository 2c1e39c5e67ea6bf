#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next visible modal widget of type T from inside the event loop
// that runs it, which is how a test answers a dialog shown with exec(). After
// `timeout_ms` without such a widget it gives up. Deleting the returned timer
// (while it is still there) withdraws the answer.
template <class T>
QPointer<QTimer> when_modal(std::function<void(T*)> action, int timeout_ms = 20000) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeout_ms]() {
        auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (widget != nullptr && widget->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(widget);
        } else if (clock->elapsed() > timeout_ms) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return timer;
}

// Answers the next file chooser with `path` typed into its name box, as a user
// would (selectFile leaves the box alone while it has the focus); an empty
// path cancels the chooser.
inline void answer_file_chooser(const QString& path) {
    when_modal<QFileDialog>([path](QFileDialog* chooser) {
        auto* name_box = chooser->findChild<QLineEdit*>("fileNameEdit");
        if (path.isEmpty() || name_box == nullptr) {
            chooser->reject();
            return;
        }
        name_box->setText(path);
        // QFileDialog::accept checks the choice; it is reached through the base.
        static_cast<QDialog*>(chooser)->accept();
    });
}
