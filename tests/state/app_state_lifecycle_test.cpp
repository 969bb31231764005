/*
 * Tests how the application state loads its configuration, starts or skips its two clients, saves
 * changes, reconnects, picks a theme and shuts down. Each test starts a state through the fixture,
 * which writes config.json first when given one, then checks captured log lines, the listener's
 * notification count, the statuses recorded at each notification and which clients exist. Tests
 * that send calls first wait for the call-event connection, because events go to the latest socket
 * the loopback server accepted.
 */
#include "tests/state/app_state_fixture.h"

#include "app/services/threecx_service.h"

namespace {

using AppStateLifecycle = AppStateFixture;

// With no file, every field logs empty, neither client is created and initialize notifies
// listeners exactly once; loading does not write a file back.
TEST_F(AppStateLifecycle, StartsWithoutAConfigurationFile) {
    start(std::nullopt);
    EXPECT_EQ(log.linesStartingWith("[AppState]"),
              (QStringList{"[AppState] Config loaded:", "[AppState]   apiBaseUrl: ",
                           "[AppState]   apiKey: EMPTY", "[AppState]   threecxWsUrl: ",
                           "[AppState]   myExtension: ", "[AppState]   callHistory: 0 entries",
                           "[AppState] API service NOT initialized (missing apiBaseUrl or apiKey)",
                           "[AppState] 3CX service NOT initialized (missing threecxWsUrl or "
                           "myExtension)"}));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(state->apiService(), nullptr);
    EXPECT_EQ(state->threecxService(), nullptr);
    EXPECT_EQ(state->connectionStatus(), ConnectionStatus::disconnected);
    EXPECT_FALSE(QFile::exists(directories.supportPath + "/config.json"));

    // Without a client and with an incomplete configuration, reconnect does nothing at all.
    log.clear();
    state->reconnect();
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(notified, 1);
}

// Only the call-event settings: the WebSocket client starts but no context client exists. The
// first recorded status comes from initialize, so mid(1) skips it and leaves connecting, then
// connected.
TEST_F(AppStateLifecycle, WithOnlyTheCallEventSettingsLookupsReportTheMissingService) {
    start(Json{{"threecx_ws_url", ws.url().toString().toStdString()}, {"my_extension", "101"}});
    EXPECT_TRUE(log.contains("[AppState] 3CX service initialized"));
    EXPECT_EQ(state->apiService(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return state->isConnected(); }));
    EXPECT_EQ(seenStatuses.mid(1),
              (QList{ConnectionStatus::connecting, ConnectionStatus::connected}));

    sendCall("0298765432");
    ASSERT_TRUE(waitForLookupEnd());
    EXPECT_EQ(state->errorMessage(), "API service not configured. Check your config.json.");
    EXPECT_TRUE(log.contains("[AppState] ERROR: API service not initialized!"));
    EXPECT_TRUE(log.contains("[AppState] Config: apiBaseUrl=, apiKey=empty"));

    // Retry without a client comes back to the same text after a short loading state.
    const int before = notified;
    // Retry notifies twice, once on entering the loading state and once when the same error
    // returns.
    const auto retry = state->retryFetchContext();
    EXPECT_EQ(notified, before + 2);
    EXPECT_FALSE(state->isLoading());
    EXPECT_EQ(state->errorMessage(), "API service not configured. Check your config.json.");
}

// The key appears both in the URL query and in api_key. The log masks the query value as "***" and
// shows only the key's first four characters, so "key-0123456789abcdef" becomes "key-...". The
// loop then checks that no log line holds the whole key.
TEST_F(AppStateLifecycle, WithEverythingBothClientsStartAndTheKeyIsMasked) {
    // The key also sits in the configured WebSocket URL, as some setups carry it.
    startConnected(
        Json{{"threecx_ws_url", ws.url().toString().toStdString() + "/?api_key=" + kKey}});
    EXPECT_TRUE(
        log.contains("[AppState]   threecxWsUrl: " + ws.url().toString() + "/?api_key=***"));
    EXPECT_TRUE(log.contains("[AppState]   apiKey: key-..."));
    EXPECT_TRUE(log.contains("[AppState] API service initialized"));
    EXPECT_NE(state->apiService(), nullptr);
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(kKey))) << line.toStdString();
    }
    // A short key is not shown at all.
    log.clear();
    Json config = fullConfig();
    config["api_key"] = "abc";
    writeConfig(config);
    // A second state reads the rewritten file through the same fakes and leaves the fixture's
    // state untouched; with "abc" nothing of the key is printed before the dots.
    AppState other({directories, notifications, appearance, clock});
    other.initialize();
    EXPECT_TRUE(log.contains("[AppState]   apiKey: ..."));
    other.dispose();
}

