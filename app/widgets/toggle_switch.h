#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch in the Material shape: a rounded track with a round thumb that sits at
// the right, larger and on the accent, when the switch is on. A checkable button, so the
// keyboard (Space) and screen readers (checked state) reach it like any check box.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    // `accent` fills the track when on; `outline` draws the track's edge and the thumb when
    // off, over the `track` fill.
    void setColors(const QColor& accent, const QColor& outline, const QColor& track);
    const QColor& accentColor() const { return _accent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _accent;
    QColor _outline;
    QColor _track;
};
