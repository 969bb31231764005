#pragma once

#include "tests/support/task_outcome.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include <exception>

namespace run_task_detail {

inline QCoro::Task<std::optional<QString>> catching(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    } catch (...) {
        co_return QStringLiteral("unknown error");
    }
    co_return std::nullopt;
}

}  // namespace run_task_detail

// Runs `task` to its end in a nested event loop and returns the text of the failure that
// escaped it, or none when it completed normally. (QCoro::waitFor alone would never return
// from a task that throws.)
inline std::optional<QString> runTask(QCoro::Task<> task) {
    return QCoro::waitFor(run_task_detail::catching(std::move(task)));
}

// Starts following `task` (which already runs) while the test drives clocks and events:
// once done, the outcome's value is the text of the failure that escaped the task, or
// none when it completed normally.
inline std::shared_ptr<TaskOutcome<std::optional<QString>>> followFailure(QCoro::Task<> task) {
    return follow(run_task_detail::catching(std::move(task)));
}
