#include "app/core/url_for_log.h"

#include <QRegularExpression>

QString urlForLog(const QString& url) {
    static const QRegularExpression apiKeyValue(QStringLiteral("([?&;]api_key=)[^&;#]*"));
    QString masked = url;
    return masked.replace(apiKeyValue, QStringLiteral("\\1***"));
}
