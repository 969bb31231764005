#include "tests/faults/save_loop.h"

#include "app/core/log.h"
#include "app/services/config_service.h"
#include "app/state/call_history_store.h"
#include "engine/standard_directories.h"
#include "tests/faults/saved_versions.h"

#include <cstdio>
#include <cstdlib>

namespace {

class Directories final : public StandardDirectories {
public:
    explicit Directories(QString path) : _path(std::move(path)) {}
    QString applicationSupportDirectory() override { return _path; }
    QString temporaryDirectory() override { return _path + QStringLiteral("/tmp"); }

private:
    QString _path;
};

}  // namespace

void runSaveLoop(const QString& directory, int reportFd) {
    FILE* reports = fdopen(reportFd, "w");
    setLogSink([](const QString&) {});
    Directories directories(directory);
    ConfigService config(directories);
    CallHistoryStore history(directories);
    qint64 version = save_loop::versionOf(config.load());
    history.load();
    for (;;) {
        ++version;
        config.save(save_loop::configOfVersion(version));
        history.add(save_loop::callOfVersion(version), save_loop::contextOfVersion(version));
        // The history is written on a thread of its own: the version is reported once it
        // is in the file, and the next save starts only then.
        history.waitUntilSaved();
        std::fprintf(reports, "%lld\n", static_cast<long long>(version));
        std::fflush(reports);
    }
}
