#include "app/widgets/filled_box.h"

#include <QPainter>
#include <QPainterPath>

FilledBox::FilledBox(double cornerRadius, QWidget* parent)
    : QWidget(parent), _cornerRadius(cornerRadius) {}

void FilledBox::setFill(const QColor& fill) {
    _fill = fill;
    update();
}

void FilledBox::setTopLine(const QColor& color) {
    _topLine = color;
    update();
}

void FilledBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), _cornerRadius, _cornerRadius);
    painter.fillPath(shape, _fill);
    if (_topLine.isValid()) {
        painter.fillRect(QRect(0, 0, width(), 1), _topLine);
    }
}
