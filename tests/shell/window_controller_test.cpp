// The window controller against a fake window, with the slides' pauses on a fake clock.
#include "app/shell/window_controller.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_window_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// Each test gets a fake window that does not close on request, a fake clock for the slide pauses
// and a controller whose screen size comes from the screen member, or throws when that is empty.
class WindowControllerTest : public ::testing::Test {
protected:
    WindowControllerTest() {
        window.preventClose = true;
        // Registering the controller as a listener is how close requests reach it; the destructor
        // body runs before the members are destroyed, so the controller is still alive when it is
        // removed.
        window.addListener(&controller);
    }
    ~WindowControllerTest() override { window.removeListener(&controller); }

    // Starts `task` and lets the clock run until it has ended; returns its failure.
    std::optional<QString> run(QCoro::Task<> task) {
        // run() follows the task and moves the clock one second, longer than either slide (195 ms
        // in, 144 ms out); it returns no value on success, the failure text, or "not done" if the
        // task has not ended.
        const auto outcome = followFailure(std::move(task));
        clock.advance(1s);
        EXPECT_TRUE(outcome->done);
        return outcome->value.value_or(QStringLiteral("not done"));
    }

    // Runs `task` without moving the clock: for operations that do not pause.
    std::optional<QString> runNow(QCoro::Task<> task) {
        const auto outcome = followFailure(std::move(task));
        EXPECT_TRUE(outcome->done);
        return outcome->value.value_or(QStringLiteral("not done"));
    }

    // Placed at start-up and slid in, so that the window is shown at its place.
    void startShown(bool focus = true) {
        ASSERT_EQ(run(controller.positionWindowRight()), std::nullopt);
        // Placed then slid in, the window ends shown; calls and log are cleared so each test sees
        // only its own.
        ASSERT_EQ(run(controller.slideWindowIn(focus)), std::nullopt);
        ASSERT_TRUE(window.visible);
        window.calls.clear();
        log.clear();
    }

    // The positions the window was moved to, in order.
    QStringList moves() const { return window.calls.filter(QStringLiteral("setPosition")); }

    LogCapture log;
    FakeClock clock;
    FakeWindowControl window;
    std::optional<QSizeF> screen = QSizeF(1920, 1080);
    // The lambda is called for the screen size; throwing from it is how the tests model a missing
    // screen.
    WindowController controller{window, clock, [this] {
                                    if (!screen) {
                                        throw std::runtime_error("no screen");
                                    }
                                    return *screen;
                                }};
};

