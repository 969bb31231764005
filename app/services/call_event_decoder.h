#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/models/incoming_call.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The receiving side of the call-event client as a pure function: one message in, what
// the client does with it out. No socket, no event loop, no log and no exception, so it
// can be tested as a table and fed arbitrary bytes.

// A message larger than this is refused unread.
inline constexpr qsizetype kMaxCallEventBytes = 1024 * 1024;

enum class CallEventFrame { text, binary };

struct CallEventOutcome {
    enum class Kind {
        nothing,         // logged only: filtered, refused, "pong", unknown type, ...
        incomingCall,    // `call` goes to onIncomingCall
        callProcessed,   // `event` goes to onCallProcessed
        contactUpdated,  // `callerNumber`, `callerName`, `company` go to onContactUpdated
    };

    Kind kind = Kind::nothing;
    // The lines the client logs for this message, in order; a refused message ends with
    // "[WS] Error parsing message: <error>".
    QStringList logLines;
    std::optional<IncomingCall> call;
    Json event;
    QString callerNumber;
    QString callerName;
    QString company;
};

// Decodes one message: `frame` holds the frame's raw bytes (UTF-8 text for a text frame),
// `myExtension` is the user's extension that call events are filtered by, `receivedAt`
// becomes the call's time.
CallEventOutcome decodeCallEvent(QByteArrayView frame, CallEventFrame kind,
                                 const QString& myExtension, const DateTime& receivedAt);

// The same for a text message that arrived already decoded: its size is checked before
// it is turned into bytes.
CallEventOutcome decodeCallEvent(QStringView text, const QString& myExtension,
                                 const DateTime& receivedAt);
