#include "tests/support/fake_tray.h"

#include <stdexcept>

// Records the icon, tooltip and title. The tooltip is also appended to toolTips, so the history
// starts with the set-up's one.
QCoro::Task<> FakeTray::setup(const QString& icon, const QString& tip, const QString& text) {
    if (failSetupWith) {
        throw std::runtime_error(failSetupWith->toStdString());
    }
    isSetUp = true;
    iconPath = icon;
    title = text;
    toolTip = tip;
    toolTips.append(tip);
    co_return;
}

QCoro::Task<bool> FakeTray::isHostRunning() {
    co_return hostRunning;
}

// On failure the previous menu stays.
QCoro::Task<> FakeTray::setContextMenu(QList<TrayMenuItem> items) {
    if (failMenuWith) {
        throw std::runtime_error(failMenuWith->toStdString());
    }
    menu = std::move(items);
    co_return;
}

void FakeTray::setEventHandler(std::function<void(const QString& eventName)> handler) {
    _handler = std::move(handler);
}

// Counts only; no menu is shown.
QCoro::Task<> FakeTray::popUpContextMenu() {
    ++popUps;
    co_return;
}

QCoro::Task<> FakeTray::setToolTip(const QString& tip) {
    toolTip = tip;
    toolTips.append(tip);
    co_return;
}

// Marks the tray as no longer set up; the menu and handler stay.
QCoro::Task<> FakeTray::destroy() {
    ++destroys;
    isSetUp = false;
    co_return;
}

void FakeTray::sendEvent(const QString& eventName) {
    if (_handler) {
        _handler(eventName);
    }
}

// The first entry that is not a separator and has the label wins. It counts as found even when it
// is disabled or has no onClick, in which case nothing runs.
bool FakeTray::choose(const QString& label) {
    for (const TrayMenuItem& item : menu) {
        if (!item.isSeparator && item.label == label) {
            if (item.enabled && item.onClick) {
                item.onClick();
            }
            return true;
        }
    }
    return false;
}