TEST_F(WindowControllerTest, PlacesTheWindowAtTheRightEdgeOfTheScreen) {
    struct Case {
        const char* name;
        std::optional<QSizeF> screen;
        QSizeF window;
        QStringList lines;
        QPointF position;
    };
    // The cases fit screen width minus window width minus 20: 1440 - 380 - 20 = 1040; a missing
    // screen falls back to a 1920 width, 1920 - 380 - 20 = 1520; a 380.5 width gives 1519.5,
    // unrounded.
    const Case cases[] = {
        {"a smaller screen",
         QSizeF(1440, 900),
         {380, 640},
         {"[Window] Screen size: 1440.0 x 900.0", "[Window] Setting position to: (1040.0, 60.0)"},
         {1040, 60}},
        {"no screen",
         std::nullopt,
         {380, 640},
         {"[Window] Failed to get screen size, using defaults: no screen",
          "[Window] Setting position to: (1520.0, 60.0)"},
         {1520, 60}},
        {"a window of a fractional width",
         QSizeF(1920, 1080),
         {380.5, 640},
         {"[Window] Screen size: 1920.0 x 1080.0", "[Window] Setting position to: (1519.5, 60.0)"},
         {1519.5, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowControl fresh;
        fresh.size = c.window;
        // Each case builds its own fake window and controller so no case sees another's position;
        // c lives through the loop body, so capturing it by reference holds.
        WindowController placed(fresh, clock, [&c] {
            if (!c.screen) {
                throw std::runtime_error("no screen");
            }
            return *c.screen;
        });
        log.clear();
        EXPECT_EQ(run(placed.positionWindowRight()), std::nullopt);
        EXPECT_EQ(log.lines(), c.lines);
        EXPECT_EQ(fresh.position, c.position);
        EXPECT_EQ(placed.windowPosition(), c.position);
        EXPECT_FALSE(fresh.visible) << "placing does not show the window";
    }
}

TEST_F(WindowControllerTest, ASlideInBeforePlacementUsesTheDefaultScreen) {
    // Without a placement first the slide still starts at 1930 and ends at 1520, the off-screen
    // edge (width + 10) and resting point of a 1920-wide screen.
    ASSERT_EQ(run(controller.slideWindowIn(true)), std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("[Window] Animating from 1930.0 to 1520.0, y=60.0")));
    EXPECT_EQ(window.position, QPointF(1520, 60));
}

TEST_F(WindowControllerTest, SlidesInFromBeyondTheEdgeInFifteenStepsOfThirteenMilliseconds) {
    struct Case {
        bool focus;
        QStringList bringUp;
        bool focused;
        bool alwaysOnTop;
    };
    const Case cases[] = {
        {.focus = true,
         .bringUp = {"show", "setAlwaysOnTop(false)", "focus"},
         .focused = true,
         .alwaysOnTop = false},
        {.focus = false,
         .bringUp = {"setAlwaysOnTop(true)", "show", "blur"},
         .focused = false,
         .alwaysOnTop = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus ? "with focus" : "without focus");
        FakeWindowControl fresh;
        // The fake starts unfocused so the focus case shows that the slide gave focus.
        fresh.focused = false;
        WindowController sliding(fresh, clock, [] { return QSizeF(1440, 900); });
        EXPECT_EQ(run(sliding.positionWindowRight()), std::nullopt);
        fresh.calls.clear();
        log.clear();

        const auto outcome = followFailure(sliding.slideWindowIn(c.focus));
        EXPECT_TRUE(sliding.isAnimating());
        // Fifteen pauses of 13 ms make 195 ms: at 194 ms the slide is still waiting and the last
        // millisecond lets it end.
        clock.advance(194ms);
        EXPECT_FALSE(outcome->done) << "15 pauses of 13 ms";
        clock.advance(1ms);
        EXPECT_TRUE(outcome->done);
        // Skipping the rest avoids reading the value of a slide that never ended.
        if (!outcome->done) {
            continue;
        }
        EXPECT_EQ(*outcome->value, std::nullopt);

        // Before moving, the controller checks visibility, reads the size and jumps to the
        // off-screen edge, 1440 + 10 = 1450; with focus it then shows, clears always-on-top and
        // focuses, without it it sets always-on-top before showing and blurs.
        QStringList expected = {"isVisible", "getSize", "setPosition(1450.0, 60.0)"};
        expected += c.bringUp;
        EXPECT_EQ(fresh.calls.mid(0, expected.size()), expected) << "focus " << c.focus;
        const QStringList steps = fresh.calls.mid(expected.size());
        EXPECT_EQ(steps.size(), 15);
        EXPECT_EQ(steps.value(steps.size() - 1), QStringLiteral("setPosition(1040.0, 60.0)"));
        EXPECT_EQ(fresh.position, QPointF(1040, 60));
        EXPECT_TRUE(fresh.visible);
        EXPECT_EQ(fresh.focused, c.focused);
        EXPECT_EQ(fresh.alwaysOnTop, c.alwaysOnTop);
        EXPECT_TRUE(sliding.isVisible());
        EXPECT_FALSE(sliding.isAnimating());
        EXPECT_EQ(log.lines(),
                  QStringList({QStringLiteral("[Window] slideWindowIn called, focus=%1, "
                                              "stateVisible=false, actuallyVisible=false, "
                                              "animating=false")
                                   .arg(c.focus ? "true" : "false"),
                               "[Window] Animating from 1450.0 to 1040.0, y=60.0",
                               "[Window] slideWindowIn complete, position=(1040.0, 60.0)"}));
    }
}

TEST_F(WindowControllerTest, ASlideRunningWhenTheControllerGoesStopsAtItsNextStep) {
    // Both directions are checked; the slide-out case first slides in so there is a shown window
    // to slide out.
    for (const bool slidingIn : {true, false}) {
        FakeWindowControl fresh;
        auto doomed =
            std::make_unique<WindowController>(fresh, clock, [] { return QSizeF(1440, 900); });
        if (!slidingIn) {
            ASSERT_EQ(run(doomed->slideWindowIn(true)), std::nullopt);
        }
        const auto outcome =
            followFailure(slidingIn ? doomed->slideWindowIn(true) : doomed->slideWindowOut());
        clock.advance(30ms);
        const QStringList before = fresh.calls;
        log.clear();
        // After 30 ms the slide is between steps; destroying the controller then must leave the
        // window untouched, the log empty and the task ended without failure.
        doomed.reset();
        clock.advance(1s);
        ASSERT_TRUE(outcome->done) << "sliding in " << slidingIn;
        EXPECT_EQ(*outcome->value, std::nullopt);
        EXPECT_EQ(fresh.calls, before) << "sliding in " << slidingIn;
        EXPECT_TRUE(log.lines().isEmpty()) << "sliding in " << slidingIn;
    }
}

TEST_F(WindowControllerTest, SlidesOutInTwelveStepsOfTwelveMillisecondsAndHides) {
    startShown(false);
    // The slide in without focus left the window on top, so the test can see the slide-out clear
    // it.
    ASSERT_TRUE(window.alwaysOnTop);

    const auto outcome = followFailure(controller.slideWindowOut());
    // Twelve pauses of 12 ms make 144 ms.
    clock.advance(143ms);
    EXPECT_FALSE(outcome->done) << "12 pauses of 12 ms";
    clock.advance(1ms);
    ASSERT_TRUE(outcome->done);

    const QStringList steps = moves();
    ASSERT_EQ(steps.size(), 12);
    // The first step is eased in by the cube of 1/12: 1520 + 410 / 1728 = 1520.2372685185185.
    EXPECT_EQ(steps.first(), QStringLiteral("setPosition(1520.2372685185185, 60.0)"))
        << "eased in: slow first";
    EXPECT_EQ(steps.last(), QStringLiteral("setPosition(1930.0, 60.0)"));
    // The position is read first and saved so a later slide-in can return there; always-on-top is
    // cleared before the hide.
    EXPECT_EQ(window.calls.first(), QStringLiteral("getPosition"));
    EXPECT_EQ(window.calls.mid(window.calls.size() - 2),
              QStringList({"setAlwaysOnTop(false)", "hide"}));
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(window.alwaysOnTop);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(log.lines(), QStringList({"[Window] slideWindowOut called, visible=true, "
                                        "animating=false",
                                        "[Window] Saved position before hiding: (1520.0, 60.0)"}));
}

TEST_F(WindowControllerTest, DuringASlideEveryOtherSlideAndToggleIsIgnored) {
    ASSERT_EQ(run(controller.positionWindowRight()), std::nullopt);
    const auto sliding = followFailure(controller.slideWindowIn(true));
    // At 50 ms the slide-in is midway, with the window already shown while the controller's record
    // still says hidden, as the log line below shows.
    clock.advance(50ms);
    window.calls.clear();
    log.clear();

    // A toggle during a slide returns at once, without a log line or a window call.
    EXPECT_EQ(runNow(controller.toggleWindowAnimated()), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty()) << "a toggle during a slide logs nothing";
    EXPECT_TRUE(window.calls.isEmpty());

    EXPECT_EQ(runNow(controller.slideWindowIn(false)), std::nullopt);
    EXPECT_EQ(runNow(controller.slideWindowOut()), std::nullopt);
    EXPECT_EQ(log.lines(),
              QStringList({"[Window] slideWindowIn called, focus=false, stateVisible=false, "
                           "actuallyVisible=true, animating=true",
                           "[Window] Already animating, ignoring",
                           "[Window] slideWindowOut called, visible=false, animating=true"}));
    // Only the slide-in asks the window anything, and only whether it is visible.
    EXPECT_EQ(window.calls, QStringList{"isVisible"});
    clock.advance(1s);
    ASSERT_TRUE(sliding->done);
    EXPECT_EQ(window.position, QPointF(1520, 60));
    // The slide-in under way had focus, so always-on-top stayed off.
    EXPECT_FALSE(window.alwaysOnTop) << "the ignored slide-in without focus changed nothing";
}

TEST_F(WindowControllerTest, ASlideInOfAShownWindowOnlyFocuses) {
    for (const bool focus : {false, true}) {
        SCOPED_TRACE(focus ? "with focus" : "without focus");
        startShown(false);
        window.focused = false;
        // The window is shown both by the controller's record and in fact, so the slide only
        // focuses, and only when asked to.
        EXPECT_EQ(run(controller.slideWindowIn(focus)), std::nullopt);
        EXPECT_EQ(log.lines().value(log.lines().size() - 1),
                  QStringLiteral("[Window] Already visible, just focusing"));
        EXPECT_EQ(window.calls,
                  focus ? QStringList({"isVisible", "focus"}) : QStringList({"isVisible"}));
        EXPECT_EQ(window.focused, focus);
        EXPECT_TRUE(window.alwaysOnTop) << "left as it was";
        EXPECT_TRUE(controller.isVisible());
    }
}

TEST_F(WindowControllerTest, ASlideOutOfAWindowTheShellHoldsHiddenDoesNothing) {
    window.visible = true;  // on screen, but not by a slide
    // The controller's record says hidden, so the slide-out returns without touching the window.
    ASSERT_EQ(run(controller.slideWindowOut()), std::nullopt);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(window.visible);
}

TEST_F(WindowControllerTest, TheToggleAsksTheWindowNotItsOwnRecord) {
    startShown();
    // The screens' own hide button hid it without the controller knowing.
    window.visible = false;
    // The toggle follows the window's actual visibility, not the record, so a window hidden behind
    // the controller's back is slid in again.
    ASSERT_EQ(run(controller.toggleWindowAnimated()), std::nullopt);
    EXPECT_EQ(log.lines().first(),
              QStringLiteral("[Window] toggleWindowAnimated: stateVisible=true, "
                             "actuallyVisible=false"));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused) << "the toggle slides in with focus";

    ASSERT_EQ(run(controller.toggleWindowAnimated()), std::nullopt);
    EXPECT_FALSE(window.visible);
}

