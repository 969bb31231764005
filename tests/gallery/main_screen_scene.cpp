#include "tests/gallery/main_screen_scene.h"

#include <cmath>

namespace {

qint64 galleryNow() {
    return DateTime::parseIso8601(u"2024-03-12T10:00:00")->microsSinceEpoch();
}

}  // namespace

MainScreenScene::MainScreenScene() : world(galleryNow()), column(new QVBoxLayout(this)) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

DateTime MainScreenScene::hoursAgo(double hours) const {
    const auto micros = static_cast<qint64>(std::llround(hours * 3600e6));
    return DateTime::fromMicrosSinceEpoch(world.clock.nowMicros() - micros, false);
}
