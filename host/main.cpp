// The desktop host: opens the main window, starts the engine with the application
// library in it and keeps running in the tray after the window closes.
#include "engine/engine_log.h"
#include "host/app_delegate.h"
#include "host/display_check.h"
#include "host/main_window.h"
#include "host/platform_choice.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Qt reads the platform as the application object is made, and aborts when it is missing.
    const PlatformChoice choice = choosePlatform(qgetenv("QT_QPA_PLATFORM"), x11DisplayProblem);
    if (!choice.line.isEmpty()) {
        engineLog(choice.line);
    }
    if (!choice.starts) {
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", choice.platform);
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
