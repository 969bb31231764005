// The call-event decoder: every frame the vendor's server sends, text or binary, on its
// way to the application state, and the customer preview the state builds from a call.
// Beyond crashes it checks what the callbacks would receive: a call always has a number
// and is never one the user's filters drop, a text frame that is not UTF-8 is refused, a
// text frame reads the same whichever way it arrives, and a refused frame says why in the
// client's own line.

#include "app/core/strict_decoding.h"
#include "app/services/call_event_decoder.h"
#include "app/state/customer_preview.h"
#include "fuzz/fuzz_support.h"

#include <exception>

namespace {

const QString kExtension = QStringLiteral("101");
const DateTime kReceivedAt = DateTime::fromMicrosSinceEpoch(1'700'000'000'000'000, false);

QString describe(const CallEventOutcome& outcome) {
    return outcome.logLines.join(QLatin1Char('\n'));
}

void checkOutcome(const CallEventOutcome& outcome) {
    fuzz::check(!outcome.logLines.isEmpty(), "a frame was handled without a log line");
    switch (outcome.kind) {
        case CallEventOutcome::Kind::incomingCall: {
            fuzz::check(outcome.call.has_value(), "an incoming call without its record",
                        describe(outcome));
            const IncomingCall& call = *outcome.call;
            fuzz::check(!call.phoneNumber().isEmpty(), "a call without a number reaches the state",
                        describe(outcome));
            fuzz::check(call.tagBehavior() != QStringLiteral("suppress"),
                        "a suppressed call reaches the state", describe(outcome));
            fuzz::check(call.timestamp() == kReceivedAt,
                        "a call carries another time than its receipt", describe(outcome));
            if (call.customerData()) {
                try {
                    (void)parseWebSocketCustomerData(call.phoneNumber(), *call.customerData());
                } catch (const std::exception&) {
                    // Logged by the state; the lookup goes on.
                }
            }
            break;
        }
        case CallEventOutcome::Kind::contactUpdated:
            fuzz::check(!outcome.callerNumber.isEmpty(),
                        "a contact update without a number is handed on", describe(outcome));
            break;
        case CallEventOutcome::Kind::callProcessed:
            fuzz::check(outcome.event.is_object(),
                        "a processed call that is no object is handed on", describe(outcome));
            break;
        case CallEventOutcome::Kind::nothing:
            break;
    }
}

bool sameOutcome(const CallEventOutcome& a, const CallEventOutcome& b) {
    return a.kind == b.kind && a.logLines == b.logLines && a.callerNumber == b.callerNumber &&
           a.callerName == b.callerName && a.company == b.company && a.event == b.event &&
           a.call.has_value() == b.call.has_value() &&
           (!a.call || (a.call->phoneNumber() == b.call->phoneNumber() &&
                        a.call->callerName() == b.call->callerName() &&
                        a.call->customerData() == b.call->customerData()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useUtcZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);

    const CallEventOutcome binary =
        decodeCallEvent(QByteArrayView(bytes), CallEventFrame::binary, kExtension, kReceivedAt);
    checkOutcome(binary);
    fuzz::check(binary.kind == CallEventOutcome::Kind::nothing,
                "a binary frame was taken as an event", describe(binary));

    const CallEventOutcome text =
        decodeCallEvent(QByteArrayView(bytes), CallEventFrame::text, kExtension, kReceivedAt);
    checkOutcome(text);
    if (!isValidUtf8(bytes)) {
        fuzz::check(
            text.kind == CallEventOutcome::Kind::nothing &&
                text.logLines.last().startsWith(QStringLiteral("[WS] Error parsing message: ")),
            "a text frame that is not UTF-8 was read", describe(text));
    }

    // The socket hands a text frame over already decoded; valid UTF-8 must read the same.
    const QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() == bytes) {
        const CallEventOutcome fromText =
            decodeCallEvent(QStringView(decoded), kExtension, kReceivedAt);
        fuzz::check(sameOutcome(text, fromText),
                    "a text frame reads differently as bytes and as text",
                    describe(text) + QStringLiteral("\n---\n") + describe(fromText));
    }
    return 0;
}
