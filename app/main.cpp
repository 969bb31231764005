// The application library's entry point: the engine calls it once the host has
// registered the platform plug-ins.
#include "app/core/detached_task.h"
#include "app/core/log.h"
#include "app/shell/dorvane_app.h"
#include "app/shell/portal_appearance.h"
#include "app/theme/app_theme.h"
#include "engine/app_host.h"
#include "engine/desktop_notifications.h"
#include "engine/global_hotkey.h"
#include "engine/plugin_names.h"
#include "engine/plugin_registry.h"
#include "engine/single_instance.h"
#include "engine/standard_directories.h"
#include "engine/tray.h"
#include "engine/url_opener.h"
#include "engine/window_control.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

WindowOptions mainWindowOptions() {
    WindowOptions options;
    options.size = QSizeF(380, 640);
    options.minimumSize = QSizeF(360, 520);
    // The window's own fill, seen before the root covers it: the light appearance's page.
    options.backgroundColor = AppTheme(false, AppTheme::standardAccent()).background();
    options.titleBarStyle = TitleBarStyle::hidden;
    options.windowButtonVisibility = true;
    options.skipTaskbar = false;
    return options;
}

QCoro::Task<> turnOnClosePrevention(std::shared_ptr<WindowControl> windowControl) {
    co_await windowControl->setPreventClose(true);
    logLine(QStringLiteral("[Window] Initialized with preventClose=true, waiting for positioning"));
}

// Quit ends the process at once: nothing is released, the lines written so far are out.
[[noreturn]] void exitProcess(int status) {
    std::fflush(stdout);
    std::_Exit(status);
}

// glibc keeps memory freed by other threads (the network's among them) in their pools.
void releaseFreedMemory() {
    malloc_trim(0);
}

// The window is prepared here but not shown: the start-up sequence shows it, or keeps it
// in the tray.
QCoro::Task<> runMain(AppHost& host) {
    PluginRegistry& plugins = host.pluginRegistry();
    const auto windowControl = plugins.requireFacility<WindowControl>(PluginNames::windowControl);
    co_await windowControl->ensureInitialized();
    // A named callback: g++ 12 destroys a capturing lambda that is made inside a co_await
    // expression twice, which here would release the facility one time too many.
    std::function<QCoro::Task<>()> onReady = [windowControl] {
        return turnOnClosePrevention(windowControl);
    };
    co_await windowControl->waitUntilReadyToShow(mainWindowOptions(), std::move(onReady));

    // The registry keeps the facilities for the whole run, and the host keeps its view,
    // and so `host` and the root.
    auto* appearance = new PortalAppearance();
    const auto rootHolder = std::make_shared<QPointer<QWidget>>();
    auto* root = new DorvaneApp(ShellPlatform{
        *windowControl,
        *plugins.requireFacility<Tray>(PluginNames::tray),
        *plugins.requireFacility<GlobalHotkey>(PluginNames::globalHotkey),
        *plugins.requireFacility<StandardDirectories>(PluginNames::standardDirectories),
        *plugins.requireFacility<DesktopNotifications>(PluginNames::desktopNotifications),
        *plugins.requireFacility<UrlOpener>(PluginNames::urlOpener),
        host.assetBundle(),
        *appearance,
        *plugins.requireFacility<SingleInstance>(PluginNames::singleInstance),
        Clock::system(),
        [rootHolder] {
            const QWidget* shown = *rootHolder;
            QScreen* screen = shown != nullptr ? shown->window()->screen() : nullptr;
            if (screen == nullptr) {
                throw std::runtime_error("No screen shows the window");
            }
            return QSizeF(screen->size());
        },
        exitProcess,
        releaseFreedMemory,
    });
    appearance->setParent(root);
    *rootHolder = root;
    host.setRootWidget(root);
    root->start();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void brevlok_app_main(AppHost* host) {
    startDetached(runMain(*host), QStringLiteral("main"));
}
