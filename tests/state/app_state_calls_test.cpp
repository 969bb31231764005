/*
 * Drives the call handling of the app state through the shared fixture: each test starts a
 * connected state with a JSON configuration, feeds calls and follow-up events through sendCall,
 * sendEvent or simulateIncomingCall, and holds, releases or answers the context lookups on the
 * fake HTTP side. The popup duration, the duplicate slot and the cache lifetime follow the fake
 * clock, so the tests move time explicitly. Checks read the state's popup, context and history,
 * the log lines, the window callbacks recorded in events and the fake notification service. The
 * cases cover which calls are shown, how they are announced, preview and lookup, overlapping
 * calls, follow-up events, quick add and stored history entries.
 */
#include "tests/state/app_state_fixture.h"

#include "tests/support/run_task.h"
#include "tests/support/task_outcome.h"

using namespace std::chrono_literals;

namespace {

using AppStateCalls = AppStateFixture;

// ---- Which calls are shown ------------------------------------------------------------------

TEST_F(AppStateCalls, DuplicatesAreCallsOfOneNumberWithinOneFiveSecondSlot) {
    startConnected(Json{{"call_alert_mode", "window"}});
    // slotStart is the next multiple of five seconds in microseconds: at 12,300,000 µs, 12,300,000
    // / 5,000,000 = 2, plus one, times 5,000,000 gives 15,000,000, so each offset below lands in a
    // known slot.
    const qint64 slotStart = (clock.nowMicros() / 5'000'000 + 1) * 5'000'000;
    const auto simulateAt = [&](const QString& number, qint64 offsetMs) {
        clock.setNowMicros(slotStart + offsetMs * 1000);
        state->simulateIncomingCall(number);
    };
    // The duplicate key is the number and the slot's index, slotStart / 5,000,000, joined by an
    // underscore.
    const QString slot = QString::number(slotStart / 5'000'000);

    simulateAt("0298765432", 100);
    // 4,900 ms is still in the first slot, so this call is ignored; 5,100 ms falls in the next one
    // and is shown.
    simulateAt("0298765432", 4900);
    EXPECT_TRUE(log.contains("[AppState] Ignoring duplicate call: 0298765432_" + slot));
    simulateAt("0298765432", 5100);  // the next slot
    EXPECT_EQ(events.size(), 2);

    simulateAt("111", 5200);
    simulateAt("0298765432", 5300);  // A, B, A: only the last key is remembered
    // Four calls shown and a single duplicate line: the call for 111 between the two calls of one
    // number made the last one new.
    EXPECT_EQ(events.size(), 4);
    EXPECT_EQ(log.linesStartingWith("[AppState] Ignoring duplicate call: ").size(), 1);
}

TEST_F(AppStateCalls, WithAutomaticPopupsOffACallLeavesNoTrace) {
    startConnected(Json{{"auto_popup", false}, {"call_alert_mode", "both"}});
    log.clear();
    const int before = notified;
    sendCall("0298765432");
    // Waiting for the trigger line proves the call arrived; the 50 ms after it give any popup,
    // notification, history entry or lookup time to appear.
    ASSERT_TRUE(waitUntil([&] {
        return log.contains(
            "[WS] Triggering incoming call: 0298765432 (tag: null, has customer data: false)");
    }));
    QTest::qWait(50);
    EXPECT_EQ(notified, before);
    EXPECT_FALSE(state->showPopup());
    EXPECT_EQ(notifications.showRequests, 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(state->callHistory().isEmpty());
    EXPECT_EQ(http.requestCount(), 0);
}

// ---- How a call is announced ------------------------------------------------------------------

TEST_F(AppStateCalls, AlertModesAnnounceInTheirOrder) {
    const struct {
        const char* mode;
        QStringList events;
        int notificationsShown;
        const char* clickLine;
    } cases[] = {
        {"window", {"showWindow"}, 0, nullptr},
        {"notification", {}, 1, "[AppState] Notification clicked! Calling onShowWindowWithFocus"},
        {"both",
         {"showWindow"},
         1,
         "[AppState] Notification clicked (both mode)! Calling onShowWindowWithFocus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        log.clear();
        notifications.shown.clear();
        startConnected(Json{{"call_alert_mode", c.mode}});
        knowCaller("0298765432", "Ann");
        // What had happened when the window was asked for.
        int notificationsAtShow = -1;
        int requestsAtShow = -1;
        // The window callback records how many notifications and requests existed when the window
        // was asked for, which shows the order of the announcements.
        state->onShowWindow = [&] {
            events.append("showWindow");
            notificationsAtShow = notifications.shown.size();
            requestsAtShow = http.requestCount();
        };
        events.clear();
        http.clearRequests();

        sendCall("0298765432", Json{{"caller_name", "Ann Caller"}});
        EXPECT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(notifications.shown.size(), c.notificationsShown);
        if (!c.events.isEmpty()) {
            EXPECT_EQ(notificationsAtShow, c.notificationsShown);  // notification first
            EXPECT_EQ(requestsAtShow, 0);                          // before the lookup
        }
        if (c.clickLine && !notifications.shown.isEmpty()) {
            EXPECT_EQ(notifications.shown[0].title, "Ann Caller");
            // A click on the notification and a click on its first action both bring the window up
            // with focus, each logging the mode's line.
            notifications.click(0);
            notifications.clickAction(0, 0);
            EXPECT_EQ(log.linesStartingWith(c.clickLine).size(), 2);
            EXPECT_EQ(events.mid(c.events.size()), (QStringList{"showWithFocus", "showWithFocus"}));
        }
        // Destroying the state and moving the support path gives the next mode an empty history,
        // so a size of 1 again marks its call.
        state.reset();
        directories.supportPath += "x";  // a fresh history for the next mode
    }
}

TEST_F(AppStateCalls, ANotificationThatCannotBeShownGivesWayToTheWindow) {
    const QString fallbackLine =
        QStringLiteral("[AppState] Notification could not be shown; showing the window instead");
    enum class Fault { setUp, refused, unanswered };
    const struct {
        const char* name;
        const char* mode;
        Fault fault;
        const char* failureLine;
    } cases[] = {
        {"no session bus", "notification", Fault::setUp,
         "[AppState] Error showing notification: no session bus"},
        {"error reply", "notification", Fault::refused,
         "[Notification] ERROR showing notification: org.freedesktop.DBus.Error.ServiceUnknown"},
        {"no answer in time", "notification", Fault::unanswered,
         "[Notification] ERROR showing notification: No reply from the notification service in "
         "time"},
        // The window comes anyway in this mode, and only once.
        {"error reply, both", "both", Fault::refused,
         "[Notification] ERROR showing notification: org.freedesktop.DBus.Error.ServiceUnknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake's failures are reset per case so only the one under test is set.
        notifications.failSetupWith.reset();
        notifications.failShowWith.reset();
        notifications.leaveShowsUnanswered.reset();
        notifications.showRequests = 0;
        if (c.fault == Fault::setUp) {
            notifications.failSetupWith = QStringLiteral("no session bus");
        } else if (c.fault == Fault::refused) {
            notifications.failShowWith =
                QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
        } else {
            // The plug-in's limit for the notification server's answer.
            notifications.leaveShowsUnanswered = FakeDesktopNotifications::NoAnswer{&clock, 2000ms};
        }
        // A 30-second popup duration lets the test see the popup timer armed after the fallback.
        startConnected(Json{{"call_alert_mode", c.mode}, {"popup_duration_seconds", 30}});
        knowCaller("0298765432", "Ann");
        events.clear();
        http.clearRequests();
        log.clear();
        int requestsAtShow = -1;
        state->onShowWindow = [&] {
            events.append(QStringLiteral("showWindow"));
            requestsAtShow = http.requestCount();
        };

        sendCall("0298765432");
        if (c.fault == Fault::unanswered) {
            // The window waits for the notification's limit, not a moment longer.
            EXPECT_TRUE(waitUntil([&] { return notifications.showRequests == 1; }));
            QTest::qWait(20);
            EXPECT_TRUE(events.isEmpty());
            clock.advance(1999ms);
            EXPECT_TRUE(events.isEmpty());
            clock.advance(1ms);
        }
        EXPECT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
        EXPECT_TRUE(log.contains(c.failureLine)) << log.lines().join('\n').toStdString();
        EXPECT_EQ(events, QStringList{"showWindow"});
        EXPECT_EQ(requestsAtShow, 0);  // the window comes before the lookup, as in "window"
        // The fallback line appears only in notification mode; in both mode the window was coming
        // anyway.
        EXPECT_EQ(log.contains(fallbackLine), QLatin1String(c.mode) == "notification");
        // The call goes on as with a notification.
        EXPECT_TRUE(state->showPopup());
        EXPECT_EQ(customerShown(), "Ann");
        EXPECT_FALSE(state->isLoading());
        EXPECT_TRUE(state->popupTimerPending());
        state.reset();
        directories.supportPath += "x";  // a fresh history for the next case
    }
}

// ---- Preview and lookup -----------------------------------------------------------------------

TEST_F(AppStateCalls, APreviewIsShownUntilTheLookupAnswers) {
    startConnected();
    // The lookup is held so the preview built from the event's fields can be seen before the
    // server answers.
    http.hold(contextPath("0298765432"));
    knowCaller("0298765432", "Ann from the server");
    const int before = notified;
    sendCall("0298765432", Json{{"caller_name", "Ann"}, {"total_spend", 120}, {"order_count", 3}});

    ASSERT_TRUE(waitUntil([&] { return customerShown().has_value(); }));
    EXPECT_EQ(customerShown(), "Ann");
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->currentContext()->customer()->totalSpend(), 120.0);
    EXPECT_TRUE(log.contains("[AppState] Using customer data from WebSocket as preview"));
    EXPECT_TRUE(
        log.contains("[AppState] Parsing WebSocket data: (name, total_spend, order_count)"));

    http.release(contextPath("0298765432"));
    ASSERT_TRUE(waitUntil([&] { return customerShown() == "Ann from the server"; }));
    // Three change notifications: the popup opening, the preview and the lookup's answer; the
    // history entry takes the server's name.
    EXPECT_EQ(notified, before + 3);  // popup opened, preview, lookup
    ASSERT_EQ(state->callHistory().size(), 1);
    EXPECT_EQ(state->callHistory()[0].customerName(), "Ann from the server");
}

TEST_F(AppStateCalls, APreviewThatCannotBeReadKeepsTheProgressUntilTheLookupEnds) {
    startConnected();
    http.hold(contextPath("0298765432"));
    knowCaller("0298765432", "Ann");
    // A string total_spend makes the preview unreadable, so the state logs it and stays loading
    // with no context until the lookup's answer.
    sendCall("0298765432", Json{{"caller_name", "Ann"}, {"total_spend", "lots"}});
    ASSERT_TRUE(waitUntil([&] { return http.requestCount() == 1; }));
    EXPECT_EQ(log.linesStartingWith("[AppState] Error parsing WebSocket data: ").size(), 1);
    EXPECT_TRUE(state->isLoading());
    EXPECT_FALSE(state->currentContext().has_value());
    http.release(contextPath("0298765432"));
    ASSERT_TRUE(waitForLookupEnd());
    EXPECT_EQ(customerShown(), "Ann");
}

TEST_F(AppStateCalls, AFailedLookupShowsItsErrorAndKeepsThePreviewInTheHistory) {
    startConnected();
    http.respond(contextPath("0298765432"), 500, "Internal Server Error", "{}");
    sendCall("0298765432", Json{{"caller_name", "Ann"}, {"company", "Acme"}});
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
    EXPECT_EQ(state->errorMessage(),
              "ContextApiException: API error: Internal Server Error (status: 500)");
    EXPECT_TRUE(
        log.contains("[AppState] Error fetching context: ContextApiException: API error: "
                     "Internal Server Error (status: 500)"));
    EXPECT_EQ(state->callHistory()[0].customerName(), "Ann");

    // Retry once the server has recovered: the context replaces the error.
    knowCaller("0298765432", "Ann Lee");
    // Creating the retry task already runs it up to its first wait: loading is on and the error
    // gone before it is driven to the end.
    QCoro::Task<> retry = state->retryFetchContext();
    EXPECT_TRUE(state->isLoading());
    EXPECT_EQ(state->errorMessage(), std::nullopt);
    EXPECT_EQ(runTask(std::move(retry)), std::nullopt);
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(customerShown(), "Ann Lee");
    EXPECT_EQ(state->errorMessage(), std::nullopt);
}

TEST_F(AppStateCalls, ASuccessfulRefreshClearsTheEarlierError) {
    startConnected();
    http.respond(contextPath("0298765432"), 500, "Internal Server Error", "{}");
    sendCall("0298765432");
    ASSERT_TRUE(waitUntil([&] { return state->errorMessage().has_value(); }));

    knowCaller("0298765432", "Ann");
    // A call_processed for the popup caller triggers a fresh lookup, whose success clears the
    // earlier error.
    sendEvent(Json{{"type", "call_processed"}, {"caller_number", "0298765432"}});
    ASSERT_TRUE(waitUntil([&] { return customerShown() == "Ann"; }));
    EXPECT_EQ(state->errorMessage(), std::nullopt);
}

TEST_F(AppStateCalls, ALookupWhosePopupWasDismissedStillEndsTheLoadingState) {
    startConnected();
    http.hold(contextPath("0298765432"));
    knowCaller("0298765432", "Ann");
    sendCall("0298765432");
    ASSERT_TRUE(waitUntil([&] { return http.requestCount() == 1; }));

    // Dismissing during the lookup hides the popup but leaves loading on until the lookup ends;
    // its late answer then brings back neither popup nor context.
    state->dismissPopup();
    EXPECT_TRUE(state->isLoading());
    http.release(contextPath("0298765432"));
    ASSERT_TRUE(waitUntil([&] { return !state->isLoading(); }));
    EXPECT_FALSE(state->showPopup());
    EXPECT_FALSE(state->currentContext().has_value());
}

// ---- Overlapping calls ----------------------------------------------------------------------

class OverlappingCalls : public AppStateFixture, public ::testing::WithParamInterface<bool> {};

// Both lookups are held so the two calls overlap; the parameter picks which answer comes first.
TEST_P(OverlappingCalls, EachCallKeepsItsOwnContext) {
    const bool firstAnswersFirst = GetParam();
    startConnected(Json{{"popup_duration_seconds", 30}});
    knowCaller("111111111", "First");
    knowCaller("222222222", "Second");
    http.hold(contextPath("111111111"));
    http.hold(contextPath("222222222"));

    sendCall("111111111");
    ASSERT_TRUE(http.waitForRequests(1));
    sendCall("222222222");
    ASSERT_TRUE(http.waitForRequests(2));
    // The later call is the current one as soon as it arrives.
    EXPECT_EQ(state->currentCall()->phoneNumber(), "222222222");

    if (firstAnswersFirst) {
        http.release(contextPath("111111111"));
        // The first call's answer goes only into its history entry: the popup keeps waiting for
        // the second call, with no context and no timer.
        ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
        EXPECT_TRUE(state->isLoading());  // the second call is still looking up
        EXPECT_FALSE(state->currentContext().has_value());
        EXPECT_FALSE(state->popupTimerPending());
        http.release(contextPath("222222222"));
    } else {
        http.release(contextPath("222222222"));
        ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
        EXPECT_EQ(customerShown(), "Second");
        http.release(contextPath("111111111"));
    }
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 2; }));
    // A short wait lets any late effect of the other answer land before the final checks.
    QTest::qWait(20);