TEST_F(WindowControllerTest, ADraggedWindowComesBackWhereTheUserLeftIt) {
    startShown();
    window.position = QPointF(300, 400);  // the user dragged it
    // Hiding saves the dragged point; the next slide-in starts off screen at 1930 on that point's
    // y and ends on it.
    ASSERT_EQ(run(controller.toggleWindowAnimated()), std::nullopt);
    EXPECT_TRUE(log.contains("[Window] Saved position before hiding: (300.0, 400.0)"));
    log.clear();
    window.calls.clear();

    ASSERT_EQ(run(controller.toggleWindowAnimated()), std::nullopt);
    EXPECT_TRUE(log.contains("[Window] Animating from 1930.0 to 300.0, y=400.0"));
    for (const QString& move : moves()) {
        EXPECT_TRUE(move.endsWith(", 400.0)")) << move.toStdString() << ": only x changes";
    }
    EXPECT_EQ(window.position, QPointF(300, 400));
}

TEST_F(WindowControllerTest, ACloseRequestHidesToTheTrayAndNeverClosesTheWindow) {
    // Outside a slide: the window slides out.
    startShown();
    // Outside a slide the close request starts a full twelve-step slide-out.
    window.requestClose();
    EXPECT_EQ(log.lines().first(), QStringLiteral("[Window] Close requested - hiding to tray"));
    clock.advance(1s);
    EXPECT_EQ(moves().size(), 12);
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(controller.isVisible());

    // During a slide-in: hidden at once; the slide runs on and records its own end.
    const auto sliding = followFailure(controller.slideWindowIn(true));
    // 26 ms is two 13 ms pauses into the slide-in.
    clock.advance(26ms);
    window.requestClose();
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_TRUE(controller.isAnimating());
    clock.advance(1s);
    ASSERT_TRUE(sliding->done);
    // The slide runs to its end and marks the controller visible again, even though the window was
    // hidden meanwhile.
    EXPECT_TRUE(controller.isVisible());
    EXPECT_FALSE(window.calls.contains(QStringLiteral("close")));
}

TEST_F(WindowControllerTest, AFailingWindowCallLeavesTheControllerUsable) {
    startShown();
    const auto sliding = followFailure(controller.slideWindowOut());
    clock.advance(30ms);
    // The failure is set after 30 ms, so a later step of the slide-out throws; the task ends with
    // that text and the animating flag is cleared.
    window.failWith = QStringLiteral("window is gone");
    clock.advance(1s);
    ASSERT_TRUE(sliding->done);
    EXPECT_EQ(*sliding->value, QStringLiteral("window is gone"));
    EXPECT_FALSE(controller.isAnimating());

    // Started by the tray or the hotkey, a failure is logged.
    controller.startToggle();
    EXPECT_EQ(log.lines().last(), QStringLiteral("[Window]: Unhandled error: window is gone"));
    EXPECT_FALSE(controller.isAnimating());

    window.failWith.reset();
    window.visible = false;
    ASSERT_EQ(run(controller.toggleWindowAnimated()), std::nullopt);
    EXPECT_TRUE(window.visible);
    // With the failure cleared, a toggle slides the hidden window in again to 1520, 60.
    EXPECT_EQ(window.position, QPointF(1520, 60));
}

}  // namespace
