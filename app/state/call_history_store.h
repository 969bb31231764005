#pragma once

#include "app/core/background_writer.h"
#include "app/models/call_history_entry.h"

#include <QList>

#include <atomic>
#include <memory>
#include <optional>

class StandardDirectories;

// The local call history: newest first, one entry per number, at most 30 entries,
// mirrored in "call_history.json" in the application-support directory. Part of the
// application state, which is why its log lines carry that tag.
class CallHistoryStore {
public:
    static constexpr int maxEntries = 30;

    explicit CallHistoryStore(StandardDirectories& directories);

    const QList<CallHistoryEntry>& entries() const { return _entries; }

    // Reads the file once at start. Never throws: a missing file leaves the list as it
    // is, anything unusable is logged and gives an empty list.
    void load();

    // Puts the call at the front, drops earlier entries of the same number, keeps the 30
    // newest and saves the whole list without waiting for the disk: the file is written
    // on a thread of its own, and a list still waiting to be written gives way to the
    // newer one. Never throws: a failed save is logged and the list in memory keeps the
    // new entry.
    void add(const IncomingCall& call, const std::optional<CallerContext>& context);

    // Waits until the file holds the last list saved (or its failure is logged). Waits for
    // the disk: for the end of the run, as the process ends without destroying anything.
    void waitUntilSaved();

private:
    QString _historyFilePath() const;
    void _save();

    StandardDirectories& _directories;
    QList<CallHistoryEntry> _entries;
    // The file exists but could not be read: keep it aside when it is first replaced.
    // Shared with the writes, which clear it once one of them has replaced the file.
    std::shared_ptr<std::atomic<bool>> _keepUnreadableFile =
        std::make_shared<std::atomic<bool>>(false);
    // Last: destroyed first, it writes the list still waiting while the rest is there.
    BackgroundWriter _writer;
};
