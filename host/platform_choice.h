#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The Qt platform the program starts on, and whether it starts at all. Placing the window
// and the global hotkey need X11, so the program runs on xcb whatever QT_QPA_PLATFORM asks
// for (under Wayland through XWayland), but for the headless platforms (offscreen,
// minimal), which tests and runs without a desktop ask for and which need no display.
struct PlatformChoice {
    // The value QT_QPA_PLATFORM is to hold when the program starts.
    QByteArray platform;
    // A line for the log, or empty: why the program cannot start, or which request it set
    // aside.
    QString line;
    bool starts = true;
};

// `requested` is the value of QT_QPA_PLATFORM (empty when unset). `x11DisplayProblem` is
// asked only when the program is to run on X11; it returns why the display cannot be
// reached, or an empty string.
PlatformChoice choosePlatform(const QByteArray& requested,
                              const std::function<QString()>& x11DisplayProblem);
