#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QtMessageHandler qt_default_handler = nullptr;

// The offscreen platform warns about a window feature it lacks whenever a
// window shows; that notice would land among the lines tests read from
// standard error.
void drop_offscreen_notice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    qt_default_handler(type, context, text);
}

} // namespace

// GoogleTest's main for suites that drive widgets. The QApplication is made
// only when tests run: test discovery merely lists them.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    qt_default_handler = qInstallMessageHandler(drop_offscreen_notice);
    // The window hints at its Russian interface under a Russian locale, so the
    // suites start from a neutral one, whatever the machine's; a test that
    // needs a locale sets it.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"})
        unsetenv(variable);
    setenv("LANG", "C.UTF-8", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
