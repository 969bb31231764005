#pragma once

#include "engine/window_control.h"

#include <QStringList>

#include <optional>

// A window that records what it is asked to do and keeps its state in plain fields.
// Tests play the user's side through the request and event methods.
class FakeWindowControl final : public WindowControl {
public:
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

    // Every call in order, e.g. "setPosition(1520.0, 60.0)", "show", "setAlwaysOnTop(true)".
    QStringList calls;

    bool initialized = false;
    std::optional<WindowOptions> appliedOptions;
    bool preventClose = false;
    bool visible = false;
    bool focused = false;
    bool minimized = false;
    bool alwaysOnTop = false;
    QSizeF size{380, 640};
    QPointF position;
    QList<WindowListener*> listeners;

    // While set, every operation throws std::runtime_error with this text.
    std::optional<QString> failWith;

    // The user asks to close the window: closes it, or only tells the listeners while
    // close prevention is on.
    void requestClose();
    // Tells the listeners about a focus change, as the window system would.
    void reportFocus(bool hasFocus);

private:
    void _record(const QString& call);
};
