/*
 * Reads and writes the server's summaries of earlier calls in two forms. fromJson takes the strict
 * form with an optional id, a required "summary" and the kind under "type"; fromLenientJson takes
 * the looser form kept in the history and in event previews. Both require a date and turn a
 * missing sentiment into 0.0.
 */
#include "app/models/call_summary.h"

#include "app/core/json_read.h"
#include "app/core/json_write.h"
#include "app/core/optional_hash.h"

#include <utility>

CallSummary::CallSummary(std::optional<qint64> id, DateTime date, QString summary,
                         std::optional<QString> type, double sentiment,
                         std::optional<QString> staff)
    : _id(id),
      _date(date),
      _summary(std::move(summary)),
      _type(std::move(type)),
      _sentiment(sentiment),
      _staff(std::move(staff)) {}

CallSummary CallSummary::fromJson(const Json& json) {
    requireObject(json, "Call summary");
    const std::optional<qint64> id = optionalInteger(json, "id");
    const DateTime date = requiredDate(json, "date");
    QString summary = requiredText(json, "summary");
    std::optional<QString> type = optionalText(json, "type");
    const double sentiment = optionalNumber(json, "sentiment").value_or(0.0);
    std::optional<QString> staff = optionalText(json, "staff");
    return CallSummary(id, date, std::move(summary), std::move(type), sentiment, std::move(staff));
}

CallSummary CallSummary::fromLenientJson(const Json& json, TypeKeys typeKeys) {
    requireObject(json, "Call summary");
    const DateTime date = requiredDate(json, "date");
    // A missing summary becomes an empty string here instead of throwing as in fromJson.
    QString summary = optionalText(json, "summary").value_or(QString());
    // "call_type" is tried first; "type" is read only when "call_type" is absent and the caller
    // allowed it, so when both are present "call_type" wins.
    std::optional<QString> type = optionalText(json, "call_type");
    if (!type && typeKeys == TypeKeys::callTypeOrType) {
        type = optionalText(json, "type");
    }
    const double sentiment = optionalNumber(json, "sentiment").value_or(0.0);
    std::optional<QString> staff = optionalText(json, "staff");
    // The id is dropped even when the object carries one.
    return CallSummary(std::nullopt, date, std::move(summary), std::move(type), sentiment,
                       std::move(staff));
}

// Writes the strict form with the kind under "type", so fromJson reads it back whole, while
// fromLenientJson finds that kind only with callTypeOrType.
Json CallSummary::toJson() const {
    return Json{{"id", jsonOptionalInteger(_id)}, {"date", jsonDate(_date)},
                {"summary", jsonText(_summary)},  {"type", jsonOptionalText(_type)},
                {"sentiment", _sentiment},        {"staff", jsonOptionalText(_staff)}};
}

// Hashes all six fields operator== compares, absent optionals through optionalHash.
std::size_t qHash(const CallSummary& call, std::size_t seed) noexcept {
    return qHashMulti(seed, optionalHash(call.id()), call.date(), call.summary(),
                      optionalHash(call.type()), call.sentiment(), optionalHash(call.staff()));
}
