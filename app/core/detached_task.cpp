#include "app/core/detached_task.h"

#include "app/core/log.h"

#include <exception>

namespace {

QCoro::Task<> runGuarded(QCoro::Task<> task, QString context) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        logLine(context + QStringLiteral(": Unhandled error: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        logLine(context + QStringLiteral(": Unhandled error: unknown"));
    }
}

}  // namespace

void startDetached(QCoro::Task<> task, const QString& context) {
    // A QCoro task runs eagerly; once its handle is dropped it frees itself on completion.
    runGuarded(std::move(task), context);
}
