#pragma once

class QGuiApplication;

// The host's answers to the application framework. The defaults are the framework's
// usual behaviour; a host overrides what it needs.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate();

    virtual bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Whether restored window state is only read back in its secure form. Linux has no
    // state restoration, so the answer is kept for hosts on systems that do.
    virtual bool applicationSupportsSecureRestorableState() const { return false; }

    // Makes the running application follow the answers.
    void attach(QGuiApplication& application) const;
};
