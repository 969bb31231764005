// Freed memory goes back once a busy spell has been quiet for a while, once per spell.
#include "app/shell/quiet_memory_release.h"

#include "tests/shell/root_fixture.h"

using namespace std::chrono_literals;

namespace {

// Each noteActivity restarts the wait. Activity at 0 s and again at 4 s moves the deadline to 9 s,
// so nothing is released at 8 s and one release happens at 9 s. After that no timer stays pending,
// and the next activity starts a new spell with its own release.
TEST(QuietMemoryRelease, ReleasesOnceAfterTheLastActivityHasBeenQuietLongEnough) {
    FakeClock clock;
    int releases = 0;
    QuietMemoryRelease release(
        clock, [&] { ++releases; }, 5s);

    release.noteActivity();
    clock.advance(4s);
    release.noteActivity();  // still busy: the wait starts again
    clock.advance(4s);
    EXPECT_EQ(releases, 0);
    clock.advance(1s);
    EXPECT_EQ(releases, 1);

    clock.advance(1h);
    EXPECT_EQ(releases, 1) << "a quiet program is not woken for it again";
    EXPECT_EQ(clock.pendingTimers(), 0);

    release.noteActivity();
    clock.advance(5s);
    EXPECT_EQ(releases, 2);
}

// An empty release function is checked before any timer is scheduled.
TEST(QuietMemoryRelease, WithoutAWayToReleaseNoTimerIsStarted) {
    FakeClock clock;
    QuietMemoryRelease release(clock, {}, 5s);
    release.noteActivity();
    EXPECT_EQ(clock.pendingTimers(), 0);
}

using MemoryReleaseWiring = RootFixture;

// A simulated call from the tray counts as activity, and the release lands exactly kQuietFor
// later, not one millisecond earlier.
TEST_F(MemoryReleaseWiring, ACallIsFollowedByOneReleaseOnceItHasBeenQuiet) {
    start();
    ASSERT_EQ(memoryReleases, 0);
    EXPECT_TRUE(tray.choose("Test: Simulate Call"));
    clock.advance(QuietMemoryRelease::kQuietFor - 1ms);
    EXPECT_EQ(memoryReleases, 0);
    clock.advance(1ms);
    EXPECT_EQ(memoryReleases, 1);
}

// The root wires onCachedAnswersDropped, and calling it starts the quiet wait just as activity
// does.
TEST_F(MemoryReleaseWiring, TheLookupsCachedAnswersGoneAreFollowedByARelease) {
    start();
    ASSERT_TRUE(appState().onCachedAnswersDropped);
    appState().onCachedAnswersDropped();
    clock.advance(QuietMemoryRelease::kQuietFor);
    EXPECT_EQ(memoryReleases, 1);
}

}  // namespace
