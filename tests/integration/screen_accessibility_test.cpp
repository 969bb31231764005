// The screens as assistive technology meets them: the gallery shows a scene on this
// test's desktop, and the test reads it back through the desktop's accessibility service
// (AT-SPI over its own D-Bus bus), as a screen reader would.
#include "tests/integration/at_spi_client.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace {

class ScreenAccessibility : public ::testing::Test {
protected:
    void TearDown() override {
        if (_gallery.state() != QProcess::NotRunning) {
            _gallery.terminate();
            if (!_gallery.waitForFinished(5000)) {
                _gallery.kill();
                _gallery.waitForFinished(5000);
            }
        }
    }

    // Shows a gallery scene in a window with Qt's accessibility bridge switched on.
    void showScene(const QString& scene) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        _gallery.setProcessEnvironment(environment);
        _gallery.setProcessChannelMode(QProcess::ForwardedChannels);
        _gallery.start(QStringLiteral(BREVLOK_GALLERY_PROGRAM), {QStringLiteral("--show"), scene});
        ASSERT_TRUE(_gallery.waitForStarted(5000));
    }

    // Reads the gallery's accessible tree into `nodes` until it shows a node of that role
    // and name; false when it does not within 20 s.
    static bool waitUntilShowing(const AtSpiClient& atSpi, QList<AccessibleInfo>& nodes,
                                 const QString& role, const QString& name) {
        return QTest::qWaitFor(
            [&] {
                nodes = atSpi.applicationTree(QStringLiteral("gallery"));
                return showsNode(nodes, role, name);
            },
            20000);
    }

    QProcess _gallery;
};

}  // namespace

TEST_F(ScreenAccessibility, AScreenReaderReadsTheOrderCardsTextsAndButtonNames) {
    showScene(QStringLiteral("order_cards"));
    const std::optional<AtSpiClient> atSpi = AtSpiClient::connect();
    ASSERT_TRUE(atSpi.has_value());

    // The gallery's tree, once its window is shown and the cards are in it.
    QList<AccessibleInfo> nodes;
    const bool found = QTest::qWaitFor(
        [&] {
            for (const AccessibleNode& app : atSpi->applications()) {
                if (atSpi->info(app).name == QStringLiteral("gallery")) {
                    nodes = atSpi->tree(app);
                    return containsNode(nodes, QStringLiteral("label"), QStringLiteral("#100234"));
                }
            }
            return false;
        },
        20000);
    ASSERT_TRUE(found) << "the gallery's cards did not appear on the accessibility bus";

    const QString label = QStringLiteral("label");
    for (const QString& text :
         {QStringLiteral("#100234"), QStringLiteral("Completed"), QStringLiteral("2\u00D7"),
          QStringLiteral("Espresso beans, 1 kg"), QStringLiteral("$25"),
          QStringLiteral("Yesterday"), QStringLiteral("$89.90"), QStringLiteral("+8 more"),
          // Cut on screen, whole for the screen reader.
          QStringLiteral("Organic cold-pressed extra virgin olive oil from the hills of Crete, "
                         "5 litre tin")}) {
        EXPECT_TRUE(containsNode(nodes, label, text)) << text.toStdString();
    }
    EXPECT_TRUE(
        containsNode(nodes, QStringLiteral("push button"), QStringLiteral("Open order #100234")));
    // Every button has a name; an order without a link is no button at all.
    int buttons = 0;
    for (const AccessibleInfo& node : nodes) {
        if (node.role == QStringLiteral("push button")) {
            ++buttons;
            EXPECT_FALSE(node.name.isEmpty());
        }
    }
    EXPECT_EQ(buttons, 3);
}

