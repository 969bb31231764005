/*
 * Draws a fixed-size, antialiased filled circle in a chosen colour and, once a positive glow
 * radius is set, attaches a zero-offset drop-shadow effect that follows that colour. setColor and
 * setGlow both go through _updateGlow, which creates the effect on first use and only refreshes
 * its colour and blur afterwards.
 */
#include "app/widgets/status_dot.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

StatusDot::StatusDot(int diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
}

void StatusDot::setColor(const QColor& color) {
    // An unchanged colour skips both the effect refresh and the repaint.
    if (_color == color) {
        return;
    }
    _color = color;
    _updateGlow();
    update();
}

void StatusDot::setGlow(double radius) {
    _glowRadius = radius;
    _updateGlow();
}

void StatusDot::_updateGlow() {
    if (_glowRadius <= 0) {
        return;
    }
    // A graphics effect may draw beyond the widget, so the glow needs no room in the layout.
    auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (glow == nullptr) {
        glow = new QGraphicsDropShadowEffect(this);
        glow->setOffset(0, 0);
        setGraphicsEffect(glow);
    }
    QColor shadow = _color;
    shadow.setAlphaF(0.4);
    glow->setColor(shadow);
    glow->setBlurRadius(_glowRadius);
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_color);
    painter.drawEllipse(rect());
}
