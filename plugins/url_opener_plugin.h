#pragma once

#include "engine/plugin_registry.h"
#include "engine/url_opener.h"

// Opens web links in the desktop's browser. Links come from the server, so only http and
// https URLs with a host are opened: other schemes (file:, custom handlers) could start
// local programs.
class UrlOpenerPlugin : public UrlOpener {
public:
    static void registerWithRegistrar(PluginRegistrar& registrar);

    QCoro::Task<bool> canOpen(QUrl url) override;
    QCoro::Task<bool> open(QUrl url) override;

    static bool isOpenable(const QUrl& url);
};
