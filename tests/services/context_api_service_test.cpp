/*
 * Tests ContextApiService against a loopback HTTP server and a fake clock. The tests check the
 * requests it sends, the log lines it writes, how it turns replies into a CallerContext or a
 * ContextApiException, and how its answer cache ages and clears. Each fixture builds a service on
 * its own clock and server, and a test that needs another key or base URL replaces it through
 * makeService. Each task the service returns is followed into a TaskOutcome, which valueOf and
 * failureOf wait on and unpack. Two parameterised suites walk the replies that a lookup or a
 * quick-add must reject, and each checks the cache afterwards.
 */
#include "app/services/context_api_service.h"

#include "app/services/http_client.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/loopback_ws_server.h"
#include "tests/support/task_outcome.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// The number as a caller's record holds it, and the path it is looked up at.
const QString kNumber = QStringLiteral("+61 (2) 9876-5432");
// The number reduced to its plus sign and digits: "+61 (2) 9876-5432" loses its spaces,
// parentheses and dash to become "+61298765432".
const QByteArray kLookupPath = "/api/v1/context/+61298765432";
const QByteArray kQuickAddPath = "/api/v1/contacts/quick-add";

// A successful reply whose phone_number differs from the number looked up, so tests can tell which
// one a context takes. It carries stats, which the WithoutStats case shows a successful reply
// needs.
const QByteArray kFoundBody = R"({"success": true, "phone_number": "0298765432",
    "customer": {"name": "Ann Lee", "total_spend": 1250, "order_count": 12},
    "orders": [], "calls": [], "stats": {"total_calls": 3, "avg_sentiment": 0.4}})";

// The value a task ended with. Any failure is rethrown so it surfaces in the test, and a task that
// never ends throws instead of reading an empty value.
template <typename T>
T valueOf(const std::shared_ptr<TaskOutcome<T>>& outcome) {
    if (!outcome->wait()) {
        throw std::runtime_error("the task did not end");
    }
    outcome->rethrow();
    // Reached only once rethrow has returned, so the task succeeded and its value is set.
    return *outcome->value;
}

// The failure a task ended with, as the given type; fails the test for any other end.
template <typename E, typename T>
std::optional<E> failureOf(const std::shared_ptr<TaskOutcome<T>>& outcome) {
    // EXPECT rather than ASSERT, because this helper returns a value and the caller decides what
    // follows.
    EXPECT_TRUE(outcome->wait());
    try {
        outcome->rethrow();
        // Reached only when rethrow returned normally, meaning the task succeeded.
        ADD_FAILURE() << "the task did not fail";
    } catch (const E& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected failure: " << error.what();
    }
    return std::nullopt;
}

// Members are built in declaration order, so clock and server already exist when service's
// initializer reads server.url() and passes clock. Service, declared last, is destroyed first.
class ContextApi : public ::testing::Test {
protected:
    std::unique_ptr<ContextApiService> makeService(const QString& apiKey, const QString& baseUrl) {
        return std::make_unique<ContextApiService>(apiKey, baseUrl, clock);
    }

    // Runs a lookup until it ends and returns its context; a failed lookup throws out of the test.
    CallerContext lookup(const QString& number) {
        return valueOf(follow(service->getContext(number)));
    }

    std::optional<ContextApiException> lookupFailure(const QString& number) {
        return failureOf<ContextApiException>(follow(service->getContext(number)));
    }

    FakeClock clock;
    LoopbackHttpServer server;
    LogCapture log;
    std::unique_ptr<ContextApiService> service =
        makeService(QStringLiteral("key-123"), server.url().toString());
};

