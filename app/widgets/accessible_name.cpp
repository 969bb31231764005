#include "app/widgets/accessible_name.h"

#include <QWidget>

void setToolTipAndName(QWidget* widget, const QString& text) {
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}
