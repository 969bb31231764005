#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"
#include "app/models/call_summary.h"

#include <QList>

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// Statistics of the caller's earlier calls. Immutable.
class CallStats {
public:
    CallStats(qint64 totalCalls, std::optional<DateTime> lastCall, std::optional<QString> lastStaff,
              double avgSentiment);

    // No calls, no last call, no last agent, sentiment 0.0: what a caller the server
    // does not know has.
    static const CallStats& empty();
    // What can be told from a list of calls alone: their number and average sentiment
    // (0.0 without calls); no last call or agent.
    static CallStats ofCalls(const QList<CallSummary>& calls);

    // Reads "total_calls" (integer) and "avg_sentiment" (any number), both required, and
    // "last_call", "last_staff"; throws JsonReadError on any member of the wrong kind.
    static CallStats fromJson(const Json& json);
    Json toJson() const;

    qint64 totalCalls() const { return _totalCalls; }
    const std::optional<DateTime>& lastCall() const { return _lastCall; }
    // Who took the last call.
    const std::optional<QString>& lastStaff() const { return _lastStaff; }
    double avgSentiment() const { return _avgSentiment; }

    bool operator==(const CallStats&) const = default;

private:
    qint64 _totalCalls;
    std::optional<DateTime> _lastCall;
    std::optional<QString> _lastStaff;
    double _avgSentiment;
};

std::size_t qHash(const CallStats& stats, std::size_t seed = 0) noexcept;