TEST_F(ContextApi, LooksUpTheReducedNumberWithTheKeyAndLogsTheExchange) {
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    // "key-123" has 7 characters, under the 16 needed to show a prefix, so the log shows only
    // "...".
    const CallerContext context = lookup(kNumber);

    ASSERT_EQ(server.requestCount(), 1);
    const LoopbackHttpServer::Request& request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, kLookupPath);
    EXPECT_EQ(request.header("X-API-Key"), "key-123");
    // The JSON content type is sent even on a GET, which has no body.
    EXPECT_EQ(request.header("Content-Type"), "application/json");

    // The server's number is taken as it is; the customer comes from the reply.
    EXPECT_EQ(context.phoneNumber(), QStringLiteral("0298765432"));
    EXPECT_EQ(context.displayName(), QStringLiteral("Ann Lee"));
    // Exactly four lines in this order: the full URL, the masked key, the status, then the raw
    // reply text.
    EXPECT_EQ(log.lines(),
              (QStringList{QStringLiteral("[API] Fetching: ") + server.url().toString() +
                               QString::fromLatin1(kLookupPath),
                           QStringLiteral("[API] Using API Key: ..."),
                           QStringLiteral("[API] Status: 200"),
                           QStringLiteral("[API] Response: ") + QString::fromUtf8(kFoundBody)}));
}

// Keys of 0, 6 and 15 characters mask to "..." alone. At 16 characters the first four are kept, so
// "abcdefghijklmnop" gives "abcd...".
TEST_F(ContextApi, LogsOnlyAMaskedKey) {
    EXPECT_EQ(maskApiKey(QString()), QStringLiteral("..."));
    EXPECT_EQ(maskApiKey(QStringLiteral("secret")), QStringLiteral("..."));
    EXPECT_EQ(maskApiKey(QStringLiteral("abcdefghijklmno")), QStringLiteral("..."));
    EXPECT_EQ(maskApiKey(QStringLiteral("abcdefghijklmnop")), QStringLiteral("abcd..."));

    // 24 characters, so the log shows "sk_l...", while the header still carries the whole key.
    const QString key = QStringLiteral("sk_live_0123456789abcdef");
    service = makeService(key, server.url().toString());
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    lookup(kNumber);
    EXPECT_EQ(server.requests()[0].header("X-API-Key"), key.toUtf8());
    EXPECT_TRUE(log.contains(QStringLiteral("[API] Using API Key: sk_l...")));
    for (const QString& line : log.lines()) {
        // Everything after the four shown characters must be absent from every log line.
        EXPECT_FALSE(line.contains(key.mid(4))) << line.toStdString();
    }
}

