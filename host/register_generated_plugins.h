#pragma once

class PluginRegistry;

// Registers the eight platform plug-ins with the engine, each under its name, in a fixed
// order: global hotkey, desktop notifications, standard directories, screen information,
// preferences, tray, URL opener, window control.
void RegisterGeneratedPlugins(PluginRegistry* registry);
