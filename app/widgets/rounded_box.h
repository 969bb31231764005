#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A box with rounded corners, a fill and optionally a 1 px outline drawn inside its edge:
// the face of cards, chips and dots. Lay its content out in it like in any widget.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(const QColor& fill, std::optional<QColor> outline, double cornerRadius,
               QWidget* parent = nullptr);

    const QColor& fill() const { return _fill; }
    // For a box whose colour follows a state (a status dot, a tag banner).
    void setFill(const QColor& fill);
    const std::optional<QColor>& outline() const { return _outline; }
    double cornerRadius() const { return _cornerRadius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
    std::optional<QColor> _outline;
    double _cornerRadius;
};
