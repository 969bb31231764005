/*
 * Lays out and paints a plain-text label itself instead of using QLabel's drawing. _layOut splits
 * the text into lines at a given width, wrapping each paragraph with QTextLayout and eliding the
 * last allowed line; paintEvent, heightForWidth and isElided all call it with the current or
 * proposed width. sizeHint and minimumSizeHint measure the text directly without wrapping. Every
 * line takes one box of lineBoxHeight, so heights are the line count times that box plus the
 * margins. The constructor and setMaxLines keep the size policy in step with whether the height
 * depends on the width.
 */
#include "app/widgets/text_label.h"

#include <QEvent>
#include <QFontInfo>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// A line box never narrower than this, so that a cut text always shows its ellipsis.
double ellipsisWidth(const QFontMetricsF& metrics) {
    return metrics.horizontalAdvance(kEllipsis);
}

QString asOneLine(QString text) {
    // Newlines become spaces so the one-line and last-line cuts elide a single run of text: "a\nb"
    // becomes "a b".
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

}  // namespace

TextStyle restyled(TextStyle style, int pixelSize, std::optional<int> weight) {
    style.font.setPixelSize(pixelSize);
    if (weight) {
        style.font.setWeight(static_cast<QFont::Weight>(*weight));
    }
    return style;
}

TextLabel::TextLabel(const QString& text, const TextStyle& style, QWidget* parent)
    : QLabel(parent) {
    // Texts from the server or the user must never be taken as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setText(text);
    setTextStyle(style);
    _updateSizePolicy();
}

void TextLabel::setTextStyle(const TextStyle& style) {
    setFont(style.font);
    _color = style.color;
    _lineHeight = style.lineHeight;
    updateGeometry();
    update();
}

void TextLabel::setMaxLines(int maxLines) {
    // Negative counts are clamped to 0, which wraps freely.
    _maxLines = std::max(0, maxLines);
    _updateSizePolicy();
    updateGeometry();
    update();
}

void TextLabel::_updateSizePolicy() {
    // A wrapping label's height follows its width; a fixed one would be held to the
    // height of its unwrapped text.
    QSizePolicy policy(QSizePolicy::Preferred,
                       _maxLines == 1 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    // Only a one-line label reports no height-for-width, in step with hasHeightForWidth.
    policy.setHeightForWidth(_maxLines != 1);
    setSizePolicy(policy);
}

int TextLabel::lineBoxHeight() const {
    if (_lineHeight <= 0) {
        return fontMetrics().height();
    }
    // A font sized in points reports pixelSize() -1, so the resolved size comes from QFontInfo
    // instead. For example, 14 px at factor 1.5 gives lround(21.0) = 21 px per line.
    const int pixelSize =
        font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    return static_cast<int>(std::lround(pixelSize * _lineHeight));
}

QList<TextLabel::Line> TextLabel::_layOut(double width, bool* elided) const {
    const QFontMetricsF metrics(font());
    // Widening to at least one ellipsis means even a zero or negative width yields a line that
    // shows the ellipsis.
    width = std::max(width, ellipsisWidth(metrics));
    if (elided != nullptr) {
        *elided = false;
    }
    auto cut = [&](const QString& rest) {
        const QString shown = metrics.elidedText(asOneLine(rest), Qt::ElideRight, width);
        // Elision is judged against the flattened text, so a text that fits but contained newlines
        // does not count as cut.
        if (elided != nullptr && shown != asOneLine(rest)) {
            *elided = true;
        }
        return Line{shown, metrics.horizontalAdvance(shown)};
    };

    if (_maxLines == 1) {
        return {cut(text())};
    }

    QList<Line> lines;
    const QString whole = text();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Offset of the current paragraph in the whole text, so a layout line's start maps back to it;
    // the +1 below steps over the newline the split removed.
    qsizetype paragraphStart = 0;
    for (const QString& paragraph : whole.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (_maxLines > 0 && lines.size() == _maxLines - 1) {
                // The last line allowed takes the rest of the text, cut to fit.
                layout.endLayout();
                const QString rest = whole.mid(paragraphStart + line.textStart());
                lines.append(cut(rest));
                return lines;
            }
            lines.append(
                {paragraph.mid(line.textStart(), line.textLength()), line.naturalTextWidth()});
        }
        layout.endLayout();
        paragraphStart += paragraph.size() + 1;
    }
    return lines;
}