    EXPECT_EQ(state->currentCall()->phoneNumber(), "222222222");
    EXPECT_EQ(customerShown(), "Second");
    EXPECT_FALSE(state->isLoading());
    for (const CallHistoryEntry& entry : state->callHistory()) {
        // Each history entry holds its own caller's answer, whichever answer came first.
        EXPECT_EQ(entry.customerName(), entry.phoneNumber() == "111111111" ? "First" : "Second");
    }
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, OverlappingCalls, ::testing::Bool());

TEST_F(AppStateCalls, TheFirstCallsTimerNeverDismissesTheSecondCall) {
    startConnected(Json{{"popup_duration_seconds", 30}});
    knowCaller("111111111", "First");
    sendCall("111111111");
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
    ASSERT_TRUE(state->popupTimerPending());

    // 20 s into the first call's 30 s the second call arrives; 15 s later the first timer's time
    // is past but the second call's popup stays.
    clock.advance(20s);
    http.hold(contextPath("222222222"));
    knowCaller("222222222", "Second");
    sendCall("222222222");
    ASSERT_TRUE(http.waitForRequests(2));
    clock.advance(15s);  // past the first call's 30 seconds
    EXPECT_TRUE(state->showPopup());
    EXPECT_EQ(state->currentCall()->phoneNumber(), "222222222");

    http.release(contextPath("222222222"));
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 2; }));
    // The second call's own 30 s start when its lookup ends: still shown at 29 s, dismissed with
    // the current call cleared at 30 s.
    clock.advance(29s);
    EXPECT_TRUE(state->showPopup());
    clock.advance(1s);
    EXPECT_FALSE(state->showPopup());
    EXPECT_FALSE(state->currentCall().has_value());
}

