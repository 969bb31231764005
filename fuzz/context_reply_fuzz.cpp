// The caller-context service's replies: the lookup's and the quick-add's 200 bodies, from
// the bytes on the wire (an application/json reply without a charset is UTF-8, to its
// last byte) to the records and the amounts the popup shows. A reply that is read must be read
// whole: its context written back as JSON and read again gives the same JSON.

#include "app/core/money.h"
#include "app/core/strict_decoding.h"
#include "app/services/context_api_replies.h"
#include "app/services/http_client.h"
#include "fuzz/fuzz_support.h"

#include <QRegularExpression>

#include <exception>

namespace {

void checkAmount(double amount, int decimals) {
    static const QRegularExpression shown(QStringLiteral(R"(^\$-?[0-9]+(\.[0-9]+)?$)"));
    const QString text = formatMoney(amount, decimals);
    fuzz::check(shown.match(text).hasMatch(), "an amount is shown in a form that is no amount",
                QString::number(amount, 'g', 17) + QStringLiteral(" -> ") + text);
}

void checkContext(const CallerContext& context) {
    const Json written = context.toJson();
    const Json again = CallerContext::fromJson(Json::parse(written.dump())).toJson();
    fuzz::check(again == written, "a context written and read back is another context",
                toQString(written.dump()) + QStringLiteral("\n") + toQString(again.dump()));

    (void)context.displayName();
    if (context.customer()) {
        (void)context.customer()->spendSummary();
    }
    if (context.customer() && context.customer()->totalSpend()) {
        checkAmount(*context.customer()->totalSpend(), 0);
    }
    for (const Order& order : context.orders()) {
        checkAmount(order.total(), 2);
        for (const OrderItem& item : order.items()) {
            checkAmount(item.price(), 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useUtcZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QString body;
    try {
        body = decodeHttpText(QByteArrayLiteral("application/json"), bytes);
    } catch (const HttpDecodeError&) {
        return 0;
    }
    fuzz::check(isValidUtf8(bytes), "a reply that is not UTF-8 was read as UTF-8", body);
    try {
        checkContext(readContextReply(body));
    } catch (const std::exception&) {
        // Refused: the service turns this into the popup's error text.
    }
    try {
        (void)readQuickAddReply(body);
    } catch (const std::exception&) {
    }
    return 0;
}