TEST_F(ScreenAccessibility, AScreenReaderReadsTheCallerPopupAndTheAddNameDialog) {
    const std::optional<AtSpiClient> atSpi = AtSpiClient::connect();
    ASSERT_TRUE(atSpi.has_value());
    const QString label = QStringLiteral("label");
    const QString button = QStringLiteral("push button");
    QList<AccessibleInfo> nodes;

    showScene(QStringLiteral("popup_customer"));
    ASSERT_TRUE(waitUntilShowing(*atSpi, nodes, label, QStringLiteral("Ada Lovelace")));
    for (const QString& text :
         {QStringLiteral("Incoming Call"), QStringLiteral("VIP"), QStringLiteral("0298 765 432"),
          QStringLiteral("ada@example.com"), QStringLiteral("12 orders \u00B7 $2450 total"),
          QStringLiteral("Recent Orders"), QStringLiteral("Call History"),
          QStringLiteral("Last Agent"), QStringLiteral("Mia")}) {
        EXPECT_TRUE(showsNode(nodes, label, text)) << text.toStdString();
    }
    for (const QString& name :
         {QStringLiteral("Minimize"), QStringLiteral("Dismiss"), QStringLiteral("Copy"),
          QStringLiteral("Ada Lovelace, open customer page")}) {
        EXPECT_TRUE(showsNode(nodes, button, name)) << name.toStdString();
    }
    // The views not shown are not read.
    EXPECT_FALSE(showsNode(nodes, label, QStringLiteral("Unable to load context")));
    for (const AccessibleInfo& node : nodes) {
        if (node.showing && node.role == button) {
            EXPECT_FALSE(node.name.isEmpty());
        }
    }
    TearDown();

    showScene(QStringLiteral("add_name_dialog"));
    ASSERT_TRUE(waitUntilShowing(*atSpi, nodes, label, QStringLiteral("Add Contact Name")));
    EXPECT_TRUE(showsNode(nodes, QStringLiteral("text"), QStringLiteral("Name *")));
    EXPECT_TRUE(showsNode(nodes, QStringLiteral("text"), QStringLiteral("Company")));
    EXPECT_TRUE(showsNode(nodes, button, QStringLiteral("Save")));
    EXPECT_TRUE(showsNode(nodes, button, QStringLiteral("Cancel")));
}

TEST_F(ScreenAccessibility, AScreenReaderReadsTheIdleView) {
    const std::optional<AtSpiClient> atSpi = AtSpiClient::connect();
    ASSERT_TRUE(atSpi.has_value());
    showScene(QStringLiteral("idle_reconnecting"));
    QList<AccessibleInfo> nodes;
    ASSERT_TRUE(waitUntilShowing(*atSpi, nodes, QStringLiteral("label"),
                                 QStringLiteral("Reconnecting...")));
    const QString button = QStringLiteral("push button");
    for (const QString& name :
         {QStringLiteral("Reconnecting..., click to reconnect"), QStringLiteral("Minimize"),
          QStringLiteral("Close to tray"), QStringLiteral("Ada Lovelace, 0298 765 432, 3m ago"),
          QStringLiteral("Unknown, 0311 111 111, 1d ago")}) {
        EXPECT_TRUE(showsNode(nodes, button, name)) << name.toStdString();
    }
}

TEST_F(ScreenAccessibility, AScreenReaderReadsTheSettingsFormByItsLabelsAndNeverTheKey) {
    const std::optional<AtSpiClient> atSpi = AtSpiClient::connect();
    ASSERT_TRUE(atSpi.has_value());
    showScene(QStringLiteral("settings_quick_setup_applied"));
    QList<AccessibleInfo> nodes;
    ASSERT_TRUE(
        waitUntilShowing(*atSpi, nodes, QStringLiteral("push button"), QStringLiteral("Save")))
        << "the settings form did not appear on the accessibility bus";

    for (const char* field :
         {"Config code", "Server URL", "API Key", "WebSocket URL", "Your Extension"}) {
        EXPECT_TRUE(showsNode(nodes, QStringLiteral("text"), QString::fromUtf8(field))) << field;
    }
    for (const char* button : {"Close", "Apply", "Cancel", "Save"}) {
        EXPECT_TRUE(showsNode(nodes, QStringLiteral("push button"), QString::fromUtf8(button)))
            << button;
    }
    EXPECT_TRUE(showsNode(nodes, QStringLiteral("check box"),
                          QStringLiteral("Auto-popup on incoming call")));
    // Dropdowns are named by their choice here and labelled through their caption.
    EXPECT_TRUE(showsNode(nodes, QStringLiteral("combo box"), QStringLiteral("30 seconds")));
    EXPECT_TRUE(showsNode(nodes, QStringLiteral("label"), QStringLiteral("Auto-dismiss after")));
    EXPECT_TRUE(
        showsNode(nodes, QStringLiteral("label"), QStringLiteral("Config applied successfully!")));
    // The key of the applied code ("sk-1") is in the API Key field, and nowhere on the bus.
    for (const AccessibleInfo& node : nodes) {
        EXPECT_FALSE(node.name.contains(QStringLiteral("sk-1"))) << node.role.toStdString();
    }
}
