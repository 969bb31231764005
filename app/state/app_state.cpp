/*
 * Holds the application's state and routes events from the WebSocket call service to the caller
 * popup, notifications, call history and API lookups. initialize loads the configuration and
 * history, notifies listeners, then builds the services; updateConfig saves first and rebuilds
 * them when the new configuration is valid. An incoming call is first admitted by the popup and
 * then announced by window, notification or both. Next it shows any WebSocket preview, is looked
 * up through the API, and is stored in history. Each lookup carries the popup generation it was
 * started for back to CallerPopupState with its result. AliveGuard tokens stop coroutines that
 * outlive dispose from touching the state.
 */
#include "app/state/app_state.h"

#include "app/core/ascii_digits.h"
#include "app/core/detached_task.h"
#include "app/core/json_read.h"
#include "app/core/log.h"
#include "app/core/url_for_log.h"
#include "app/services/config_service.h"
#include "app/services/context_api_service.h"
#include "app/services/notification_service.h"
#include "app/services/threecx_service.h"
#include "app/state/call_history_store.h"
#include "app/state/customer_preview.h"
#include "engine/platform_appearance.h"

#include <exception>
#include <utility>

namespace {

const QString kApiNotConfigured =
    QStringLiteral("API service not configured. Check your config.json.");

// The last nine digits of a number (all of them when there are fewer): a local and an
// international form of one number share them.
QString digitTail(const QString& number) {
    // For example, "+1 555 010 2030" keeps "15550102030" and "555 010 2030" keeps "5550102030".
    // Both end in "550102030", so the two count as one caller.
    const QString digits = keepAsciiDigits(number);
    return digits.size() > 9 ? digits.right(9) : digits;
}

// The text a failure shows in the popup.
QString errorText(const std::exception& error) {
    // API failures carry their own text form; any other exception shows its what() string.
    if (const auto* apiError = dynamic_cast<const ContextApiException*>(&error)) {
        return apiError->toString();
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

AppState::AppState(Platform platform)
    : _clock(platform.clock),
      _appearance(platform.appearance),
      _configService(std::make_unique<ConfigService>(platform.directories)),
      _notificationService(
          std::make_unique<NotificationService>(platform.notifications, platform.clock)),
      _history(std::make_unique<CallHistoryStore>(platform.directories)),
      _popup(platform.clock, [this] { _notifyListeners(); }) {}

// Destroying the history writes the list its last save left waiting.
AppState::~AppState() = default;

const QList<CallHistoryEntry>& AppState::callHistory() const {
    return _history->entries();
}

// ---- Change notification --------------------------------------------------------------

int AppState::addListener(Listener listener) {
    // Ids only grow and are never reused, so removing an old id can never remove a later listener;
    // an unknown id removes nothing.
    const int id = _nextListenerId++;
    _listeners.append({id, std::move(listener)});
    return id;
}

void AppState::removeListener(int id) {
    _listeners.removeIf([id](const auto& entry) { return entry.first == id; });
}

void AppState::_notifyListeners() {
    // A listener may add or remove listeners; this round calls those registered now.
    const auto listeners = _listeners;
    for (const auto& [id, listener] : listeners) {
        listener();
    }
}

// ---- Lifecycle ----------------------------------------------------------------------------

void AppState::initialize() {
    // The configuration is loaded before any service exists, because the services are built from
    // it.
    _config = _configService->load();
    _history->load();

    logLine(QStringLiteral("[AppState] Config loaded:"));
    logLine(QStringLiteral("[AppState]   apiBaseUrl: ") + urlForLog(_config.apiBaseUrl()));
    logLine(QStringLiteral("[AppState]   apiKey: ") +
            (_config.apiKey().isEmpty() ? QStringLiteral("EMPTY") : maskApiKey(_config.apiKey())));
    logLine(QStringLiteral("[AppState]   threecxWsUrl: ") + urlForLog(_config.threecxWsUrl()));
    logLine(QStringLiteral("[AppState]   myExtension: ") + _config.myExtension());
    logLine(QStringLiteral("[AppState]   callHistory: %1 entries").arg(_history->entries().size()));

    // Listeners hear the loaded configuration even when the services below cannot be built.
    _notifyListeners();
    _initializeServices();
}

void AppState::_initializeServices() {
    if (!_config.apiBaseUrl().isEmpty() && !_config.apiKey().isEmpty()) {
        // The previous API service is disposed before its replacement takes its place.
        if (_apiService) {
            _apiService->dispose();
        }
        _apiService =
            std::make_unique<ContextApiService>(_config.apiKey(), _config.apiBaseUrl(), _clock);
        // The owner's callback is read when the cache empties, not when the service is built, so
        // setting it later still works.
        _apiService->setOnCacheEmptied([this] {
            if (onCachedAnswersDropped) {
                onCachedAnswersDropped();
            }
        });
        logLine(QStringLiteral("[AppState] API service initialized"));
    } else {
        logLine(QStringLiteral(
            "[AppState] API service NOT initialized (missing apiBaseUrl or apiKey)"));
    }

    if (!_config.threecxWsUrl().isEmpty() && !_config.myExtension().isEmpty()) {
        if (_threecxService) {
            // Still wired to us: its change to disconnected is mirrored and notified.
            _threecxService->disconnect();
        }
        _threecxService = std::make_unique<ThreeCXService>(
            _config.threecxWsUrl(), _config.myExtension(), _config.apiKey(), _clock);
        // The token stops a call that arrives after dispose from starting a handler.
        _threecxService->onIncomingCall = [this, alive = _alive.token()](const IncomingCall& call) {
            if (alive.alive()) {
                startDetached(_handleIncomingCall(call), QStringLiteral("[AppState]"));
            }
        };
        _threecxService->onCallProcessed = [this](const Json& message) {
            _handleCallProcessed(message);
        };
        _threecxService->onContactUpdated = [this](const QString& number, const QString& name,
                                                   const QString& company) {
            _handleContactUpdated(number, name, company);
        };
        _threecxService->onStatusChanged = [this](ConnectionStatus status) {
            _handleStatusChanged(status);
        };
        // The handlers are all set before connect(), so the service has them for its first event.
        _threecxService->connect();
        logLine(QStringLiteral("[AppState] 3CX service initialized"));
    } else {
        logLine(QStringLiteral(
            "[AppState] 3CX service NOT initialized (missing threecxWsUrl or myExtension)"));
    }
}

void AppState::updateConfig(const AppConfig& config) {
    // Saved first: settings that never reached the file do not take effect.
    _configService->save(config);
    _config = config;
    _notifyListeners();
    // An invalid configuration is still saved and shown, but the running services are kept.
    if (_config.isValid()) {
        _initializeServices();
    }
}

void AppState::reconnect() {
    // An existing service reconnects itself; without one, services are built only from a valid
    // configuration.
    if (_threecxService) {
        _threecxService->reconnect();
    } else if (_config.isValid()) {
        _initializeServices();
    }
}

void AppState::dispose() {
    // Cancelling the dismiss timer first means no popup change fires while the state shuts down.
    _popup.cancelDismissTimer();
    if (_threecxService) {
        _threecxService->disconnect();
    }
    if (_apiService) {
        _apiService->dispose();
    }
    // With the listeners cleared, no later change reaches a screen.
    _listeners.clear();
    // Handlers still waiting see this and leave the state alone.
    _alive.release();
}

void AppState::waitUntilHistorySaved() {
    _history->waitUntilSaved();
}

void AppState::_handleStatusChanged(ConnectionStatus status) {
    _connectionStatus = status;
    _notifyListeners();
}

AppTheme AppState::getTheme() const {
    // Asked on every call, so a screen follows a change of the desktop's appearance.
    const bool platformIsDark = _appearance.isDark();
    bool isDark = platformIsDark;
    // An explicit "dark" or "light" overrides the desktop; any other value, such as an empty one,
    // follows _appearance.
    if (_config.theme() == QLatin1String("dark")) {
        isDark = true;
    } else if (_config.theme() == QLatin1String("light")) {
        isDark = false;
    }
    return AppTheme(isDark, _config.accentColor());
}

// ---- Incoming calls -----------------------------------------------------------------------

QCoro::Task<> AppState::_handleIncomingCall(IncomingCall call) {
    // With auto popup off, a call gets no announcement, lookup or history entry.
    if (!_config.autoPopup()) {
        co_return;
    }

    // A call the popup does not admit is dropped here, before any announcement.
    if (!_popup.admit(call)) {
        co_return;
    }
    // The generation names this opening of the popup; every later preview or lookup result for the
    // call is tagged with it.
    const CallerPopupState::Generation popup = _popup.openForCall(call);

    std::optional<QString> displayName = call.callerName();
    // A "name" in the customer data wins over the caller name the call itself brought.
    if (call.customerData()) {
        if (const std::optional<QString> name = memberAsText(*call.customerData(), "name")) {
            displayName = name;
        }
    }

    const AliveGuard::Token alive = _alive.token();
    co_await _announceCall(call, displayName);
    if (!alive.alive()) {
        co_return;
    }

    // The context this call's history entry keeps: its own preview, then its own lookup.
    std::optional<CallerContext> ownContext;
    if (call.customerData()) {
        logLine(QStringLiteral("[AppState] Using customer data from WebSocket as preview"));
        try {
            // A preview that fails to parse is logged and leaves ownContext empty; the API lookup
            // still runs.
            ownContext = parseWebSocketCustomerData(call.phoneNumber(), *call.customerData());
            _popup.showPreview(popup, *ownContext);
        } catch (const std::exception& error) {
            logLine(QStringLiteral("[AppState] Error parsing WebSocket data: ") +
                    QString::fromUtf8(error.what()));
        }
    }

    std::optional<CallerContext> looked = co_await _fetchContextFromApi(call.phoneNumber(), popup);
    if (!alive.alive()) {
        co_return;
    }
    // An empty lookup keeps the preview, so the history entry still has the WebSocket context.
    if (looked) {
        ownContext = std::move(looked);
    }

    // The call enters the history even when both the preview and the lookup gave nothing.
    _history->add(call, ownContext);

    // The timer starts only if no newer call or stored entry has taken over the popup meanwhile.
    if (_popup.isCurrent(popup)) {
        _popup.startDismissTimer(_config.popupDurationSeconds());
    }
}

QCoro::Task<> AppState::_announceCall(IncomingCall call, std::optional<QString> displayName) {
    const CallAlertMode mode = _config.callAlertMode();
    // Window mode shows the window only: no notification and no click handler.
    if (mode == CallAlertMode::window) {
        if (onShowWindow) {
            onShowWindow();
        }
        co_return;
    }

    const AliveGuard::Token alive = _alive.token();
    bool shown = false;
    try {
        // A thrown error counts as not shown, so notification mode falls back to the window below.
        shown = co_await _notificationService->showIncomingCallNotification(call, displayName);
    } catch (const std::exception& error) {
        // No session bus, for instance: the call goes on without a notification.
        if (alive.alive()) {
            logLine(QStringLiteral("[AppState] Error showing notification: ") +
                    QString::fromUtf8(error.what()));
        }
    }
    if (!alive.alive()) {
        co_return;
    }

    const QString clickLine =
        mode == CallAlertMode::both
            ? QStringLiteral(
                  "[AppState] Notification clicked (both mode)! Calling onShowWindowWithFocus")
            : QStringLiteral("[AppState] Notification clicked! Calling onShowWindowWithFocus");
    // Each call replaces the click handler; the token makes a click after dispose do nothing.
    _notificationService->setOnNotificationClicked([this, alive, clickLine] {
        if (!alive.alive()) {
            return;
        }
        logLine(clickLine);
        if (onShowWindowWithFocus) {
            onShowWindowWithFocus();
        }
    });
    // Notification mode with a failed notification shows the window; "both" always shows it;
    // notification mode with a shown notification does nothing more.
    if (mode == CallAlertMode::notification && !shown) {
        // Without the notification this call would pass unseen: the window announces it.
        logLine(QStringLiteral(
            "[AppState] Notification could not be shown; showing the window instead"));
        if (onShowWindow) {
            onShowWindow();
        }
    } else if (mode == CallAlertMode::both && onShowWindow) {
        onShowWindow();
    }
}

QCoro::Task<std::optional<CallerContext>> AppState::_fetchContextFromApi(
    QString phoneNumber, CallerPopupState::Generation popup) {
    if (!_apiService) {
        logLine(QStringLiteral("[AppState] ERROR: API service not initialized!"));
        logLine(QStringLiteral("[AppState] Config: apiBaseUrl=%1, apiKey=%2")
                    .arg(urlForLog(_config.apiBaseUrl()), _config.apiKey().isEmpty()
                                                              ? QStringLiteral("empty")
                                                              : QStringLiteral("set")));
        // The popup's lookup still ends, with kApiNotConfigured as its failure text.
        _popup.endLookup(popup, std::nullopt, kApiNotConfigured);
        co_return std::nullopt;
    }

    // Automatic lookups log their failures; retries pass false and do not.
    co_return co_await _lookUpContext(phoneNumber, popup, true);
}

QCoro::Task<std::optional<CallerContext>> AppState::_lookUpContext(
    QString phoneNumber, CallerPopupState::Generation popup, bool logFailure) {
    const AliveGuard::Token alive = _alive.token();
    std::optional<CallerContext> result;
    std::optional<QString> failure;
    try {
        result = co_await _apiService->getContext(phoneNumber);
    } catch (const std::exception& error) {
        // The failure text travels with the result to the popup, whether or not it is logged.
        failure = errorText(error);
        if (logFailure && alive.alive()) {
            logLine(QStringLiteral("[AppState] Error fetching context: ") + *failure);
        }
    }
    // After dispose the popup is not touched and the caller gets nothing.
    if (!alive.alive()) {
        co_return std::nullopt;
    }

    // When getContext returns none without throwing, both result and failure are empty.
    _popup.endLookup(popup, result, failure);
    co_return result;
}

QCoro::Task<> AppState::retryFetchContext() {
    // With no call on the popup there is nothing to look up again.
    if (!_popup.call()) {
        co_return;
    }
    // The retry's answer is tagged with the generation restartLookup returns.
    const CallerPopupState::Generation popup = _popup.restartLookup();

    if (!_apiService) {
        _popup.endLookup(popup, std::nullopt, kApiNotConfigured);
        co_return;
    }

    co_await _lookUpContext(_popup.call()->phoneNumber(), popup, false);
}

void AppState::dismissPopup() {
    _popup.dismiss();
}

// ---- Follow-up events -----------------------------------------------------------------------

void AppState::_handleCallProcessed(const Json& message) {
    // A message without "caller_number" yields an empty number and is ignored.
    const QString number = memberAsText(message, "caller_number").value_or(QString());
    if (!_popup.isShown() || !_popup.call() || number.isEmpty()) {
        return;
    }
    // Digit tails are compared, so a local and an international form of the same number match.
    if (digitTail(number) == digitTail(_popup.call()->phoneNumber())) {
        logLine(QStringLiteral(
            "[AppState] Call processed for current popup caller, refreshing context"));
        _refreshPopupContext();
    }
}

void AppState::_handleContactUpdated(const QString& callerNumber, const QString& /*callerName*/,
                                     const QString& /*company*/) {
    // The cache is cleared even with no popup open, so the next lookup of this number asks the
    // server.
    if (_apiService) {
        _apiService->clearCacheForPhone(callerNumber);
    }
    if (!_popup.isShown() || !_popup.call()) {
        return;
    }
    if (digitTail(callerNumber) == digitTail(_popup.call()->phoneNumber())) {
        logLine(QStringLiteral("[AppState] Contact updated for current popup caller, refreshing"));
        _refreshPopupContext();
    }
}

void AppState::_refreshPopupContext() {
    // The event says the server's answer changed: the cached one is stale.
    const QString number = _popup.call()->phoneNumber();
    if (_apiService) {
        _apiService->clearCacheForPhone(number);
    }
    startDetached(
        [](AppState* self, QString phone, CallerPopupState::Generation popup) -> QCoro::Task<> {
            co_await self->_fetchContextFromApi(phone, popup);
        }(this, number, _popup.generation()),
        QStringLiteral("[AppState]"));
}

// ---- Other operations -----------------------------------------------------------------------

void AppState::simulateIncomingCall(const QString& phoneNumber) {
    logLine(QStringLiteral("[AppState] Simulating call from: ") + phoneNumber);
    // A simulated call takes the same path as a real one, stamped with the clock's current time.
    startDetached(_handleIncomingCall(IncomingCall(phoneNumber, DateTime::now(_clock))),
                  QStringLiteral("[AppState]"));
}

QCoro::Task<std::optional<Json>> AppState::quickAddName(QString phoneNumber, QString name,
                                                        QString company) {
    if (!_apiService) {
        co_return std::nullopt;
    }
    const AliveGuard::Token alive = _alive.token();
    try {
        Json reply = co_await _apiService->quickAddContact(phoneNumber, name, company);
        if (!alive.alive()) {
            co_return std::nullopt;
        }
        // Only a JSON boolean true counts; a string "true" or the number 1 reads as false.
        const auto isTrue = [&reply](const char* key) {
            const auto it = reply.find(key);
            return it != reply.end() && it->is_boolean() && it->get<bool>();
        };
        // The popup is refreshed only for a successful, unprotected add while it still shows this
        // exact number, compared as a string, not by digit tail.
        if (reply.is_object() && isTrue("success") && !isTrue("crm_protected") &&
            _popup.isShown() && _popup.call() && _popup.call()->phoneNumber() == phoneNumber) {
            co_await _fetchContextFromApi(phoneNumber, _popup.generation());
        }
        // The reply is returned whatever it says; the caller reads success from it.
        co_return reply;
    } catch (const std::exception& error) {
        if (alive.alive()) {
            logLine(QStringLiteral("[AppState] quickAddName error: ") + errorText(error));
        }
    }
    // None means no API service, a failed request, or a state disposed while waiting.
    co_return std::nullopt;
}

void AppState::showHistoryEntry(const CallHistoryEntry& entry) {
    // Read everything first, so that a stored object that cannot be read leaves no
    // half-changed popup behind.
    QList<Order> orders;
    try {
        orders = entry.orders();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AppState] Error reading stored orders: ") +
                QString::fromUtf8(error.what()));
    }
    QList<CallSummary> calls;
    try {
        calls = entry.calls();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[AppState] Error reading stored calls: ") +
                QString::fromUtf8(error.what()));
    }
    // Stats come from whichever calls could be read: calls that cannot be read give an empty list
    // and empty stats.
    const CallStats stats = CallStats::ofCalls(calls);

    // The stored entry opens through openStored, not openForCall.
    _popup.openStored(IncomingCall(entry.phoneNumber(), entry.timestamp(), entry.callerName()),
                      CallerContext(entry.phoneNumber(), entry.customer(), std::move(orders),
                                    std::move(calls), stats));
}
