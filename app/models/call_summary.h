#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// One earlier call of the caller, as the server summarised it. Immutable.
class CallSummary {
public:
    CallSummary(std::optional<qint64> id, DateTime date, QString summary,
                std::optional<QString> type, double sentiment, std::optional<QString> staff);

    // Reads the summary; a missing or null "sentiment" gives 0.0. Throws JsonReadError on
    // any member of the wrong kind.
    static CallSummary fromJson(const Json& json);

    // Which keys a lenient reading takes the kind of call from.
    enum class TypeKeys { callTypeOnly, callTypeOrType };
    // The lenient reading of earlier calls kept in the call history or carried by a call
    // event's preview: no id, "date" required, an empty summary and sentiment 0.0 when
    // missing, the kind from "call_type" (or "type" when allowed and "call_type" is
    // missing). Throws JsonReadError on a missing date or a member of the wrong kind.
    static CallSummary fromLenientJson(const Json& json, TypeKeys typeKeys);
    Json toJson() const;

    const std::optional<qint64>& id() const { return _id; }
    // When the call took place.
    const DateTime& date() const { return _date; }
    const QString& summary() const { return _summary; }
    // The kind of call.
    const std::optional<QString>& type() const { return _type; }
    double sentiment() const { return _sentiment; }
    // The agent who took the call.
    const std::optional<QString>& staff() const { return _staff; }

    bool operator==(const CallSummary&) const = default;

private:
    std::optional<qint64> _id;
    DateTime _date;
    QString _summary;
    std::optional<QString> _type;
    double _sentiment;
    std::optional<QString> _staff;
};

std::size_t qHash(const CallSummary& call, std::size_t seed = 0) noexcept;