bool TextLabel::isElided() const {
    bool elided = false;
    _layOut(contentsRect().width(), &elided);
    return elided;
}

QSize TextLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    double width = 0;
    int lineCount = 0;
    const QString whole = text();
    if (_maxLines == 1) {
        // The whole flattened text, uncut, so the hint asks for room to show all of it on one
        // line.
        width = metrics.horizontalAdvance(asOneLine(whole));
        lineCount = 1;
    } else {
        for (const QString& paragraph : whole.split(QLatin1Char('\n'))) {
            // The widest paragraph unwrapped and one line per paragraph, the count capped at
            // maxLines when that is set.
            width = std::max(width, metrics.horizontalAdvance(paragraph));
            ++lineCount;
        }
        if (_maxLines > 0) {
            lineCount = std::min(lineCount, _maxLines);
        }
    }
    const QMargins margins = contentsMargins();
    return {static_cast<int>(std::ceil(width)) + margins.left() + margins.right(),
            lineCount * lineBoxHeight() + margins.top() + margins.bottom()};
}

QSize TextLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    // Narrow enough for an ellipsis alone, or for the whole text when that is shorter.
    const QFontMetricsF metrics(font());
    // If the ellipsis is 12 px wide, a text "ab" of 10 px gives a minimum of 10, and any text
    // wider than 12 px gives 12.
    const int width = static_cast<int>(
        std::ceil(std::min(ellipsisWidth(metrics), metrics.horizontalAdvance(asOneLine(text())))));
    // One line: a wrapping label's real height comes from heightForWidth(), and a height
    // taken at the narrowest width would hold every window open far too tall.
    return {width + margins.left() + margins.right(),
            lineBoxHeight() + margins.top() + margins.bottom()};
}

bool TextLabel::hasHeightForWidth() const {
    return _maxLines != 1;
}

int TextLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // The width given is the widget's outer width, so the margins are taken off before the layout.
    const int inner = width - margins.left() - margins.right();
    const auto lineCount = static_cast<int>(_layOut(inner).size());
    // At least one box, so a layout with no lines still reserves one line's height.
    return std::max(1, lineCount) * lineBoxHeight() + margins.top() + margins.bottom();
}

void TextLabel::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    const QList<Line> lines = _layOut(area.width());
    const int box = lineBoxHeight();
    const QFontMetricsF metrics(font());
    // Height of the whole block of lines, used to place it vertically.
    const double textHeight = static_cast<double>(box) * static_cast<double>(lines.size());

    double top = area.top();
    // visualAlignment turns leading and trailing alignment into left or right by layout direction.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignVCenter) {
        top += (area.height() - textHeight) / 2;
    } else if (align & Qt::AlignBottom) {
        top += area.height() - textHeight;
    }

    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(_color);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        double x = area.left();
        if (align & Qt::AlignHCenter) {
            // Each line is centred by its own measured width; a cut line uses the width of its
            // elided text.
            x += (area.width() - line.width) / 2;
        } else if (align & Qt::AlignRight) {
            x += area.width() - line.width;
        }
        // The line's leading is split evenly above and below the text.
        const double baseline = top + static_cast<double>(box) * static_cast<double>(i) +
                                (box - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
        // With a 21 px box, ascent 11 and descent 3, the first baseline lies at top + (21 - 14) /
        // 2 + 11 = top + 14.5.
        painter.drawText(QPointF(x, baseline), line.text);
    }
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A font change alters every measurement above, so layouts must ask for the size hints again.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}