TEST_F(ContextApi, AnswersFromTheCacheForFiveMinutes) {
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    const CallerContext first = lookup(kNumber);
    log.clear();

    // Exactly five minutes after the store, the answer is still served.
    clock.advance(5min);
    const CallerContext cached = lookup(kNumber);
    EXPECT_EQ(server.requestCount(), 1);
    // A cached answer sends no request, so it writes no log lines.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(cached.toJson(), first.toJson());

    // One microsecond past five minutes the entry is stale, so the edge is inclusive at five
    // minutes.
    clock.setNowMicros(clock.nowMicros() + 1);
    lookup(kNumber);
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(ContextApi, AgesCacheEntriesByTheWallClock) {
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    lookup(kNumber);
    // Setting the clock back an hour keeps the entry fresh an hour longer.
    clock.setNowMicros(clock.nowMicros() - 3'600'000'000LL);
    // The store happened at T. After the jump back and 64 minutes forward, the wall clock reads
    // T+4min, inside the lifetime. The sweep timer fires on the way but finds the entry fresh.
    clock.advance(60min + 4min);
    lookup(kNumber);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ContextApi, LetsGoOfAnAnswerOnceItHasExpired) {
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    lookup(kNumber);
    // The cache's sweep, and nothing else once the lookup is over.
    EXPECT_EQ(clock.pendingTimers(), 1);
    // One millisecond past the lifetime, the sweep fires, drops the only entry and does not
    // re-arm.
    clock.advance(5min + 1ms);
    EXPECT_EQ(clock.pendingTimers(), 0);
    // Fetching again stores a new entry and arms a new sweep.
    lookup(kNumber);
    EXPECT_EQ(server.requestCount(), 2);

    // Cleared by hand, the last answer takes the sweep along.
    service->clearCacheForPhone(kNumber);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// Both spellings reduce to the same path, but the cache keys on the string as passed, so each
// spelling costs its own request.
TEST_F(ContextApi, KeysTheCacheByTheNumberAsWritten) {
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    lookup(kNumber);
    lookup(QStringLiteral("+61298765432"));
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[1].path, kLookupPath);

    lookup(kNumber);
    lookup(QStringLiteral("+61298765432"));
    EXPECT_EQ(server.requestCount(), 2);

    // This spelling also reduces to the same path, yet it names no cache key.
    service->clearCacheForPhone(QStringLiteral("+61 2 9876 5432"));  // another spelling
    lookup(kNumber);
    // The entry under kNumber survived, so no new request was sent.
    EXPECT_EQ(server.requestCount(), 2);
    service->clearCacheForPhone(kNumber);
    lookup(kNumber);
    EXPECT_EQ(server.requestCount(), 3);
}

// A 404 is not a failure. It yields a context with no customer, orders or calls and empty stats.
TEST_F(ContextApi, AnUnknownNumberGivesAnEmptyContextThatIsNotCached) {
    server.respond(kLookupPath, 404, "Not Found", R"({"detail": "Not found"})");
    const CallerContext context = lookup(kNumber);
    // The number comes back as passed, not reduced and not taken from the reply.
    EXPECT_EQ(context.phoneNumber(), kNumber);
    EXPECT_FALSE(context.customer().has_value());
    EXPECT_TRUE(context.orders().isEmpty());
    EXPECT_TRUE(context.calls().isEmpty());
    EXPECT_EQ(context.stats(), CallStats::empty());
    EXPECT_TRUE(log.contains(QStringLiteral("[API] Status: 404")));

    // The empty context was not stored, so the second lookup asks the server again.
    lookup(kNumber);
    EXPECT_EQ(server.requestCount(), 2);
}

struct FailureCase {
    const char* name;
    int status;
    QByteArray reason;
    QByteArray body;
    QByteArray contentType;
    // The exact text form, or, for failures wrapped from elsewhere, what it starts with.
    const char* text;
    // Set for failures that wrap a parser error, whose wording is not fixed here.
    bool textIsPrefix = false;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ContextApiFailure : public ContextApi, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ContextApiFailure, IsReportedAsContextApiExceptionAndNotCached) {
    const FailureCase& c = GetParam();
    server.respond(kLookupPath, c.status, c.reason, c.body, c.contentType);
    const std::optional<ContextApiException> error = lookupFailure(kNumber);
    ASSERT_TRUE(error.has_value());
    const QString text = error->toString();
    if (c.textIsPrefix) {
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.text))) << text.toStdString();
        // A wrapped failure carries no status, even though the HTTP status was 200.
        EXPECT_EQ(error->statusCode(), std::nullopt);
        // The log names the underlying failure that the exception wraps.
        const QStringList errors = log.linesStartingWith(QStringLiteral("[API] ERROR: "));
        ASSERT_EQ(errors.size(), 1);
        // 13 is the length of "[API] ERROR: ", so mid(13) is the underlying message. The exception
        // text is that message framed by "Network error: " and " (status: null)".
        EXPECT_EQ(QStringLiteral("ContextApiException: Network error: ") + errors[0].mid(13) +
                      QStringLiteral(" (status: null)"),
                  text);
    } else {
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        // A failure that is not wrapped is logged once, with its full text form.
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("[API] ERROR: ")),
                  QStringList{QStringLiteral("[API] ERROR: ") + text});
    }
    // The status line is logged before the reply is judged, even for a failing reply.
    EXPECT_TRUE(log.contains(QStringLiteral("[API] Status: ") + QString::number(c.status)));

    // A failure is not cached: the second attempt reaches the server again.
    lookupFailure(kNumber);
    EXPECT_EQ(server.requestCount(), 2);
}

