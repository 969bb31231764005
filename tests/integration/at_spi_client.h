#pragma once

// A client of the desktop's accessibility service (AT-SPI over its own D-Bus bus), to read
// a program's widgets as a screen reader meets them.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <optional>

struct AccessibleNode {
    QString service;
    QString path;
};

struct AccessibleInfo {
    QString role;
    QString name;
    // Whether it is on the screen now, not only in the tree (a hidden view's widgets stay
    // in the tree).
    bool showing = false;
    AccessibleNode node;
};

// A client of the accessibility bus of this desktop's session.
class AtSpiClient {
public:
    // The private session bus starts no services, so the first client starts the
    // accessibility bus's launcher; it ends with the session bus.
    static std::optional<AtSpiClient> connect() {
        const QString launcherName = QStringLiteral("org.a11y.Bus");
        QDBusConnectionInterface* session = QDBusConnection::sessionBus().interface();
        if (session == nullptr) {
            std::cerr << "No session bus\n";
            return std::nullopt;
        }
        if (!session->isServiceRegistered(launcherName).value()) {
            if (!QProcess::startDetached(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {})) {
                std::cerr << "The accessibility bus launcher did not start\n";
                return std::nullopt;
            }
            if (!QTest::qWaitFor([&] { return session->isServiceRegistered(launcherName).value(); },
                                 10000)) {
                std::cerr << "The accessibility bus launcher did not register\n";
                return std::nullopt;
            }
        }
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
                name.arguments().value(0).value<QDBusVariant>().variant().toString(),
                _isShowing(node), node};
    }

    // Where the node is on the screen, in screen coordinates; empty when it cannot tell.
    QRect extents(const AccessibleNode& node) const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.a11y.atspi.Component"),
            QStringLiteral("GetExtents"));
        get << uint(0);  // screen coordinates
        const QDBusMessage reply = _bus.call(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        const auto box = reply.arguments().first().value<QDBusArgument>();
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
        return {x, y, width, height};
    }

    // The tree of the application of that name; empty while there is none.
    QList<AccessibleInfo> applicationTree(const QString& name) const {
        for (const AccessibleNode& app : applications()) {
            if (info(app).name == name) {
                return tree(app);
            }
        }
        return {};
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

    bool _isShowing(const AccessibleNode& node) const {
        // The state set is two 32-bit words; "showing" is bit 25 of the first.
        constexpr uint kShowing = 1u << 25;
        const QDBusMessage reply = _call(node, QStringLiteral("GetState"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return false;
        }
        QList<uint> words;
        reply.arguments().first().value<QDBusArgument>() >> words;
        return !words.isEmpty() && (words.first() & kShowing) != 0;
    }

    QDBusConnection _bus;
};

// Whether a node of that role and name is among `nodes`.
inline bool containsNode(const QList<AccessibleInfo>& nodes, const QString& role,
                         const QString& name) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleInfo& node) {
        return node.role == role && node.name == name;
    });
}

// The same, among the nodes that are on the screen.
inline bool showsNode(const QList<AccessibleInfo>& nodes, const QString& role,
                      const QString& name) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const AccessibleInfo& node) {
        return node.showing && node.role == role && node.name == name;
    });
}
