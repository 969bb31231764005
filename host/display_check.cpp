#include "host/display_check.h"

#include <QByteArray>

#include <xcb/xcb.h>

QString x11DisplayProblem() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        return QStringLiteral("no X11 display (DISPLAY is not set)");
    }
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool unreachable = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (unreachable) {
        return QStringLiteral("cannot connect to the X11 display ") +
               QString::fromLocal8Bit(display);
    }
    return {};
}
