#include "app/widgets/avatar.h"

#include "app/widgets/material_icon.h"

#include <QPainter>
#include <QPainterPath>

Avatar::Avatar(int size, double cornerRadius, QWidget* parent)
    : QWidget(parent), _cornerRadius(cornerRadius) {
    setFixedSize(size, size);
}

void Avatar::showInitial(const QString& initial, const QColor& fill, const QFont& font,
                         const QColor& textColor) {
    _initial = initial;
    _icon = 0;
    _fill = fill;
    _outline = QColor();
    _foreground = textColor;
    setFont(font);
    update();
}

void Avatar::showIcon(char32_t icon, int iconSize, const QColor& iconColor, const QColor& fill,
                      const QColor& outline) {
    _initial.clear();
    _icon = icon;
    _iconSize = iconSize;
    _fill = fill;
    _outline = outline;
    _foreground = iconColor;
    update();
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, _cornerRadius, _cornerRadius);
    painter.fillPath(shape, _fill);
    if (_outline.isValid()) {
        painter.setPen(QPen(_outline, 1));
        painter.drawPath(shape);
    }
    if (_icon != 0) {
        paintMaterialIcon(painter, rect(), _icon, _iconSize, _foreground);
    } else {
        painter.setPen(_foreground);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, _initial);
    }
}
