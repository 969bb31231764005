// The application library's entry point: the engine calls it once the host has
// registered the platform plug-ins.
#include "app/core/detached_task.h"
#include "app/core/log.h"
#include "engine/app_host.h"
#include "engine/plugin_names.h"
#include "engine/plugin_registry.h"
#include "engine/window_control.h"

#include <QWidget>

namespace {

WindowOptions mainWindowOptions() {
    WindowOptions options;
    options.size = QSizeF(380, 640);
    options.minimumSize = QSizeF(360, 520);
    options.backgroundColor = QColor::fromRgba(0xFFFAFAFC);
    options.titleBarStyle = TitleBarStyle::hidden;
    options.windowButtonVisibility = true;
    options.skipTaskbar = false;
    return options;
}

QCoro::Task<> turnOnClosePrevention(std::shared_ptr<WindowControl> windowControl) {
    co_await windowControl->setPreventClose(true);
    logLine(QStringLiteral("[Window] Initialized with preventClose=true, waiting for positioning"));
}

// The window is prepared here but not shown: the start-up sequence shows it, or keeps it
// in the tray.
QCoro::Task<> runMain(AppHost& host) {
    const auto windowControl =
        host.pluginRegistry().requireFacility<WindowControl>(PluginNames::windowControl);
    co_await windowControl->ensureInitialized();
    // A named callback: g++ 12 destroys a capturing lambda that is made inside a co_await
    // expression twice, which here would release the facility one time too many.
    std::function<QCoro::Task<>()> onReady = [windowControl] {
        return turnOnClosePrevention(windowControl);
    };
    co_await windowControl->waitUntilReadyToShow(mainWindowOptions(), std::move(onReady));
    // The host keeps its view, and so `host`, for the whole run.
    host.setRootWidget(new QWidget);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void brevlok_app_main(AppHost* host) {
    startDetached(runMain(*host), QStringLiteral("main"));
}
