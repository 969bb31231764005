#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A round or rounded-square picture of a person: their initial on a fill, or an icon on a
// fill with an outline when no name is known. Decoration: the name beside it is what a
// screen reader reads.
class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(int size, double cornerRadius, QWidget* parent = nullptr);

    void showInitial(const QString& initial, const QColor& fill, const QFont& font,
                     const QColor& textColor);
    void showIcon(char32_t icon, int iconSize, const QColor& iconColor, const QColor& fill,
                  const QColor& outline);

    // What is shown now: the initial (empty while an icon is shown), the fill, the outline
    // (invalid without one).
    const QString& initial() const { return _initial; }
    const QColor& fill() const { return _fill; }
    const QColor& outline() const { return _outline; }
    bool showsIcon() const { return _icon != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _cornerRadius;
    QString _initial;
    char32_t _icon = 0;
    int _iconSize = 0;
    QColor _fill;
    QColor _outline;
    QColor _foreground;
};
