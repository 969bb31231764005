#pragma once

#include "app/core/clock.h"
#include "app/models/call_history_entry.h"
#include "app/models/call_stats.h"
#include "app/models/call_summary.h"
#include "app/models/caller_context.h"
#include "app/models/incoming_call.h"
#include "app/models/order.h"
#include "app/services/connection_status.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class AppState;

// What the main screen shows, as plain values computed from the state at one
// notification. The widgets only copy these values onto themselves, so the rules of what
// is shown live here and are tested without widgets.

// The banner colour for a call that carries no tag colour, and for a tag colour that is
// not a hexadecimal number.
inline constexpr QRgb kDefaultTagColor = 0xFF6B7280;

// A tag colour text as the server sends it: the first "#" dropped wherever it stands, six
// digits taken as opaque, otherwise the lowest 32 bits of the hexadecimal number as
// 0xAARRGGBB. Anything that is not a hexadecimal number gives the default colour.
QColor parseHexColor(const QString& text);

// The first character of a name in upper case, whole even when it lies outside the Basic
// Multilingual Plane; none for an empty name.
std::optional<QString> initialOf(const QString& name);

// ---- The idle view ----------------------------------------------------------------------

struct StatusView {
    QColor dotColor;
    QString text;
    // Not connected: a click on the status reconnects, and the refresh icon shows it.
    bool canReconnect = false;

    bool operator==(const StatusView&) const = default;
};

StatusView statusViewOf(ConnectionStatus status, const QString& extension);

struct HistoryRowView {
    // The customer's initial on the avatar colour; none: the person icon on the surface.
    std::optional<QString> initial;
    QString name;
    QString phone;
    QString timeAgo;

    bool operator==(const HistoryRowView&) const = default;
};

HistoryRowView historyRowViewOf(const CallHistoryEntry& entry, const Clock& clock);

// ---- The caller popup -------------------------------------------------------------------

// The state's fields that the popup reads.
struct PopupState {
    std::optional<IncomingCall> call;
    std::optional<CallerContext> context;
    bool isLoading = false;
    std::optional<QString> errorMessage;

    static PopupState of(const AppState& state);
};

struct PopupView {
    enum class Content { loading, error, context };

    // The tag banner: none without a tag name; an empty tag name shows an empty bar.
    std::optional<QString> tagText;
    QColor tagColor;

    Content content = Content::context;
    QString errorText;

    // The customer block.
    QString initial;
    QString name;
    // The customer's page: the block's tap target and the reason for the link icon.
    std::optional<QString> customerUrl;
    bool offerAddName = false;
    // The number as the call carried it (copied, and handed to the add-name dialog) and
    // as it is shown; both empty without a call.
    QString phoneNumber;
    QString formattedPhone;
    std::optional<QString> email;
    std::optional<QString> spendSummary;

    // The cards: the first two orders and the first three earlier calls.
    QList<Order> orders;
    QList<CallSummary> calls;

    // The statistics bar: none while loading or without a context.
    struct Stats {
        QString totalCalls;
        QString lastStaff;
        double avgSentiment = 0.0;

        bool operator==(const Stats&) const = default;
    };
    std::optional<Stats> stats;

    bool operator==(const PopupView&) const = default;
};

PopupView popupViewOf(const PopupState& state);
