// The configuration file, read as at start. Only UTF-8 text is read, to its last byte. A
// file that is read must come back the same after the settings are saved: the save writes
// what was read, and reading the saved file gives the same settings.

#include "app/core/strict_decoding.h"
#include "app/services/config_service.h"
#include "fuzz/file_fuzz_support.h"
#include "fuzz/fuzz_support.h"

namespace {
fuzz::TemporaryDirectories* directories = nullptr;
const QString kLoadError = QStringLiteral("[Config] Error loading config");
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useUtcZone();
    directories = new fuzz::TemporaryDirectories();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    directories->putFile(QStringLiteral("config.json"), bytes);
    fuzz::QuietLog log;
    ConfigService service(*directories);
    const AppConfig config = service.load();
    if (log.anyStartsWith(kLoadError)) {
        return 0;
    }
    fuzz::check(isValidUtf8(bytes), "a configuration file that is not UTF-8 was read",
                config.toJsonString());
    service.save(config);

    fuzz::QuietLog logAgain;
    const AppConfig again = ConfigService(*directories).load();
    fuzz::check(!logAgain.anyStartsWith(kLoadError), "a saved configuration cannot be read",
                config.toJsonString());
    fuzz::check(again == config, "a saved configuration reads back as other settings",
                config.toJsonString() + QStringLiteral("\n") + again.toJsonString());
    return 0;
}
