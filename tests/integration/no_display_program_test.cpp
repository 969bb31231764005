// The real program started where no X11 display answers: one line that says so and status
// 1, instead of Qt's abort with the advice to reinstall. The program is kept away from this
// desktop's display and from any other that runs on the machine.
#include "tests/support/qt_printers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Whether anything on this machine may answer for display `number`: its socket (a file, or
// an abstract one), the lock an X server takes, or a listener on the TCP port that xcb
// tries last for a local display.
bool displayNumberTaken(int number) {
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    if (QFileInfo::exists(socket) ||
        QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
        return true;
    }
    QFile unixSockets(QStringLiteral("/proc/net/unix"));
    if (!unixSockets.open(QIODevice::ReadOnly)) {
        return true;
    }
    for (const QByteArray& line : unixSockets.readAll().split('\n')) {
        if (line.endsWith(' ' + socket.toUtf8()) || line.endsWith(" @" + socket.toUtf8())) {
            return true;
        }
    }
    const QByteArray port =
        ':' + QByteArray::number(6000 + number, 16).rightJustified(4, '0').toUpper();
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile sockets(QString::fromLatin1(table));
        if (!sockets.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : sockets.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 1 && fields[1].endsWith(port)) {
                return true;
            }
        }
    }
    return false;
}

QString freeDisplay() {
    for (int number = 1000; number < 1100; ++number) {
        if (!displayNumberTaken(number)) {
            return QStringLiteral(":%1").arg(number);
        }
    }
    return {};
}

TEST(NoDisplayProgram, SaysWhyItCannotStartAndEndsWithStatusOne) {
    const QString display = freeDisplay();
    ASSERT_FALSE(display.isEmpty()) << "no free display number";
    const QString notSet =
        QStringLiteral("[App] Cannot start: no X11 display (DISPLAY is not set)");
    const QString unreachable =
        QStringLiteral("[App] Cannot start: cannot connect to the X11 display ") + display;
    // Whatever Qt platform is asked for, but a headless one, the program needs the display.
    const struct {
        std::optional<QString> display;
        std::optional<QString> platform;
        QString expected;
    } cases[] = {
        {std::nullopt, std::nullopt, notSet},
        {display, std::nullopt, unreachable},
        {std::nullopt, QStringLiteral("XCB"), notSet},
        {display, QStringLiteral("xcb:nograb"), unreachable},
        {std::nullopt, QStringLiteral("wayland"), notSet},
        {display, QStringLiteral("wayland;xcb"), unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            c.display.value_or(QStringLiteral("<unset>")).toStdString() +
            " QT_QPA_PLATFORM=" + c.platform.value_or(QStringLiteral("<unset>")).toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (c.display) {
            environment.insert(QStringLiteral("DISPLAY"), *c.display);
        }
        if (c.platform) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), *c.platform);
        }
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home.filePath(QStringLiteral(".cache")));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(BREVLOK_HOST_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), c.expected + '\n');
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()), QString());
    }
}

}  // namespace
