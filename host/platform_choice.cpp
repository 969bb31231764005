#include "host/platform_choice.h"

namespace {

// The platform's name in one request, without its options ("offscreen:size=800x600").
// Qt looks plug-ins up by the lower-case name, so "XCB" names xcb as well.
QByteArray platformName(const QByteArray& request) {
    const qsizetype colon = request.indexOf(':');
    return (colon < 0 ? request : request.first(colon)).toLower();
}

}  // namespace

PlatformChoice choosePlatform(const QByteArray& requested,
                              const std::function<QString()>& x11DisplayProblem) {
    // A list ("wayland;xcb") is a fallback order for Qt; only plain requests are kept.
    const bool single = !requested.contains(';');
    const QByteArray name = platformName(requested);
    if (single && (name == "offscreen" || name == "minimal")) {
        return {requested, {}, true};
    }
    if (const QString problem = x11DisplayProblem(); !problem.isEmpty()) {
        return {{}, QStringLiteral("[App] Cannot start: ") + problem, false};
    }
    // Options such as "xcb:nograb" stay with the plug-in they were written for.
    if (requested.isEmpty() || (single && name == "xcb")) {
        return {requested.isEmpty() ? QByteArray("xcb") : requested, {}, true};
    }
    return {"xcb",
            QStringLiteral("[App] QT_QPA_PLATFORM=%1 set aside: this program needs X11 and runs "
                           "through XWayland")
                .arg(QString::fromLocal8Bit(requested)),
            true};
}
