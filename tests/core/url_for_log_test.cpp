#include "app/core/url_for_log.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlForLog, HidesEveryApiKeyValueAndNothingElse) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"wss://h/ws/calls?extension=1&api_key=K", "wss://h/ws/calls?extension=1&api_key=***"},
        {"wss://h/?api_key=K&x=1#f", "wss://h/?api_key=***&x=1#f"},
        {"https://h/p?api_key=a&api_key=b", "https://h/p?api_key=***&api_key=***"},
        {"ws://bad host/?api_key=K", "ws://bad host/?api_key=***"},
        {"https://h/p?my_api_key=1", "https://h/p?my_api_key=1"},
        {R"(source was "ws://h/?api_key=K"; query = "api_key=K")",
         R"(source was "ws://h/?api_key=***"; query = "api_key=***")"},
        {"https://h/p", "https://h/p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlForLog(QString::fromUtf8(c.url)), QString::fromUtf8(c.shown)) << c.url;
    }
}

}  // namespace
