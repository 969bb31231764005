// One running copy per session: the first start claims the session and shows its window
// when a later start asks; a later start asks the running copy and ends.
#include "tests/shell/root_fixture.h"

namespace {

using Claim = SingleInstance::Claim;
using RunningCopyShell = RootFixture;

// This is the line logged when a start hands over to the running copy instead of starting.
const QString alreadyRunning = QStringLiteral("[App] Already running; showing its window");

// A ClaimAnswer pairs the claim outcome with an optional error text. failing reports claimed
// together with an error, which the cases below log as "Cannot check for a running copy" before
// starting anyway.
const FakeSingleInstance::ClaimAnswer claimed{Claim::claimed, std::nullopt};
const FakeSingleInstance::ClaimAnswer held{Claim::heldByAnother, std::nullopt};
FakeSingleInstance::ClaimAnswer failing(const char* text) {
    return {Claim::claimed, QString::fromUtf8(text)};
}

// The first copy claims the session and keeps its window hidden. An activation request then slides
// the window in to (1040, 60) and focuses it.
TEST_F(RunningCopyShell, TheFirstCopyClaimsTheSessionAndALaterStartSlidesItsWindowInWithFocus) {
    start();
    EXPECT_TRUE(singleInstance.isClaimed);
    EXPECT_FALSE(window.visible);

    ASSERT_TRUE(singleInstance.requestActivation());
    finishSlides();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_EQ(window.position, QPointF(1040, 60));
    EXPECT_TRUE(controller().isVisible());

    // Asked again while shown, the window stays and only takes the focus back.
    window.focused = false;
    // While the window is shown, a second request only restores the focus. It causes no exit and
    // logs no already-running line.
    ASSERT_TRUE(singleInstance.requestActivation());
    finishSlides();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_TRUE(exitStatuses.isEmpty());
    EXPECT_FALSE(log.contains(alreadyRunning));
}

// The fake keeps the claim after the root is gone, so the request is still accepted, but no window
// call follows from it.
TEST_F(RunningCopyShell, ALaterStartAfterTheRootHasGoneMovesNoWindow) {
    start();
    root.reset();
    window.calls.clear();
    ASSERT_TRUE(singleInstance.requestActivation());  // the session still knows the claim
    finishSlides();
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(", ").toStdString();
}

// A request made during the claim is held until start-up ends. The first move places the window at
// its final spot, and the slide then starts at x = 1450, past the 1440 px width of the fixture's
// screen.
TEST_F(RunningCopyShell, ARequestDuringStartUpShowsTheWindowInItsPlaceOnceStarted) {
    singleInstance.requestDuringClaim = true;
    start();
    finishSlides();
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_EQ(window.position, QPointF(1040, 60));
    // The slide starts from beyond the right edge of the screen that was read, not of the
    // default 1920 px one.
    const QStringList moves = window.calls.filter("setPosition");
    ASSERT_GE(moves.size(), 2);
    EXPECT_EQ(moves[0], "setPosition(1040.0, 60.0)") << "placed before the slide";
    EXPECT_EQ(moves[1], "setPosition(1450.0, 60.0)");
}

// With the session held, the start activates the running copy once and ends with status 0. It sets
// up no tray, hotkey, notification or window, even though start_minimized is false.
TEST_F(RunningCopyShell, ALaterStartAsksTheRunningCopyAndEndsWithStatusZeroStartingNothing) {
    singleInstance.claimAnswers = {held};
    launch(Json{{"start_minimized", false}});
    EXPECT_EQ(singleInstance.activations, 1);
    EXPECT_EQ(exitStatuses, QList{0});
    EXPECT_EQ(log.linesStartingWith("[App]"), QStringList{alreadyRunning});
    EXPECT_FALSE(root->state().isStarted());
    EXPECT_FALSE(tray.isSetUp);
    EXPECT_TRUE(hotkeys.registered.isEmpty());
    EXPECT_TRUE(notifications.setupRequests.isEmpty());
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(", ").toStdString();
}

// The cases below show the order: claim, then ask the holder if the session is held, then claim
// again if the request fails. A second held claim followed by a second failed request ends with
// status 1.
struct SessionCase {
    const char* name;
    // One answer is taken for each claim attempt, in order.
    QList<FakeSingleInstance::ClaimAnswer> claimAnswers;
    // One entry per activation attempt, each holding a failure text. In the case with a single
    // entry, the second request succeeds.
    QList<std::optional<QString>> activationFailures;
    // What the start logs as the application, in order.
    QStringList appLines;
    // The exit status, or none when this copy starts and runs.
    std::optional<int> exitStatus;
};

class RunningCopySession : public RootFixture, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(RunningCopySession, StartsOrEndsAsTheSessionAllows) {
    const SessionCase& c = GetParam();
    singleInstance.claimAnswers = c.claimAnswers;
    singleInstance.activationFailures = c.activationFailures;
    launch();
    EXPECT_EQ(log.linesStartingWith("[App]"), c.appLines);
    // The root is started, and the tray set up, exactly when no exit status is expected.
    EXPECT_EQ(root->state().isStarted(), !c.exitStatus.has_value());
    EXPECT_EQ(tray.isSetUp, !c.exitStatus.has_value());
    EXPECT_EQ(exitStatuses, c.exitStatus ? QList{*c.exitStatus} : QList<int>());
}

// The failure text of the request follows this prefix.
const QString notAnswered = QStringLiteral("[App] The running copy did not answer: ");

// The case names become the test names. For example, {held, claimed} with one failure first finds
// the session held, then the request fails, then the second claim succeeds, so this copy runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunningCopySession,
    ::testing::Values(
        SessionCase{"NoSessionBusStartsAsBefore",
                    {failing("No D-Bus session bus: not found")},
                    {},
                    {"[App] Cannot check for a running copy: No D-Bus session bus: not found"},
                    std::nullopt},
        SessionCase{"TheRunningCopyEndedMeanwhileSoThisOneRuns",
                    {held, claimed},
                    {QStringLiteral("disconnected")},
                    {notAnswered + "disconnected"},
                    std::nullopt},
        SessionCase{"ANewCopyTookTheSessionMeanwhileAndAnswers",
                    {held, held},
                    {QStringLiteral("disconnected")},
                    {notAnswered + "disconnected", alreadyRunning},
                    0},
        SessionCase{
            "TheBusWentAwayMeanwhileSoThisOneRuns",
            {held, failing("bus gone")},
            {QStringLiteral("disconnected")},
            {notAnswered + "disconnected", "[App] Cannot check for a running copy: bus gone"},
            std::nullopt},
        SessionCase{"ARunningCopyThatDoesNotAnswerKeepsThisOneFromStarting",
                    {held, held},
                    {QStringLiteral("no reply"), QStringLiteral("no reply")},
                    {notAnswered + "no reply", notAnswered + "no reply",
                     "[App] Another copy holds the session and does not answer; not starting a "
                     "second one"},
                    1}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

}  // namespace
