/*
 * Small widget helpers shared by the screens. setToolTipAndName gives a widget one text as both
 * tooltip and accessible name. MaterialIcon paints one glyph in a square of fixed size, and
 * restyled copies a TextStyle with a new pixel size and an optional weight. TextLabel is a
 * plain-text QLabel whose colour comes from a TextStyle. TapArea is a focusable button that paints
 * nothing, so only its child widgets show.
 */
#pragma once
// Temporary stand-ins for the shared screen helpers that are being built in parallel
// (accessible name, Material icon, text label, tap area); removed once those land.

#include "app/theme/app_theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include <optional>

inline void setToolTipAndName(QWidget* widget, const QString& text) {
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

namespace MaterialIcons {
inline constexpr char32_t close = 0xE16A;
inline constexpr char32_t settings = 0xE57F;
}  // namespace MaterialIcons

class MaterialIcon : public QWidget {
public:
    MaterialIcon(char32_t codePoint, int pixelSize, const QColor& color, QWidget* parent = nullptr)
        : QWidget(parent), _codePoint(codePoint), _pixelSize(pixelSize), _color(color) {
        // The widget is a square as wide and as tall as the glyph's pixel size.
        setFixedSize(pixelSize, pixelSize);
    }
    const QColor& color() const { return _color; }
    void setColor(const QColor& color) {
        _color = color;
        update();
    }

protected:
    // The painted character depends only on the code point: the close code point draws "x", and
    // every other code point draws "*".
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font = painter.font();
        font.setPixelSize(_pixelSize);
        painter.setFont(font);
        painter.setPen(_color);
        painter.drawText(
            rect(), Qt::AlignCenter,
            _codePoint == MaterialIcons::close ? QStringLiteral("x") : QStringLiteral("*"));
    }

private:
    char32_t _codePoint;
    int _pixelSize;
    QColor _color;
};

// The style is taken by value, so the caller's style is unchanged. The weight is cast straight to
// QFont::Weight, so 600 gives QFont::DemiBold.
inline TextStyle restyled(TextStyle style, int pixelSize,
                          std::optional<int> weight = std::nullopt) {
    style.font.setPixelSize(pixelSize);
    if (weight) {
        style.font.setWeight(static_cast<QFont::Weight>(*weight));
    }
    return style;
}

class TextLabel : public QLabel {
public:
    TextLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr)
        : QLabel(parent) {
        // In plain-text mode the label never reads its text as rich text.
        setTextFormat(Qt::PlainText);
        setText(text);
        setTextStyle(style);
    }
    void setTextStyle(const TextStyle& style) {
        setFont(style.font);
        _color = style.color;
        QPalette palette = this->palette();
        // QLabel draws its text in the palette's WindowText colour, so the colour is set there.
        palette.setColor(QPalette::WindowText, _color);
        setPalette(palette);
    }
    const QColor& textColor() const { return _color; }

private:
    QColor _color;
};

class TapArea : public QAbstractButton {
public:
    TapArea(const QColor&, double, QWidget* parent = nullptr) : QAbstractButton(parent) {
        // StrongFocus lets the area take focus by both Tab and click.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The paint is left empty, so only the children laid out inside the area are visible.
    void paintEvent(QPaintEvent*) override {}
};
