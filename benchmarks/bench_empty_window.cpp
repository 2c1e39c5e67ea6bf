// An empty Qt main window, the yardstick of the window's start-up time in
// benchmarks/startup.sh.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("EmptyMainWindow"));
    window.resize(817, 659);
    window.show();
    return application.exec();
}
