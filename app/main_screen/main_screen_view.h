#pragma once

#include "app/core/clock.h"

#include <QWidget>

class AppState;
class CallerPopup;
class IdleView;
class PlatformAppearance;
class QStackedLayout;
class UrlOpener;
class WindowControl;

// The window's content while the settings are not shown: the caller popup while the state
// shows a call, the idle view otherwise. It follows the state at every notification (and
// the desktop's appearance at every change), showing the state's values in place.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    struct Platform {
        WindowControl& window;
        UrlOpener& urlOpener;
        PlatformAppearance& appearance;
        const Clock& clock = Clock::system();
    };

    MainScreen(AppState& state, Platform platform, QWidget* parent = nullptr);
    ~MainScreen() override;

private:
    // Shows the state as it is now.
    void _build();
    IdleView* _buildIdle();
    CallerPopup* _buildPopup();
    void _showAddNameDialog(QWidget* from, AppState& state, const QString& phoneNumber);
    void _openUrl(const QString& url);

    AppState& _state;
    Platform _platform;
    int _listenerId = -1;
    QStackedLayout* _pages = nullptr;
    IdleView* _idle = nullptr;
    CallerPopup* _popup = nullptr;
};
