#pragma once

#include "tests/support/main_screen_world.h"

#include <QVBoxLayout>
#include <QWidget>

// A scene that needs the main screen: it owns a world of fakes (the clock stopped at
// 10:00 on 12 March 2024, local time), a main screen made in it, and a column into which
// the scene puts what it shows, 0 px apart.
class MainScreenScene : public QWidget {
public:
    MainScreenScene();

    // A moment `hours` before the world's now.
    DateTime hoursAgo(double hours) const;

    MainScreenWorld world;
    MainScreen screen{world.state, world.platform()};
    QVBoxLayout* column;
};
