#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A stand-in notification server on the private session bus that only notes when each
// notification arrived, on a bus connection of its own so that the calls travel through
// the bus daemon as they would to a desktop's server. It keeps nothing else, so a long
// run does not grow it.
class NotificationCounter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationCounter(const QElapsedTimer& clock);
    ~NotificationCounter() override;

    bool isRegistered() const { return _registered; }
    int count() const { return _count; }
    // Milliseconds on the clock at which the latest notification arrived.
    double lastArrivalMs() const { return _lastArrivalMs; }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    const QElapsedTimer& _clock;
    QDBusConnection _bus;
    bool _registered = false;
    int _count = 0;
    double _lastArrivalMs = 0;
};
