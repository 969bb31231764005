#include "tests/disk/failing_steps.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The armed "error" that kills the process instead of failing the call.
constexpr int kDie = -1;

// Set while nothing is armed, read by any thread once armed.
char armedPlace[4096];
std::atomic<int> armedStep{-1};
std::atomic<int> armedError{0};
std::atomic<bool> armedFailed{false};

// Whether this call is the armed one; it is taken then, so that it fails once.
bool takeArmed(SaveStep step, int descriptor) {
    if (armedStep.load() != static_cast<int>(step)) {
        return false;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return false;
    }
    const bool directory = S_ISDIR(info.st_mode);
    if (directory != (step == SaveStep::syncDirectory)) {
        return false;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length < 0) {
        return false;
    }
    path[length] = '\0';
    const size_t placeLength = std::strlen(armedPlace);
    if (std::strncmp(path, armedPlace, placeLength) != 0 ||
        (path[placeLength] != '\0' && path[placeLength] != '/')) {
        return false;
    }
    int expected = static_cast<int>(step);
    if (!armedStep.compare_exchange_strong(expected, -1)) {
        return false;
    }
    if (armedError.load() == kDie) {
        ::kill(::getpid(), SIGKILL);
    }
    armedFailed.store(true);
    return true;
}

}  // namespace

void failNextStep(SaveStep step, int error, const QString& place) {
    armedStep.store(-1);
    // The kernel names a descriptor's file by its path without links.
    const QByteArray encoded = QFile::encodeName(QFileInfo(place).canonicalFilePath());
    std::snprintf(armedPlace, sizeof armedPlace, "%s", encoded.constData());
    armedError.store(error);
    armedFailed.store(false);
    armedStep.store(static_cast<int>(step));
}

void dieAtNextStep(SaveStep step, const QString& place) {
    failNextStep(step, kDie, place);
}

bool armedStepFailed() {
    armedStep.store(-1);
    return armedFailed.exchange(false);
}

// The stand-ins go to the kernel directly: looking up the C library's functions could
// itself call them while the process starts.
extern "C" {

int fchmod(int descriptor, mode_t mode) noexcept {
    if (takeArmed(SaveStep::restrictFile, descriptor)) {
        errno = armedError.load();
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fchmod, descriptor, mode));
}

int fsync(int descriptor) {
    if (takeArmed(SaveStep::syncFile, descriptor) ||
        takeArmed(SaveStep::syncDirectory, descriptor)) {
        errno = armedError.load();
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, descriptor));
}

int close(int descriptor) {
    if (takeArmed(SaveStep::closeFile, descriptor)) {
        ::syscall(SYS_close, descriptor);
        errno = armedError.load();
        return -1;
    }
    return static_cast<int>(::syscall(SYS_close, descriptor));
}

}  // extern "C"
