#include "plugins/url_opener_plugin.h"

#include "engine/engine_log.h"

#include <QDesktopServices>

void UrlOpenerPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<UrlOpener>(std::make_shared<UrlOpenerPlugin>());
}

bool UrlOpenerPlugin::isOpenable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QCoro::Task<bool> UrlOpenerPlugin::canOpen(QUrl url) {
    co_return isOpenable(url);
}

QCoro::Task<bool> UrlOpenerPlugin::open(QUrl url) {
    if (!isOpenable(url)) {
        // The scheme only: the rest of a link may carry personal data.
        engineLog(QStringLiteral("[UrlOpener] Refused to open a \"%1\" URL: only http and https "
                                 "URLs with a host are opened")
                      .arg(url.scheme()));
        co_return false;
    }
    co_return QDesktopServices::openUrl(url);
}
