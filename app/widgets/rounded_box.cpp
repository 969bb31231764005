#include "app/widgets/rounded_box.h"

#include <QPainter>
#include <QPainterPath>

RoundedBox::RoundedBox(const QColor& fill, std::optional<QColor> outline, double cornerRadius,
                       QWidget* parent)
    : QWidget(parent), _fill(fill), _outline(std::move(outline)), _cornerRadius(cornerRadius) {}

void RoundedBox::setFill(const QColor& fill) {
    if (_fill != fill) {
        _fill = fill;
        update();
    }
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), _cornerRadius, _cornerRadius);
    painter.fillPath(face, _fill);
    if (_outline) {
        // A 1 px line centred half a pixel inside the edge stays within the box.
        const QRectF line = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(*_outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(line, _cornerRadius - 0.5, _cornerRadius - 0.5);
    }
}
