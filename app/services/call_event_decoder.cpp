/*
 * Turns one call-event message into a CallEventOutcome without touching a socket. The size is
 * checked before any parsing. decodeCallEvent parses the frame, requires an object and dispatches
 * on "type". Incoming and enriched calls go through decodeCallEventObject, which filters by
 * extension and tag and fills in the call. Each branch only appends log lines and sets the
 * outcome's kind and payload. Any exception collapses the outcome to "nothing" and adds a final
 * error line.
 */
#include "app/services/call_event_decoder.h"

#include "app/core/byte_limit.h"
#include "app/core/json_read.h"
#include "app/core/json_text.h"

#include <exception>
#include <string_view>

namespace {

const QString kErrorLine = QStringLiteral("[WS] Error parsing message: ");

// Turns an absent value into empty text, so an absent member and an empty one behave the same in
// the checks that follow.
QString toText(const std::optional<QString>& value) {
    return value.value_or(QString());
}

// A value for a log line: its text, or "null" when there is none.
QString orNull(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("null");
}

// Builds an outcome whose kind stays "nothing" and whose single log line carries the error prefix
// the header promises.
CallEventOutcome refused(const QString& error) {
    CallEventOutcome outcome;
    outcome.logLines.append(kErrorLine + error);
    return outcome;
}

CallEventOutcome tooLarge() {
    return refused(QStringLiteral("Event is larger than ") + describeByteLimit(kMaxCallEventBytes));
}

// The number of bytes the text takes in UTF-8, counted without converting it.
qsizetype utf8Length(QStringView text) {
    // Each UTF-16 unit is counted as UTF-8 would encode it. Below 0x80 takes one byte and below
    // 0x800 takes two. A high surrogate followed by a low one is one character of four bytes, and
    // both units are consumed. Every other unit, an unpaired surrogate included, counts three. For
    // example, "é" counts 2 and "😀" counts 4.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

void decodeCallEventObject(const Json& event, const QString& myExtension,
                           const DateTime& receivedAt, CallEventOutcome& outcome) {
    const QString eventExtension = toText(memberAsText(event, "extension"));
    // Filtering happens only when both extensions are known and differ. An event for "201" is
    // dropped when we are "200". An event without "extension", or a client with no extension set,
    // lets every call through.
    if (!eventExtension.isEmpty() && !myExtension.isEmpty() && eventExtension != myExtension) {
        outcome.logLines.append(QStringLiteral("[WS] Ignoring call for extension %1 (we are %2)")
                                    .arg(eventExtension, myExtension));
        return;
    }

    std::optional<QString> number = memberAsText(event, "caller_number");
    // The fallback to "phone" is taken only when memberAsText gives no value for "caller_number".
    // Text that is present but empty stops the lookup here, and the event is ignored just below.
    if (!number) {
        number = memberAsText(event, "phone");
    }
    const QString phoneNumber = toText(number);
    if (phoneNumber.isEmpty()) {
        outcome.logLines.append(QStringLiteral("[WS] No phone number in event, ignoring"));
        return;
    }

    std::optional<QString> callerName = memberAsText(event, "caller_name");
    if (!callerName) {
        callerName = memberAsText(event, "name");
    }

    const std::optional<QString> tagName = memberAsText(event, "tag_name");
    const std::optional<QString> tagColor = memberAsText(event, "tag_color");
    const std::optional<QString> tagBehavior = memberAsText(event, "tag_behavior");
    // An absent tag_behavior compares unequal to "suppress", so only an explicit "suppress"
    // silences the call. The suppression is logged, and the kind stays "nothing".
    if (tagBehavior == QStringLiteral("suppress")) {
        outcome.logLines.append(QStringLiteral("[WS] Call from %1 suppressed by tag \"%2\"")
                                    .arg(phoneNumber, orNull(tagName)));
        return;
    }

    std::optional<Json> preview;
    // A preview is built only for a non-empty caller name. Its "name" is that caller name, and
    // "crm_url" is renamed to "url". Members that are absent or null are left out, so
    // {"caller_name": "Ann", "company": null} gives {"name": "Ann"}.
    if (callerName && !callerName->isEmpty()) {
        Json map = Json::object();
        map["name"] = toStdString(*callerName);
        const auto copyIfPresent = [&](const char* from, const char* to) {
            const auto it = event.find(from);
            if (it != event.end() && !it->is_null()) {
                map[to] = *it;
            }
        };
        copyIfPresent("company", "company");
        copyIfPresent("crm_url", "url");
        copyIfPresent("total_spend", "total_spend");
        copyIfPresent("order_count", "order_count");
        preview = std::move(map);
    }

    const bool hasPreview = preview.has_value();
    outcome.logLines.append(
        QStringLiteral("[WS] Triggering incoming call: %1 (tag: %2, has customer data: %3)")
            .arg(phoneNumber, orNull(tagName),
                 hasPreview ? QStringLiteral("true") : QStringLiteral("false")));
    // The kind is set only after every filter has passed. Each early return above leaves the
    // outcome as "nothing" with its log lines.
    outcome.kind = CallEventOutcome::Kind::incomingCall;
    outcome.call.emplace(phoneNumber, receivedAt, callerName, std::move(preview), tagName, tagColor,
                         tagBehavior);
}

}  // namespace

CallEventOutcome decodeCallEvent(QByteArrayView frame, CallEventFrame kind,
                                 const QString& myExtension, const DateTime& receivedAt) {
    // The limit is checked on the raw byte count before the JSON parser sees anything, so an
    // oversized frame costs no parsing at all.
    if (frame.size() > kMaxCallEventBytes) {
        return tooLarge();
    }
    if (kind == CallEventFrame::binary) {
        // A binary message is read in its generic text form, "[1, 2, 3]": always a JSON
        // array, so it is refused as one without building that text.
        return refused(QStringLiteral("Event must be a JSON object, got array"));
    }

    CallEventOutcome outcome;
    try {
        Json event = parseJsonText(std::string_view(frame.data(), frame.size()));
        requireObject(event, "Event");
        // A missing or non-text "type" becomes empty text. It is logged as such and ends in the
        // "Unknown event type" branch.
        const QString type = toText(memberAsText(event, "type"));
        outcome.logLines.append(QStringLiteral("[WS] Received event: type=") + type);

        if (type == QLatin1String("incoming_call") || type == QLatin1String("call_enriched")) {
            decodeCallEventObject(event, myExtension, receivedAt, outcome);
        } else if (type == QLatin1String("call_processed")) {
            outcome.logLines.append(QStringLiteral("[WS] Call processed: %1 caller=%2")
                                        .arg(orNull(memberAsText(event, "call_id")),
                                             orNull(memberAsText(event, "caller_number"))));
            // The whole parsed event is handed on, moved rather than copied, since nothing reads
            // it after this point.
            outcome.kind = CallEventOutcome::Kind::callProcessed;
            outcome.event = std::move(event);
        } else if (type == QLatin1String("contact_updated")) {
            const QString number = toText(memberAsText(event, "caller_number"));
            const QString name = toText(memberAsText(event, "caller_name"));
            outcome.logLines.append(
                QStringLiteral("[WS] Contact updated: %1 -> %2").arg(number, name));
            // The update is always logged, but the client acts on it only when a caller number is
            // present. The name and company may be empty text.
            if (!number.isEmpty()) {
                outcome.kind = CallEventOutcome::Kind::contactUpdated;
                outcome.callerNumber = number;
                outcome.callerName = name;
                outcome.company = toText(memberAsText(event, "company"));
            }
        } else if (type == QLatin1String("call_ended")) {
            // A call_ended event is only logged, so its outcome stays "nothing".
            outcome.logLines.append(QStringLiteral("[WS] Call ended: %1 status=%2")
                                        .arg(orNull(memberAsText(event, "call_id")),
                                             orNull(memberAsText(event, "status"))));
        } else if (type == QLatin1String("pong")) {
            // The answer to our keep-alive: nothing to do.
        } else {
            outcome.logLines.append(QStringLiteral("[WS] Unknown event type: ") + type);
        }
    } catch (const std::exception& error) {
        // The kind is reset so the client acts on nothing after a failure part way through. Lines
        // already logged stay, so the error line comes last.
        outcome.kind = CallEventOutcome::Kind::nothing;
        outcome.logLines.append(kErrorLine + QString::fromUtf8(error.what()));
    }
    return outcome;
}

CallEventOutcome decodeCallEvent(QStringView text, const QString& myExtension,
                                 const DateTime& receivedAt) {
    // The length is measured on the UTF-16 text itself, so text over the limit is refused without
    // first allocating its UTF-8 copy.
    if (utf8Length(text) > kMaxCallEventBytes) {
        return tooLarge();
    }
    const QByteArray bytes = text.toUtf8();
    return decodeCallEvent(QByteArrayView(bytes), CallEventFrame::text, myExtension, receivedAt);
}
