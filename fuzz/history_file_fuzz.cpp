// The call history file, read as at start, then used as the idle view and the popup use
// it. Only UTF-8 text is read, to its last byte. A history that is read must survive the next
// call's save: after one more call the file reads back as that call followed by the earlier
// entries, each unchanged.

#include "app/core/json_read.h"
#include "app/core/strict_decoding.h"
#include "app/state/call_history_store.h"
#include "fuzz/file_fuzz_support.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fake_clock.h"

namespace {
fuzz::TemporaryDirectories* directories = nullptr;
const QString kLoadError = QStringLiteral("[AppState] Error loading call history");
const QString kSaveError = QStringLiteral("[AppState] Error saving call history");
// The number of the call made after loading; no input's entry keeps it after the save.
const QString kNewNumber = QStringLiteral("0123 456 789");

// What the idle view and the popup read of an entry.
void useEntry(const CallHistoryEntry& entry, const Clock& clock) {
    (void)entry.displayName();
    (void)entry.timeAgo(clock);
    (void)entry.formattedPhone();
    (void)entry.customer();
    try {
        (void)entry.orders();
        (void)entry.calls();
    } catch (const JsonReadError&) {
        // Shown as an empty list.
    }
}

QString entriesText(const QList<CallHistoryEntry>& entries) {
    QString text;
    for (const CallHistoryEntry& entry : entries) {
        text += toQString(entry.toJson().dump()) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useUtcZone();
    directories = new fuzz::TemporaryDirectories();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    directories->putFile(QStringLiteral("call_history.json"), bytes);
    FakeClock clock;
    fuzz::QuietLog log;
    CallHistoryStore store(*directories);
    store.load();
    if (log.anyStartsWith(kLoadError)) {
        return 0;
    }
    QList<CallHistoryEntry> expected = store.entries();
    fuzz::check(isValidUtf8(bytes), "a history file that is not UTF-8 was read",
                entriesText(expected));
    for (const CallHistoryEntry& entry : expected) {
        useEntry(entry, clock);
    }

    const IncomingCall call(kNewNumber, DateTime::now(clock));
    store.add(call, std::nullopt);
    store.waitUntilSaved();
    fuzz::check(!log.anyStartsWith(kSaveError), "a history that was read cannot be saved",
                entriesText(expected));
    expected.removeIf([](const CallHistoryEntry& e) { return e.phoneNumber() == kNewNumber; });
    expected.prepend(CallHistoryEntry::fromCall(call, std::nullopt));
    expected = expected.mid(0, CallHistoryStore::maxEntries);

    CallHistoryStore reread(*directories);
    reread.load();
    fuzz::check(!log.anyStartsWith(kLoadError), "a saved history cannot be read",
                entriesText(expected));
    fuzz::check(entriesText(reread.entries()) == entriesText(expected),
                "a saved history reads back as other entries",
                entriesText(expected) + QStringLiteral("---\n") + entriesText(reread.entries()));
    return 0;
}
