#include "plugins/tray_plugin.h"

#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace {

// Shown when the icon file is missing or unreadable, so that the tray entry stays usable.
QIcon placeholderIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFF00B8D4));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(pixmap);
}

// A PNG file is read as PNG straight away. Left to QIcon to find out what the file holds,
// Qt asks every installed image plug-in to look at it first, and each one it asks stays
// loaded for the rest of the run (the JPEG one with its library). Other files go that way.
QIcon iconFromFile(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) {
            return QIcon(QPixmap::fromImage(image));
        }
    }
    return QIcon(path);
}

QString eventName(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return QStringLiteral("click");
        case QSystemTrayIcon::Context:
            return QStringLiteral("right-click");
        case QSystemTrayIcon::DoubleClick:
            return QStringLiteral("double-click");
        case QSystemTrayIcon::MiddleClick:
            return QStringLiteral("middle-click");
        case QSystemTrayIcon::Unknown:
            break;
    }
    return QString();
}

}  // namespace

TrayPlugin::TrayPlugin() = default;

TrayPlugin::~TrayPlugin() {
    // The icon refers to the menu; let it go first.
    _icon.reset();
}

void TrayPlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<Tray>(std::make_shared<TrayPlugin>());
}

QCoro::Task<> TrayPlugin::setup(const QString& iconPath, const QString& toolTip,
                                const QString& title) {
    // The title is what macOS shows beside the icon; Linux trays show no text.
    Q_UNUSED(title);
    if (!_icon) {
        _icon = std::make_unique<QSystemTrayIcon>();
        connect(_icon.get(), &QSystemTrayIcon::activated, this, &TrayPlugin::_onActivated);
        if (_menu) {
            _icon->setContextMenu(_menu.get());
        }
    }
    QIcon icon = iconFromFile(iconPath);
    if (iconPath.isEmpty() || icon.availableSizes().isEmpty()) {
        icon = placeholderIcon();
    }
    _icon->setIcon(icon);
    _icon->setToolTip(toolTip);
    _icon->show();
    co_return;
}

QCoro::Task<bool> TrayPlugin::isHostRunning() {
    // Qt looks for a StatusNotifier host once per process and for an X11 system tray each
    // time; the icon itself keeps watching for a system tray that starts later.
    co_return QSystemTrayIcon::isSystemTrayAvailable();
}

QCoro::Task<> TrayPlugin::setContextMenu(QList<TrayMenuItem> items) {
    auto menu = std::make_unique<QMenu>();
    for (TrayMenuItem& item : items) {
        if (item.isSeparator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        action->setEnabled(item.enabled);
        if (item.onClick) {
            connect(action, &QAction::triggered, this,
                    [onClick = std::move(item.onClick)] { onClick(); });
        }
    }
    if (_icon) {
        _icon->setContextMenu(menu.get());
    }
    _menu = std::move(menu);
    co_return;
}

void TrayPlugin::setEventHandler(std::function<void(const QString& eventName)> handler) {
    _eventHandler = std::move(handler);
}

void TrayPlugin::_onActivated(QSystemTrayIcon::ActivationReason reason) {
    const QString name = eventName(reason);
    if (!name.isEmpty() && _eventHandler) {
        _eventHandler(name);
    }
}

QCoro::Task<> TrayPlugin::popUpContextMenu() {
    // On an XEmbed tray Qt opens the attached menu on a right click by itself, before the
    // "right-click" event arrives; a second pop-up would only move it.
    if (_menu && !_menu->isVisible()) {
        _menu->popup(QCursor::pos());
    }
    co_return;
}

QCoro::Task<> TrayPlugin::setToolTip(const QString& toolTip) {
    if (_icon) {
        _icon->setToolTip(toolTip);
    }
    co_return;
}

QCoro::Task<> TrayPlugin::destroy() {
    _icon.reset();
    _menu.reset();
    co_return;
}