// Successful but without stats; the NoStats case expects this to fail as a wrapped parse failure.
const QByteArray kNoStatsBody = R"({"success": true, "phone_number": "0298765432"})";

// A success field that is anything but the boolean true gives "API returned success: false". Any
// status other than 200, including 201 and 204, gives "API error:" with the reason phrase and
// status. Bodies that fail to decode or parse, lack stats, or nest 100,000 arrays deep end as a
// wrapped network error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextApiFailure,
    ::testing::Values(
        FailureCase{"SuccessFalse", 200, "OK", R"({"success": false, "phone_number": "1",
                    "stats": {"total_calls": 0, "avg_sentiment": 0}})",
                    "application/json",
                    "ContextApiException: API returned success: false (status: null)"},
        FailureCase{"SuccessMissing", 200, "OK",
                    R"({"phone_number": "1", "stats": {"total_calls": 0, "avg_sentiment": 0}})",
                    "application/json",
                    "ContextApiException: API returned success: false (status: null)"},
        FailureCase{"SuccessAsText", 200, "OK", R"({"success": "true"})", "application/json",
                    "ContextApiException: API returned success: false (status: null)"},
        FailureCase{"SuccessAsNumber", 200, "OK", R"({"success": 1})", "application/json",
                    "ContextApiException: API returned success: false (status: null)"},
        FailureCase{"ServerError", 500, "Internal Server Error", "oops", "text/plain",
                    "ContextApiException: API error: Internal Server Error (status: 500)"},
        FailureCase{"Unauthorized", 401, "Unauthorized", R"({"detail": "bad key"})",
                    "application/json",
                    "ContextApiException: API error: Unauthorized (status: 401)"},
        FailureCase{"Created", 201, "Created", kFoundBody, "application/json",
                    "ContextApiException: API error: Created (status: 201)"},
        FailureCase{"NoContent", 204, "No Content", "", "",
                    "ContextApiException: API error: No Content (status: 204)"},
        FailureCase{"WithoutStats", 200, "OK", kNoStatsBody, "application/json",
                    "ContextApiException: Network error: ", true},
        FailureCase{"NotJson", 200, "OK", "<html>Gateway</html>", "text/html",
                    "ContextApiException: Network error: ", true},
        FailureCase{"JsonArray", 200, "OK", "[1, 2]", "application/json",
                    "ContextApiException: Network error: ", true},
        FailureCase{"InvalidUtf8", 200, "OK", "{\"success\": true, \"phone_number\": \"\xff\"}",
                    "application/json", "ContextApiException: Network error: ", true},
        FailureCase{"CharacterCutOffAtTheEnd", 200, "OK", kFoundBody + "\xC3", "application/json",
                    "ContextApiException: Network error: ", true},
        FailureCase{"NotAsciiInAscii", 200, "OK", "{\"success\": true, \"x\": \"\xe9\"}",
                    "application/json; charset=us-ascii",
                    "ContextApiException: Network error: ", true},
        // Read to its full length: a NUL byte after a whole reply does not end it.
        FailureCase{"NulByte", 200, "OK", kFoundBody + QByteArray(1, '\0') + "{}",
                    "application/json", "ContextApiException: Network error: ", true},
        FailureCase{"NestedTooDeep", 200, "OK",
                    R"({"success": true, "phone_number": "1", "x": )" + QByteArray(100'000, '[') +
                        QByteArray(100'000, ']') + "}",
                    "application/json", "ContextApiException: Network error: ", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextApi, ReadsAReplyInTheCharsetItNames) {
    QByteArray latin1 = kFoundBody;
    // The single byte 0xE9 is é in ISO-8859-1 but is not valid UTF-8 on its own. The name decodes
    // correctly only if the declared charset is honoured.
    latin1.replace("Ann Lee", "Jos\xe9");
    server.respond(kLookupPath, 200, "OK", latin1, "application/json; charset=iso-8859-1");
    EXPECT_EQ(lookup(kNumber).displayName(), QStringLiteral(u"José"));
    // The logged reply is decoded with the same charset.
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral(u"José")));
}

