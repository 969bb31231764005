// A whole run of the program with a known API key on the private desktop: the key goes
// to the two servers it is meant for and nowhere else (no log line, no file but the
// configuration, which is mode 0600 in a 0700 folder), nothing is opened but web links,
// and what the server says about a caller reaches the notification server as text,
// never as markup.
#include "tests/integration/fake_notification_server.h"
#include "tests/integration/running_program.h"
#include "tests/support/file_helpers.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString kKey = QStringLiteral("sk-live-5f1c9a7e2b8d4c60");
const QString kMarkupName = QStringLiteral(R"(<b>Ann</b> & <a href="file:///etc/passwd">Lee</a>)");

// Every regular file below `root` whose bytes hold `needle`.
QStringList filesHolding(const QString& root, const QByteArray& needle) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) {
            found.append(file.fileName());
        }
    }
    return found;
}

TEST(Secrets, TheKeyStaysInTheConfigurationAndServerTextStaysText) {
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.isRegistered());
    LoopbackWsServer ws;
    LoopbackHttpServer http;
    http.respond("/api/v1/context/0298765432", 200, "OK",
                 R"({"success": true, "phone_number": "0298765432",
                     "customer": {"name": "<i>Ann</i>", "url": "file:///etc/passwd"},
                     "stats": {"total_calls": 0, "avg_sentiment": 0}})");

    // Links the program opens land here instead of in a browser.
    QTemporaryDir bin;
    const QString opened = bin.path() + QStringLiteral("/opened");
    putFile(bin.path() + QStringLiteral("/xdg-open"),
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(opened).toUtf8());
    QFile::setPermissions(bin.path() + QStringLiteral("/xdg-open"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.path().toUtf8() + ':' + qgetenv("PATH"));

    const QString support =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tesmarin/Brevlok");
    const QString configPath = support + QStringLiteral("/config.json");
    putFile(configPath, QStringLiteral(R"({"threecx_ws_url": "%1", "my_extension": "101",
                                           "api_base_url": "%2", "api_key": "%3",
                                           "call_alert_mode": "both", "start_minimized": true})")
                            .arg(ws.url().toString(), http.url().toString(), kKey)
                            .toUtf8());
    // As an earlier save left them; the program must not loosen them.
    QFile::setPermissions(configPath, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(support, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    RunningProgram program;
    program.process().setProcessChannelMode(QProcess::SeparateChannels);
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(ws.waitForConnections(1, 10000)) << program.output().toStdString();
    // The key goes where it must.
    EXPECT_TRUE(ws.lastRequestUrl().query().contains(QStringLiteral("api_key=") + kKey));

    ws.sendToLatest(
        QStringLiteral(R"({"type": "incoming_call", "extension": "101",
                                       "caller_number": "0298765432", "caller_name": "%1"})")
            .arg(QString(kMarkupName).replace(QLatin1Char('"'), QStringLiteral("\\\""))));
    ASSERT_TRUE(http.waitForRequests(1, 10000)) << program.output().toStdString();
    EXPECT_EQ(http.requests().first().header("X-API-Key"), kKey.toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications.requests().isEmpty(); }, 10000));
    const FakeNotificationServer::Request& shown = notifications.requests().first();
    EXPECT_FALSE(shown.summary.contains(QLatin1Char('<'))) << shown.summary.toStdString();
    EXPECT_FALSE(shown.body.contains(QLatin1Char('<'))) << shown.body.toStdString();
    EXPECT_TRUE(shown.summary.contains(QStringLiteral("&lt;b&gt;Ann&lt;/b&gt;")))
        << shown.summary.toStdString();
    ASSERT_TRUE(program.waitForLineStartingWith(QStringLiteral("[API] Status: 200")));
    const QString historyPath = support + QStringLiteral("/call_history.json");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(historyPath); }, 10000));

    program.process().terminate();
    ASSERT_TRUE(program.process().waitForFinished(10000));
    const QStringList lines = program.lines();
    const QString errors = QString::fromUtf8(program.process().readAllStandardError());

    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(kKey)) << "logged: " << line.toStdString();
    }
    EXPECT_FALSE(errors.contains(kKey)) << errors.toStdString();

    QStringList holding;
    for (const char* variable : {"HOME", "XDG_RUNTIME_DIR"}) {
        holding += filesHolding(qEnvironmentVariable(variable), kKey.toUtf8());
    }
    EXPECT_EQ(holding, QStringList{configPath});
    EXPECT_EQ(modeOf(configPath), 0600u);
    EXPECT_EQ(modeOf(support), 0700u);
    // The call went into the history, which is private too.
    EXPECT_EQ(modeOf(historyPath), 0600u);
    // Nothing was opened, or only web links.
    QFile openedLinks(opened);
    if (openedLinks.open(QIODevice::ReadOnly)) {
        for (const QByteArray& link : openedLinks.readAll().split('\n')) {
            EXPECT_TRUE(link.isEmpty() || link.startsWith("http://") || link.startsWith("https://"))
                << link.toStdString();
        }
    }
}

}  // namespace
