#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A small org.freedesktop.Notifications server on the private session bus, on a
// connection of its own so that its replies and signals travel through the bus daemon.
// It records what it is asked and plays the user's side on request.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Request {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // Whether the server owns the service name.
    bool isRegistered() const { return _registered; }
    const QList<Request>& requests() const { return _requests; }

    // A server that takes Notify calls and never answers them.
    void stopAnswering() { _answering = false; }
    // A server that answers Notify calls with an error.
    void refuseNotifications() { _refusing = true; }

    // The user's side: what the desktop would report for notification `id`.
    void invokeAction(uint id, const QString& actionKey);
    void close(uint id, uint reason);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    void _emit(const QString& signal, const QList<QVariant>& arguments);

    QDBusConnection _bus;
    bool _registered = false;
    QList<Request> _requests;
    uint _nextId = 41;
    bool _answering = true;
    bool _refusing = false;
};
