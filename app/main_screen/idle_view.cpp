#include "app/main_screen/idle_view.h"

#include "app/main_screen/layout_helpers.h"
#include "app/main_screen/window_header.h"
#include "app/widgets/accessible_name.h"
#include "app/widgets/avatar.h"
#include "app/widgets/material_icon.h"
#include "app/widgets/rounded_box.h"
#include "app/widgets/tap_area.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kAvatarSize = 44;
// The longest wait set for a time to change. The event loop's timers do not count the time
// a machine sleeps, so a wait set before a suspend ends that much late: an hour at most
// keeps a day-old row from telling a stale day for long after a resume. It also keeps a
// call stamped far ahead of the clock (the clock set back since), which reads "Just now"
// until then, within what a timer's int of milliseconds holds. An early wake-up finds
// nothing changed and sets the timer again.
constexpr std::chrono::hours kLongestTimesWait{1};

QString rowAccessibleName(const HistoryRowView& row) {
    return row.name + QStringLiteral(", ") + row.phone + QStringLiteral(", ") + row.timeAgo;
}

// Whether the rows tell the same calls the same way, if perhaps with other times.
bool differOnlyInTimes(const QList<HistoryRowView>& shown, const QList<HistoryRowView>& rows) {
    if (shown.size() != rows.size()) {
        return false;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        HistoryRowView retimed = shown[i];
        retimed.timeAgo = rows[i].timeAgo;
        if (retimed != rows[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

IdleView::IdleView(Clock& clock, QWidget* parent) : QWidget(parent), _clock(clock) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new WindowHeader(4, _buildStatusGroup(), this);
    _header->setObjectName(QStringLiteral("idleHeader"));
    _header->onDragStarted = callingWhenSet(onDragStarted);
    _header->addButton(QStringLiteral("minimizeButton"), MaterialIcons::remove,
                       QStringLiteral("Minimize"), callingWhenSet(onMinimize));
    _header->addButton(QStringLiteral("closeToTrayButton"), MaterialIcons::close,
                       QStringLiteral("Close to tray"), callingWhenSet(onCloseToTray));
    column->addWidget(_header);

    auto* body = new QWidget(this);
    _body = new QStackedLayout(body);
    _body->addWidget(_buildWaiting());

    _list = verticalScrollArea(0, 8, &_rows);
    _list->setObjectName(QStringLiteral("historyList"));
    _rows->addStretch(1);
    _body->addWidget(_list);
    column->addWidget(body, 1);
}

QWidget* IdleView::_buildStatusGroup() {
    auto* centre = new QWidget;
    auto* centring = new QHBoxLayout(centre);
    centring->setContentsMargins(0, 0, 0, 0);
    _statusGroup = new TapArea(Qt::gray, 8, centre);
    _statusGroup->setObjectName(QStringLiteral("statusGroup"));
    connect(_statusGroup, &TapArea::clicked, this, [this] {
        if (_canReconnect && onReconnect)
            onReconnect();
    });
    auto* row = new QHBoxLayout(_statusGroup);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _statusDot = new RoundedBox(Qt::transparent, std::nullopt, 4, _statusGroup);
    _statusDot->setFixedSize(8, 8);
    _statusDot->setObjectName(QStringLiteral("statusDot"));
    row->addWidget(_statusDot);
    row->addSpacing(8);
    _statusText = new TextLabel(QString(), TextStyle{}, _statusGroup);
    _statusText->setObjectName(QStringLiteral("statusText"));
    row->addWidget(_statusText);
    _refreshIcon = new MaterialIcon(MaterialIcons::refresh, 14, Qt::gray,
                                    MaterialIcon::Mirroring::never, _statusGroup);
    _refreshIcon->setObjectName(QStringLiteral("refreshIcon"));
    row->addSpacing(6);
    row->addWidget(_refreshIcon);
    centring->addStretch(1);
    centring->addWidget(_statusGroup);
    centring->addStretch(1);
    return centre;
}

QWidget* IdleView::_buildWaiting() {
    _waiting = new QWidget;
    _waiting->setObjectName(QStringLiteral("waitingForCalls"));
    auto* column = new QVBoxLayout(_waiting);
    column->setSpacing(0);
    column->addStretch(1);
    _waitingIcon = new MaterialIcon(MaterialIcons::phone, 48, Qt::gray,
                                    MaterialIcon::Mirroring::never, _waiting);
    column->addWidget(_waitingIcon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    _waitingTitle = new TextLabel(QStringLiteral("Waiting for calls..."), TextStyle{}, _waiting);
    column->addWidget(_waitingTitle, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    _waitingHint =
        new TextLabel(QStringLiteral("Call history will appear here"), TextStyle{}, _waiting);
    column->addWidget(_waitingHint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return _waiting;
}

void IdleView::present(const StatusView& status, const QList<CallHistoryEntry>& history,
                       const AppTheme& theme) {
    _header->applyTheme(theme);
    _presentStatus(status, theme);
    _presentHistory(history, _rowViewsOf(history), theme);
    if (_onScreen) {
        // Other rows may change sooner: a new call reads "Just now" for one minute only.
        _scheduleTimesRefresh();
    }
}

QList<HistoryRowView> IdleView::_rowViewsOf(const QList<CallHistoryEntry>& history) const {
    QList<HistoryRowView> rows;
    rows.reserve(history.size());
    for (const CallHistoryEntry& entry : history) {
        rows.append(historyRowViewOf(entry, _clock));
    }
    return rows;
}

void IdleView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _onScreen = true;
    // The times may have stood still for hours while the window was hidden: tell them
    // before the rows are painted.
    _refreshTimes();
}

void IdleView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Nobody sees the times now; the program sleeps until the view is back.
    _onScreen = false;
    _timesRefresh.reset();
}

void IdleView::_refreshTimes() {
    if (_shown) {
        _presentTimes(_rowViewsOf(_shown->history));
    }
    _scheduleTimesRefresh();
}

void IdleView::_scheduleTimesRefresh() {
    _timesRefresh.reset();
    if (!_shown) {
        return;
    }
    std::optional<std::chrono::microseconds> soonest;
    for (const CallHistoryEntry& entry : _shown->history) {
        const std::optional<std::chrono::microseconds> until = entry.untilTimeAgoChanges(_clock);
        if (until && (!soonest || *until < *soonest)) {
            soonest = until;
        }
    }
    if (!soonest) {
        return;
    }
    // Rounded up, so that the timer never fires before the text has changed.
    const auto wait = std::min(std::chrono::ceil<std::chrono::milliseconds>(*soonest),
                               std::chrono::milliseconds(kLongestTimesWait));
    _timesRefresh = _clock.startTimer(wait, false, [this] { _refreshTimes(); });
}

void IdleView::_presentTimes(const QList<HistoryRowView>& rows) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].timeAgo != _shown->rows[i].timeAgo) {
            _shownRows[i].time->setText(rows[i].timeAgo);
            _shownRows[i].item->setAccessibleName(rowAccessibleName(rows[i]));
        }
    }
    _shown->rows = rows;
}

