#pragma once

#include "app/main_screen/main_screen.h"
#include "app/state/app_state.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_desktop_notifications.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/fake_url_opener.h"
#include "tests/support/fake_window_control.h"

#include <memory>

// Everything a MainScreen needs, made of fakes: an application state that is not started,
// a URL opener and a window that record what they are asked, and a clock the test sets.
struct MainScreenWorld {
    explicit MainScreenWorld(qint64 nowMicros = 1'700'000'000'000'000) : clock(nowMicros) {}

    MainScreen::Platform platform() { return {urlOpener, window, appearance, clock}; }

    FakeStandardDirectories directories;
    FakeDesktopNotifications notifications;
    FakePlatformAppearance appearance;
    FakeClock clock;
    FakeWindowControl window;
    AppState state{AppState::Platform{directories, notifications, appearance, clock}};
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
};
