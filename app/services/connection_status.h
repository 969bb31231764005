#pragma once

#include <QString>

// The state of the call-event connection, mirrored by the application state and shown
// by the idle view and the tray tooltip.
enum class ConnectionStatus { disconnected, connecting, connected, reconnecting };

// Text form used in log lines, e.g. "ConnectionStatus.reconnecting".
QString toString(ConnectionStatus status);
