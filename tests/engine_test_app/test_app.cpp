// A stand-in application library for the engine's tests: its entry records what the
// engine handed it.
#include "engine/app_host.h"
#include "engine/plugin_registry.h"

#include <QLabel>
#include <QStringList>

namespace {
QStringList seenPlugins;
int entryCalls = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) void brevlok_app_main(AppHost* host) {
    ++entryCalls;
    seenPlugins = host->pluginRegistry().pluginNames();
    auto* root = new QLabel(QStringLiteral("root"));
    root->setObjectName(QStringLiteral("testRoot"));
    host->setRootWidget(root);
}

extern "C" __attribute__((visibility("default"))) int engine_test_app_entry_calls() {
    return entryCalls;
}

extern "C" __attribute__((visibility("default"))) const QStringList*
engine_test_app_seen_plugins() {
    return &seenPlugins;
}
