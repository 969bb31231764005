#pragma once

#include "engine/url_opener.h"

#include <QList>

#include <optional>

// A URL opener that records the links it is asked about and opens nothing.
class FakeUrlOpener final : public UrlOpener {
public:
    QCoro::Task<bool> canOpen(QUrl url) override;
    QCoro::Task<bool> open(QUrl url) override;

    // The answer of canOpen(); true by default.
    bool answer = true;
    QList<QUrl> asked;
    QList<QUrl> opened;

    // While set, both operations throw std::runtime_error with this text.
    std::optional<QString> failWith;
};
