#pragma once

class PluginRegistry;

// Registers the nine platform plug-ins with the engine, each under its name, in a fixed
// order: global hotkey, desktop notifications, standard directories, screen information,
// preferences, tray, URL opener, window control, single instance.
void RegisterGeneratedPlugins(PluginRegistry* registry);
