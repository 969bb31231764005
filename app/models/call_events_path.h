#pragma once

#include <QString>

// The path of the call-event WebSocket on the vendor's server. The client adds it to a
// configured URL that lacks it, and the Quick Setup code's server URL is turned into a
// WebSocket URL that ends in it.
inline const QString kCallEventsPath = QStringLiteral("/ws/calls");
