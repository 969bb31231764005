#pragma once

#include "app/core/json.h"
#include "app/models/caller_context.h"

#include <QString>

// Reading the bodies of the caller-context service's 200 replies. Plain functions of the
// body's text, apart from the requests, so that they can be checked without a server.

// The lookup's reply: a JSON object whose "success" is the value true, read as a
// CallerContext ("success" and other unknown members are ignored). Throws
// ContextApiException "API returned success: false" when "success" is anything else, and
// the JSON reader's error when the text is not an object or a member is of the wrong kind.
CallerContext readContextReply(const QString& body);

// The quick-add's reply: a JSON object whose "success" is the value true, returned whole.
// Throws ContextApiException "Quick-add failed" when "success" is anything else, and the
// JSON reader's error when the text is not an object.
Json readQuickAddReply(const QString& body);
