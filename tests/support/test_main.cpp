// Test entry point: a QApplication (offscreen platform under ctest) so that timers,
// sockets and widgets work in every test.
#include "tests/support/settle_before_exit.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    settleBeforeExit();
    return result;
}
