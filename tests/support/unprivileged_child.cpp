#include "tests/support/unprivileged_child.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// The child's exit codes beyond 0 (ran `work`).
constexpr int kCannotTest = 2;
constexpr int kWorkFailed = 3;

bool isRoot() {
    return ::geteuid() == 0;
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += n;
    }
}

[[noreturn]] void endChild(int fd, int code, const QString& text) {
    writeAll(fd, text.toUtf8());
    ::close(fd);
    ::_exit(code);
}

QString errnoText(const char* what) {
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(std::strerror(errno));
}

}  // namespace

void handToUnprivilegedUser(const QString& path) {
    if (!isRoot()) {
        return;
    }
    QStringList paths{path};
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths.append(it.next());
    }
    for (const QString& entry : paths) {
        if (::lchown(QFile::encodeName(entry).constData(), kNobody, kNobody) != 0) {
            throw std::runtime_error(errnoText("lchown").toStdString());
        }
    }
}

UnprivilegedRun runUnprivileged(const QString& unreadablePath,
                                const std::function<QString()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {std::nullopt, errnoText("pipe"), false};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {std::nullopt, errnoText("fork"), false};
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Groups first: once the user is nobody, the groups can no longer be changed.
        if (isRoot() &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            endChild(fds[1], kCannotTest, errnoText("cannot become the user nobody"));
        }
        const int probe = ::open(QFile::encodeName(unreadablePath).constData(), O_RDONLY);
        if (probe >= 0) {
            endChild(fds[1], kCannotTest,
                     unreadablePath + QStringLiteral(" stays readable to user ") +
                         QString::number(::geteuid()));
        }
        try {
            endChild(fds[1], 0, work());
        } catch (const std::exception& error) {
            endChild(fds[1], kWorkFailed, QString::fromUtf8(error.what()));
        } catch (...) {
            endChild(fds[1], kWorkFailed, QStringLiteral("unknown exception"));
        }
    }

    ::close(fds[1]);
    QByteArray text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const QString output = QString::fromUtf8(text);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return {output, QString(), false};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotTest) {
        return {std::nullopt, output, true};
    }
    if (WIFSIGNALED(status)) {
        return {std::nullopt,
                QStringLiteral("the child died of signal ") + QString::number(WTERMSIG(status)),
                false};
    }
    return {std::nullopt, output, false};
}
