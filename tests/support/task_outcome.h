#pragma once

#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// The end of a task that a test started and lets run while it drives servers and clocks:
// its value or its failure, once done.
template <typename T>
struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    // Runs the event loop until the task has ended.
    bool wait(int timeoutMs = 5000) const {
        return QTest::qWaitFor([this] { return done; }, timeoutMs);
    }

    // Rethrows the task's failure, so that EXPECT_THROW and friends can look at it.
    void rethrow() const {
        if (error) {
            std::rethrow_exception(error);
        }
    }
};

namespace task_outcome_detail {

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

}  // namespace task_outcome_detail

// Starts following `task` (which already runs) and returns where its end will show.
template <typename T>
std::shared_ptr<TaskOutcome<T>> follow(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    task_outcome_detail::collect(std::move(task), outcome);
    return outcome;
}

// Runs `task` to its end and returns its value; its failure is rethrown.
template <typename T>
T valueOf(QCoro::Task<T> task) {
    const auto outcome = follow(std::move(task));
    EXPECT_TRUE(outcome->wait());
    outcome->rethrow();
    return *outcome->value;
}