TEST_F(ContextApi, TimesOutWhenTheReplyDoesNotCompleteWithinFiveSeconds) {
    server.neverAnswer(kLookupPath);
    // Nothing answers this path, so the lookup can end only by timing out.
    const auto outcome = follow(service->getContext(kNumber));
    ASSERT_TRUE(server.waitForRequests(1));

    clock.advance(4999ms);
    // Runs the event loop briefly, so an unfinished task reflects the clock and not undelivered
    // events.
    QTest::qWait(20);
    EXPECT_FALSE(outcome->done);

    // The 5000th millisecond triggers the timeout, so the limit is reached at five seconds, not
    // passed.
    clock.advance(1ms);
    const std::optional<ContextApiException> error = failureOf<ContextApiException>(outcome);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->toString(),
              QStringLiteral("ContextApiException: Request timed out (status: null)"));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[API] ERROR: ")),
              QStringList{QStringLiteral("[API] ERROR: Request timed out")});
    // A timed-out lookup leaves no timer behind, and nothing was cached to arm a sweep.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ContextApi, FollowsARedirectOnTheSameOrigin) {
    // Redirects to another path on the same host and port.
    server.redirect(kLookupPath, "/api/v2/context/+61298765432");
    server.respond("/api/v2/context/+61298765432", 200, "OK", kFoundBody);
    EXPECT_EQ(lookup(kNumber).displayName(), QStringLiteral("Ann Lee"));
    ASSERT_EQ(server.requestCount(), 2);
    // The redirected request still carries the key.
    EXPECT_EQ(server.requests()[1].header("X-API-Key"), "key-123");
}

TEST_F(ContextApi, NeverCarriesTheKeyToAnotherOrigin) {
    LoopbackHttpServer elsewhere;
    elsewhere.respond(kLookupPath, 200, "OK", kFoundBody);
    // Redirects to a different origin, the second loopback server.
    server.redirect(kLookupPath, elsewhere.url().toEncoded() + kLookupPath);

    const std::optional<ContextApiException> error = lookupFailure(kNumber);
    ASSERT_TRUE(error.has_value());
    // The redirect is not followed. The 302 itself is reported as an API error with its reason
    // phrase.
    EXPECT_EQ(error->toString(),
              QStringLiteral("ContextApiException: API error: Found (status: 302)"));
    // Gives any stray request time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(elsewhere.requestCount(), 0);
    for (const LoopbackHttpServer::Request& request : elsewhere.requests()) {
        EXPECT_FALSE(request.hasHeader("X-API-Key"));
    }
}

TEST_F(ContextApi, DisposeEndsALookupInFlightWithANetworkError) {
    server.neverAnswer(kLookupPath);
    const auto outcome = follow(service->getContext(kNumber));
    ASSERT_TRUE(server.waitForRequests(1));

    service->dispose();
    // The lookup ends from the event loop, not inside the caller's dispose.
    EXPECT_FALSE(outcome->done);
    const std::optional<ContextApiException> error = failureOf<ContextApiException>(outcome);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("Network error: ")));
    // The timeout timer is cancelled along with the request.
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A disposed service sends nothing more.
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    EXPECT_TRUE(lookupFailure(kNumber).has_value());
    // The count stays at one, so the failing lookup after dispose sent nothing.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ContextApi, ALookupInFlightOutlivesItsServiceSafely) {
    server.neverAnswer(kLookupPath);
    const auto lookupOutcome = follow(service->getContext(kNumber));
    server.neverAnswer(kQuickAddPath);
    // A lookup and a quick-add are both left in flight.
    const auto quickAddOutcome = follow(service->quickAddContact(kNumber, "Ann", ""));
    ASSERT_TRUE(server.waitForRequests(2));

    // Destroying the service ends both tasks. The lookup's failure is wrapped as a network error,
    // while the quick-add's reaches the caller as a plain HttpError.
    service.reset();
    const std::optional<ContextApiException> error = failureOf<ContextApiException>(lookupOutcome);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("Network error: ")));
    EXPECT_TRUE(failureOf<HttpError>(quickAddOutcome).has_value());
}