TEST_F(AppStateCalls, ADurationOfZeroKeepsThePopupUntilDismissed) {
    startConnected(Json{{"popup_duration_seconds", 0}});
    knowCaller("0298765432", "Ann");
    sendCall("0298765432");
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
    // A duration of 0 arms no timer; an hour later the popup is still there until dismissPopup,
    // which also drops the context.
    EXPECT_FALSE(state->popupTimerPending());
    clock.advance(3600s);
    EXPECT_TRUE(state->showPopup());
    state->dismissPopup();
    EXPECT_FALSE(state->showPopup());
    EXPECT_FALSE(state->currentContext().has_value());
}

// ---- Follow-up events -------------------------------------------------------------------------

TEST_F(AppStateCalls, FollowUpEventsRefreshThePopupOnTheLastNineDigits) {
    startConnected();
    knowCaller("0298765432", "Ann");
    sendCall("0298765432");
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
    ASSERT_EQ(http.requestCount(), 1);

    // The server now knows more; the cached answer must not hide it.
    knowCaller("0298765432", "Ann Lee");
    // +61 2 9876 5432 and 0298765432 end in the same nine digits, 298765432, so the event matches
    // the popup caller; the refresh asks the server again instead of using the cached answer.
    sendEvent(Json{{"type", "call_processed"}, {"caller_number", "+61 2 9876 5432"}});
    ASSERT_TRUE(waitUntil([&] { return customerShown() == "Ann Lee"; }));
    EXPECT_TRUE(
        log.contains("[AppState] Call processed for current popup caller, refreshing context"));
    EXPECT_EQ(http.requestCount(), 2);

    knowCaller("0298765432", "Ann Lee-Smith");
    // 61298765432 also ends in 298765432.
    sendEvent(Json{{"type", "contact_updated"},
                   {"caller_number", "61298765432"},
                   {"caller_name", "Ann Lee-Smith"}});
    ASSERT_TRUE(waitUntil([&] { return customerShown() == "Ann Lee-Smith"; }));
    EXPECT_TRUE(log.contains("[AppState] Contact updated for current popup caller, refreshing"));

    // Events for other numbers, or without a number, refresh nothing.
    sendEvent(Json{{"type", "call_processed"}, {"caller_number", "0311111111"}});
    sendEvent(Json{{"type", "call_processed"}});
    sendEvent(Json{{"type", "pong"}});
    // The pong line shows the last event was received; the request count stays at 3, so none of
    // these three events refreshed.
    ASSERT_TRUE(waitUntil([&] { return log.contains("[WS] Received event: type=pong"); }));
    EXPECT_EQ(http.requestCount(), 3);
}

