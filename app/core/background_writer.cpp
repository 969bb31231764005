#include "app/core/background_writer.h"

#include "app/core/log.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace {

// Runs `write`; what it throws becomes its one line, so that neither thread ends with it.
QStringList runWrite(const BackgroundWriter::Write& write) {
    try {
        return write();
    } catch (const std::exception& error) {
        return {QStringLiteral("[BackgroundWriter] A write failed: ") +
                QString::fromUtf8(error.what())};
    } catch (...) {
        return {QStringLiteral("[BackgroundWriter] A write failed: unknown")};
    }
}

}  // namespace

BackgroundWriter::BackgroundWriter()
    : BackgroundWriter([](std::function<void()> run) { return std::thread(std::move(run)); }) {}

BackgroundWriter::BackgroundWriter(ThreadStarter startThread)
    : _startThread(std::move(startThread)) {}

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
    // The thread is started before the write is stored: a write stored for a thread that
    // never came would be waited for in vain. Without a thread nothing else is waiting or
    // running, so a write run here keeps the order.
    if (!_thread.joinable()) {
        try {
            _thread = _startThread([this] { _run(); });
        } catch (const std::exception& error) {
            logLine(QStringLiteral("[BackgroundWriter] Cannot start the writer thread: ") +
                    QString::fromUtf8(error.what()) + QStringLiteral("; writing on this thread"));
            for (const QString& line : runWrite(write)) {
                logLine(line);
            }
            return;
        }
    }
    {
        const std::lock_guard lock(_mutex);
        _waiting = std::move(write);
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

        QStringList lines = runWrite(write);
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
