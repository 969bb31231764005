#include "app/shell/dorvane_app_state.h"

#include "app/core/detached_task.h"
#include "app/core/log.h"
#include "app/shell/running_copy.h"
#include "app/shell/window_placement.h"
#include "engine/window_control.h"

#include <QUuid>

#include <exception>

namespace {

const QString kAppLog = QStringLiteral("[App]");

// Super+Shift+P on Linux, where macOS has Command+Shift+P.
HotKey toggleHotKey() {
    return HotKey{PhysicalKey::keyP,
                  {HotKeyModifier::meta, HotKeyModifier::shift},
                  HotKeyScope::system,
                  QUuid::createUuid().toString(QUuid::WithoutBraces)};
}

void logStepFailure(const QString& step, const std::exception& error) {
    logLine(QStringLiteral("[App] Start-up step failed: ") + step + QStringLiteral(": ") +
            QString::fromUtf8(error.what()));
}

// Awaits one start-up step that is already running; its failure is logged, not passed on.
QCoro::Task<> guardedStep(QString step, QCoro::Task<> running) {
    try {
        co_await std::move(running);
    } catch (const std::exception& error) {
        logStepFailure(step, error);
    }
}

// Runs a tray entry's action; a failure is logged instead of reaching the event loop.
void runLogged(const QString& action, const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& error) {
        logLine(kAppLog + QLatin1Char(' ') + action + QStringLiteral(" failed: ") +
                QString::fromUtf8(error.what()));
    }
}

}  // namespace

DorvaneAppState::DorvaneAppState(ShellPlatform platform, std::function<void()> rebuild)
    : _platform(std::move(platform)),
      _rebuild(std::move(rebuild)),
      _appState(std::make_unique<AppState>(AppState::Platform{
          _platform.directories, _platform.notifications, _platform.appearance, _platform.clock})),
      _trayManager(
          std::make_unique<TrayManager>(_platform.tray, _platform.assets, _platform.directories)),
      _windowController(std::make_unique<WindowController>(_platform.window, _platform.clock,
                                                           _platform.readScreenSize)),
      _hotKey(toggleHotKey()),
      _memoryRelease(_platform.clock, _platform.releaseFreedMemory) {
    _platform.window.addListener(this);
}

DorvaneAppState::~DorvaneAppState() {
    startDetached(_platform.hotkeys.unregister(_hotKey), kAppLog);
    _platform.window.removeListener(this);
    _appState->dispose();
    startDetached(_trayManager->dispose(), QStringLiteral("[TrayManager]"));
}

void DorvaneAppState::initState() {
    startDetached(_initializeApp(), kAppLog);
}

void DorvaneAppState::onWindowClose() {
    _windowController->onWindowClose();
}

