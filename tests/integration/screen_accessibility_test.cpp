// The screens as assistive technology meets them: the gallery shows the order cards on
// this test's desktop, and the test reads them back through the desktop's accessibility
// service (AT-SPI over its own D-Bus bus), as a screen reader would.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace {

struct AccessibleNode {
    QString service;
    QString path;
};

struct AccessibleInfo {
    QString role;
    QString name;
};

// A client of the accessibility bus of this desktop's session.
class AtSpiClient {
public:
    static std::optional<AtSpiClient> connect() {
        const QDBusMessage reply =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            std::cerr << "No accessibility bus: " << reply.errorMessage().toStdString() << '\n';
            return std::nullopt;
        }
        QDBusConnection bus = QDBusConnection::connectToBus(reply.arguments().first().toString(),
                                                            QStringLiteral("a11y"));
        if (!bus.isConnected()) {
            return std::nullopt;
        }
        return AtSpiClient(bus);
    }

    // The applications the registry knows.
    QList<AccessibleNode> applications() const {
        return children({QStringLiteral("org.a11y.atspi.Registry"),
                         QStringLiteral("/org/a11y/atspi/accessible/root")});
    }

    QList<AccessibleNode> children(const AccessibleNode& node) const {
        const QDBusMessage reply = _call(node, QStringLiteral("GetChildren"));
        QList<AccessibleNode> nodes;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return nodes;
        }
        const auto list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            nodes.append({service, path.path()});
        }
        list.endArray();
        return nodes;
    }

    AccessibleInfo info(const AccessibleNode& node) const {
        const QDBusMessage role = _call(node, QStringLiteral("GetRoleName"));
        QDBusMessage get = QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusMessage name = _bus.call(get);
        return {role.arguments().value(0).toString(),
                name.arguments().value(0).value<QDBusVariant>().variant().toString()};
    }

    // Every node below `root`, depth first, with its role and name.
    QList<AccessibleInfo> tree(const AccessibleNode& root) const {
        QList<AccessibleInfo> all{info(root)};
        for (const AccessibleNode& child : children(root)) {
            all.append(tree(child));
        }
        return all;
    }

private:
    explicit AtSpiClient(QDBusConnection bus) : _bus(std::move(bus)) {}

    QDBusMessage _call(const AccessibleNode& node, const QString& method) const {
        return _bus.call(QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.a11y.atspi.Accessible"), method));
    }

    QDBusConnection _bus;
};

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

    QProcess _gallery;
};

bool containsNode(const QList<AccessibleInfo>& nodes, const QString& role, const QString& name) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleInfo& node) {
        return node.role == role && node.name == name;
    });
}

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
