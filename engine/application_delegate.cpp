/*
 * Applies the delegate's quit-on-last-window answer to the running application. The
 * restorable-state answer is not applied here.
 */
#include "engine/application_delegate.h"

#include <QGuiApplication>

ApplicationDelegate::~ApplicationDelegate() = default;

void ApplicationDelegate::attach(QGuiApplication& application) const {
    application.setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}
