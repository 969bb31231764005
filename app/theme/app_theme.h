#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

// A text style: the font (size in pixels and weight set, everything else left to the
// surrounding widget's font when resolved against it), its colour, and the line height as
// a multiple of the size, since QFont carries none.
struct TextStyle {
    QFont font;
    QColor color;
    double lineHeight = 1.0;
};

// The appearance the screens draw with. The screens ask it for a colour role or a text
// style and never choose between dark and light themselves; the tables in app_theme.cpp
// are the one place where the two appearances differ.
class AppTheme {
public:
    AppTheme(bool isDark, QColor accent);

    bool isDark() const { return _isDark; }
    // The colour of the screens' accent elements.
    const QColor& accent() const { return _accent; }

    TextStyle heroText() const;
    TextStyle bodyText() const;
    TextStyle secondaryText() const;
    TextStyle tertiaryText() const;
    TextStyle monoText() const;

    QColor background() const;
    QColor surface() const;
    QColor border() const;
    QColor textPrimary() const;
    QColor textSecondary() const;
    QColor textTertiary() const;
    QColor avatar() const;

    // The same in both appearances.
    static QColor green();
    static QColor amber();
    static QColor red();

    // The families of the monospace style, first choice first.
    static QStringList monoFamilies();

private:
    QColor _pick(QRgb dark, QRgb light) const;

    bool _isDark;
    QColor _accent;
};
