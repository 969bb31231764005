/*
 * Checks that startDetached returns before the coroutine finishes, and that an exception leaving
 * the coroutine later is logged under the given prefix rather than lost.
 */
#include "app/core/detached_task.h"

#include "tests/support/log_capture.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace {

QCoro::Task<> failAfterAPause(bool* reached) {
    QTimer timer;
    timer.start(1);
    co_await timer;
    *reached = true;
    throw std::runtime_error("boom");
}

TEST(DetachedTask, LogsWhatEscapesInsteadOfDroppingIt) {
    LogCapture log;
    bool reached = false;
    startDetached(failAfterAPause(&reached), QStringLiteral("[Test]"));
    EXPECT_FALSE(reached);  // still waiting: the caller was not held up
    // qWaitFor spins the event loop so that the 1 ms timer can fire and the coroutine can throw;
    // up to 2000 ms are allowed for the log line to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines().isEmpty(); }, 2000));
    EXPECT_TRUE(reached);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[Test]: Unhandled error: boom")});
}

}  // namespace
