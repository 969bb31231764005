// The desktop host: opens the main window, starts the engine with the application
// library in it and keeps running in the tray after the window closes.
#include "engine/engine_log.h"
#include "host/app_delegate.h"
#include "host/display_check.h"
#include "host/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const QString problem = x11DisplayProblem(); !problem.isEmpty()) {
        engineLog(QStringLiteral("[App] Cannot start: ") + problem);
        return 1;
    }
    // Placing the window and the global hotkey need X11: under Wayland run through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tesmarin"));
    // With the application name, the program's id: com.tesmarin.Brevlok.
    QApplication::setOrganizationDomain(QStringLiteral("tesmarin.com"));
    QApplication::setApplicationName(QStringLiteral("Brevlok"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tesmarin Brevlok"));

    AppDelegate delegate;
    delegate.attach(application);

    MainWindow window(QRect(100, 100, 380, 640), Qt::Window);
    window.setWindowTitle(QStringLiteral("Tesmarin Brevlok"));
    window.awakeFromNib();

    return application.exec();
}
