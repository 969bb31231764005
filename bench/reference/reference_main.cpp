// The bare Qt program the benchmarks hold the caller-context popup against: a tray icon
// with a menu and a hidden 380 x 640 window, nothing else. Whatever the popup costs
// beyond this is its own.

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QWidget window;
    window.resize(380, 640);

    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter(&pixmap).fillRect(4, 4, 14, 14, QColor(0x00, 0xD9, 0xFF));

    QMenu menu;
    QObject::connect(menu.addAction(QStringLiteral("Show Window")), &QAction::triggered, &window,
                     &QWidget::show);
    QObject::connect(menu.addAction(QStringLiteral("Quit")), &QAction::triggered, &app,
                     &QApplication::quit);

    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("Reference"));
    tray.show();
    return app.exec();
}
