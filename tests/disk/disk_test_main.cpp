// Entry point of the tests of the program's files on a disk that fills up or fails. The
// namespace that lets them mount small disks can only be entered while the process has
// one thread, so it comes before Qt and the test framework start anything.
#include "tests/disk/small_disk.h"
#include "tests/support/settle_before_exit.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    settleBeforeExit();
    return result;
}
