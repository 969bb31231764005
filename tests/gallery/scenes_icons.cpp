// The icon glyphs the screens use, each beside its name, to check the mapping by eye.
#include "app/widgets/material_icon.h"
#include "app/widgets/text_label.h"
#include "tests/gallery/gallery.h"

#include <QGridLayout>

namespace {

QWidget* iconSheet(const AppTheme& theme) {
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const char32_t codePoint : knownMaterialIcons()) {
        grid->addWidget(new MaterialIcon(codePoint, 24, theme.textPrimary()), row, 0);
        grid->addWidget(new MaterialIcon(codePoint, 14, theme.textTertiary()), row, 1);
        const QString caption = QStringLiteral("0x%1  %2")
                                    .arg(static_cast<uint>(codePoint), 4, 16)
                                    .arg(materialIconName(codePoint));
        grid->addWidget(new TextLabel(caption, theme.secondaryText()), row, 2);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    return sheet;
}

}  // namespace

const GalleryScenes iconScenes{
    {QStringLiteral("material_icons"), iconSheet},
};
