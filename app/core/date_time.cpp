#include "app/core/date_time.h"

#include "app/core/clock.h"

#include <QHashFunctions>

DateTime DateTime::fromMicrosSinceEpoch(qint64 micros, bool isUtc) {
    DateTime value;
    value._micros = micros;
    value._isUtc = isUtc;
    return value;
}

DateTime DateTime::now(const Clock& clock) {
    return fromMicrosSinceEpoch(clock.nowMicros(), false);
}

qint64 DateTime::millisSinceEpoch() const {
    // Floor division, so that instants before the epoch round towards the past.
    return _micros >= 0 ? _micros / 1000 : -((-_micros + 999) / 1000);
}

std::size_t qHash(const DateTime& value, std::size_t seed) noexcept {
    return qHashMulti(seed, value.microsSinceEpoch(), value.isUtc());
}
