#include "app/shell/running_copy.h"

#include "app/core/log.h"
#include "engine/single_instance.h"

#include <exception>

namespace {

QString textOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

}  // namespace

QCoro::Task<RunningCopy> becomeTheRunningCopy(SingleInstance& instance,
                                              std::function<void()> onShowRequest) {
    // A copy that ends between our claim and our request takes its claim with it: the
    // second round finds the session free.
    for (int round = 0; round < 2; ++round) {
        SingleInstance::Claim claim = SingleInstance::Claim::heldByAnother;
        try {
            std::function<void()> handler = onShowRequest;
            claim = co_await instance.claim(std::move(handler));
        } catch (const std::exception& error) {
            // Without a session bus there is no session to keep to one copy.
            logLine(QStringLiteral("[App] Cannot check for a running copy: ") + textOf(error));
            co_return RunningCopy::thisOne;
        }
        if (claim == SingleInstance::Claim::claimed) {
            co_return RunningCopy::thisOne;
        }
        try {
            co_await instance.activateRunning();
            logLine(QStringLiteral("[App] Already running; showing its window"));
            co_return RunningCopy::anotherShowsItsWindow;
        } catch (const std::exception& error) {
            logLine(QStringLiteral("[App] The running copy did not answer: ") + textOf(error));
        }
    }
    // A second copy beside it would announce every call twice.
    logLine(QStringLiteral(
        "[App] Another copy holds the session and does not answer; not starting a second one"));
    co_return RunningCopy::anotherDoesNotAnswer;
}
