#include "host/main_window.h"

#include "host/register_generated_plugins.h"

#include <QCoreApplication>

MainWindow::MainWindow(const QRect& frame, Qt::WindowFlags styleMask, EngineProject project)
    : QMainWindow(nullptr, styleMask), _project(std::move(project)) {
    setGeometry(frame);
}

void MainWindow::awakeFromNib() {
    // Loads the application library; its entry runs once the event loop turns.
    _viewController = new ViewController(_project);
    // A program without its application has nothing to show: end with an error status.
    connect(_viewController, &ViewController::appFailed, this, [] { QCoreApplication::exit(1); });

    // The view must not size the window: the window keeps its own frame, and the
    // application sets size and position itself.
    const QRect frame = geometry();
    setCentralWidget(_viewController);
    setGeometry(frame);

    RegisterGeneratedPlugins(_viewController);
    // Qt's window needs no further completion step of its own here.
}
