// The settings screen as the root's settings page: a Quick Setup code pasted and saved
// reaches the configuration file and the call-event connection without a restart, and a
// save that fails leaves the screen with the reason.
#include "app/main_screen/main_screen.h"
#include "app/widgets/settings_screen.h"
#include "app/widgets/text_label.h"
#include "tests/shell/root_fixture.h"
#include "tests/support/loopback_ws_server.h"
#include "tests/support/widget_lookup.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

namespace {

// Adds to the root fixture a start with the standard pages, a way into the settings screen through
// the tray and a helper that clicks a named button.
class SettingsPage : public RootFixture {
protected:
    // The root with its standard pages, started on `config` (none: no file).
    void startWithTheStandardPages(const std::optional<Json>& config = std::nullopt) {
        // The file is written before the root is built so that start() reads it; with no argument
        // nothing is written, which is how the failed-save test starts without a configuration
        // file.
        if (config) {
            writeConfig(*config);
        }
        root = std::make_unique<DorvaneApp>(platform());
        root->start();
        // A failed assertion here only returns from this helper, so the tests still check the page
        // they get.
        ASSERT_TRUE(root->state().isStarted());
    }

    SettingsScreen* openSettings() {
        EXPECT_TRUE(tray.choose("Settings..."));
        // qobject_cast yields null when the current page is not a settings screen, which the
        // callers catch with ASSERT_NE.
        return qobject_cast<SettingsScreen*>(root->currentPage());
    }

    static void press(SettingsScreen* screen, const char* button) {
        QTest::mouseClick(child<QAbstractButton>(screen, button), Qt::LeftButton);
    }
};

TEST_F(SettingsPage, AQuickSetupCodeSavedFromTheTrayConnectsWithoutARestart) {
    LoopbackWsServer oldServer;
    startWithTheStandardPages(Json{{"threecx_ws_url", oldServer.url().toString().toStdString()},
                                   {"my_extension", "101"}});
    ASSERT_TRUE(oldServer.waitForConnections(1));

    SettingsScreen* screen = openSettings();
    ASSERT_NE(screen, nullptr);
    // The code the dashboard gives for the new server.
    LoopbackWsServer newServer;
    // The code is JSON with the new server's http URL, an API key and an extension, and goes into
    // the field Base64-encoded.
    const QByteArray code = QByteArray(R"({"url": "http://127.0.0.1:)") +
                            QByteArray::number(newServer.port()) +
                            R"(/crm", "key": "key-2", "ext": "202"})";
    child<QLineEdit>(screen, "configCodeField")->setText(code.toBase64());
    // Apply comes before Save so the fields hold the values read from the code when they are
    // saved.
    press(screen, "applyButton");
    press(screen, "saveButton");

    // Runs pending deleteLater deletions so that any page deleted during the save is gone before
    // the current page is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(qobject_cast<MainScreen*>(root->currentPage()), nullptr);
    const QString file = QString::fromUtf8(contentOf(directories.supportPath + "/config.json"));
    // The socket URL is built from the code's http URL: the same host and port, the ws scheme, and
    // the path /ws/calls in place of /crm.
    EXPECT_TRUE(file.contains(
        QStringLiteral("\"threecx_ws_url\": \"ws://127.0.0.1:%1/ws/calls\"").arg(newServer.port())))
        << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("\"my_extension\": \"202\"")));

    // The new server sees a connection carrying the new extension and key in its query while the
    // same root keeps running.
    ASSERT_TRUE(newServer.waitForConnections(1));
    const QUrl asked = newServer.lastRequestUrl();
    EXPECT_EQ(asked.path(), QStringLiteral("/ws/calls"));
    EXPECT_EQ(QUrlQuery(asked).queryItemValue("extension"), QStringLiteral("202"));
    EXPECT_EQ(QUrlQuery(asked).queryItemValue("api_key"), QStringLiteral("key-2"));
    EXPECT_EQ(appState().config().apiBaseUrl(),
              QStringLiteral("http://127.0.0.1:%1/crm").arg(newServer.port()));
}

TEST_F(SettingsPage, AFailedSaveShowsWhyAndKeepsTheScreenWithItsEdits) {
    startWithTheStandardPages();
    // A directory where the configuration file should go.
    ASSERT_TRUE(QDir().mkpath(directories.supportPath + "/config.json"));
    SettingsScreen* screen = openSettings();
    ASSERT_NE(screen, nullptr);
    auto* extension = child<QLineEdit>(screen, "extensionField");
    extension->setText(QStringLiteral("202"));
    press(screen, "saveButton");

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->currentPage(), screen);
    auto* error = child<TextLabel>(screen, "saveError");
    EXPECT_TRUE(error->isVisibleTo(screen));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Settings could not be saved: ")))
        << error->text().toStdString();
    // The text goes on past the prefix, so a reason follows it.
    EXPECT_GT(error->text().size(), QStringLiteral("Settings could not be saved: ").size());
    EXPECT_EQ(extension->text(), QStringLiteral("202"));
    // The unsaved extension has not reached the configuration.
    EXPECT_EQ(appState().config().myExtension(), QString());
}

}  // namespace
