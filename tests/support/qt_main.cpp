#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest's main for suites that drive widgets. The QApplication is made
// only when tests run: test discovery merely lists them.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
