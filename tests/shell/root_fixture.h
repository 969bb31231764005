/*
 * Builds a DorvaneApp on fakes held as members, so a test drives the clock, the tray, the window
 * and the session and then inspects what the root did to them. launch and start optionally write a
 * configuration file and then create the root with page factories that make plain named widgets
 * and record what the settings page was given, so a test can call its save and close handlers
 * directly. platform() bundles the fakes with three callbacks: a screen size that throws while
 * screen is unset, an exit hook that records the status and runs atExit without ending the
 * process, and a counter of memory releases. root is declared last, so it is destroyed before the
 * fakes it uses.
 */
#pragma once

#include "app/shell/dorvane_app.h"

#include "tests/support/fake_asset_bundle.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_desktop_notifications.h"
#include "tests/support/fake_global_hotkey.h"
#include "tests/support/fake_platform_appearance.h"
#include "tests/support/fake_single_instance.h"
#include "tests/support/fake_standard_directories.h"
#include "tests/support/fake_tray.h"
#include "tests/support/fake_url_opener.h"
#include "tests/support/fake_window_control.h"
#include "tests/support/file_helpers.h"
#include "tests/support/log_capture.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// The root on fake facilities, with a 1440 x 900 screen, a clock the test drives and pages
// that record what they were given.
class RootFixture : public ::testing::Test {
protected:
    // What the root handed the settings page it created last.
    struct SettingsPageSeen {
        QPointer<QWidget> page;
        AppConfig config;
        std::function<void(const AppConfig&)> onSave;
        std::function<void()> onClose;
    };

    RootFixture() { window.preventClose = true; }

    void writeConfig(const Json& config) {
        // The configuration is written as JSON to config.json in the support path, the same file
        // the save tests inspect.
        putFile(directories.supportPath + "/config.json", QByteArray::fromStdString(config.dump()));
    }

    // Creates the root and runs its start-up to the end.
    void start(const std::optional<Json>& config = std::nullopt) {
        launch(config);
        // A failed assertion here only leaves start, so the calling test goes on with a root that
        // did not finish starting.
        ASSERT_TRUE(root->state().isStarted());
    }

    // Creates the root and starts its start-up, wherever that ends.
    void launch(const std::optional<Json>& config = std::nullopt) {
        // Without a configuration nothing is written, and any file already in the support path is
        // left for the root as it is.
        if (config) {
            writeConfig(*config);
        }
        RootPages pages;
        // The main factory ignores the facilities it is given and counts its calls, so a test can
        // check that leaving settings reuses the main page instead of building a new one.
        pages.createMain = [this](AppState&, WindowControl&, UrlOpener&, PlatformAppearance&,
                                  QWidget* parent) {
            ++mainPagesCreated;
            auto* page = new QWidget(parent);
            page->setObjectName("main");
            return page;
        };
        pages.createSettings = [this](const AppConfig& config,
                                      std::function<void(const AppConfig&)> onSave,
                                      std::function<void()> onClose, PlatformAppearance&,
                                      QWidget* parent) {
            auto* page = new QWidget(parent);
            page->setObjectName("settings");
            // Each opening replaces settingsPage, so it always describes the latest page. Its
            // QPointer becomes null once that page is deleted.
            settingsPage = SettingsPageSeen{page, config, std::move(onSave), std::move(onClose)};
            return page;
        };
        root = std::make_unique<DorvaneApp>(platform(), std::move(pages));
        root->start();
    }

    ShellPlatform platform() {
        return ShellPlatform{window,
                             tray,
                             hotkeys,
                             directories,
                             notifications,
                             urlOpener,
                             assets,
                             appearance,
                             singleInstance,
                             clock,
                             [this] {
                                 // Setting screen to std::nullopt makes reading the screen size
                                 // throw.
                                 if (!screen) {
                                     throw std::runtime_error("no screen");
                                 }
                                 return *screen;
                             },
                             [this](int status) {
                                 // Statuses are appended, so two exit requests show up as two
                                 // entries.
                                 exitStatuses.append(status);
                                 if (atExit) {
                                     atExit();
                                 }
                             },
                             [this] { ++memoryReleases; }};
    }

    // The root must already have a current page, because its object name is read without a check.
    QString pageShown() const { return root->currentPage()->objectName(); }
    WindowController& controller() { return root->state().windowController(); }
    AppState& appState() { return root->state().appState(); }
    // Presses the hotkey through the identifier the root registered, and returns the fake's
    // answer.
    bool pressHotkey() { return hotkeys.press(root->state().hotKey().identifier); }
    // Lets every slide run to its end.
    void finishSlides() { clock.advance(std::chrono::seconds(1)); }

    LogCapture log;
    FakeClock clock;
    FakeWindowControl window;
    FakeTray tray;
    FakeGlobalHotkey hotkeys;
    FakeStandardDirectories directories;
    FakeDesktopNotifications notifications;
    FakeUrlOpener urlOpener;
    FakeAssetBundle assets;
    FakePlatformAppearance appearance;
    FakeSingleInstance singleInstance;
    std::optional<QSizeF> screen = QSizeF(1440, 900);
    QList<int> exitStatuses;
    // Runs where the process would end.
    std::function<void()> atExit;
    int memoryReleases = 0;
    int mainPagesCreated = 0;
    std::optional<SettingsPageSeen> settingsPage;
    // As the last member, root is destroyed first, while every fake it refers to still exists.
    std::unique_ptr<DorvaneApp> root;
};
