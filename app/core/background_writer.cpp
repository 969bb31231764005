#include "app/core/background_writer.h"

#include "app/core/log.h"

#include <QMetaObject>

#include <utility>

BackgroundWriter::BackgroundWriter() = default;

BackgroundWriter::~BackgroundWriter() {
    if (_thread.joinable()) {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _workArrived.notify_one();
        _thread.join();
    }
    _logWrittenLines();
}

void BackgroundWriter::submit(Write write) {
    {
        const std::lock_guard lock(_mutex);
        _waiting = std::move(write);
    }
    if (!_thread.joinable()) {
        _thread = std::thread([this] { _run(); });
    }
    _workArrived.notify_one();
}

void BackgroundWriter::waitUntilWritten() {
    {
        std::unique_lock lock(_mutex);
        _allWritten.wait(lock, [this] { return !_waiting && !_writing; });
    }
    _logWrittenLines();
}

void BackgroundWriter::_run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        // A write still waiting runs before the thread ends.
        _workArrived.wait(lock, [this] { return _waiting || _stopping; });
        if (!_waiting) {
            return;
        }
        Write write = std::move(*_waiting);
        _waiting.reset();
        _writing = true;
        lock.unlock();

        QStringList lines = write();
        write = nullptr;

        lock.lock();
        _writing = false;
        bool announce = false;
        if (!lines.isEmpty()) {
            _lines += lines;
            announce = !_linesAnnounced;
            _linesAnnounced = true;
        }
        if (!_waiting) {
            _allWritten.notify_all();
        }
        if (announce) {
            // Posting takes Qt's own locks; the owner's thread never holds them while it
            // waits for ours.
            lock.unlock();
            QMetaObject::invokeMethod(
                &_owner, [this] { _logWrittenLines(); }, Qt::QueuedConnection);
            lock.lock();
        }
    }
}

void BackgroundWriter::_logWrittenLines() {
    QStringList lines;
    {
        const std::lock_guard lock(_mutex);
        lines.swap(_lines);
        _linesAnnounced = false;
    }
    for (const QString& line : std::as_const(lines)) {
        logLine(line);
    }
}
