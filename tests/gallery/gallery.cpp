#include "tests/gallery/gallery.h"

#include <algorithm>

namespace {

std::vector<GalleryScene>& registry() {
    static std::vector<GalleryScene> scenes;
    return scenes;
}

}  // namespace

GalleryScenes::GalleryScenes(std::initializer_list<GalleryScene> scenes) {
    registry().insert(registry().end(), scenes.begin(), scenes.end());
}

std::vector<GalleryScene> allGalleryScenes() {
    std::vector<GalleryScene> scenes = registry();
    std::sort(scenes.begin(), scenes.end(),
              [](const GalleryScene& a, const GalleryScene& b) { return a.name < b.name; });
    return scenes;
}

AppTheme galleryTheme(bool isDark) {
    return AppTheme(isDark, QColor::fromRgba(0xFF00D9FF));
}
