// The tray plug-in in a real X11 tray host (trayer), clicked with synthetic pointer events.
#include "plugins/tray_plugin.h"
#include "tests/integration/x11_probe.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The build supplies the source directory as a string literal, joined here to the relative path.
const QString iconPath = QStringLiteral(BREVLOK_SOURCE_DIR "/assets/tray_icon.png");

// Clicks with `button` at `point` on the screen, as the user would.
void clickAt(QPoint point, int button) {
    // Both `execute` failing to start the process and a non-zero exit fail here. An `ASSERT` in a
    // helper returns only from the helper, so the calling test goes on.
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(point.x()),
                   QString::number(point.y()), QStringLiteral("click"), QString::number(button)}),
              0);
}

class TrayOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // The tray host may come up after the test starts, so this waits up to 10 s for it.
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
            << "no tray host";
        // Each event name ("click", "right-click") is recorded in the order it arrives.
        _tray.setEventHandler([this](const QString& name) { _events.append(name); });
    }

    // The icon's window, once the tray host has taken it in and shows it.
    QWidget* embeddedIcon() {
        // Qt's tray icon is a top-level widget with this object name. It counts as shown once the
        // host has reparented it away from the root and it is mapped with a non-empty size.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != QLatin1String("QSystemTrayIconSys") ||
                !widget->isVisible()) {
                continue;
            }
            const auto window = xcb_window_t(widget->winId());
            if (_x11.parent(window) != _x11.root() && _x11.isViewable(window) &&
                !_x11.geometry(window).isEmpty()) {
                return widget;
            }
        }
        return nullptr;
    }

    // Where the icon settles: the tray host may move it while it lays out its panel.
    QPoint iconCentre(QWidget* icon) {
        QRect last;
        int unchanged = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                const QRect now = _x11.geometry(xcb_window_t(icon->winId()));
                // A settled icon needs four polls in a row that match the one before. The first
                // poll always differs from the empty `last`, so at least five readings are taken,
                // 50 ms apart.
                unchanged = now == last ? unchanged + 1 : 0;
                last = now;
                QTest::qWait(50);
                return unchanged >= 4;
            },
            5000);
        EXPECT_TRUE(settled);
        // If the icon never settles, the failure is recorded and the last position read is still
        // used.
        return last.center();
    }

    TrayPlugin _tray;
    // The tests act through the `Tray` interface and inspect the Qt objects through `TrayPlugin`'s
    // own accessors.
    Tray& _facility = _tray;
    X11Probe _x11;
    QStringList _events;
};

TEST_F(TrayOnX11, TheIconAppearsInTheTrayWithItsTooltip) {
    // An empty result from `runTask` means the call succeeded.
    ASSERT_FALSE(
        runTask(
            _facility.setup(iconPath, QStringLiteral("Tesmarin Brevlok - Disconnected"), QString()))
            .has_value());
    QWidget* icon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = embeddedIcon()) != nullptr; }, 10000));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Tesmarin Brevlok - Disconnected"));
    EXPECT_FALSE(_tray.trayIcon()->icon().isNull());

    ASSERT_FALSE(
        runTask(_facility.setToolTip(QStringLiteral("Tesmarin Brevlok - Connected"))).has_value());
    // The tooltip changes on the same embedded widget, without re-embedding.
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Tesmarin Brevlok - Connected"));

    ASSERT_FALSE(runTask(_facility.destroy()).has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return embeddedIcon() == nullptr; }));
}

TEST_F(TrayOnX11, ClicksArriveByNameAndTheMenuEntriesCallTheirHandlers) {
    QStringList chosen;
    ASSERT_FALSE(runTask(_facility.setup(iconPath, QStringLiteral("tip"), QString())).has_value());
    ASSERT_FALSE(runTask(_facility.setContextMenu(
                             {TrayMenuItem::entry(QStringLiteral("Show Window"),
                                                  [&] { chosen << QStringLiteral("show"); }),
                              TrayMenuItem::separator(),
                              TrayMenuItem::entry(QStringLiteral("Quit"),
                                                  [&] { chosen << QStringLiteral("quit"); })}))
                     .has_value());
    QWidget* icon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = embeddedIcon()) != nullptr; }, 10000));

    clickAt(iconCentre(icon), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _events.size() == 1; }));
    EXPECT_EQ(_events.last(), QStringLiteral("click"));

    clickAt(iconCentre(icon), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return _events.size() == 2; }));
    EXPECT_EQ(_events.last(), QStringLiteral("right-click"));
    // The menu is asked for after a right click that may already have opened it; the count below
    // requires that only one menu shows.
    ASSERT_FALSE(runTask(_facility.popUpContextMenu()).has_value());

    QMenu* menu = _tray.contextMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[1]->isSeparator());
    // The menu is open once, where the click was, however often it is asked to pop up.
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(topLevels.begin(), topLevels.end(),
                            [](QWidget* w) { return qobject_cast<QMenu*>(w) && w->isVisible(); }),
              1);

    // `actions[2]` is "Quit". Its centre is mapped to screen coordinates so the pointer clicks it.
    clickAt(menu->mapToGlobal(menu->actionGeometry(actions[2]).center()), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.size() == 1; }));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("quit")});
}

}  // namespace
