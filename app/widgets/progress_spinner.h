#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The circular indicator of work in progress: an arc that turns while the widget is shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    const QColor& color() const { return _color; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    QTimer _turn;
    int _angle = 0;
};