// Saving a complete configuration builds a new context client and a new WebSocket client with the
// changed extension.
TEST_F(AppStateLifecycle, SavingAValidConfigurationReplacesBothClients) {
    startConnected();
    const ContextApiService* oldApi = state->apiService();
    seenStatuses.clear();
    const int before = notified;

    AppConfig changed = state->config().copyWith({.myExtension = QStringLiteral("202")});
    state->updateConfig(changed);
    EXPECT_EQ(state->config(), changed);
    EXPECT_NE(state->apiService(), oldApi);
    EXPECT_EQ(state->threecxService()->myExtension, QStringLiteral("202"));
    ASSERT_TRUE(waitUntil([&] { return state->isConnected(); }));
    // Saved, then: old client disconnected, new one connecting and connected.
    EXPECT_EQ(seenStatuses, (QList{ConnectionStatus::connected, ConnectionStatus::disconnected,
                                   ConnectionStatus::connecting, ConnectionStatus::connected}));
    EXPECT_EQ(notified, before + 4);
    // The loopback server sees a second connection, and the newest request URL carries the new
    // extension.
    EXPECT_EQ(ws.connectionCount(), 2);
    EXPECT_TRUE(ws.lastRequestUrl().query().contains("extension=202"));
}

// With the API settings alone the file and the in-memory config are updated and listeners are
// notified once more, but no client starts.
TEST_F(AppStateLifecycle, AnIncompleteConfigurationIsStoredButStartsNothing) {
    start(std::nullopt);
    const AppConfig apiOnly =
        state->config().copyWith({.apiBaseUrl = http.url().toString(), .apiKey = kKey});
    state->updateConfig(apiOnly);
    EXPECT_EQ(state->config(), apiOnly);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(state->apiService(), nullptr);
    EXPECT_TRUE(QFile::exists(directories.supportPath + "/config.json"));
}

// A failed save throws std::exception, does not notify listeners, keeps the old config and leaves
// the running client on extension "101".
TEST_F(AppStateLifecycle, AFailedSaveKeepsTheOldConfigurationAndReachesTheCaller) {
    startConnected();
    const AppConfig before = state->config();
    const int notifiedBefore = notified;
    // The file's place is taken by a directory, so the save cannot replace it.
    const QString file = directories.supportPath + "/config.json";
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_THROW(state->updateConfig(before.copyWith({.myExtension = QStringLiteral("9")})),
                 std::exception);
    EXPECT_EQ(state->config(), before);
    EXPECT_EQ(notified, notifiedBefore);
    EXPECT_EQ(state->threecxService()->myExtension, QStringLiteral("101"));
}

// The server must accept a second connection before the state reports itself connected again.
TEST_F(AppStateLifecycle, ReconnectAsksTheClientForAManualReconnect) {
    startConnected();
    state->reconnect();
    EXPECT_TRUE(log.contains("[WS] Manual reconnect requested"));
    ASSERT_TRUE(ws.waitForConnections(2));
    ASSERT_TRUE(waitUntil([&] { return state->isConnected(); }));
}

// In these cases only the exact lowercase "light" and "dark" force a theme; "Dark" follows the
// desktop just as "system" does. The accent comes from "#112233".
TEST_F(AppStateLifecycle, GetThemeFollowsTheSettingOrTheDesktop) {
    const struct {
        const char* theme;
        bool desktopDark;
        bool expectDark;
    } cases[] = {
        {.theme = "light", .desktopDark = true, .expectDark = false},
        {.theme = "dark", .desktopDark = false, .expectDark = true},
        {.theme = "system", .desktopDark = true, .expectDark = true},
        {.theme = "system", .desktopDark = false, .expectDark = false},
        {.theme = "Dark", .desktopDark = false, .expectDark = false},
        {.theme = "Dark", .desktopDark = true, .expectDark = true},
    };
    for (const auto& c : cases) {
        Json config = Json::object();
        config["theme"] = c.theme;
        config["accent_color"] = "#112233";
        // Each case starts a fresh state. The desktop setting is changed after start, so getTheme
        // reads it at call time.
        start(config);
        appearance.dark = c.desktopDark;
        const AppTheme theme = state->getTheme();
        EXPECT_EQ(theme.isDark(), c.expectDark) << c.theme << " " << c.desktopDark;
        EXPECT_EQ(theme.accent(), QColor(0x11, 0x22, 0x33));
    }
}

TEST_F(AppStateLifecycle, DisposeLeavesNothingRunning) {
    // The popup lasts 10 seconds, so after the first lookup its hide timer is pending.
    startConnected(Json{{"popup_duration_seconds", 10}});
    knowCaller("111", "First");
    sendCall("111");
    ASSERT_TRUE(waitForLookupEnd());
    ASSERT_TRUE(state->popupTimerPending());

    // A second call whose lookup is still in flight when the state goes away.
    http.hold(contextPath("222"));
    // Six seconds is less than the popup duration, so the first popup's timer is still pending
    // when the second call arrives.
    clock.advance(std::chrono::seconds(6));
    sendCall("222");
    // Two requests mean both lookups reached the server, so the held one is still open during
    // dispose.
    ASSERT_TRUE(http.waitForRequests(2));
    const int before = notified;
    state->dispose();
    EXPECT_EQ(state->connectionStatus(), ConnectionStatus::disconnected);
    EXPECT_EQ(notified, before + 1);  // the disconnection, then no listeners any more
    state.reset();

    http.release(contextPath("222"));
    // The held reply arrives and the clock passes every deadline only after the state is gone;
    // qWait lets Qt deliver those events. No timer remains pending afterwards.
    clock.advance(std::chrono::seconds(60));
    QTest::qWait(100);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

}  // namespace
