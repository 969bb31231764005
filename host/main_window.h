#pragma once

#include "engine/view_controller.h"

#include <QMainWindow>

// The program's one window: it hosts the engine's view, in which the application draws.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `frame` is the window's initial frame; `styleMask` its window flags. The window is
    // not shown: the application shows it, or keeps it in the tray.
    MainWindow(const QRect& frame, Qt::WindowFlags styleMask,
               EngineProject project = EngineProject::defaultProject());

    // Completes the window once it exists: starts the engine in it and registers the
    // platform plug-ins, which the application finds when the engine runs it from the
    // event loop.
    void awakeFromNib();

    ViewController* viewController() const { return _viewController; }

private:
    EngineProject _project;
    ViewController* _viewController = nullptr;
};
