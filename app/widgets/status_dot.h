#pragma once

#include <QColor>
#include <QWidget>

// A filled circle that marks a state by its colour, optionally with a soft glow of the same
// colour around it. Decoration: the text beside it says what it means.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(int diameter, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return _color; }
    // A glow of the dot's colour at 40 % opacity, blurred over `radius` px.
    void setGlow(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _updateGlow();

    QColor _color;
    double _glowRadius = 0.0;
};
