#pragma once

#include "app/core/clock.h"

#include <QSizeF>

#include <functional>

class AssetBundle;
class DesktopNotifications;
class GlobalHotkey;
class PlatformAppearance;
class SingleInstance;
class StandardDirectories;
class Tray;
class UrlOpener;
class WindowControl;

// Everything of the platform the shell and the screens below it use. They all outlive the
// root.
struct ShellPlatform {
    WindowControl& window;
    Tray& tray;
    GlobalHotkey& hotkeys;
    StandardDirectories& directories;
    DesktopNotifications& notifications;
    UrlOpener& urlOpener;
    AssetBundle& assets;
    PlatformAppearance& appearance;
    // Keeps the program to one running copy in the user's session.
    SingleInstance& singleInstance;
    Clock& clock = Clock::system();
    // The logical size of the screen that shows the window; throws std::exception when
    // there is none.
    std::function<QSizeF()> readScreenSize;
    // Ends the process with the given exit status; does not return.
    std::function<void(int status)> exitProcess;
    // Hands memory the process has freed back to the system; empty where there is no way.
    std::function<void()> releaseFreedMemory = {};
};
