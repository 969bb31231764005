#include "app/main_screen/main_screen.h"

#include "app/state/app_state.h"
#include "engine/url_opener.h"

MainScreen::MainScreen(AppState& state, Platform platform, QWidget* parent)
    : QWidget(parent),
      _state(state),
      _urlOpener(std::move(platform.urlOpener)),
      _clock(platform.clock) {}

MainScreen::~MainScreen() = default;
