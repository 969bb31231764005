#pragma once

#include "app/theme/app_theme.h"

#include <QWidget>

#include <functional>

class QToolButton;

// The 44-px bar at the top of both views of the main screen: a 64-px space, a centre group
// that takes the rest, and icon buttons at the right end, over a 1-px line along the
// bottom. A press anywhere on the bar outside the buttons starts moving the window, as a
// title bar would (the window has none of its own).
class WindowHeader : public QWidget {
    Q_OBJECT
public:
    WindowHeader(int leftPadding, QWidget* centre, QWidget* parent = nullptr);

    // Adds an icon button at the right end: an 18-px icon, 32 x 32 px, named by its
    // tooltip. `onClick` runs on a click.
    QToolButton* addButton(const QString& objectName, char32_t icon, const QString& toolTip,
                           std::function<void()> onClick);
    void applyTheme(const AppTheme& theme);

    // Called when a drag starts on the bar.
    std::function<void()> onDragStarted;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Button {
        QToolButton* button;
        char32_t icon;
    };
    QList<Button> _buttons;
    QColor _border;
};

// A callback that runs what `handler` holds when it is called, and nothing while it is
// empty: a view's buttons are made before its owner sets the view's handlers.
inline std::function<void()> callingWhenSet(const std::function<void()>& handler) {
    return [&handler] {
        if (handler) {
            handler();
        }
    };
}

// An icon button of the screens: `size`-px icon in the theme's faint colour, no padding,
// at least 32 x 32 px.
void styleIconButton(QToolButton* button, char32_t icon, int size, const QColor& color);
