#pragma once

#include <QAbstractButton>
#include <QColor>

// A clickable area with the ink reaction of a Material surface: a faint overlay while the
// pointer is over it or it has the keyboard focus, a stronger one while it is pressed,
// drawn over its children inside a rounded outline. Lay its content out in it like in any
// widget. It is a real button, so the keyboard and screen readers reach it: give it a name
// with setToolTipAndName.
class TapArea : public QAbstractButton {
    Q_OBJECT
public:
    // `inkColor` is the colour of the overlay at full strength; the area shows it faintly.
    TapArea(const QColor& inkColor, double cornerRadius, QWidget* parent = nullptr);

    // A transparent ink shows no reaction, for an area that does nothing at the moment.
    void setInkColor(const QColor& inkColor);

    // The overlay now: transparent at rest.
    QColor currentInk() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    class InkOverlay;
    InkOverlay* _overlay = nullptr;
    QColor _inkColor;
    double _cornerRadius;
    bool _focusFromKeyboard = false;
};
