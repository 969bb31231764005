#include "host/register_generated_plugins.h"

#include "engine/plugin_names.h"
#include "engine/plugin_registry.h"
#include "plugins/desktop_notifications_plugin.h"
#include "plugins/global_hotkey_plugin.h"
#include "plugins/preferences_plugin.h"
#include "plugins/screen_information_plugin.h"
#include "plugins/single_instance_plugin.h"
#include "plugins/standard_directories_plugin.h"
#include "plugins/tray_plugin.h"
#include "plugins/url_opener_plugin.h"
#include "plugins/window_control_plugin.h"

void RegisterGeneratedPlugins(PluginRegistry* registry) {
    GlobalHotkeyPlugin::registerWithRegistrar(
        registry->registrarForPlugin(PluginNames::globalHotkey));
    DesktopNotificationsPlugin::registerWithRegistrar(
        registry->registrarForPlugin(PluginNames::desktopNotifications));
    StandardDirectoriesPlugin::registerWithRegistrar(
        registry->registrarForPlugin(PluginNames::standardDirectories));
    ScreenInformationPlugin::registerWithRegistrar(
        registry->registrarForPlugin(PluginNames::screenInformation));
    PreferencesPlugin::registerWithRegistrar(
        registry->registrarForPlugin(PluginNames::preferences));
    TrayPlugin::registerWithRegistrar(registry->registrarForPlugin(PluginNames::tray));
    UrlOpenerPlugin::registerWithRegistrar(registry->registrarForPlugin(PluginNames::urlOpener));
    WindowControlPlugin::registerWithRegistrar(
        registry->registrarForPlugin(PluginNames::windowControl));
    // Linux keeps no single instance of a program for it, as macOS does: the program
    // keeps to one running copy through this.
    SingleInstancePlugin::registerWithRegistrar(
        registry->registrarForPlugin(PluginNames::singleInstance));
}
