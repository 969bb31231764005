#include "app/widgets/progress_spinner.h"

#include <QPainter>

namespace {
constexpr int kSize = 36;
constexpr int kStroke = 4;
constexpr int kStepDegrees = 12;
}  // namespace

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
    setAccessibleName(QStringLiteral("Loading"));
    _turn.setInterval(16);
    connect(&_turn, &QTimer::timeout, this, [this] {
        _angle = (_angle + kStepDegrees) % 360;
        update();
    });
}

void ProgressSpinner::setColor(const QColor& color) {
    _color = color;
    update();
}

void ProgressSpinner::showEvent(QShowEvent*) {
    _turn.start();
}

void ProgressSpinner::hideEvent(QHideEvent*) {
    _turn.stop();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(kStroke, kStroke, -kStroke, -kStroke);
    // Qt counts angles in sixteenths of a degree, counter-clockwise.
    painter.drawArc(arc, -_angle * 16, 270 * 16);
}
