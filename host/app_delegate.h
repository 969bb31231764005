#pragma once

#include "engine/application_delegate.h"

// The program's answers to the application framework.
class AppDelegate : public ApplicationDelegate {
public:
    // The application lives on in the tray when its window closes; only its own Quit
    // ends the process.
    bool applicationShouldTerminateAfterLastWindowClosed() const override { return false; }
    bool applicationSupportsSecureRestorableState() const override { return true; }
};
