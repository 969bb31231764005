/*
 * Builds call statistics from the server's JSON, from a bare list of call summaries, or as one
 * shared empty value, and writes them back under the same four keys. fromJson requires the count
 * and the average and reads the last call and agent as optional.
 */
#include "app/models/call_stats.h"

#include "app/core/json_read.h"
#include "app/core/json_write.h"
#include "app/core/optional_hash.h"

#include <utility>

CallStats::CallStats(qint64 totalCalls, std::optional<DateTime> lastCall,
                     std::optional<QString> lastStaff, double avgSentiment)
    : _totalCalls(totalCalls),
      _lastCall(lastCall),
      _lastStaff(std::move(lastStaff)),
      _avgSentiment(avgSentiment) {}

// Created once on first use and returned by reference, so the reference stays valid for the rest
// of the program.
const CallStats& CallStats::empty() {
    static const CallStats stats(0, std::nullopt, std::nullopt, 0.0);
    return stats;
}

CallStats CallStats::ofCalls(const QList<CallSummary>& calls) {
    double sum = 0.0;
    for (const CallSummary& call : calls) {
        sum += call.sentiment();
    }
    // The empty check keeps an empty list from dividing by zero. E.g. sentiments 0.5, 1.0 and 0.0
    // give 1.5 / 3 = 0.5.
    const double average = calls.isEmpty() ? 0.0 : sum / static_cast<double>(calls.size());
    return CallStats(calls.size(), std::nullopt, std::nullopt, average);
}

CallStats CallStats::fromJson(const Json& json) {
    requireObject(json, "Call statistics");
    const qint64 totalCalls = requiredInteger(json, "total_calls");
    const std::optional<DateTime> lastCall = optionalDate(json, "last_call");
    std::optional<QString> lastStaff = optionalText(json, "last_staff");
    const double avgSentiment = requiredNumber(json, "avg_sentiment");
    return CallStats(totalCalls, lastCall, std::move(lastStaff), avgSentiment);
}

Json CallStats::toJson() const {
    return Json{{"total_calls", _totalCalls},
                {"last_call", jsonOptionalDate(_lastCall)},
                {"last_staff", jsonOptionalText(_lastStaff)},
                {"avg_sentiment", _avgSentiment}};
}

// Hashes the same four fields operator== compares, absent optionals through optionalHash.
std::size_t qHash(const CallStats& stats, std::size_t seed) noexcept {
    return qHashMulti(seed, stats.totalCalls(), optionalHash(stats.lastCall()),
                      optionalHash(stats.lastStaff()), stats.avgSentiment());
}