QCoro::Task<> DorvaneAppState::_initializeApp() {
    const AliveGuard::Token alive = _alive.token();

    // Named: g++ 12 destroys a capturing lambda made inside a co_await expression twice.
    std::function<void()> onShowRequest = [this, alive] {
        if (alive.alive()) {
            _onShowRequest();
        }
    };
    const RunningCopy runningCopy =
        co_await becomeTheRunningCopy(_platform.singleInstance, std::move(onShowRequest));
    if (!alive.alive()) {
        co_return;
    }
    if (runningCopy != RunningCopy::thisOne) {
        _platform.exitProcess(runningCopy == RunningCopy::anotherShowsItsWindow ? 0 : 1);
        co_return;
    }

    try {
        _appState->initialize();
    } catch (const std::exception& error) {
        logStepFailure(QStringLiteral("application state"), error);
    }

    _wireCallbacks();

    co_await guardedStep(QStringLiteral("tray"), _trayManager->initialize());
    if (!alive.alive()) {
        co_return;
    }

    // The tooltip follows the connection status from now on, starting with the status
    // the connection reached while the state started.
    const auto showStatus = [this, alive] {
        if (alive.alive()) {
            startDetached(_trayManager->updateStatus(_appState->connectionStatus()),
                          QStringLiteral("[TrayManager]"));
        }
    };
    _appState->addListener(showStatus);
    showStatus();
    // Every call changes the state; what a spell of calls freed goes back once it is over,
    // and what its callers' cached answers held goes back once they have expired.
    const auto noteMemoryActivity = [this, alive] {
        if (alive.alive()) {
            _memoryRelease.noteActivity();
        }
    };
    _appState->addListener(noteMemoryActivity);
    _appState->onCachedAnswersDropped = noteMemoryActivity;

    std::function<void(const HotKey&)> onKeyDown = [this, alive](const HotKey&) {
        if (alive.alive()) {
            _windowController->startToggle();
        }
    };
    co_await guardedStep(QStringLiteral("hotkey"),
                         _platform.hotkeys.registerHotKey(_hotKey, std::move(onKeyDown)));
    if (!alive.alive()) {
        co_return;
    }

    co_await guardedStep(QStringLiteral("window placement"),
                         _windowController->positionWindowRight());
    if (!alive.alive()) {
        co_return;
    }

    if (_trayManager->startedWithoutTrayHost()) {
        // Until a tray host starts, nothing reaches the settings but this window: it comes in
        // with them whatever the configuration says, without taking the keyboard.
        _showSettings = true;
        _rebuild();
        _windowController->startSlideIn(false);
    } else if (_appState->config().startMinimized()) {
        logLine(QStringLiteral("[Window] Starting minimized to tray"));
    } else {
        const auto& position = _windowController->windowPosition();
        logLine(QStringLiteral("[Window] Showing window at position: ") +
                (position ? WindowPlacement::describe(*position) : QStringLiteral("null")));
        co_await guardedStep(QStringLiteral("showing the window"),
                             _windowController->showAndFocus());
        if (!alive.alive()) {
            co_return;
        }
    }
    _isStarted = true;
    if (_showWhenStarted) {
        _windowController->startSlideIn(true);
    }
}

void DorvaneAppState::_wireCallbacks() {
    WindowController& window = *_windowController;
    AppState& state = *_appState;
    _trayManager->onToggleWindow = [&window] { window.startToggle(); };
    state.onShowWindow = [&window] { window.startSlideIn(false); };
    state.onShowWindowWithFocus = [&window] { window.startSlideIn(true); };
    _trayManager->onOpenSettings = [this] { startDetached(_openSettings(), kAppLog); };
    _trayManager->onReconnect = [&state] {
        runLogged(QStringLiteral("Reconnect"), [&state] { state.reconnect(); });
    };
    _trayManager->onQuit = [this] { startDetached(_cleanup(), kAppLog); };
    _trayManager->onSimulateCall = [&state](const QString& phoneNumber) {
        runLogged(QStringLiteral("Simulated call"),
                  [&state, phoneNumber] { state.simulateIncomingCall(phoneNumber); });
    };
}

void DorvaneAppState::_onShowRequest() {
    // Before the placement a slide would aim at the default screen's edge.
    if (!_isStarted) {
        _showWhenStarted = true;
        return;
    }
    // As the toggle does for a hidden window; a shown one only takes the focus.
    _windowController->startSlideIn(true);
}

QCoro::Task<> DorvaneAppState::_openSettings() {
    _showSettings = true;
    _rebuild();
    co_await _windowController->showAndFocus();
}

QCoro::Task<> DorvaneAppState::_cleanup() {
    const auto exitProcess = _platform.exitProcess;
    const AliveGuard::Token alive = _alive.token();
    try {
        co_await _platform.hotkeys.unregister(_hotKey);
    } catch (const std::exception& error) {
        // Quit must quit: the grab ends with the process anyway.
        logLine(QStringLiteral("[App] Failed to unregister the hotkey: ") +
                QString::fromUtf8(error.what()));
    }
    // The process ends without destroying the state, whose destructor would have written
    // the history's last call (as it has if the root went meanwhile).
    if (alive.alive()) {
        _appState->waitUntilHistorySaved();
    }
    exitProcess(0);
}
