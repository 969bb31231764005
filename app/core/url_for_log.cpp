#include "app/core/url_for_log.h"

#include <QRegularExpression>

QString urlForLog(const QString& url) {
    // Also where the text is not a URL by itself: Qt's error texts quote the URL's parts
    // ('query = "api_key=..."'), so any "api_key=" that is not the end of a longer name
    // counts, and its value ends at a separator, a quote or a blank.
    static const QRegularExpression apiKeyValue(
        QStringLiteral("(?<![A-Za-z0-9_])api_key=[^&;#\"'\\s]*"));
    QString masked = url;
    return masked.replace(apiKeyValue, QStringLiteral("api_key=***"));
}
