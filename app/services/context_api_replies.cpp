/*
 * Parses reply text into an object, then requires "success" to be the boolean true. Text "true"
 * and the number 1 both count as failure. The context reply becomes a CallerContext, and the
 * quick-add reply is returned whole.
 */
#include "app/services/context_api_replies.h"

#include "app/core/json_read.h"
#include "app/core/json_text.h"
#include "app/services/context_api_service.h"

namespace {

Json parseObject(const QString& text) {
    Json body = parseJsonText(toStdString(text));
    requireObject(body, "Reply body");
    return body;
}

// A missing "success" and a non-boolean one both count as failure, just like false.
bool isSuccess(const Json& body) {
    const auto it = body.find("success");
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

CallerContext readContextReply(const QString& body) {
    const Json object = parseObject(body);
    if (!isSuccess(object)) {
        throw ContextApiException(QStringLiteral("API returned success: false"));
    }
    return CallerContext::fromJson(object);
}

Json readQuickAddReply(const QString& body) {
    Json object = parseObject(body);
    if (!isSuccess(object)) {
        throw ContextApiException(QStringLiteral("Quick-add failed"));
    }
    return object;
}
