// The real program started on an X display with QT_QPA_PLATFORM asking for another platform,
// as some Wayland sessions ask of every program: it runs on X11 all the same (its window is on
// the X server) and says which request it set aside; a request for xcb, in any case, is kept.
#include "tests/integration/running_program.h"
#include "tests/integration/x11_probe.h"
#include "tests/support/qt_printers.h"

#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

TEST(PlatformRequestProgram, RunsOnX11WhateverPlatformIsAskedFor) {
    const struct {
        QString requested;
        QStringList setAside;
    } cases[] = {
        {QStringLiteral("wayland"),
         {QStringLiteral("[App] QT_QPA_PLATFORM=wayland set aside: this program needs X11 and "
                         "runs through XWayland")}},
        {QStringLiteral("XCB"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested.toStdString());
        RunningProgram program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), c.requested);
        program.process().setProcessEnvironment(environment);
        ASSERT_TRUE(program.start());

        const bool prepared = program.waitForLine(
            QStringLiteral("[Window] Initialized with preventClose=true, waiting for positioning"));
        X11Probe x11;
        const bool onTheXServer = QTest::qWaitFor(
            [&] { return !x11.windowsNamed(QStringLiteral("Tesmarin Brevlok")).isEmpty(); });
        EXPECT_TRUE(prepared);
        EXPECT_TRUE(onTheXServer);
        EXPECT_EQ(program.process().state(), QProcess::Running);
        EXPECT_EQ(program.lines().filter(QStringLiteral(" set aside: ")), c.setAside);
        if (::testing::Test::HasFailure()) {
            std::cerr << "Program output:\n" << program.output().toStdString() << '\n';
            return;
        }
    }
}

}  // namespace
