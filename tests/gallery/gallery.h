#pragma once

#include "app/theme/app_theme.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

// One picture of the gallery: a widget made for a theme and drawn on that theme's page.
struct GalleryScene {
    // The PNG files are named <name>-light.png and <name>-dark.png.
    QString name;
    // Makes the widget; the gallery owns and deletes it.
    std::function<QWidget*(const AppTheme&)> make;
    // The width the widget gets: by default the popup's content width (window 380 px less
    // 16 px of padding on each side).
    int width = 348;
};

// Each screen keeps its scenes in a file of its own in this folder that registers them
// with one static object, so that no screen edits another's file:
//
//     const GalleryScenes orderCardScenes{
//         {"order_card_three_items", [](const AppTheme& theme) { return ...; }},
//     };
class GalleryScenes {
public:
    GalleryScenes(std::initializer_list<GalleryScene> scenes);
};

// Every registered scene, sorted by name.
std::vector<GalleryScene> allGalleryScenes();

// The themes the gallery draws each scene in, with the configured default accent.
AppTheme galleryTheme(bool isDark);
