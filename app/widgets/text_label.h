#pragma once

#include "app/theme/app_theme.h"

#include <QLabel>

#include <optional>

// The style with another size and, when given, another weight; colour and line height
// stay.
TextStyle restyled(TextStyle style, int pixelSize, std::optional<int> weight = std::nullopt);

// A label for the screens' texts, many of which come from the server or the user: always
// plain text, drawn in a text style with every line in a box of the style's line height
// (font size x factor; a factor of 0 takes the font's own line spacing), and cut with an
// ellipsis when it would need more than `maxLines` lines. Screen readers read the whole
// text, cut or not, since the label's text stays whole.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    void setTextStyle(const TextStyle& style);
    const QColor& textColor() const { return _color; }

    // 0: wraps freely; 1: one line, cut with an ellipsis (the default); n: wraps, and the
    // n-th line ends in an ellipsis when the text needs more.
    void setMaxLines(int maxLines);
    int maxLines() const { return _maxLines; }

    // The height of one line box.
    int lineBoxHeight() const;
    // Whether the text is cut at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Line {
        QString text;
        double width;
    };
    // The lines as shown at `width`, the last one cut when the text does not fit.
    QList<Line> _layOut(double width, bool* elided = nullptr) const;
    void _updateSizePolicy();

    QColor _color;
    double _lineHeight = 1.0;
    int _maxLines = 1;
};