TEST_F(ContextApi, ATransportFailureIsANetworkError) {
    // A loopback port with nothing listening, so the connection is refused.
    service = makeService(QStringLiteral("key-123"),
                          QStringLiteral("http://127.0.0.1:%1").arg(refusedLoopbackPort()));
    const std::optional<ContextApiException> error = lookupFailure(kNumber);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->message().startsWith(QStringLiteral("Network error: ")));
}

TEST_F(ContextApi, ABaseUrlEndingInASlashGivesADoubleSlash) {
    // The base URL and path are joined as they stand, so the trailing slash gives "//api/...".
    service = makeService(QStringLiteral("key-123"), server.url().toString() + QLatin1Char('/'));
    // Qt's HTTP stack sends the path with its empty segments collapsed; accept either form.
    for (const QByteArray& prefix : {QByteArray(), QByteArray("/")}) {
        server.respond(prefix + kLookupPath, 200, "OK", kFoundBody);
        server.respond(prefix + kQuickAddPath, 200, "OK", R"({"success": true})");
    }
    lookup(kNumber);
    valueOf(follow(service->quickAddContact(kNumber, "Ann", "")));
    EXPECT_TRUE(log.contains(QStringLiteral("[API] Fetching: ") + server.url().toString() +
                             QStringLiteral("//api/v1/context/+61298765432")));
    ASSERT_EQ(server.requestCount(), 2);
    // endsWith accepts either form that reached the server.
    EXPECT_TRUE(server.requests()[0].path.endsWith(kLookupPath));
    EXPECT_TRUE(server.requests()[1].path.endsWith(kQuickAddPath));
}

TEST_F(ContextApi, ABaseUrlThatDoesNotParseFailsBeforeAnythingIsSent) {
    // The unclosed bracket makes the URL unparseable.
    service = makeService(QStringLiteral("key-123"), QStringLiteral("http://[::1"));
    // Both methods fail with an InvalidUrlError that is not wrapped in ContextApiException.
    EXPECT_TRUE(failureOf<InvalidUrlError>(follow(service->getContext(kNumber))).has_value());
    EXPECT_TRUE(failureOf<InvalidUrlError>(follow(service->quickAddContact(kNumber, "Ann", "")))
                    .has_value());
    // No log lines at all, so the URL is checked before the "Fetching" line is written.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ContextApi, QuickAddSendsTheContactAndClearsTheCachedLookup) {
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    server.respond(kQuickAddPath, 200, "OK", R"({"success": true, "contact": {"id": 5}})");
    lookup(kNumber);
    log.clear();

    const Json reply =
        valueOf(follow(service->quickAddContact(kNumber, QStringLiteral(u"José"), QString())));
    // The caller gets the reply parsed as JSON, whole.
    EXPECT_EQ(reply, Json::parse(R"({"success": true, "contact": {"id": 5}})"));
    ASSERT_EQ(server.requestCount(), 2);
    const LoopbackHttpServer::Request& request = server.requests()[1];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kQuickAddPath);
    EXPECT_EQ(request.header("X-API-Key"), "key-123");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    // Compact JSON with the keys phone, name and company. The phone is sent as written, not
    // reduced, and é is encoded in UTF-8 as the two bytes C3 A9.
    EXPECT_EQ(request.body, QByteArray(R"({"phone":"+61 (2) 9876-5432","name":"Jos)"
                                       "\xc3\xa9"
                                       R"(","company":""})"));
    // A quick-add writes no log lines.
    EXPECT_TRUE(log.lines().isEmpty());

    lookup(kNumber);
    // A successful quick-add dropped the cached lookup for this number, so the lookup asks again.
    EXPECT_EQ(server.requestCount(), 3);
}

