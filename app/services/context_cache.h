#pragma once

#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/models/caller_context.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The context client's answers by phone number, each fresh for five minutes after it was
// stored. Every distinct caller of a busy day would otherwise stay in memory for the
// life of the client, so expired answers are dropped: whenever one is stored, and by a
// timer that runs only while answers are held, so that the cache is empty five minutes
// after the last answer and an idle program with an empty cache is never woken for it.
class ContextCache {
public:
    static constexpr std::chrono::minutes kLifetime{5};
    // Answers that expire close together are dropped together, so that the end of a
    // burst's lifetime wakes the program at most this often rather than once for each.
    static constexpr std::chrono::seconds kSweepSpacing{1};

    explicit ContextCache(Clock& clock);
    ~ContextCache();
    ContextCache(const ContextCache&) = delete;
    ContextCache& operator=(const ContextCache&) = delete;

    // The answer stored for exactly this number, while it is fresh.
    std::optional<CallerContext> freshAnswer(const QString& phoneNumber) const;
    // Stores the answer under the number as written, replacing the one held for it.
    void store(const QString& phoneNumber, CallerContext context);
    void remove(const QString& phoneNumber);

    // Answers held, fresh or expired but not yet dropped.
    qsizetype size() const { return _entries.size(); }

    // Called each time the cache lets go of its last answer: the memory of a busy spell's
    // answers is free from then on, and whoever hands freed memory back can do so.
    void setOnEmptied(std::function<void()> onEmptied) { _onEmptied = std::move(onEmptied); }

private:
    struct Entry {
        CallerContext context;
        DateTime timestamp;

        bool isExpired(const Clock& clock) const;
    };
    // A number in the order answers were stored, with the time of that answer: a later
    // answer for the same number, or its removal, leaves this mark behind stale.
    struct StoredAt {
        QString phoneNumber;
        qint64 micros;
    };

    void _dropExpired();
    // Once nothing is held: lets go of the table's room and stops the timer.
    void _forgetAll();
    // Arms the timer for the oldest answer's expiry, but not sooner than `atLeast`;
    // with nothing held, stops it.
    void _scheduleSweep(std::chrono::milliseconds atLeast);

    Clock& _clock;
    QHash<QString, Entry> _entries;
    // Oldest first, so that dropping the expired answers looks at those alone. Answers are
    // aged by the wall clock: after it is set back, an answer stored later may expire
    // before an earlier one, and then waits for it to be dropped.
    std::deque<StoredAt> _storedOrder;
    std::unique_ptr<Timer> _sweepTimer;
    std::function<void()> _onEmptied;
};