TEST_F(AppStateCalls, TheShellHearsWhenTheLastCachedAnswerHasExpired) {
    startConnected(Json{{"popup_duration_seconds", 0}});
    int dropped = 0;
    state->onCachedAnswersDropped = [&] { ++dropped; };
    knowCaller("0311111111", "Other");
    sendCall("0311111111");
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1 && !state->isLoading(); }));
    // The cached answer lasts five minutes: at 5 min nothing is dropped, one millisecond later the
    // callback fires once.
    clock.advance(5min);
    EXPECT_EQ(dropped, 0);
    clock.advance(1ms);
    EXPECT_EQ(dropped, 1);
}

TEST_F(AppStateCalls, AContactUpdateForAnotherNumberStillClearsItsCacheEntry) {
    startConnected(Json{{"popup_duration_seconds", 0}});
    knowCaller("0311111111", "Other");
    sendCall("0311111111");
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
    state->dismissPopup();

    // A contact_updated for a number that is not the popup caller refreshes nothing but removes
    // that number's cached answer.
    sendEvent(Json{{"type", "contact_updated"}, {"caller_number", "0311111111"}});
    ASSERT_TRUE(waitUntil([&] { return log.contains("[WS] Contact updated: 0311111111 -> "); }));
    // Ten seconds move the next call into a new slot so it is not ignored as a duplicate.
    clock.advance(10s);  // a new slot
    sendCall("0311111111");
    ASSERT_TRUE(waitUntil([&] {
        return state->callHistory().size() == 1 && !state->isLoading() && state->showPopup();
    }));
    EXPECT_EQ(http.requestCount(), 2);  // not answered from the cache
}