void IdleView::_presentStatus(const StatusView& status, const AppTheme& theme) {
    _canReconnect = status.canReconnect;
    _statusDot->setFill(status.dotColor);
    _statusText->setText(status.text);
    _statusText->setTextStyle(restyled(theme.bodyText(), 15, 600));
    _refreshIcon->setColor(theme.textTertiary());
    _refreshIcon->setVisible(status.canReconnect);
    // While connected a press on the status belongs to the header, which drags the window.
    _statusGroup->setAttribute(Qt::WA_TransparentForMouseEvents, !status.canReconnect);
    _statusGroup->setCursor(status.canReconnect ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _statusGroup->setFocusPolicy(status.canReconnect ? Qt::StrongFocus : Qt::NoFocus);
    if (status.canReconnect) {
        setToolTipAndName(_statusGroup, status.text + QStringLiteral(", click to reconnect"));
    } else {
        _statusGroup->setToolTip(QString());
        _statusGroup->setAccessibleName(status.text);
    }
}

void IdleView::_presentHistory(const QList<CallHistoryEntry>& history,
                               const QList<HistoryRowView>& rows, const AppTheme& theme) {
    _waitingIcon->setColor(theme.textTertiary());
    _waitingTitle->setTextStyle(theme.secondaryText());
    _waitingHint->setTextStyle(restyled(theme.tertiaryText(), 12));
    _body->setCurrentWidget(history.isEmpty() ? _waiting : static_cast<QWidget*>(_list));

    Shown shown{history, rows, theme.isDark(), theme.accent()};
    if (_shown && _shown->history == shown.history && differOnlyInTimes(_shown->rows, rows) &&
        _shown->isDark == shown.isDark && _shown->accent == shown.accent) {
        _presentTimes(rows);
        return;
    }
    // Rebuilt without painting in between, and back at the same place of the list.
    const int scrolled = _list->verticalScrollBar()->value();
    _list->setUpdatesEnabled(false);
    while (_rows->count() > 1) {
        QLayoutItem* item = _rows->takeAt(0);
        discardLater(item->widget());
        delete item;
    }
    _shownRows.clear();
    for (qsizetype i = 0; i < history.size(); ++i) {
        const HistoryRow row = _buildHistoryItem(history[i], rows[i], theme);
        _rows->insertWidget(static_cast<int>(i), row.item);
        // Shown now rather than at the next turn of the event loop, so that the list has
        // its new height before the scroll position is put back.
        row.item->show();
        _shownRows.append(row);
    }
    fitScrollContent(_list);
    _list->verticalScrollBar()->setValue(scrolled);
    _list->setUpdatesEnabled(true);
    _shown = std::move(shown);
}

IdleView::HistoryRow IdleView::_buildHistoryItem(const CallHistoryEntry& entry,
                                                 const HistoryRowView& row, const AppTheme& theme) {
    auto* item = new TapArea(theme.textPrimary(), 0);
    item->setObjectName(QStringLiteral("historyRow"));
    item->setCursor(Qt::PointingHandCursor);
    item->setAccessibleName(rowAccessibleName(row));
    connect(item, &TapArea::clicked, this, [this, entry] {
        if (onHistoryEntry)
            onHistoryEntry(entry);
    });
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(0);

    auto* avatar = new Avatar(kAvatarSize, kAvatarSize / 2.0, item);
    avatar->setObjectName(QStringLiteral("historyAvatar"));
    if (row.initial) {
        avatar->showInitial(*row.initial, theme.avatar(), restyled(theme.bodyText(), 18, 600).font,
                            AppTheme::onColor());
    } else {
        avatar->showIcon(MaterialIcons::personOutline, 22, theme.textTertiary(), theme.surface(),
                         theme.border());
    }
    layout->addWidget(avatar);
    layout->addSpacing(12);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = new TextLabel(row.name, restyled(theme.bodyText(), 15, 500), item);
    name->setObjectName(QStringLiteral("historyName"));
    names->addWidget(name);
    names->addSpacing(2);
    auto* phone = new TextLabel(row.phone, theme.tertiaryText(), item);
    phone->setObjectName(QStringLiteral("historyPhone"));
    names->addWidget(phone);
    layout->addLayout(names, 1);

    auto* times = new QVBoxLayout;
    times->setSpacing(0);
    auto* time = new TextLabel(row.timeAgo, restyled(theme.tertiaryText(), 12), item);
    time->setObjectName(QStringLiteral("historyTime"));
    times->addWidget(time, 0, Qt::AlignRight);
    times->addSpacing(4);
    times->addWidget(new MaterialIcon(MaterialIcons::chevronRight, 18, theme.textTertiary(),
                                      MaterialIcon::Mirroring::inRightToLeft, item),
                     0, Qt::AlignRight);
    layout->addLayout(times);
    return {item, time};
}
