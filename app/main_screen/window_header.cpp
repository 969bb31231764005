#include "app/main_screen/window_header.h"

#include "app/widgets/accessible_name.h"
#include "app/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
constexpr int kHeight = 44;
constexpr int kIconSize = 18;
constexpr int kButtonSize = 32;
constexpr int kRightPadding = 4;
}  // namespace

void styleIconButton(QToolButton* button, char32_t icon, int size, const QColor& color) {
    button->setIcon(materialIcon(icon, size, color));
    button->setIconSize(QSize(size, size));
}

WindowHeader::WindowHeader(int leftPadding, QWidget* centre, QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leftPadding, 0, kRightPadding, 0);
    row->setSpacing(0);
    row->addSpacing(64);
    row->addWidget(centre, 1);
}

QToolButton* WindowHeader::addButton(const QString& objectName, char32_t icon,
                                     const QString& toolTip, std::function<void()> onClick) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setMinimumSize(kButtonSize, kButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    // The hover fill 12 % opaque.
    button->setStyleSheet(
        QStringLiteral("QToolButton { padding: 0; border: none; }"
                       "QToolButton:hover { background: %1; border-radius: 16px; }")
            .arg(AppTheme::overlayGrey(30).name(QColor::HexArgb)));
    setToolTipAndName(button, toolTip);
    connect(button, &QToolButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    static_cast<QHBoxLayout*>(layout())->addWidget(button);
    _buttons.append({button, icon});
    return button;
}

void WindowHeader::applyTheme(const AppTheme& theme) {
    _border = theme.border();
    for (const Button& entry : _buttons) {
        styleIconButton(entry.button, entry.icon, kIconSize, theme.textTertiary());
    }
    update();
}

void WindowHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onDragStarted) {
        onDragStarted();
    }
    QWidget::mousePressEvent(event);
}

void WindowHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), _border);
}
