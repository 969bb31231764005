#pragma once

#include <QString>

class QWidget;

// Gives a control the same text as tooltip and as accessible name. Qt takes a tooltip only
// as the description, so an icon-only control with just a tooltip is nameless to a screen
// reader.
void setToolTipAndName(QWidget* widget, const QString& text);
