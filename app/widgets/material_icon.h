#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// The icons the screens show, by the code points of the copy of the Material Icons font
// that the screens were designed with. That copy numbers its glyphs differently from the
// font we ship (Debian's), so each code point is looked up by the glyph's name.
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
inline constexpr char32_t sentimentDissatisfied = 0xE578;
inline constexpr char32_t sentimentNeutral = 0xE579;
inline constexpr char32_t sentimentSatisfiedAlt = 0xE57B;
inline constexpr char32_t settings = 0xE57F;
inline constexpr char32_t phoneOutlined = 0xF290;
inline constexpr char32_t shoppingBagOutlined = 0xF37D;
}  // namespace MaterialIcons

// Every code point above, in the order of the table.
QList<char32_t> knownMaterialIcons();

// The name of the glyph that a design code point stands for, as the font's name list
// spells it; empty for a code point the screens do not use.
QString materialIconName(char32_t designCodePoint);

// The code point of that glyph in the shipped font, found through its name; none for an
// unknown code point.
std::optional<char32_t> materialFontCodePoint(char32_t designCodePoint);

// The shipped icon font at a pixel size. It never falls back to another font, so a glyph
// it lacks draws nothing rather than a stray letter.
QFont materialIconFont(int pixelSize);

// Draws the glyph centred in `rect`, mirrored left to right when `mirror` is set.
void paintMaterialIcon(QPainter& painter, const QRectF& rect, char32_t designCodePoint,
                       int pixelSize, const QColor& color, bool mirror = false);

// The glyph as an icon for buttons, `pixelSize` square; mirrored when `mirror` is set.
QIcon materialIcon(char32_t designCodePoint, int pixelSize, const QColor& color,
                   bool mirror = false);

// One glyph as a widget of pixelSize x pixelSize. It is decoration: whatever it means is
// said by the accessible name of the control or text it belongs to.
class MaterialIcon : public QWidget {
    Q_OBJECT
public:
    enum class Mirroring { never, inRightToLeft };

    MaterialIcon(char32_t designCodePoint, int pixelSize, const QColor& color,
                 Mirroring mirroring = Mirroring::never, QWidget* parent = nullptr);

    char32_t codePoint() const { return _codePoint; }
    const QColor& color() const { return _color; }
    void setColor(const QColor& color);
    // Whether the glyph is drawn mirrored now (right-to-left text and a mirrored icon).
    bool isDrawnMirrored() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t _codePoint;
    int _pixelSize;
    QColor _color;
    Mirroring _mirroring;
};