// ---- Quick add --------------------------------------------------------------------------------

TEST_F(AppStateCalls, QuickAddRefreshesOnlyTheUnprotectedPopupCaller) {
    startConnected();
    knowCaller("0298765432", "Ann");
    sendCall("0298765432");
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
    const QByteArray quickAdd = "/api/v1/contacts/quick-add";

    // Each case sets the reply and clears the count; one request is the quick add itself, a second
    // one is a refresh.
    const struct {
        const char* what;
        const char* number;
        QByteArray reply;
        bool refreshes;
    } cases[] = {
        {"popup caller", "0298765432", R"({"success": true})", true},
        {"protected", "0298765432", R"({"success": true, "crm_protected": true})", false},
        {"other number", "0311111111", R"({"success": true})", false},
        {"same digits, other text", "02 9876 5432", R"({"success": true})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        http.respond(quickAdd, 200, "OK", c.reply);
        http.clearRequests();
        // A refresh follows only when the number's text is exactly the popup caller's and the
        // reply is not marked crm_protected; the same digits written with spaces do not count.
        auto outcome = follow(state->quickAddName(c.number, "Ann", "Acme"));
        EXPECT_TRUE(outcome->wait());
        EXPECT_TRUE(outcome->value.has_value());
        // The outcome's value is set once the task ends and holds the reply, or no reply on
        // failure.
        const std::optional<Json> reply = outcome->value.value_or(std::nullopt);
        EXPECT_TRUE(reply.has_value());
        EXPECT_EQ(reply.value_or(Json()), Json::parse(c.reply.toStdString()));
        EXPECT_EQ(http.requestCount(), c.refreshes ? 2 : 1);
    }

    http.respond(quickAdd, 500, "Internal Server Error", "{}");
    auto failed = follow(state->quickAddName("0298765432", "Ann", ""));
    ASSERT_TRUE(failed->wait());
    ASSERT_TRUE(failed->value.has_value());
    // A 500 answer makes quickAddName end without a reply and log the error once.
    EXPECT_FALSE(failed->value->has_value());
    EXPECT_EQ(log.linesStartingWith("[AppState] quickAddName error: ").size(), 1);
}

// ---- Remembered calls -----------------------------------------------------------------------

TEST_F(AppStateCalls, AHistoryEntryIsShownWithItsStatisticsAndNoTimer) {
    startConnected(Json{{"popup_duration_seconds", 30}});
    knowCaller("0298765432", "Ann");
    sendCall("0298765432");
    ASSERT_TRUE(waitUntil([&] { return state->callHistory().size() == 1; }));
    ASSERT_TRUE(state->popupTimerPending());
    const int requests = http.requestCount();

    // The entry's two stored calls give the statistics: two calls, average sentiment (0.75 - 0.25)
    // / 2 = 0.25.
    const CallHistoryEntry entry(
        "0311111111", QStringLiteral("Bob"), DateTime::fromMicrosSinceEpoch(5, false),
        QStringLiteral("Bob Co"), std::nullopt, std::nullopt, 10.0, 1,
        {Json::parse(R"({"increment_id": "1", "total": 5, "status": "done"})")},
        {Json::parse(R"({"date": "2024-01-01T10:00:00Z", "sentiment": 0.75})"),
         Json::parse(R"({"date": "2024-01-02T10:00:00Z", "sentiment": -0.25})")});
    // Showing a history entry opens the popup without a timer, a lookup or a new history entry,
    // and the current call carries no customer data.
    state->showHistoryEntry(entry);
    EXPECT_TRUE(state->showPopup());
    EXPECT_FALSE(state->popupTimerPending());
    EXPECT_EQ(state->currentCall()->phoneNumber(), "0311111111");
    EXPECT_FALSE(state->currentCall()->customerData().has_value());
    EXPECT_EQ(customerShown(), "Bob Co");
    EXPECT_EQ(state->currentContext()->orders().size(), 1);
    EXPECT_EQ(state->currentContext()->stats().totalCalls(), 2);
    EXPECT_DOUBLE_EQ(state->currentContext()->stats().avgSentiment(), 0.25);
    EXPECT_EQ(http.requestCount(), requests);
    EXPECT_EQ(state->callHistory().size(), 1);

    // Without stored calls the statistics are empty; an unreadable stored order is logged
    // and shown as no orders, with the rest of the entry intact.
    const CallHistoryEntry broken("0322222222", std::nullopt,
                                  DateTime::fromMicrosSinceEpoch(6, false), QStringLiteral("Cy"),
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  {Json::parse(R"({"total": "lots"})")}, {});
    // An order with a string total cannot be read: the error is logged, the orders are empty and,
    // with no stored calls, the statistics are zero.
    state->showHistoryEntry(broken);
    EXPECT_EQ(log.linesStartingWith("[AppState] Error reading stored orders: ").size(), 1);
    EXPECT_EQ(customerShown(), "Cy");
    EXPECT_TRUE(state->currentContext()->orders().isEmpty());
    EXPECT_EQ(state->currentContext()->stats().totalCalls(), 0);
    EXPECT_EQ(state->currentContext()->stats().avgSentiment(), 0.0);
}

}  // namespace
