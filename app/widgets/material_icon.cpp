#include "app/widgets/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QResource>

#include <algorithm>
#include <array>

namespace {

struct IconName {
    char32_t designCodePoint;
    const char* fontName;
};

// The shipped font holds only the filled style, so an outlined design takes the filled
// glyph of the same name.
constexpr std::array kIconNames{
    IconName{MaterialIcons::chevronRight, "chevron_right"},
    IconName{MaterialIcons::close, "close"},
    IconName{MaterialIcons::contentCopy, "content_copy"},
    IconName{MaterialIcons::errorOutline, "error_outline"},
    IconName{MaterialIcons::history, "history"},
    IconName{MaterialIcons::openInNew, "open_in_new"},
    IconName{MaterialIcons::personAdd, "person_add"},
    IconName{MaterialIcons::personOutline, "person_outline"},
    IconName{MaterialIcons::phone, "phone"},
    IconName{MaterialIcons::refresh, "refresh"},
    IconName{MaterialIcons::remove, "remove"},
    IconName{MaterialIcons::sentimentDissatisfied, "sentiment_dissatisfied"},
    IconName{MaterialIcons::sentimentNeutral, "sentiment_neutral"},
    IconName{MaterialIcons::sentimentSatisfiedAlt, "sentiment_satisfied_alt"},
    IconName{MaterialIcons::settings, "settings"},
    IconName{MaterialIcons::phoneOutlined, "phone"},
    IconName{MaterialIcons::shoppingBagOutlined, "shopping_bag"},
};

// A resource's bytes where they lie in the library's read-only data. The icon resources
// are built uncompressed for this: the font is some 350 KB, and a copy on the heap (or
// two: the font database reads a resource font once to register it and once more to draw
// with it) would be held for the life of the program.
QByteArray resourceBytes(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid()) {
        return {};
    }
    if (resource.compressionAlgorithm() != QResource::NoCompression) {
        return resource.uncompressedData();
    }
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   qsizetype(resource.size()));
}

bool usedByTheScreens(const QString& fontName) {
    return std::any_of(kIconNames.begin(), kIconNames.end(), [&](const IconName& icon) {
        return fontName == QLatin1String(icon.fontName);
    });
}

// The font's own name list, shipped beside it: lines such as `"close": e5cd,`. Only the
// names the screens use are kept; the list has some two thousand.
const QHash<QString, char32_t>& fontCodePointsByName() {
    static const QHash<QString, char32_t> byName = [] {
        QHash<QString, char32_t> names;
        QFile file(QStringLiteral(":/material-icons/_variables.scss"));
        if (!file.open(QIODevice::ReadOnly)) {
            return names;
        }
        static const QRegularExpression entry(
            QStringLiteral(R"re(^\s*"([a-z0-9_]+)":\s*([0-9a-fA-F]+),?\s*$)re"));
        for (const QByteArray& line : file.readAll().split('\n')) {
            const auto match = entry.match(QString::fromUtf8(line));
            if (match.hasMatch() && usedByTheScreens(match.captured(1))) {
                names.insert(match.captured(1), match.captured(2).toUInt(nullptr, 16));
            }
        }
        return names;
    }();
    return byName;
}

QString fontFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFontFromData(
            resourceBytes(QStringLiteral(":/material-icons/MaterialIcons.ttf")));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

}  // namespace

QList<char32_t> knownMaterialIcons() {
    QList<char32_t> codePoints;
    for (const IconName& icon : kIconNames) {
        codePoints.append(icon.designCodePoint);
    }
    return codePoints;
}

QString materialIconName(char32_t designCodePoint) {
    for (const IconName& icon : kIconNames) {
        if (icon.designCodePoint == designCodePoint) {
            return QString::fromLatin1(icon.fontName);
        }
    }
    return {};
}

std::optional<char32_t> materialFontCodePoint(char32_t designCodePoint) {
    const QString name = materialIconName(designCodePoint);
    const auto& byName = fontCodePointsByName();
    const auto found = byName.constFind(name);
    if (name.isEmpty() || found == byName.cend()) {
        return std::nullopt;
    }
    return *found;
}

QFont materialIconFont(int pixelSize) {
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paintMaterialIcon(QPainter& painter, const QRectF& rect, char32_t designCodePoint,
                       int pixelSize, const QColor& color, bool mirror) {
    const auto glyph = materialFontCodePoint(designCodePoint);
    if (!glyph) {
        return;
    }
    const QFont font = materialIconFont(pixelSize);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromUcs4(&*glyph, 1);
    // The font's line box is its em square: centre that, not the glyph's ink, so that
    // each icon keeps the margins it was designed with.
    const double x = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2;
    const double baseline =
        rect.top() + (rect.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (mirror) {
        painter.translate(rect.center().x() * 2, 0);
        painter.scale(-1, 1);
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(x, baseline), text);
    painter.restore();
}

QIcon materialIcon(char32_t designCodePoint, int pixelSize, const QColor& color, bool mirror) {
    // Drawn at twice the size, so that the icon stays sharp on high-density screens.
    constexpr int kScale = 2;
    QPixmap pixmap(pixelSize * kScale, pixelSize * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintMaterialIcon(painter, QRectF(0, 0, pixelSize, pixelSize), designCodePoint, pixelSize,
                      color, mirror);
    painter.end();
    return QIcon(pixmap);
}

MaterialIcon::MaterialIcon(char32_t designCodePoint, int pixelSize, const QColor& color,
                           Mirroring mirroring, QWidget* parent)
    : QWidget(parent),
      _codePoint(designCodePoint),
      _pixelSize(pixelSize),
      _color(color),
      _mirroring(mirroring) {
    setFixedSize(pixelSize, pixelSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MaterialIcon::setColor(const QColor& color) {
    _color = color;
    update();
}

bool MaterialIcon::isDrawnMirrored() const {
    return _mirroring == Mirroring::inRightToLeft && layoutDirection() == Qt::RightToLeft;
}

QSize MaterialIcon::sizeHint() const {
    return {_pixelSize, _pixelSize};
}

void MaterialIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMaterialIcon(painter, rect(), _codePoint, _pixelSize, _color, isDrawnMirrored());
}
