#pragma once

#include "app/state/app_state.h"

#include "tests/support/fake_clock.h"
#include "tests/support/fake_desktop_notifications.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// An application state wired to loopback stand-ins of the call-event and context
// servers, with fake facilities and a clock the test drives.
class AppStateFixture : public ::testing::Test {
protected:
    static constexpr const char* kKey = "key-0123456789abcdef";

    // All four connection settings, pointing at the loopback servers.
    Json fullConfig() const {
        return Json{{"threecx_ws_url", ws.url().toString().toStdString()},
                    {"my_extension", "101"},
                    {"api_base_url", http.url().toString().toStdString()},
                    {"api_key", kKey}};
    }

    void writeConfig(const Json& config) {
        putFile(directories.supportPath + "/config.json", QByteArray::fromStdString(config.dump()));
    }

    // Creates the state, counts its notifications and starts it.
    void start(const std::optional<Json>& config) {
        if (config) {
            writeConfig(*config);
        }
        state = std::make_unique<AppState>(
            AppState::Platform{directories, notifications, appearance, clock});
        state->addListener([this] {
            ++notified;
            seenStatuses.append(state->connectionStatus());
        });
        state->onShowWindow = [this] { events.append(QStringLiteral("showWindow")); };
        state->onShowWindowWithFocus = [this] { events.append(QStringLiteral("showWithFocus")); };
        state->initialize();
    }

    // Starts with all settings and waits until the call-event connection is up.
    void startConnected(Json config = Json::object()) {
        Json full = fullConfig();
        full.update(config);
        start(full);
        ASSERT_TRUE(waitUntil([&] { return state->isConnected(); }));
    }

    template <typename Predicate>
    static bool waitUntil(Predicate predicate, int timeoutMs = 5000) {
        return QTest::qWaitFor(predicate, timeoutMs);
    }

    // The path the context client asks for a number with these digits.
    static QByteArray contextPath(const QByteArray& digits) { return "/api/v1/context/" + digits; }

    // Programs the context server to know the caller of `digits` as `customer`.
    void knowCaller(const QByteArray& digits, const QByteArray& customer) {
        http.respond(contextPath(digits), 200, "OK",
                     R"({"success": true, "phone_number": ")" + digits +
                         R"(", "customer": {"name": ")" + customer +
                         R"("}, "orders": [], "calls": [],
                         "stats": {"total_calls": 1, "avg_sentiment": 0.5}})");
    }

    void sendEvent(const Json& event) { ws.sendToLatest(QString::fromStdString(event.dump())); }

    void sendCall(const QString& number, Json extra = Json::object()) {
        Json event{{"type", "incoming_call"}, {"caller_number", number.toStdString()}};
        event.update(extra);
        sendEvent(event);
    }

    // Waits until the popup has settled: nothing loading, a context or an error shown.
    bool waitForLookupEnd() {
        return waitUntil([&] { return state->showPopup() && !state->isLoading(); });
    }

    std::optional<QString> customerShown() const {
        const auto& context = state->currentContext();
        if (!context || !context->customer()) {
            return std::nullopt;
        }
        return context->customer()->name();
    }

    LogCapture log;
    FakeClock clock;
    FakeStandardDirectories directories;
    FakeDesktopNotifications notifications;
    FakePlatformAppearance appearance;
    LoopbackWsServer ws;
    LoopbackHttpServer http;
    std::unique_ptr<AppState> state;
    int notified = 0;
    QList<ConnectionStatus> seenStatuses;
    QStringList events;
};
