/*
 * Watches the X server the way the window manager and other programs see it, over an X connection
 * separate from the program's. Every query sends one request and waits for its reply, which
 * xcb::own frees. A failed reply gives an empty string, an empty rectangle, 0 or false rather than
 * an error. The window searches walk the whole tree below the root and test each window with a
 * predicate built from the property readers. requestClose and showFocused act on windows; the
 * other methods only read state.
 */
#include "tests/integration/x11_probe.h"

#include "plugins/xcb_helpers.h"

#include <QTest>
#include <QWidget>

#include <cstring>
#include <stdexcept>

using xcb::own;

// A null display name makes xcb_connect use DISPLAY. A failed connection is reported by
// xcb_connection_has_error rather than by a null pointer, so the constructor checks that and
// throws before the root is looked up.
X11Probe::X11Probe() : _connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(_connection)) {
        throw std::runtime_error("No X server to probe");
    }
    _root = xcb::firstRoot(_connection);
}

X11Probe::~X11Probe() {
    xcb_disconnect(_connection);
}

// Atom names are Latin-1 on the wire, so they are decoded as such; the result is empty when the
// server sends no reply.
QString X11Probe::_atomName(xcb_atom_t atom) {
    auto reply =
        own(xcb_get_atom_name_reply(_connection, xcb_get_atom_name(_connection, atom), nullptr));
    if (!reply) {
        return QString();
    }
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// The value is decoded as UTF-8 whatever the property's type is; a missing property or a failed
// request gives an empty string.
QString X11Probe::_name(xcb_window_t window) {
    auto reply = xcb::property(_connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 1024);
    if (!reply) {
        return QString();
    }
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// Asks for no value at all, only the reply header. The type comes back as NONE when the window
// does not have the property.
bool X11Probe::_hasProperty(xcb_window_t window, xcb_atom_t property) {
    auto reply = xcb::property(_connection, window, property, XCB_ATOM_ANY, 0);
    return reply && reply->type != XCB_ATOM_NONE;
}

// strnlen stops at the first NUL within the value, so only the instance name is returned. With an
// instance of "tesmarin-brevlok" followed by its class, the result is "tesmarin-brevlok"; a value
// without any NUL is taken whole.
QString X11Probe::_classInstance(xcb_window_t window) {
    auto reply = xcb::property(_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024);
    if (!reply) {
        return QString();
    }
    // Two NUL-terminated strings: the instance, then the class.
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return QString::fromUtf8(value, int(strnlen(value, size_t(length))));
}

// Depth first: each child is tested and then searched before its next sibling, so a match comes
// before anything found below it. The window passed in is never tested itself. Siblings come in
// the server's stacking order, from bottom to top.
void X11Probe::_collect(xcb_window_t window, const std::function<bool(xcb_window_t)>& matches,
                        QList<xcb_window_t>& found) {
    auto tree =
        own(xcb_query_tree_reply(_connection, xcb_query_tree(_connection, window), nullptr));
    if (!tree) {
        return;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (matches(children[i])) {
            found.append(children[i]);
        }
        _collect(children[i], matches, found);
    }
}

QList<xcb_window_t> X11Probe::windowsNamed(const QString& name) {
    QList<xcb_window_t> found;
    _collect(
        _root,
        [&](xcb_window_t window) {
            // Also requiring WM_CLASS leaves out helper windows that carry the same WM_NAME but no
            // class.
            return _name(window) == name && _hasProperty(window, XCB_ATOM_WM_CLASS);
        },
        found);
    return found;
}

QList<xcb_window_t> X11Probe::windowsOfClass(const QString& instance) {
    QList<xcb_window_t> found;
    _collect(
        _root, [&](xcb_window_t window) { return _classInstance(window) == instance; }, found);
    return found;
}

bool X11Probe::isViewable(xcb_window_t window) {
    auto reply = own(xcb_get_window_attributes_reply(
        _connection, xcb_get_window_attributes(_connection, window), nullptr));
    // Viewable means the window is mapped and so are all of its ancestors, so a client window
    // inside an unmapped frame counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The position comes from translating the window's own origin to root coordinates, so the result
// holds even after the window manager has put the window in a frame. For example, a frame at
// 195,35 holding the window at 5,25 gives 200,60. The size is the window's width and height,
// without its border.
QRect X11Probe::geometry(xcb_window_t window) {
    auto geometry =
        own(xcb_get_geometry_reply(_connection, xcb_get_geometry(_connection, window), nullptr));
    auto translated = own(xcb_translate_coordinates_reply(
        _connection, xcb_translate_coordinates(_connection, window, _root, 0, 0), nullptr));
    if (!geometry || !translated) {
        return QRect();
    }
    return QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
}

xcb_window_t X11Probe::parent(xcb_window_t window) {
    auto tree =
        own(xcb_query_tree_reply(_connection, xcb_query_tree(_connection, window), nullptr));
    return tree ? tree->parent : 0;
}

// Looks up the name of each atom with a request of its own.
QStringList X11Probe::netWmState(xcb_window_t window) {
    QStringList names;
    for (xcb_atom_t atom :
         xcb::atomList(_connection, window, xcb::atom(_connection, "_NET_WM_STATE"))) {
        names.append(_atomName(atom));
    }
    return names;
}

xcb_window_t X11Probe::activeWindow() {
    return xcb::activeWindow(_connection);
}

// With an empty event mask, X delivers a sent event to the client that created the destination
// window, so only the program that owns the window receives this WM_DELETE_WINDOW message.
void X11Probe::requestClose(xcb_window_t window) {
    // To the window itself, as the window manager does: no client but its owner sees it.
    xcb::sendClientMessage(_connection, window, XCB_EVENT_MASK_NO_EVENT, window,
                           xcb::atom(_connection, "WM_PROTOCOLS"),
                           {xcb::atom(_connection, "WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0, 0, 0});
}

// Puts the window at 600,300, 200x200, then polls for up to 5 seconds until _NET_ACTIVE_WINDOW
// names it.
bool X11Probe::showFocused(QWidget& other) {
    other.setWindowTitle(QStringLiteral("other program"));
    other.setGeometry(600, 300, 200, 200);
    other.show();
    other.activateWindow();
    return QTest::qWaitFor([&] { return activeWindow() == xcb_window_t(other.winId()); }, 5000);
}
