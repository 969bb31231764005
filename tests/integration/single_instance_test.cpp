// The single-instance plug-in on the private session bus: each copy of the program on a
// connection of its own, as separate programs are.
#include "plugins/single_instance_plugin.h"
#include "tests/support/run_task.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Claim = SingleInstance::Claim;

const QString programId = QStringLiteral("com.tesmarin.Brevlok");

// A copy that holds the name but never answers a request.
class SilentCopy : public QObject, protected QDBusContext {
    Q_OBJECT
public slots:
    void Activate() { setDelayedReply(true); }
};

class SingleInstanceOnTheBus : public ::testing::Test {
protected:
    ~SingleInstanceOnTheBus() override {
        for (const QString& name : _connections) {
            QDBusConnection::disconnectFromBus(name);
        }
    }

    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()); }

    QDBusConnection connection(const QString& name) {
        _connections << name;
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

    // A copy of the program that counts the requests to come forward.
    std::unique_ptr<SingleInstancePlugin> copy(const QString& name) {
        return std::make_unique<SingleInstancePlugin>(programId, connection(name));
    }

    std::shared_ptr<TaskOutcome<Claim>> claim(SingleInstance& instance, int& requests) {
        return follow(instance.claim([&requests] { ++requests; }));
    }

    // The text of the failure that ended the claim, or none.
    static QString failureOf(const TaskOutcome<Claim>& outcome) {
        try {
            outcome.rethrow();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }

    // The unique name of the connection that owns the program's name, or none.
    QString owner() {
        return QDBusConnection::sessionBus().interface()->serviceOwner(programId).value();
    }

    QStringList _connections;
};

TEST_F(SingleInstanceOnTheBus, TheFirstCopyOwnsTheNameAndALaterOneBringsItForward) {
    auto first = copy(QStringLiteral("first"));
    int firstRequests = 0;
    const auto firstClaim = claim(*first, firstRequests);
    ASSERT_TRUE(firstClaim->wait());
    ASSERT_EQ(firstClaim->value, Claim::claimed);
    EXPECT_EQ(owner(), QDBusConnection(QStringLiteral("first")).baseService());

    auto second = copy(QStringLiteral("second"));
    int secondRequests = 0;
    const auto secondClaim = claim(*second, secondRequests);
    ASSERT_TRUE(secondClaim->wait());
    EXPECT_EQ(secondClaim->value, Claim::heldByAnother);
    EXPECT_EQ(runTask(second->activateRunning()), std::nullopt);
    EXPECT_EQ(firstRequests, 1) << "taken before the answer";
    EXPECT_EQ(secondRequests, 0);

    // The name goes with the copy that owned it; the next claim gets it.
    first.reset();
    const auto laterClaim = claim(*second, secondRequests);
    ASSERT_TRUE(laterClaim->wait());
    EXPECT_EQ(laterClaim->value, Claim::claimed);
    EXPECT_EQ(owner(), QDBusConnection(QStringLiteral("second")).baseService());
}

TEST_F(SingleInstanceOnTheBus, OfTwoClaimsAtOnceOneGetsTheName) {
    auto one = copy(QStringLiteral("one"));
    auto other = copy(QStringLiteral("other"));
    int oneRequests = 0;
    int otherRequests = 0;
    const auto oneClaim = claim(*one, oneRequests);
    const auto otherClaim = claim(*other, otherRequests);
    ASSERT_TRUE(oneClaim->wait());
    ASSERT_TRUE(otherClaim->wait());
    ASSERT_NE(oneClaim->value, otherClaim->value) << "one claimed, the other found the name held";

    SingleInstancePlugin& loser = oneClaim->value == Claim::claimed ? *other : *one;
    EXPECT_EQ(runTask(loser.activateRunning()), std::nullopt);
    EXPECT_EQ(oneRequests + otherRequests, 1);
    EXPECT_EQ(oneClaim->value == Claim::claimed ? oneRequests : otherRequests, 1);
}

TEST_F(SingleInstanceOnTheBus, AClaimFailsWhenTheBusRefusesTheNameOrThePathIsTaken) {
    int requests = 0;
    SilentCopy stranger;

    // A well-known name needs two elements at least.
    QDBusConnection first = connection(QStringLiteral("first"));
    SingleInstancePlugin nameless(QStringLiteral("Brevlok"), first);
    const auto refused = claim(nameless, requests);
    ASSERT_TRUE(refused->wait());
    EXPECT_TRUE(failureOf(*refused).startsWith(
        QStringLiteral("The session bus refused the name Brevlok: ")))
        << failureOf(*refused).toStdString();
    EXPECT_TRUE(first.registerObject(QStringLiteral("/Brevlok"), &stranger))
        << "what the refused claim offered is withdrawn";

    // Another object at the program's path on the same connection.
    QDBusConnection second = connection(QStringLiteral("second"));
    ASSERT_TRUE(second.registerObject(QStringLiteral("/com/tesmarin/Brevlok"), &stranger));
    SingleInstancePlugin blocked(programId, second);
    const auto notOffered = claim(blocked, requests);
    ASSERT_TRUE(notOffered->wait());
    EXPECT_TRUE(
        failureOf(*notOffered)
            .startsWith(QStringLiteral("Cannot offer /com/tesmarin/Brevlok on the session bus")))
        << failureOf(*notOffered).toStdString();
    EXPECT_EQ(owner(), QString()) << "no name without its method";
    EXPECT_EQ(requests, 0);
}

TEST_F(SingleInstanceOnTheBus, AskingFailsWhenTheOwnerOffersNoMethodOrNeverAnswers) {
    QDBusConnection holder = connection(QStringLiteral("holder"));
    ASSERT_TRUE(holder.registerService(programId));
    auto later = copy(QStringLiteral("later"));

    const std::optional<QString> refused = runTask(later->activateRunning());
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(
        refused->startsWith(QStringLiteral("The running copy at com.tesmarin.Brevlok did "
                                           "not take the request: ")))
        << refused->toStdString();

    SilentCopy silent;
    ASSERT_TRUE(holder.registerObject(QStringLiteral("/com/tesmarin/Brevlok"), programId, &silent,
                                      QDBusConnection::ExportAllSlots));
    const auto unanswered = followFailure(later->activateRunning());
    // The bus's own limit is 25 seconds; a start must not hang that long.
    ASSERT_TRUE(unanswered->wait(SingleInstancePlugin::replyTimeoutMs + 3000));
    ASSERT_TRUE(unanswered->value.has_value() && unanswered->value->has_value());
}

}  // namespace

#include "single_instance_test.moc"
