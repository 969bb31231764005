#include "app/main_screen/standins.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void setToolTipAndName(QWidget* widget, const QString& text) {
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

QIcon materialIcon(char32_t, int pixelSize, const QColor& color, bool) {
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(color);
    painter.drawRect(pixmap.rect().adjusted(2, 2, -3, -3));
    return QIcon(pixmap);
}

MaterialIcon::MaterialIcon(char32_t designCodePoint, int pixelSize, const QColor& color,
                           Mirroring, QWidget* parent)
    : QWidget(parent), _codePoint(designCodePoint), _color(color) {
    setFixedSize(pixelSize, pixelSize);
}

void MaterialIcon::setColor(const QColor& color) {
    _color = color;
    update();
}

void MaterialIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(_color);
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

TextStyle restyled(TextStyle style, int pixelSize, std::optional<int> weight) {
    style.font.setPixelSize(pixelSize);
    if (weight) {
        style.font.setWeight(static_cast<QFont::Weight>(*weight));
    }
    return style;
}

TextLabel::TextLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(style);
}

void TextLabel::setTextStyle(const TextStyle& style) {
    setFont(style.font);
    _color = style.color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, _color);
    setPalette(palette);
}

void TextLabel::setMaxLines(int maxLines) {
    _maxLines = maxLines;
    setWordWrap(maxLines != 1);
}

TapArea::TapArea(const QColor& inkColor, double cornerRadius, QWidget* parent)
    : QAbstractButton(parent), _inkColor(inkColor), _cornerRadius(cornerRadius) {}

void TapArea::paintEvent(QPaintEvent*) {
    if (!isEnabled() || !(underMouse() || isDown())) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = _inkColor;
    ink.setAlphaF(isDown() ? 0.12 : 0.05);
    QPainterPath path;
    path.addRoundedRect(rect(), _cornerRadius, _cornerRadius);
    painter.fillPath(path, ink);
}

void paintMaterialIcon(QPainter& painter, const QRectF& rect, char32_t, int, const QColor& color,
                       bool) {
    painter.save();
    painter.setPen(color);
    painter.drawRect(rect.adjusted(2, 2, -3, -3));
    painter.restore();
}

SentimentIndicator::SentimentIndicator(double sentiment, bool, bool showLabel, QWidget* parent)
    : QWidget(parent) {
    auto* label = new QLabel(showLabel ? (sentiment > 0.2    ? QStringLiteral("Positive")
                                          : sentiment < -0.2 ? QStringLiteral("Negative")
                                                             : QStringLiteral("Neutral"))
                                       : QString(),
                             this);
    label->adjustSize();
    setFixedSize(label->size());
}
