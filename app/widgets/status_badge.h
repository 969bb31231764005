#pragma once

#include "app/widgets/rounded_box.h"

#include <QColor>
#include <QString>

// The chip colours of an order status, by its lower-cased text (no trimming); grey for
// any status the table does not know. The same in the light and the dark appearance.
struct StatusColors {
    QColor text;
    QColor background;
};
StatusColors statusColors(const QString& status);

// An order's status, shown exactly as received in a small rounded chip.
class StatusBadge : public RoundedBox {
    Q_OBJECT
public:
    explicit StatusBadge(const QString& status, QWidget* parent = nullptr);

    const QString& status() const { return _status; }
    const StatusColors& colors() const { return _colors; }

private:
    QString _status;
    StatusColors _colors;
};
