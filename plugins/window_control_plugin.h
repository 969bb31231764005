#pragma once

#include "engine/plugin_registry.h"
#include "engine/window_control.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

// Window control over the host's main window. The window is frameless when its title bar
// is hidden: the application's screens draw their own header. Placement needs an X11
// window system; under Wayland the program runs through XWayland.
class WindowControlPlugin : public QObject, public WindowControl {
    Q_OBJECT
public:
    explicit WindowControlPlugin(QWidget* window);
    ~WindowControlPlugin() override;

    // Publishes the plug-in for the window that holds the registrar's view.
    static void registerWithRegistrar(PluginRegistrar& registrar);

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow(WindowOptions options,
                                       std::function<QCoro::Task<>()> onReady) override;
    QCoro::Task<> setPreventClose(bool preventClose) override;
    QCoro::Task<bool> isPreventClose() override;
    void addListener(WindowListener* listener) override;
    void removeListener(WindowListener* listener) override;
    QCoro::Task<> show() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> focus() override;
    QCoro::Task<> blur() override;
    QCoro::Task<> minimize() override;
    QCoro::Task<bool> isVisible() override;
    QCoro::Task<QSizeF> getSize() override;
    QCoro::Task<QPointF> getPosition() override;
    QCoro::Task<> setPosition(QPointF position) override;
    QCoro::Task<> setAlwaysOnTop(bool alwaysOnTop) override;
    QCoro::Task<> startDragging() override;

signals:
    // The window system has moved the window.
    void windowMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& _window();
    void _setWindowHint(Qt::WindowType hint, bool on);
    void _setWindowType(Qt::WindowType type);
    void _setWindowFlags(Qt::WindowFlags flags);
    void _applyOptions(const WindowOptions& options);
    void _watchNativeWindow();
    template <class Event>
    void _notify(Event event);

    QPointer<QWidget> _target;
    QPointer<QWindow> _nativeWindow;
    // The X11 window that was active when focus() took the focus; blur() hands it back.
    quint32 _previousActiveWindow = 0;
    bool _preventClose = false;
    // Whether the window is to stay above other windows, also across hiding and showing.
    bool _alwaysOnTop = false;
    // Set by show(): tell the window manager "above" again once the window is on screen.
    bool _reassertAbove = false;
    QList<WindowListener*> _listeners;
    // Where setPosition() asked a shown window to go, while it waits for the answer.
    std::optional<QPoint> _requestedPosition;
};
