#pragma once

#include "app/main_screen/screen_views.h"
#include "app/theme/app_theme.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class MaterialIcon;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class RoundedBox;
class TapArea;
class TextLabel;
class WindowHeader;

// The main screen while no call is shown: the connection status (a click reconnects while
// not connected), the window buttons, and the remembered calls, any of which a click
// shows again. Built once; present() shows the values of one notification in place and
// rebuilds the history rows only when they changed, so the list keeps its scroll position.
// How long ago each call was is told anew whenever the view comes on screen and, while it
// stays there, at the moment any row's text changes: one timer on `clock`, set for the
// earliest such moment again after each telling and whenever other rows are shown. Rows
// that tell a date need none; off screen the view sets no timer at all.
class IdleView : public QWidget {
    Q_OBJECT
public:
    explicit IdleView(Clock& clock, QWidget* parent = nullptr);

    void present(const StatusView& status, const QList<CallHistoryEntry>& history,
                 const AppTheme& theme);

    std::function<void()> onReconnect;
    std::function<void()> onMinimize;
    std::function<void()> onCloseToTray;
    std::function<void()> onDragStarted;
    std::function<void(const CallHistoryEntry&)> onHistoryEntry;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A history row, and its label that tells how long ago the call was.
    struct HistoryRow {
        QWidget* item;
        TextLabel* time;
    };

    QWidget* _buildStatusGroup();
    QWidget* _buildWaiting();
    HistoryRow _buildHistoryItem(const CallHistoryEntry& entry, const HistoryRowView& row,
                                 const AppTheme& theme);
    void _presentStatus(const StatusView& status, const AppTheme& theme);
    void _presentHistory(const QList<CallHistoryEntry>& history, const QList<HistoryRowView>& rows,
                         const AppTheme& theme);
    QList<HistoryRowView> _rowViewsOf(const QList<CallHistoryEntry>& history) const;
    // Puts the times of `rows`, which differ from the shown ones in nothing else, on the
    // rows in place.
    void _presentTimes(const QList<HistoryRowView>& rows);
    void _refreshTimes();
    // Sets the timer for the next change of a shown time, or none when no time will change.
    void _scheduleTimesRefresh();

    Clock& _clock;
    bool _onScreen = false;
    std::unique_ptr<Timer> _timesRefresh;

    WindowHeader* _header = nullptr;
    TapArea* _statusGroup = nullptr;
    RoundedBox* _statusDot = nullptr;
    TextLabel* _statusText = nullptr;
    MaterialIcon* _refreshIcon = nullptr;
    bool _canReconnect = false;

    QStackedLayout* _body = nullptr;
    QWidget* _waiting = nullptr;
    MaterialIcon* _waitingIcon = nullptr;
    TextLabel* _waitingTitle = nullptr;
    TextLabel* _waitingHint = nullptr;
    QScrollArea* _list = nullptr;
    QVBoxLayout* _rows = nullptr;

    // What the rows show now, to rebuild them only on a change.
    struct Shown {
        QList<CallHistoryEntry> history;
        QList<HistoryRowView> rows;
        bool isDark;
        QColor accent;
    };
    std::optional<Shown> _shown;
    // The widgets of the rows shown, in the order of _shown's.
    QList<HistoryRow> _shownRows;
};
