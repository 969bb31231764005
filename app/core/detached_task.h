#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// Starts `task` without waiting for it. What escapes the task is logged as
// "<context>: Unhandled error: <what>" instead of vanishing, as it would in a discarded
// QCoro task. The task must guard every object it touches after a co_await.
void startDetached(QCoro::Task<> task, const QString& context);
