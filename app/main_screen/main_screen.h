#pragma once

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
class UrlOpener;

// The main window's content: it reads the application state and shows the idle view or
// the caller popup. One class, split by concern over the files of this folder.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    // What the screen uses besides the state: the platform facilities it calls directly,
    // and the clock that tells how old a card's date is.
    struct Platform {
        std::shared_ptr<UrlOpener> urlOpener;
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
    AppState& _state;
    std::shared_ptr<UrlOpener> _urlOpener;
    Clock& _clock;
};
