/*
 * Paints a checkable switch entirely in paintEvent from fixed dimensions: a 52 × 32 track centred
 * in the widget, filled with the accent when checked or outlined over the track colour when not.
 * The thumb's centre sits one track radius in from the right or left end. A faint disc around it
 * marks hover, focus or press. The three colours live in fields set by setColors, which the
 * constructor first calls with a light theme's values.
 */
#include "app/widgets/toggle_switch.h"

#include "app/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QSizeF trackSize(52, 32);
constexpr double outlineWidth = 2;
constexpr double thumbOnDiameter = 24;
constexpr double thumbOffDiameter = 16;
// The faint disc around the thumb while the pointer is over the switch or it has focus.
constexpr double stateLayerDiameter = 40;
constexpr double stateLayerOpacity = 0.12;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Until the screen gives it its own: the colours of the light appearance.
    const AppTheme light(false, AppTheme::standardAccent());
    setColors(light.accent(), light.textTertiary(), light.border());
}

void ToggleSwitch::setColors(const QColor& accent, const QColor& outline, const QColor& track) {
    _accent = accent;
    _outline = outline;
    _track = track;
    update();
}

// That gives 60 × 40: the 40 px state layer centred 16 px in from a track end reaches 4 px past
// it, and centring the 52 px track in 60 leaves exactly 4 px at each side.
QSize ToggleSwitch::sizeHint() const {
    // Room for the state layer around the thumb at either end.
    return QSize(static_cast<int>(trackSize.width()) + 8, static_cast<int>(stateLayerDiameter));
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(
        QPointF((width() - trackSize.width()) / 2, (height() - trackSize.height()) / 2), trackSize);
    const double radius = trackSize.height() / 2;
    const bool on = isChecked();

    QPainterPath trackPath;
    if (on) {
        trackPath.addRoundedRect(track, radius, radius);
        painter.fillPath(trackPath, _accent);
    } else {
        // A stroke is centred on its path, so the path is inset by half the stroke width to keep
        // the 2 px edge inside the track rectangle; the corner radius shrinks by the same amount
        // to stay concentric.
        const QRectF inner = track.adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2,
                                            -outlineWidth / 2);
        trackPath.addRoundedRect(inner, radius - outlineWidth / 2, radius - outlineWidth / 2);
        painter.fillPath(trackPath, _track);
        painter.strokePath(trackPath, QPen(_outline, outlineWidth));
    }

    const QPointF thumbCentre(on ? track.right() - radius : track.left() + radius,
                              track.center().y());
    // The layer is drawn before the thumb so the thumb covers its centre; its colour follows the
    // state, at 12 % opacity.
    if (underMouse() || hasFocus() || isDown()) {
        QColor layer = on ? _accent : _outline;
        layer.setAlphaF(static_cast<float>(stateLayerOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawEllipse(thumbCentre, stateLayerDiameter / 2, stateLayerDiameter / 2);
    }
    const double thumb = (on ? thumbOnDiameter : thumbOffDiameter) / 2;
    painter.setPen(Qt::NoPen);
    // When on, the thumb takes AppTheme::onColor() whatever colours were set; when off, the
    // outline colour.
    painter.setBrush(on ? AppTheme::onColor() : _outline);
    painter.drawEllipse(thumbCentre, thumb, thumb);
}
