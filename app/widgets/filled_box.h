#pragma once

#include <QColor>
#include <QWidget>

// A rectangle filled with one colour, optionally with rounded corners and a 1-px line
// along its top edge; its children are laid out in it as in any widget. Banners, chips
// and bars are made of it.
class FilledBox : public QWidget {
    Q_OBJECT
public:
    explicit FilledBox(double cornerRadius = 0, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    const QColor& fill() const { return _fill; }
    void setTopLine(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _cornerRadius;
    QColor _fill;
    QColor _topLine;
};
