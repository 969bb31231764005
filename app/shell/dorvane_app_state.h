#pragma once

#include "app/core/alive_guard.h"
#include "app/services/tray_manager.h"
#include "app/shell/quiet_memory_release.h"
#include "app/shell/shell_platform.h"
#include "app/shell/window_controller.h"
#include "app/state/app_state.h"
#include "engine/global_hotkey.h"

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

// The root's state for the whole run: the application state, the tray, the window
// controller and the global hotkey. It brings them up at start-up, wires the tray, the
// hotkey and the state's window callbacks to the window controller, opens the settings
// page on request and quits. It receives the window's events; only the close request
// matters.
class DorvaneAppState : public WindowListener {
public:
    // `rebuild` has the root show the page that showSettings() asks for.
    DorvaneAppState(ShellPlatform platform, std::function<void()> rebuild);
    // Releases the hotkey, the state and the tray.
    ~DorvaneAppState() override;
    DorvaneAppState(const DorvaneAppState&) = delete;
    DorvaneAppState& operator=(const DorvaneAppState&) = delete;

    // Starts the start-up sequence without waiting for it. It first claims the user's
    // session for this copy; where another copy runs, it asks that one to show its window
    // and ends the process instead. Each later step that fails is logged and the steps
    // after it still run, so the tray and the hotkey always come up.
    void initState();
    // True once the start-up sequence has run to its end.
    bool isStarted() const { return _isStarted; }

    AppState& appState() { return *_appState; }
    TrayManager& trayManager() { return *_trayManager; }
    WindowController& windowController() { return *_windowController; }
    const HotKey& hotKey() const { return _hotKey; }

    // Whether the root shows the settings page instead of the main page.
    bool showSettings() const { return _showSettings; }
    void setShowSettings(bool show) { _showSettings = show; }

    void onWindowClose() override;

private:
    QCoro::Task<> _initializeApp();
    void _wireCallbacks();
    // A later start of the program asks this copy to show its window.
    void _onShowRequest();
    // Shows the settings page in the window, shown and focused without a slide.
    QCoro::Task<> _openSettings();
    // Releases the hotkey and ends the process with status 0.
    QCoro::Task<> _cleanup();

    ShellPlatform _platform;
    std::function<void()> _rebuild;
    std::unique_ptr<AppState> _appState;
    std::unique_ptr<TrayManager> _trayManager;
    std::unique_ptr<WindowController> _windowController;
    HotKey _hotKey;
    QuietMemoryRelease _memoryRelease;
    bool _showSettings = false;
    bool _isStarted = false;
    // A later start asked for the window before it had its place.
    bool _showWhenStarted = false;

    // Start-up steps and callbacks still waiting when the root goes leave it alone.
    AliveGuard _alive;
};
