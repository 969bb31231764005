#pragma once

class AssetBundle;
class PluginRegistry;
class QWidget;

// What the engine hands the application's entry point.
class AppHost {
public:
    virtual ~AppHost();

    // The registered platform plug-ins; all of them are there when the entry runs.
    virtual PluginRegistry& pluginRegistry() = 0;
    // Puts the application's root widget into the host's window; the host owns it from
    // then on. A later root replaces the earlier one.
    virtual void setRootWidget(QWidget* root) = 0;
    virtual AssetBundle& assetBundle() = 0;
};

// The one function the application library exports, with C linkage, under the name
// appEntrySymbol. It is called once, on the event loop, and must not throw.
extern "C" {
typedef void (*AppEntryPoint)(AppHost* host);
}
inline constexpr char appEntrySymbol[] = "brevlok_app_main";
