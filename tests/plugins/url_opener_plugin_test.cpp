#include "plugins/url_opener_plugin.h"
#include "engine/engine_log.h"
#include "tests/support/task_outcome.h"

#include <QDesktopServices>
#include <QObject>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

TEST(UrlOpenerPlugin, OpensOnlyWebLinksWithAHost) {
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://shop.example.com/orders/1", true},
        {"HTTP://shop.example.com", true},
        {"http://127.0.0.1:8080/x", true},
        {"file:///etc/passwd", false},
        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https:///no-host", false},
        {"customscheme://run", false},
        {"", false},
    };
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QStringList log;
    const EngineLogSink previous = setEngineLogSink([&](const QString& line) { log << line; });

    UrlOpenerPlugin opener;
    int expectedOpened = 0;
    for (const auto& testCase : cases) {
        const QUrl url(QString::fromUtf8(testCase.url));
        EXPECT_EQ(valueOf(opener.canOpen(url)), testCase.openable) << testCase.url;
        EXPECT_EQ(valueOf(opener.open(url)), testCase.openable) << testCase.url;
        expectedOpened += testCase.openable ? 1 : 0;
        EXPECT_EQ(catcher.opened.size(), expectedOpened) << testCase.url;
    }

    setEngineLogSink(previous);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(log.size(), 7);
    EXPECT_TRUE(
        log.contains(QStringLiteral("[UrlOpener] Refused to open a \"javascript\" URL: "
                                    "only http and https URLs with a host are opened")));
}

}  // namespace

#include "url_opener_plugin_test.moc"
