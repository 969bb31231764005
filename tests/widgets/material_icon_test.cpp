#include "app/widgets/material_icon.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QResource>

#include <gtest/gtest.h>

namespace {

// The icon alone, on a transparent ground.
QImage drawn(MaterialIcon& icon) {
    QImage image(icon.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Where the ink lies across the icon's middle row: its mean x, 0 at the left edge and 1 at
// the right.
double middleInkX(const QImage& image) {
    double sum = 0;
    double weight = 0;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        sum += (x + 0.5) * qAlpha(image.pixel(x, y));
        weight += qAlpha(image.pixel(x, y));
    }
    return sum / weight / image.width();
}

int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

TEST(MaterialIconTest, EveryIconOfTheScreensIsAGlyphOfTheShippedFont) {
    QFile fontFile(QStringLiteral(":/material-icons/MaterialIcons.ttf"));
    ASSERT_TRUE(fontFile.open(QIODevice::ReadOnly));
    const QRawFont font(fontFile.readAll(), 24);
    ASSERT_TRUE(font.isValid());

    const QList<char32_t> icons = knownMaterialIcons();
    EXPECT_EQ(icons.size(), 17);
    for (const char32_t icon : icons) {
        SCOPED_TRACE(QString::number(icon, 16).toStdString());
        const auto glyph = materialFontCodePoint(icon);
        EXPECT_TRUE(glyph.has_value()) << materialIconName(icon).toStdString();
        if (glyph) {
            EXPECT_TRUE(font.supportsCharacter(*glyph)) << materialIconName(icon).toStdString();
        }
    }
}

TEST(MaterialIconTest, MapsByNameToTheShippedFontsCodePoints) {
    // The design's close (0xE16A) is the shipped font's "close" at 0xE5CD.
    EXPECT_EQ(materialIconName(MaterialIcons::close), QStringLiteral("close"));
    EXPECT_EQ(materialFontCodePoint(MaterialIcons::close), char32_t{0xE5CD});
    EXPECT_EQ(materialIconName(MaterialIcons::sentimentSatisfiedAlt),
              QStringLiteral("sentiment_satisfied_alt"));

    EXPECT_EQ(materialIconName(0xE000), QString());
    EXPECT_FALSE(materialFontCodePoint(0xE000).has_value());
}

TEST(MaterialIconTest, TheFontIsBuiltInUncompressedSoThatItIsDrawnWithoutACopy) {
    // Compressed, it would be unpacked onto the heap and held there for the whole run.
    EXPECT_EQ(
        QResource(QStringLiteral(":/material-icons/MaterialIcons.ttf")).compressionAlgorithm(),
        QResource::NoCompression);
}

TEST(MaterialIconTest, DrawsWithTheEmbeddedFontAtItsSizeAndColour) {
    EXPECT_EQ(QFontInfo(materialIconFont(24)).family(), QStringLiteral("Material Icons"));

    MaterialIcon icon(MaterialIcons::close, 18, QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(icon.size(), QSize(18, 18));
    const QImage image = drawn(icon);
    EXPECT_GT(inkedPixels(image), 10);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                EXPECT_EQ(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)), qRgb(255, 0, 0));
            }
        }
    }

    // The same glyph as a button's icon, drawn sharp for twice the density.
    const QImage button =
        materialIcon(MaterialIcons::close, 18, Qt::red).pixmap(QSize(18, 18), 2.0).toImage();
    EXPECT_EQ(button.size(), QSize(36, 36));
    EXPECT_GT(inkedPixels(button), 40);

    MaterialIcon unknown(0xE000, 18, Qt::black);
    EXPECT_EQ(inkedPixels(drawn(unknown)), 0);
}

TEST(MaterialIconTest, AMirroredIconTurnsOnlyInRightToLeftText) {
    MaterialIcon chevron(MaterialIcons::chevronRight, 18, Qt::black,
                         MaterialIcon::Mirroring::inRightToLeft);
    const QImage leftToRight = drawn(chevron);
    chevron.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(chevron.isDrawnMirrored());
    const QImage rightToLeft = drawn(chevron);
    // The chevron's point lies in its middle row, on the side it points to.
    EXPECT_GT(middleInkX(leftToRight), 0.55);
    EXPECT_LT(middleInkX(rightToLeft), 0.45);
    EXPECT_NEAR(middleInkX(rightToLeft), 1 - middleInkX(leftToRight), 0.05);

    MaterialIcon fixed(MaterialIcons::sentimentNeutral, 16, Qt::black);
    fixed.setLayoutDirection(Qt::RightToLeft);
    EXPECT_FALSE(fixed.isDrawnMirrored());
}
