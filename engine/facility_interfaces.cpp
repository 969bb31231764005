// The out-of-line destructors of the facility interfaces that have no source of their
// own, so that their type information lives in the engine alone.
#include "engine/global_hotkey.h"
#include "engine/platform_appearance.h"
#include "engine/preferences.h"
#include "engine/screen_information.h"
#include "engine/single_instance.h"
#include "engine/tray.h"
#include "engine/url_opener.h"
#include "engine/window_control.h"

WindowListener::~WindowListener() = default;
WindowControl::~WindowControl() = default;
Tray::~Tray() = default;
GlobalHotkey::~GlobalHotkey() = default;
UrlOpener::~UrlOpener() = default;
Preferences::~Preferences() = default;
ScreenInformation::~ScreenInformation() = default;
PlatformAppearance::~PlatformAppearance() = default;
SingleInstance::~SingleInstance() = default;
