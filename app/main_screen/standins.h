#pragma once

// Stand-ins for the shared screen helpers that are being built beside this work (icons,
// labels, tap areas, accessible names). Same names and signatures, plain drawing; they go
// once the real ones are in.

#include "app/theme/app_theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QWidget>

class QPainter;

#include <optional>

void setToolTipAndName(QWidget* widget, const QString& text);

namespace MaterialIcons {
inline constexpr char32_t chevronRight = 0xE15F;
inline constexpr char32_t close = 0xE16A;
inline constexpr char32_t contentCopy = 0xE190;
inline constexpr char32_t errorOutline = 0xE238;
inline constexpr char32_t history = 0xE314;
inline constexpr char32_t openInNew = 0xE45C;
inline constexpr char32_t personAdd = 0xE492;
inline constexpr char32_t personOutline = 0xE497;
inline constexpr char32_t phone = 0xE4A2;
inline constexpr char32_t refresh = 0xE514;
inline constexpr char32_t remove = 0xE516;
inline constexpr char32_t phoneOutlined = 0xF290;
inline constexpr char32_t shoppingBagOutlined = 0xF37D;
}  // namespace MaterialIcons

QIcon materialIcon(char32_t designCodePoint, int pixelSize, const QColor& color,
                   bool mirror = false);

class MaterialIcon : public QWidget {
    Q_OBJECT
public:
    enum class Mirroring { never, inRightToLeft };
    MaterialIcon(char32_t designCodePoint, int pixelSize, const QColor& color,
                 Mirroring mirroring = Mirroring::never, QWidget* parent = nullptr);
    char32_t codePoint() const { return _codePoint; }
    const QColor& color() const { return _color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _codePoint;
    QColor _color;
};

TextStyle restyled(TextStyle style, int pixelSize, std::optional<int> weight = std::nullopt);

class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);
    void setTextStyle(const TextStyle& style);
    const QColor& textColor() const { return _color; }
    void setMaxLines(int maxLines);
    int maxLines() const { return _maxLines; }

private:
    QColor _color;
    int _maxLines = 1;
};

class TapArea : public QAbstractButton {
    Q_OBJECT
public:
    TapArea(const QColor& inkColor, double cornerRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _inkColor;
    double _cornerRadius;
};

void paintMaterialIcon(QPainter& painter, const QRectF& rect, char32_t designCodePoint,
                       int pixelSize, const QColor& color, bool mirror = false);

class SentimentIndicator : public QWidget {
    Q_OBJECT
public:
    SentimentIndicator(double sentiment, bool compact, bool showLabel, QWidget* parent = nullptr);
};
