#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

// Opens links in the desktop's default handler for their scheme.
class UrlOpener {
public:
    virtual ~UrlOpener();

    virtual QCoro::Task<bool> canOpen(QUrl url) = 0;
    // True when the desktop took the URL; false when it was refused or failed.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};
