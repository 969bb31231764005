#pragma once

// The names under which the host registers the platform plug-ins and the application
// looks their facilities up.
namespace PluginNames {
inline constexpr char globalHotkey[] = "global_hotkey";
inline constexpr char desktopNotifications[] = "desktop_notifications";
inline constexpr char standardDirectories[] = "standard_directories";
inline constexpr char screenInformation[] = "screen_information";
inline constexpr char preferences[] = "preferences";
inline constexpr char tray[] = "tray";
inline constexpr char urlOpener[] = "url_opener";
inline constexpr char windowControl[] = "window_control";
inline constexpr char singleInstance[] = "single_instance";
}  // namespace PluginNames
