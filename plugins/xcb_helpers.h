#pragma once

#include <QList>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

// Thin helpers over raw xcb requests, shared by the X11 plug-ins and the tests' probe of the
// X server. Those that ask the server wait for its answer; those that send an event send
// it at once.
namespace xcb {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// A reply (or error) that xcb allocated for the caller, freed with it.
template <class Reply>
using Owned = std::unique_ptr<Reply, FreeReply>;

template <class Reply>
Owned<Reply> own(Reply* reply) {
    return Owned<Reply>(reply);
}

// The root window of the connection's first screen.
xcb_window_t firstRoot(xcb_connection_t* connection);
// The root windows of all of the connection's screens.
QList<xcb_window_t> roots(xcb_connection_t* connection);

// The atom of that name (made when the server has none yet); XCB_ATOM_NONE when the server
// does not answer.
xcb_atom_t atom(xcb_connection_t* connection, const char* name);

// The window's property of `type` (XCB_ATOM_ANY for any), at most `longLength` 32-bit
// units of it; null when the server does not answer.
Owned<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type, uint32_t longLength);
// The atoms of the window's atom-list property (such as _NET_WM_STATE); empty when unset.
QList<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property);

// The window that the window manager reports active (_NET_ACTIVE_WINDOW), or 0.
xcb_window_t activeWindow(xcb_connection_t* connection);

// Sends a client message of 32-bit values about `window` to `destination`, selecting the
// clients that receive it by `eventMask`, and flushes.
void sendClientMessage(xcb_connection_t* connection, xcb_window_t destination, uint32_t eventMask,
                       xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data);
// A request to the window manager about `window` (_NET_ACTIVE_WINDOW, _NET_WM_STATE and the
// like): a client message to the root window that the manager intercepts.
void sendToWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                         const std::array<uint32_t, 5>& data);

}  // namespace xcb