struct QuickAddFailureCase {
    const char* name;
    int status;
    QByteArray reason;
    QByteArray body;
    // The exact text form of the ContextApiException, or null when the failure must reach
    // the caller as something else.
    const char* text;
};

void PrintTo(const QuickAddFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class QuickAddFailure : public ContextApi,
                        public ::testing::WithParamInterface<QuickAddFailureCase> {};

TEST_P(QuickAddFailure, FailsAndLeavesTheCache) {
    const QuickAddFailureCase& c = GetParam();
    server.respond(kLookupPath, 200, "OK", kFoundBody);
    server.respond(kQuickAddPath, c.status, c.reason, c.body);
    lookup(kNumber);
    log.clear();

    const auto outcome = follow(service->quickAddContact(kNumber, "Ann", "Acme"));
    // A null text means the failure must not be wrapped; the raw exception is checked below
    // instead.
    if (c.text) {
        const auto error = failureOf<ContextApiException>(outcome);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->toString(), QString::fromUtf8(c.text));
    } else {
        ASSERT_TRUE(outcome->wait());
        ASSERT_TRUE(outcome->error);
        try {
            outcome->rethrow();
        } catch (const ContextApiException& error) {
            // A wrapped failure is itself the error here, since these cases expect the reader's
            // own exception.
            ADD_FAILURE() << "wrapped: " << error.what();
        } catch (const std::exception&) {
            // as the JSON reader reported it
        }
    }
    // Quick-add logs nothing, even when it fails.
    EXPECT_TRUE(log.lines().isEmpty());
    lookup(kNumber);
    // Two requests so far, the first lookup and the quick-add, so this lookup was served from the
    // untouched cache.
    EXPECT_EQ(server.requestCount(), 2);
}

// A success field that is false or missing gives "Quick-add failed". Any status other than 200
// gives an API error, even when the body claims success. A body that is not a JSON object, or is
// cut off mid-character, passes through as the reader's own exception.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickAddFailure,
    ::testing::Values(
        QuickAddFailureCase{"Refused", 200, "OK", R"({"success": false})",
                            "ContextApiException: Quick-add failed (status: null)"},
        QuickAddFailureCase{"SuccessMissing", 200, "OK", R"({"id": 5})",
                            "ContextApiException: Quick-add failed (status: null)"},
        QuickAddFailureCase{"NotFound", 404, "Not Found", R"({"success": true})",
                            "ContextApiException: API error: Not Found (status: 404)"},
        QuickAddFailureCase{"ServerError", 503, "Service Unavailable", "",
                            "ContextApiException: API error: Service Unavailable (status: 503)"},
        QuickAddFailureCase{"NotJson", 200, "OK", "<html></html>", nullptr},
        QuickAddFailureCase{"NotAnObject", 200, "OK", "true", nullptr},
        QuickAddFailureCase{"CharacterCutOffAtTheEnd", 200, "OK", "{\"success\": true}\xC3",
                            nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextApi, QuickAddTimeOutReachesTheCallerUnwrapped) {
    server.neverAnswer(kQuickAddPath);
    const auto outcome = follow(service->quickAddContact(kNumber, "Ann", ""));
    ASSERT_TRUE(server.waitForRequests(1));
    // The same five-second limit as a lookup applies to a quick-add.
    clock.advance(5s);
    // The timeout arrives as an HttpTimeoutError, not wrapped as it is for a lookup.
    EXPECT_TRUE(failureOf<HttpTimeoutError>(outcome).has_value());
    // Unlike a lookup's timeout, no "[API] ERROR" line is written.
    EXPECT_TRUE(log.lines().isEmpty());
}

}  // namespace
