#pragma once

#include "app/core/json.h"
#include "app/models/caller_context.h"

#include <QString>

// Turns the small customer preview a call event carried into a provisional caller
// context, shown until the server's answer arrives. Also reads "email", "orders",
// "last_order" and "call_history" when a richer preview carries them.
// Throws JsonReadError when a value has the wrong kind or a date cannot be read.
CallerContext parseWebSocketCustomerData(const QString& phoneNumber, const Json& preview);
