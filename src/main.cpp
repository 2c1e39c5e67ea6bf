/*
 * Limits the image decoders before anything else, then shows the window and runs Qt's event loop.
 */
#include "image/recognition.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    Recognition::limit_the_decoders();
    QApplication application(argc, argv);
    MainWindow window(nullptr);
    window.show();
    return application.exec();
}
