#pragma once

#include "engine/tray.h"

#include <QStringList>

#include <optional>

// A tray that records what it is given. Tests click the icon and the menu entries.
class FakeTray final : public Tray {
public:
    QCoro::Task<> setup(const QString& iconPath, const QString& toolTip,
                        const QString& title) override;
    QCoro::Task<bool> isHostRunning() override;
    QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) override;
    void setEventHandler(std::function<void(const QString& eventName)> handler) override;
    QCoro::Task<> popUpContextMenu() override;
    QCoro::Task<> setToolTip(const QString& toolTip) override;
    QCoro::Task<> destroy() override;

    bool isSetUp = false;
    // What isHostRunning() answers: whether the desktop has a tray to show the icon.
    bool hostRunning = true;
    QString iconPath;
    QString title;
    QString toolTip;
    // Every tooltip set, in order, the one of the set-up included.
    QStringList toolTips;
    QList<TrayMenuItem> menu;
    int popUps = 0;
    int destroys = 0;
    bool hasEventHandler() const { return static_cast<bool>(_handler); }

    // While set, setup() (or setContextMenu()) throws std::runtime_error with this text.
    std::optional<QString> failSetupWith;
    std::optional<QString> failMenuWith;

    // The user's side: a tray event by name ("click", "right-click"), or a menu entry by
    // its label. Returns false when there is no such entry.
    void sendEvent(const QString& eventName);
    bool choose(const QString& label);

private:
    std::function<void(const QString&)> _handler;
};
