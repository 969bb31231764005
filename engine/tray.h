#pragma once

#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

// One entry of the tray's context menu: a labelled entry or a separator.
struct TrayMenuItem {
    QString label;
    bool enabled = true;
    bool isSeparator = false;
    std::function<void()> onClick;

    static TrayMenuItem entry(QString label, std::function<void()> onClick, bool enabled = true) {
        return TrayMenuItem{std::move(label), enabled, false, std::move(onClick)};
    }
    static TrayMenuItem separator() { return TrayMenuItem{QString(), false, true, {}}; }
};

// The application's icon in the system tray with its tooltip and context menu.
// Failures are thrown as std::exception.
class Tray {
public:
    virtual ~Tray();

    // Puts the icon from the image file `iconPath` into the tray (an empty or unreadable
    // path gives a plain placeholder icon). The icon appears once a tray host runs.
    virtual QCoro::Task<> setup(const QString& iconPath, const QString& toolTip,
                                const QString& title) = 0;
    // Whether a tray host runs now to show the icon (a StatusNotifier host or an X11
    // system tray).
    virtual QCoro::Task<bool> isHostRunning() = 0;
    virtual QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) = 0;
    // One handler receives the name of each tray event: "click", "right-click",
    // "double-click" or "middle-click". A new handler replaces the previous one.
    virtual void setEventHandler(std::function<void(const QString& eventName)> handler) = 0;
    virtual QCoro::Task<> popUpContextMenu() = 0;
    virtual QCoro::Task<> setToolTip(const QString& toolTip) = 0;
    // Removes the icon and its menu.
    virtual QCoro::Task<> destroy() = 0;
};
