/*
 * Window fake in which every operation passes through _record(). _record() appends the call's text
 * to calls before failWith can throw, so failed calls appear too. Plain fields model visibility,
 * focus, minimized state, size and position. requestClose() and reportFocus() play the desktop's
 * side, passing events to the listeners.
 */
#include "tests/support/fake_window_control.h"

#include "app/core/log.h"

#include <stdexcept>

void FakeWindowControl::_record(const QString& call) {
    calls.append(call);
    if (failWith) {
        throw std::runtime_error(failWith->toStdString());
    }
}

QCoro::Task<> FakeWindowControl::ensureInitialized() {
    _record(QStringLiteral("ensureInitialized"));
    initialized = true;
    co_return;
}

QCoro::Task<> FakeWindowControl::waitUntilReadyToShow(WindowOptions options,
                                                      std::function<QCoro::Task<>()> onReady) {
    _record(QStringLiteral("waitUntilReadyToShow"));
    // A size given in the options becomes the window's size; other options are only stored.
    appliedOptions = options;
    if (options.size) {
        size = *options.size;
    }
    if (onReady) {
        // Started, not awaited, as the real window does.
        [](std::function<QCoro::Task<>()> callback) -> QCoro::Task<> {
            co_await callback();
        }(std::move(onReady));
    }
    co_return;
}

QCoro::Task<> FakeWindowControl::setPreventClose(bool value) {
    _record(QStringLiteral("setPreventClose(%1)").arg(value ? "true" : "false"));
    preventClose = value;
    co_return;
}

QCoro::Task<bool> FakeWindowControl::isPreventClose() {
    _record(QStringLiteral("isPreventClose"));
    co_return preventClose;
}

void FakeWindowControl::addListener(WindowListener* listener) {
    // A listener added twice is told once.
    if (!listeners.contains(listener)) {
        listeners.append(listener);
    }
}

void FakeWindowControl::removeListener(WindowListener* listener) {
    listeners.removeAll(listener);
}

QCoro::Task<> FakeWindowControl::show() {
    _record(QStringLiteral("show"));
    visible = true;
    minimized = false;
    co_return;
}

QCoro::Task<> FakeWindowControl::hide() {
    _record(QStringLiteral("hide"));
    visible = false;
    focused = false;
    co_return;
}

QCoro::Task<> FakeWindowControl::focus() {
    _record(QStringLiteral("focus"));
    focused = true;
    minimized = false;
    co_return;
}

QCoro::Task<> FakeWindowControl::blur() {
    _record(QStringLiteral("blur"));
    focused = false;
    co_return;
}

QCoro::Task<> FakeWindowControl::minimize() {
    _record(QStringLiteral("minimize"));
    minimized = true;
    focused = false;
    co_return;
}

QCoro::Task<bool> FakeWindowControl::isVisible() {
    _record(QStringLiteral("isVisible"));
    // A minimized window counts as not visible.
    co_return visible && !minimized;
}

QCoro::Task<QSizeF> FakeWindowControl::getSize() {
    _record(QStringLiteral("getSize"));
    co_return size;
}

QCoro::Task<QPointF> FakeWindowControl::getPosition() {
    _record(QStringLiteral("getPosition"));
    co_return position;
}

QCoro::Task<> FakeWindowControl::setPosition(QPointF value) {
    // The coordinates are formatted by formatLogNumber, so tests compare against the same text the
    // log uses.
    _record(QStringLiteral("setPosition(%1, %2)")
                .arg(formatLogNumber(value.x()), formatLogNumber(value.y())));
    position = value;
    co_return;
}

QCoro::Task<> FakeWindowControl::setAlwaysOnTop(bool value) {
    _record(QStringLiteral("setAlwaysOnTop(%1)").arg(value ? "true" : "false"));
    alwaysOnTop = value;
    co_return;
}

QCoro::Task<> FakeWindowControl::startDragging() {
    _record(QStringLiteral("startDragging"));
    co_return;
}

void FakeWindowControl::requestClose() {
    // Without preventClose the window just hides and no listener is told. With it, the window
    // stays and each listener gets onWindowClose().
    if (!preventClose) {
        visible = false;
        return;
    }
    // Copied so listeners may remove themselves while being told.
    const QList<WindowListener*> current = listeners;
    for (WindowListener* listener : current) {
        listener->onWindowClose();
    }
}

void FakeWindowControl::reportFocus(bool hasFocus) {
    // Set before the listeners run, so they see the new focus.
    focused = hasFocus;
    const QList<WindowListener*> current = listeners;
    for (WindowListener* listener : current) {
        if (hasFocus) {
            listener->onWindowFocus();
        } else {
            listener->onWindowBlur();
        }
    }
}
