// The real program under a real X server: it loads the App, registers the plug-ins first,
// keeps its window hidden and lives on when the window is asked to close.
#include "tests/integration/running_program.h"
#include "tests/integration/x11_probe.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Each test gets its own program, started in SetUp and ended by RunningProgram's destructor when
// the fixture is destroyed.
class HostProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_program.start()); }

    void TearDown() override {
        // HasFailure also covers a failed ASSERT in SetUp. The output printed here is only what
        // has been read so far.
        if (HasFailure()) {
            std::cerr << "Program output:\n" << _program.output().toStdString() << '\n';
        }
    }

    bool waitForLine(const QString& line) { return _program.waitForLine(line); }

    RunningProgram _program;
    // These references are bound in member initializers, so they must stay declared after
    // _program, which has to be built first. _lines grows only when lines() or a wait helper reads
    // new output.
    QProcess& _host = _program.process();
    const QStringList& _lines = _program.lines();
};

const QString windowPrepared =
    QStringLiteral("[Window] Initialized with preventClose=true, waiting for positioning");

TEST_F(HostProgram, LoadsTheAppAfterRegisteringThePluginsInOrder) {
    ASSERT_TRUE(waitForLine(windowPrepared)) << _lines.join('\n').toStdString();

    // If no engine start line has been read, start ends equal to the size and the ASSERT below
    // stops the test.
    qsizetype start = 0;
    while (start < _lines.size() &&
           !_lines[start].startsWith(QStringLiteral("[Engine] Starting "))) {
        ++start;
    }
    ASSERT_LT(start, _lines.size()) << _lines.join('\n').toStdString();
    // indexOf cannot give -1 here, because the wait above already found that line. The check asks
    // that the engine starts before the window is prepared.
    EXPECT_LT(start, _lines.indexOf(windowPrepared));
    // endsWith ignores the library's directory. The plug-in list must match in both content and
    // order.
    EXPECT_TRUE(
        _lines[start].endsWith(QStringLiteral("/libApp.so with plug-ins: global_hotkey, "
                                              "desktop_notifications, standard_directories, "
                                              "screen_information, preferences, tray, "
                                              "url_opener, window_control, "
                                              "single_instance")))
        << _lines[start].toStdString();
}

TEST_F(HostProgram, KeepsItsWindowHiddenAndRunsOnWhenTheWindowIsAskedToClose) {
    ASSERT_TRUE(waitForLine(windowPrepared)) << _lines.join('\n').toStdString();
    X11Probe x11;
    QList<xcb_window_t> windows;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        windows = x11.windowsNamed(QStringLiteral("Tesmarin Brevlok"));
        return !windows.isEmpty();
    }));
    // Exactly one window may carry the title. A second one would mean a duplicate window was
    // created.
    ASSERT_EQ(windows.size(), 1);
    const xcb_window_t window = windows.first();
    // Not viewable means the window exists on the X server but is not mapped on screen.
    EXPECT_FALSE(x11.isViewable(window));

    x11.requestClose(window);
    // Nothing to wait for but time: the request must change nothing.
    QTest::qWait(500);
    // After the close request the process must still be running, and its window must still exist,
    // unchanged and hidden.
    EXPECT_EQ(_host.state(), QProcess::Running);
    EXPECT_EQ(x11.windowsNamed(QStringLiteral("Tesmarin Brevlok")), windows);
    EXPECT_FALSE(x11.isViewable(window));
}

}  // namespace
