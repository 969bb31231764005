#include "plugins/xcb_helpers.h"

#include <algorithm>
#include <cstring>

namespace xcb {

xcb_window_t firstRoot(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

QList<xcb_window_t> roots(xcb_connection_t* connection) {
    QList<xcb_window_t> found;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it)) {
        found.append(it.data->root);
    }
    return found;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const auto reply = own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Owned<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type,
                                         uint32_t longLength) {
    return own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, longLength),
        nullptr));
}

QList<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const auto reply = xcb::property(connection, window, property, XCB_ATOM_ATOM, 64);
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return QList<xcb_atom_t>(values, values + count);
}

xcb_window_t activeWindow(xcb_connection_t* connection) {
    const auto reply = property(connection, firstRoot(connection),
                                atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t))) {
        return 0;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

void sendClientMessage(xcb_connection_t* connection, xcb_window_t destination, uint32_t eventMask,
                       xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(connection, 0, destination, eventMask, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

void sendToWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                         const std::array<uint32_t, 5>& data) {
    sendClientMessage(connection, firstRoot(connection),
                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                      window, type, data);
}

}  // namespace xcb
