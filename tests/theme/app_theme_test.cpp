#include "app/theme/app_theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(AppTheme, ColourRolesFollowTheAppearance) {
    const struct {
        const char* role;
        std::function<QColor(const AppTheme&)> get;
        QRgb dark;
        QRgb light;
    } roles[] = {
        {"background", &AppTheme::background, 0xFF0F0F12, 0xFFFAFAFC},
        {"surface", &AppTheme::surface, 0xFF1A1A1F, 0xFFFFFFFF},
        {"border", &AppTheme::border, 0xFF2D2D35, 0xFFE5E7EB},
        {"textPrimary", &AppTheme::textPrimary, 0xFFF9FAFB, 0xFF111827},
        {"textSecondary", &AppTheme::textSecondary, 0xFFB0B3B8, 0xFF4B5563},
        {"textTertiary", &AppTheme::textTertiary, 0xFF6B7280, 0xFF9CA3AF},
        {"avatar", &AppTheme::avatar, 0xFF3B82F6, 0xFF6366F1},
        {"widgetText", &AppTheme::widgetText, 0xFFE6E1E5, 0xFF1C1B1F},
        {"widgetBase", &AppTheme::widgetBase, 0xFF1C1B1F, 0xFFFFFFFF},
    };
    const AppTheme dark(true, QColor::fromRgba(0xFF00D9FF));
    const AppTheme light(false, QColor::fromRgba(0x8000B8D4));
    for (const auto& role : roles) {
        EXPECT_EQ(role.get(dark).rgba(), role.dark) << role.role;
        EXPECT_EQ(role.get(light).rgba(), role.light) << role.role;
    }
    EXPECT_EQ(dark.accent().rgba(), 0xFF00D9FFu);
    EXPECT_EQ(light.accent().rgba(), 0x8000B8D4u);
}

TEST(AppTheme, FixedColoursAreTheSameInBothAppearances) {
    const struct {
        const char* role;
        QColor colour;
        QRgb expected;
    } colours[] = {
        {"green", AppTheme::green(), 0xFF22C55E},
        {"amber", AppTheme::amber(), 0xFFF59E0B},
        {"red", AppTheme::red(), 0xFFEF4444},
        {"neutral", AppTheme::neutral(), 0xFF6B7280},
        {"standardAccent", AppTheme::standardAccent(), 0xFF00B8D4},
        {"onColor", AppTheme::onColor(), 0xFFFFFFFF},
        {"overlayGrey", AppTheme::overlayGrey(), 0xFF808080},
        {"overlayGrey faint", AppTheme::overlayGrey(40), 0x28808080},
        {"scrim", AppTheme::scrim(), 0x8A000000},
        {"messageError", AppTheme::messageError(), 0xFFEF5350},
        {"messageSuccess", AppTheme::messageSuccess(), 0xFF66BB6A},
    };
    for (const auto& colour : colours) {
        EXPECT_EQ(colour.colour.rgba(), colour.expected) << colour.role;
    }
}

TEST(AppTheme, TextStylesSetSizeWeightLineHeightAndRole) {
    const struct {
        const char* name;
        std::function<TextStyle(const AppTheme&)> get;
        int pixelSize;
        int weight;
        double lineHeight;
        std::function<QColor(const AppTheme&)> role;
    } styles[] = {
        {"heroText", &AppTheme::heroText, 22, 600, 1.3, &AppTheme::textPrimary},
        {"bodyText", &AppTheme::bodyText, 15, 400, 1.4, &AppTheme::textPrimary},
        {"secondaryText", &AppTheme::secondaryText, 13, 400, 1.4, &AppTheme::textSecondary},
        {"tertiaryText", &AppTheme::tertiaryText, 13, 400, 1.4, &AppTheme::textTertiary},
        {"monoText", &AppTheme::monoText, 13, 500, 1.4, &AppTheme::textSecondary},
    };
    for (const bool isDark : {true, false}) {
        const AppTheme theme(isDark, QColor::fromRgba(0xFF00D9FF));
        for (const auto& style : styles) {
            const TextStyle text = style.get(theme);
            EXPECT_EQ(text.font.pixelSize(), style.pixelSize) << style.name;
            EXPECT_EQ(text.font.weight(), style.weight) << style.name;
            EXPECT_DOUBLE_EQ(text.lineHeight, style.lineHeight) << style.name;
            EXPECT_EQ(text.color, style.role(theme)) << style.name << " dark=" << isDark;
        }
    }
    EXPECT_EQ(AppTheme(true, Qt::cyan).heroText().color.rgba(), 0xFFF9FAFBu);
    EXPECT_EQ(AppTheme(false, Qt::cyan).monoText().color.rgba(), 0xFF4B5563u);
}

TEST(AppTheme, MonoTextAsksForSfMonoWithFallbacksAndAFixedPitchHint) {
    const QFont mono = AppTheme(false, Qt::cyan).monoText().font;
    EXPECT_EQ(mono.families(), QStringList({"SF Mono", "Consolas", "Monaco", "monospace"}));
    EXPECT_EQ(mono.styleHint(), QFont::Monospace);
}

TEST(AppTheme, StylesLeaveWhatTheyDoNotSetToTheSurroundingFont) {
    QFont surrounding(QStringLiteral("DejaVu Sans"));
    surrounding.setItalic(true);
    surrounding.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const QFont resolved = AppTheme(true, Qt::cyan).bodyText().font.resolve(surrounding);
    EXPECT_EQ(resolved.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(resolved.italic());
    EXPECT_EQ(resolved.letterSpacing(), 2);
    EXPECT_EQ(resolved.pixelSize(), 15);
}

}  // namespace
