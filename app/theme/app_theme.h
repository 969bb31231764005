#pragma once

#include <QColor>
#include <QFont>
#include <QString>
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
    // The toolkit's own widgets where a screen sets no colour of its own: their text, and
    // the fill of fields, buttons and tool tips.
    QColor widgetText() const;
    QColor widgetBase() const;

    // The same in both appearances.
    static QColor green();
    static QColor amber();
    static QColor red();
    // Neither green, amber nor red: a neutral sentiment.
    static QColor neutral();
    // The accent of the screens that keep theirs whatever the configuration holds (the
    // settings), and of a widget until it is given one.
    static QColor standardAccent();
    // Text and marks drawn on a coloured fill: the accent, an avatar, a tag's banner.
    static QColor onColor();
    // A mid grey that shows on either appearance, mostly drawn faint (`alpha` of 255):
    // hover and press overlays, the lists' scroll-bar handle.
    static QColor overlayGrey(int alpha = 255);
    // What darkens the screen below a dialog.
    static QColor scrim();
    // The settings' messages: a failure, a success.
    static QColor messageError();
    static QColor messageSuccess();

    // Style sheets of the slim vertical scroll bars: a rounded handle on a transparent
    // groove, without arrow buttons. The lists' bar is narrow and grey in both appearances;
    // the settings form's is wider, with its handle in the tertiary text colour and kept
    // off the window's edge.
    static QString listScrollBarStyleSheet();
    QString formScrollBarStyleSheet() const;

    // The families of the monospace style, first choice first.
    static QStringList monoFamilies();

private:
    QColor _pick(QRgb dark, QRgb light) const;

    bool _isDark;
    QColor _accent;
};
