#pragma once

#include "app/core/alive_guard.h"
#include "app/core/clock.h"
#include "app/core/json.h"
#include "app/models/app_config.h"
#include "app/models/call_history_entry.h"
#include "app/models/caller_context.h"
#include "app/models/incoming_call.h"
#include "app/services/connection_status.h"
#include "app/state/caller_popup_state.h"
#include "app/theme/app_theme.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class CallHistoryStore;
class ConfigService;
class ContextApiService;
class DesktopNotifications;
class NotificationService;
class PlatformAppearance;
class StandardDirectories;
class ThreeCXService;

// The one observable state of the application: it owns the configuration, the service
// clients and the call history, mirrors the connection status, and turns call events into
// the popup's content. Screens read it and learn of every change through its listeners;
// it never moves the window itself but asks the shell through two callbacks.
class AppState {
public:
    // The platform facilities the state needs, and the clock it reads.
    struct Platform {
        StandardDirectories& directories;
        DesktopNotifications& notifications;
        PlatformAppearance& appearance;
        Clock& clock = Clock::system();
    };

    explicit AppState(Platform platform);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // ---- Change notification: listeners run synchronously, in registration order.
    using Listener = std::function<void()>;
    int addListener(Listener listener);
    void removeListener(int id);

    // ---- Lifecycle
    // Loads the configuration and the history, then creates and starts the clients whose
    // settings are present.
    void initialize();
    // Saves the configuration and adopts it; a valid one replaces both clients. Throws
    // when the save fails, and then keeps the old configuration.
    void updateConfig(const AppConfig& config);
    // Reconnects the call-event client, or creates the clients when there is none yet.
    void reconnect();
    // Releases timers and clients and drops the listeners; the state is not used after.
    // Waits for nothing: the history's last save is finished by the destructor.
    void dispose();
    // Waits until the history file holds the last call, for Quit, which ends the process
    // without destroying anything. Waits for the disk.
    void waitUntilHistorySaved();

    AppTheme getTheme() const;
    bool isConnected() const { return _connectionStatus == ConnectionStatus::connected; }

    // ---- Popup and calls
    void simulateIncomingCall(const QString& phoneNumber);
    void dismissPopup();
    QCoro::Task<> retryFetchContext();
    // Returns the server's reply, or none when there is no context client or it failed.
    QCoro::Task<std::optional<Json>> quickAddName(QString phoneNumber, QString name,
                                                  QString company);
    void showHistoryEntry(const CallHistoryEntry& entry);

    // ---- What the screens read
    const std::optional<IncomingCall>& currentCall() const { return _popup.call(); }
    const std::optional<CallerContext>& currentContext() const { return _popup.context(); }
    bool isLoading() const { return _popup.isLoading(); }
    const std::optional<QString>& errorMessage() const { return _popup.errorMessage(); }
    ConnectionStatus connectionStatus() const { return _connectionStatus; }
    const AppConfig& config() const { return _config; }
    bool showPopup() const { return _popup.isShown(); }
    const QList<CallHistoryEntry>& callHistory() const;

    // Set by the shell: slide the window in without, or with, taking focus.
    std::function<void()> onShowWindow;
    std::function<void()> onShowWindowWithFocus;
    // Set by the shell: the lookups' cached answers are all gone, and with them the memory
    // a busy spell's callers took.
    std::function<void()> onCachedAnswersDropped;

    // The current clients, for the shell's wiring and for tests; none until created.
    ThreeCXService* threecxService() const { return _threecxService.get(); }
    ContextApiService* apiService() const { return _apiService.get(); }
    // Whether the auto-dismiss timer is pending.
    bool popupTimerPending() const { return _popup.dismissTimerPending(); }

private:
    void _notifyListeners();
    void _initializeServices();
    void _handleStatusChanged(ConnectionStatus status);

    QCoro::Task<> _handleIncomingCall(IncomingCall call);
    QCoro::Task<> _announceCall(IncomingCall call, std::optional<QString> displayName);
    // Looks the number up for the popup opened as `popup`; returns the context it got.
    QCoro::Task<std::optional<CallerContext>> _fetchContextFromApi(
        QString phoneNumber, CallerPopupState::Generation popup);
    // The lookup itself, shared by the first lookup and Retry (which logs no failure):
    // the context or the error text go to the popup while it is still `popup`.
    QCoro::Task<std::optional<CallerContext>> _lookUpContext(QString phoneNumber,
                                                             CallerPopupState::Generation popup,
                                                             bool logFailure);
    void _handleCallProcessed(const Json& message);
    void _handleContactUpdated(const QString& callerNumber, const QString& callerName,
                               const QString& company);
    void _refreshPopupContext();

    Clock& _clock;
    PlatformAppearance& _appearance;
    std::unique_ptr<ConfigService> _configService;
    std::unique_ptr<ContextApiService> _apiService;
    std::unique_ptr<ThreeCXService> _threecxService;
    std::unique_ptr<NotificationService> _notificationService;
    std::unique_ptr<CallHistoryStore> _history;

    CallerPopupState _popup;
    ConnectionStatus _connectionStatus = ConnectionStatus::disconnected;
    AppConfig _config;

    QList<std::pair<int, Listener>> _listeners;
    int _nextListenerId = 0;

    // Running handlers stop once the state is disposed or gone.
    AliveGuard _alive;
};
