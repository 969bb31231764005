#pragma once

#include "app/core/alive_guard.h"
#include "app/core/clock.h"
#include "app/core/date_time.h"
#include "app/models/call_summary.h"
#include "app/models/order.h"
#include "app/theme/app_theme.h"

#include <QString>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

class AppState;
class CallerPopup;
class IdleView;
class PlatformAppearance;
class QStackedLayout;
class UrlOpener;
class WindowControl;

// The main window's content: it reads the application state and shows the idle view or
// the caller popup. One class, split by concern over the files of this folder; the two
// views and the add-name dialog are widgets of their own that it builds and wires.
//
// It follows the state at every notification, and the desktop's appearance at every
// change, showing the values of that moment in place (see screen_views.h).
class MainScreen : public QWidget {
    Q_OBJECT
public:
    // What the screen uses besides the state: the platform facilities it calls directly,
    // and the clock that tells how old a card's date and a history entry are. The window
    // control and the appearance outlive the screen.
    struct Platform {
        std::shared_ptr<UrlOpener> urlOpener;
        WindowControl& window;
        PlatformAppearance& appearance;
        Clock& clock = Clock::system();
    };

    MainScreen(AppState& state, Platform platform, QWidget* parent = nullptr);
    ~MainScreen() override;

    // ---- The popup's cards (cards.cpp). They read nothing of the screen but what they
    // are given, and keep nothing between builds; public so that tests build single cards.

    // An order: number and status, the first two items, the date and the total. When the
    // order has a link, the whole card opens it.
    QWidget* _buildOrderCard(const Order& order, const AppTheme& theme) const;
    // An earlier call: its sentiment, summary and meta line.
    QWidget* _buildCallCard(const CallSummary& call, const AppTheme& theme) const;
    // See CardTexts, with the clock's current time.
    QString _formatCallMeta(const CallSummary& call) const;
    QString _formatDate(const DateTime& date) const;
    // Opens a link in the desktop's default handler when the URL opener takes it; a link
    // that does not parse is logged and left. It runs on after the screen has gone, and
    // its users start it without waiting.
    QCoro::Task<> _openUrl(QString url);

private:
    // ---- Following the state (main_screen.cpp)

    // Shows the state as it is now: the popup while it shows a call, else the idle view.
    void _build();
    IdleView* _buildIdle();
    CallerPopup* _buildPopup();
    // Opens the add-name dialog over the window of `from` for `phoneNumber`; a save sends
    // the quick add through the state without waiting for it.
    void _showAddNameDialog(QWidget* from, AppState& state, const QString& phoneNumber);

    AppState& _state;
    std::shared_ptr<UrlOpener> _urlOpener;
    WindowControl& _window;
    Clock& _clock;
    int _listenerId = -1;
    QStackedLayout* _pages = nullptr;
    IdleView* _idle = nullptr;
    CallerPopup* _popup = nullptr;
    // What others still hold of the screen (the state's listeners) finds it gone.
    AliveGuard _alive;
};
