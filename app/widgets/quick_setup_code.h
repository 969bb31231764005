#pragma once

#include <QString>

// The four connection fields of the settings form, as their texts.
struct ConnectionFields {
    QString apiBaseUrl;    // "Server URL"
    QString apiKey;        // "API Key"
    QString threecxWsUrl;  // "WebSocket URL"
    QString myExtension;   // "Your Extension"

    bool operator==(const ConnectionFields&) const = default;
};

// What applying a Quick Setup code gives the form: the field texts to show and the one
// status message below the code row.
struct QuickSetupOutcome {
    ConnectionFields fields;
    QString message;
    // True after a successful apply (the message is the success message); false after a
    // failure, which leaves every field as it was.
    bool applied = false;
};

// Applies a configuration code from the server's dashboard to the form's connection
// fields. The code is Base64 (either alphabet, padded) of UTF-8 JSON: an object whose
// "url" fills the server URL (and gives the WebSocket URL), "key" the API key and a
// non-empty "ext" the extension. Never throws: every failure is a status message.
// Free of widgets and the event loop, so that it can be tested and fuzzed on its own.
QuickSetupOutcome applyConfigCode(const QString& code, const ConnectionFields& fields);
