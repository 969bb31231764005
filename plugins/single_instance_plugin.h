#pragma once

#include "engine/plugin_registry.h"
#include "engine/single_instance.h"

#include <QDBusConnection>
#include <QObject>

// One running copy per session through the session bus: the copy that runs owns the
// well-known name of the program's id and offers the method Activate on the object of the
// same name (for the id "com.tesmarin.Brevlok": the name "com.tesmarin.Brevlok", the object
// "/com/tesmarin/Brevlok", its interface "com.tesmarin.Brevlok"). The bus hands a name to
// one connection at a time, and drops it when that connection ends, also when the copy
// crashes: no file is left behind to go stale.
class SingleInstancePlugin : public QObject, public SingleInstance {
    Q_OBJECT
public:
    explicit SingleInstancePlugin(QString programId,
                                  QDBusConnection bus = QDBusConnection::sessionBus());
    // Gives the name up and withdraws the object.
    ~SingleInstancePlugin() override;

    // Publishes the plug-in for the running program's id (programId() of the application's
    // organization domain and name).
    static void registerWithRegistrar(PluginRegistrar& registrar);

    // The id in reverse-domain form, as desktops name programs: "com.tesmarin.Brevlok" for
    // the domain "tesmarin.com" and the name "Brevlok".
    static QString programId(const QString& organizationDomain, const QString& applicationName);

    QCoro::Task<Claim> claim(std::function<void()> onActivate) override;
    QCoro::Task<> activateRunning() override;

    const QString& busName() const { return _busName; }
    const QString& objectPath() const { return _objectPath; }

    // How long activateRunning() waits for the running copy's answer. A copy that runs
    // answers at once; the bus's own limit is 25 seconds.
    static constexpr int replyTimeoutMs = 5000;

public slots:
    // A later start asks this copy to come forward.
    void Activate();

private:
    void _withdraw();

    QDBusConnection _bus;
    QString _busName;
    QString _objectPath;
    std::function<void()> _onActivate;
    bool _offered = false;
    bool _claimed = false;
};
