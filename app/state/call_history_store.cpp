#include "app/state/call_history_store.h"

#include "app/core/json_read.h"
#include "app/core/json_text.h"
#include "app/core/log.h"
#include "app/core/private_file.h"
#include "engine/standard_directories.h"

#include <exception>
#include <optional>

namespace {

// Thirty entries take a few hundred kilobytes at most; a larger file is refused unread.
constexpr qsizetype kMaxHistoryFileBytes = 16 * 1024 * 1024;

}  // namespace

CallHistoryStore::CallHistoryStore(StandardDirectories& directories) : _directories(directories) {}

QString CallHistoryStore::_historyFilePath() const {
    // Asked anew on every use: the directory is not remembered between loads and saves.
    return _directories.applicationSupportDirectory() + QStringLiteral("/call_history.json");
}

void CallHistoryStore::load() {
    try {
        PrivateFile file(_historyFilePath());
        file.removeLeftoverTemporaries();
        if (!file.exists()) {
            return;
        }
        try {
            const QByteArray bytes = file.readAll(kMaxHistoryFileBytes);
            const Json document = parseJsonText(std::string_view(bytes.constData(), bytes.size()));
            if (!document.is_array()) {
                throw JsonReadError(std::string("Call history must be a JSON array, got ") +
                                    document.type_name());
            }
            QList<CallHistoryEntry> loaded;
            loaded.reserve(static_cast<qsizetype>(document.size()));
            for (const Json& element : document) {
                loaded.append(CallHistoryEntry::fromJson(element));
            }
            _entries = std::move(loaded);
        } catch (...) {
            *_keepUnreadableFile = true;
            throw;
        }
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AppState] Error loading call history: ") +
                QString::fromUtf8(error.what()));
        _entries = {};
    }
}

void CallHistoryStore::add(const IncomingCall& call, const std::optional<CallerContext>& context) {
    const CallHistoryEntry entry = CallHistoryEntry::fromCall(call, context);
    _entries.removeIf([&](const CallHistoryEntry& existing) {
        return existing.phoneNumber() == call.phoneNumber();
    });
    _entries.prepend(entry);
    if (_entries.size() > maxEntries) {
        _entries.erase(_entries.begin() + maxEntries, _entries.end());
    }
    _save();
}

void CallHistoryStore::waitUntilSaved() {
    _writer.waitUntilWritten();
}

void CallHistoryStore::_save() {
    // The directory is asked for and the list encoded here, as they are now; the thread
    // only writes the bytes. Each write goes through a temporary file and a rename, so
    // the file always holds one whole list, and the writer runs one write at a time, the
    // newest last.
    const auto failed = [](const std::exception& error) {
        return QStringLiteral("[AppState] Error saving call history: ") +
               QString::fromUtf8(error.what());
    };
    QString path;
    QByteArray content;
    try {
        path = _historyFilePath();
        Json array = Json::array();
        for (const CallHistoryEntry& entry : _entries) {
            array.push_back(entry.toJson());
        }
        content = QByteArray::fromStdString(array.dump());
    } catch (const std::exception& error) {
        logLine(failed(error));
        return;
    }
    _writer.submit([path, content, keepUnreadable = _keepUnreadableFile, failed] {
        QStringList lines;
        try {
            PrivateFile file(path);
            if (*keepUnreadable) {
                file.markUnusable();
            }
            for (const QString& note : file.write(content)) {
                lines.append(QStringLiteral("[AppState] ") + note);
            }
            *keepUnreadable = false;
        } catch (const std::exception& error) {
            lines.append(failed(error));
        }
        return lines;
    });
}
