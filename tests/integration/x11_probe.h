#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

#include <xcb/xcb.h>

// Looks at the X server from outside the program under test, over a connection of its
// own: what the window manager and other clients see.
class X11Probe {
public:
    X11Probe();
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    xcb_window_t root() const { return _root; }

    // Every client window below the root whose name (WM_NAME) is `name`, mapped or not
    // (helper windows such as the client leader, which carry no WM_CLASS, are left out).
    QList<xcb_window_t> windowsNamed(const QString& name);
    // Every window below the root whose WM_CLASS instance name is `instance`.
    QList<xcb_window_t> windowsOfClass(const QString& instance);
    bool isViewable(xcb_window_t window);
    // The window's outer rectangle in root coordinates.
    QRect geometry(xcb_window_t window);
    xcb_window_t parent(xcb_window_t window);
    // The names of the atoms in the window's _NET_WM_STATE.
    QStringList netWmState(xcb_window_t window);
    // The window that the window manager reports active (_NET_ACTIVE_WINDOW), or 0.
    xcb_window_t activeWindow();
    // Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
    void requestClose(xcb_window_t window);
    // Shows `other` as another program's window that holds the focus, away from the right
    // edge where the program's window comes in; false when the window manager does not
    // make it the active window.
    bool showFocused(QWidget& other);

private:
    QString _atomName(xcb_atom_t atom);
    QString _name(xcb_window_t window);
    bool _hasProperty(xcb_window_t window, xcb_atom_t property);
    QString _classInstance(xcb_window_t window);
    void _collect(xcb_window_t window, const std::function<bool(xcb_window_t)>& matches,
                  QList<xcb_window_t>& found);

    xcb_connection_t* _connection;
    xcb_window_t _root = 0;
};
