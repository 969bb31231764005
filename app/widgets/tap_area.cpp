#include "app/widgets/tap_area.h"

#include <QChildEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// How strongly the ink shows: while hovered or focused, and while pressed.
constexpr double kHoverOpacity = 0.06;
constexpr double kPressedOpacity = 0.14;

}  // namespace

// Paints the ink above the area's children; clicks pass through it to the area.
class TapArea::InkOverlay : public QWidget {
public:
    explicit InkOverlay(TapArea* area) : QWidget(area), _area(area) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor ink = _area->currentInk();
        if (ink.alpha() == 0) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), _area->_cornerRadius, _area->_cornerRadius);
        painter.fillPath(path, ink);
    }

private:
    TapArea* _area;
};

TapArea::TapArea(const QColor& inkColor, double cornerRadius, QWidget* parent)
    : QAbstractButton(parent), _inkColor(inkColor), _cornerRadius(cornerRadius) {
    _overlay = new InkOverlay(this);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A container, not a button of fixed size: it may be narrower than its content's
    // natural width (its texts are cut then), or a long text would widen a whole list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TapArea::setInkColor(const QColor& inkColor) {
    _inkColor = inkColor;
    _overlay->update();
}

QColor TapArea::currentInk() const {
    QColor ink = _inkColor;
    if (isDown()) {
        ink.setAlphaF(static_cast<float>(kPressedOpacity));
    } else if (underMouse() || (hasFocus() && _focusFromKeyboard)) {
        ink.setAlphaF(static_cast<float>(kHoverOpacity));
    } else {
        ink.setAlpha(0);
    }
    return ink;
}

void TapArea::paintEvent(QPaintEvent*) {
    // The area has no face of its own: its children draw it, the overlay the ink.
}

bool TapArea::event(QEvent* event) {
    const bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::FocusIn) {
        // Like a Material surface, the area marks only the focus that the keyboard moved
        // there, not the focus a window hands it on opening or a click gives it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        _focusFromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    }
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            _overlay->update();
            break;
        default:
            break;
    }
    return handled;
}

void TapArea::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    _overlay->setGeometry(rect());
}

void TapArea::childEvent(QChildEvent* event) {
    QAbstractButton::childEvent(event);
    // Children added later would cover the ink.
    if (_overlay != nullptr && event->added() && event->child() != _overlay) {
        _overlay->raise();
    }
}
