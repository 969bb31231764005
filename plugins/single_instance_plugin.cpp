#include "plugins/single_instance_plugin.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QRegularExpression>

#include <qcoro/qcorodbuspendingcall.h>

#include <algorithm>
#include <stdexcept>

namespace {

const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString busInterface = QStringLiteral("org.freedesktop.DBus");

// RequestName's flag and answers (the D-Bus specification's values).
constexpr uint doNotQueue = 4;
constexpr uint primaryOwner = 1;
constexpr uint alreadyOwner = 4;

// An object path may hold only letters, digits and '_' between its slashes.
QString objectPathOf(const QString& busName) {
    QString path = QLatin1Char('/') + busName;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_/]"));
    return path.replace(notAllowed, QStringLiteral("_"));
}

std::string text(const QString& value) {
    return value.toStdString();
}

}  // namespace

SingleInstancePlugin::SingleInstancePlugin(QString programId, QDBusConnection bus)
    : _bus(std::move(bus)), _busName(std::move(programId)), _objectPath(objectPathOf(_busName)) {}

SingleInstancePlugin::~SingleInstancePlugin() {
    if (_claimed && _bus.interface() != nullptr) {
        _bus.interface()->unregisterService(_busName);
    }
    _withdraw();
}

void SingleInstancePlugin::registerWithRegistrar(PluginRegistrar& registrar) {
    registrar.publish<SingleInstance>(std::make_shared<SingleInstancePlugin>(
        programId(QCoreApplication::organizationDomain(), QCoreApplication::applicationName())));
}

QString SingleInstancePlugin::programId(const QString& organizationDomain,
                                        const QString& applicationName) {
    QStringList parts = organizationDomain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    parts.append(applicationName);
    return parts.join(QLatin1Char('.'));
}

QCoro::Task<SingleInstance::Claim> SingleInstancePlugin::claim(std::function<void()> onActivate) {
    if (!_bus.isConnected()) {
        throw std::runtime_error("No D-Bus session bus: " + text(_bus.lastError().message()));
    }
    _onActivate = std::move(onActivate);
    // The object is there before the name is ours, so that a start that finds the name
    // taken always finds the method too.
    if (!_offered) {
        if (!_bus.registerObject(_objectPath, _busName, this, QDBusConnection::ExportAllSlots)) {
            throw std::runtime_error("Cannot offer " + text(_objectPath) +
                                     " on the session bus: " + text(_bus.lastError().message()));
        }
        _offered = true;
    }

    QDBusMessage request = QDBusMessage::createMethodCall(busService, busPath, busInterface,
                                                          QStringLiteral("RequestName"));
    // Not queued: of two starts at once, the bus gives the name to one and tells the
    // other that it is taken.
    request << _busName << doNotQueue;
    QPointer<SingleInstancePlugin> self(this);
    const QDBusMessage reply = co_await _bus.asyncCall(request);
    if (!self) {
        throw std::runtime_error("The single-instance plug-in went away");
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        _withdraw();
        throw std::runtime_error("The session bus refused the name " + text(_busName) + ": " +
                                 text(reply.errorMessage()));
    }
    const uint answer = reply.arguments().first().toUInt();
    if (answer == primaryOwner || answer == alreadyOwner) {
        _claimed = true;
        co_return Claim::claimed;
    }
    _withdraw();
    co_return Claim::heldByAnother;
}

QCoro::Task<> SingleInstancePlugin::activateRunning() {
    if (!_bus.isConnected()) {
        throw std::runtime_error("No D-Bus session bus: " + text(_bus.lastError().message()));
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(_busName, _objectPath, _busName, QStringLiteral("Activate"));
    const QString busName = _busName;
    const QDBusMessage reply = co_await _bus.asyncCall(call, replyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw std::runtime_error("The running copy at " + text(busName) +
                                 " did not take the request: " + text(reply.errorMessage()));
    }
}

void SingleInstancePlugin::Activate() {
    // Offered only while the name is being claimed or is ours. A request may come before
    // this copy has read the bus's answer to its claim; it is taken all the same. A copy:
    // the handler may claim again and so replace itself.
    const std::function<void()> onActivate = _onActivate;
    if (onActivate) {
        onActivate();
    }
}

void SingleInstancePlugin::_withdraw() {
    if (_offered) {
        _bus.unregisterObject(_objectPath);
        _offered = false;
    }
}
