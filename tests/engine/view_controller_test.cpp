/*
 * Checks how a view controller starts an application library. The test library records its entry
 * calls and the plugin names it saw, and it sets a root widget named "testRoot". The entry does
 * not run during construction. It runs later from the event loop, after the host has registered
 * its plugins, and the controller logs one start line. A library that cannot be loaded is reported
 * through the appFailed signal and one log line. Replacing the root widget deletes the old one.
 */
#include "engine/view_controller.h"
#include "engine/engine_log.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Collects engine log lines while it lives.
class EngineLogLines {
public:
    // Installs a sink that appends each line and keeps the previous sink; the destructor puts it
    // back, so the capture ends when this object goes out of scope.
    EngineLogLines() {
        _previous = setEngineLogSink([this](const QString& line) { lines.append(line); });
    }
    ~EngineLogLines() { setEngineLogSink(std::move(_previous)); }
    QStringList lines;

private:
    EngineLogSink _previous;
};

EngineProject testProject() {
    return EngineProject{QStringLiteral(ENGINE_TEST_APP_PATH), QString()};
}

TEST(ViewController, RunsTheEntryFromTheEventLoopAfterThePluginsRegistered) {
    EngineLogLines log;
    QLibrary app(QStringLiteral(ENGINE_TEST_APP_PATH));
    ASSERT_TRUE(app.load()) << app.errorString().toStdString();
    // The counters live in the loaded library and keep their values between tests in one process,
    // so the test compares against the count taken before the controller starts.
    auto entryCalls = reinterpret_cast<int (*)()>(app.resolve("engine_test_app_entry_calls"));
    auto seenPlugins =
        reinterpret_cast<const QStringList* (*)()>(app.resolve("engine_test_app_seen_plugins"));
    ASSERT_NE(entryCalls, nullptr);
    const int callsBefore = entryCalls();

    ViewController view(testProject());
    view.registrarForPlugin(QStringLiteral("one"));
    view.registrarForPlugin(QStringLiteral("two"));
    // Plugins registered right after construction must still reach the entry, so the entry cannot
    // have run yet here.
    EXPECT_EQ(entryCalls(), callsBefore) << "the entry ran before the host registered its plug-ins";

    // The entry is queued on the event loop, so the test waits for exactly one more call instead
    // of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryCalls() == callsBefore + 1; }));
    EXPECT_EQ(*seenPlugins(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    ASSERT_NE(view.rootWidget(), nullptr);
    EXPECT_EQ(view.rootWidget()->objectName(), QStringLiteral("testRoot"));
    EXPECT_EQ(view.rootWidget()->parentWidget(), &view);
    EXPECT_TRUE(view.isAppStarted());
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.value(0).startsWith(QStringLiteral("[Engine] Starting ")));
    EXPECT_TRUE(log.lines.value(0).endsWith(QStringLiteral("with plug-ins: one, two")));
}

TEST(ViewController, ReportsAnApplicationLibraryThatCannotBeLoaded) {
    EngineLogLines log;
    ViewController view(EngineProject{QStringLiteral("/nonexistent/libApp.so"), QString()});
    QSignalSpy failed(&view, &ViewController::appFailed);

    // Failing to load is reported asynchronously, so the test waits for the signal rather than
    // checking right after construction.
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_FALSE(view.isAppStarted());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith(
        QStringLiteral("[Engine] Cannot start the App from /nonexistent/libApp.so: ")));
}

TEST(ViewController, ReplacingTheRootWidgetDeletesTheOldOne) {
    ViewController view(EngineProject{QStringLiteral("/nonexistent/libApp.so"), QString()});
    // QPointer becomes null when its widget is deleted, which is how the test sees that the
    // replaced root was destroyed.
    QPointer<QWidget> first = new QLabel;
    view.setRootWidget(first);
    view.setRootWidget(new QLabel);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(view.rootWidget(), nullptr);
}

}  // namespace
