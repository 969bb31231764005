// The caller popup's order and call cards, in the shapes their data can take.
#include "tests/gallery/gallery.h"
#include "tests/gallery/main_screen_scene.h"

namespace {

const QString kOrderUrl = QStringLiteral("https://shop.example.com/orders/");

QWidget* orderCards(const AppTheme& theme) {
    auto* scene = new MainScreenScene;
    const QList<Order> orders{
        Order(QStringLiteral("100234"), 89.9, QStringLiteral("Completed"), scene->hoursAgo(30),
              {OrderItem(QStringLiteral("Espresso beans, 1 kg"), 2, 24.5),
               OrderItem(QStringLiteral("Milk frother"), 1, 39.99)},
              kOrderUrl + QStringLiteral("100234")),
        Order(QStringLiteral("100198"), 1234.5, QStringLiteral("processing"), scene->hoursAgo(100),
              {OrderItem(QStringLiteral("Organic cold-pressed extra virgin olive oil from the "
                                        "hills of Crete, 5 litre tin"),
                         12, 64.5),
               OrderItem(QStringLiteral("Gift wrap"), 1, 0.4),
               OrderItem(QStringLiteral("Card"), 1, 2)},
              kOrderUrl + QStringLiteral("100198")),
        Order(QStringLiteral("100150"), 19, QStringLiteral("Shipped"), std::nullopt,
              {OrderItem(QStringLiteral("Descaler"), 1, 19)}, kOrderUrl + QStringLiteral("100150")),
        Order(QStringLiteral("100101"), -5, QStringLiteral("CANCELED"), scene->hoursAgo(24 * 9), {},
              std::nullopt),
        Order(
            QStringLiteral("100042"), 310, QStringLiteral("on-hold"), scene->hoursAgo(2),
            [] {
                QList<OrderItem> many;
                for (int i = 1; i <= 10; ++i) {
                    many.append(OrderItem(QStringLiteral("Sample pack %1").arg(i), 1, 31));
                }
                return many;
            }(),
            std::nullopt),
    };
    for (const Order& order : orders) {
        scene->column->addWidget(scene->screen._buildOrderCard(order, theme));
    }
    return scene;
}

QWidget* callCards(const AppTheme& theme) {
    auto* scene = new MainScreenScene;
    const QList<CallSummary> calls{
        CallSummary(1, scene->hoursAgo(3), QStringLiteral("Confirmed the delivery address."),
                    QStringLiteral("Inbound"), 0.7, QStringLiteral("Ann Lee")),
        CallSummary(2, scene->hoursAgo(30),
                    QStringLiteral("The caller asked where the second parcel of the order was, "
                                   "then about a refund for the damaged lid, and finally "
                                   "whether the shop delivers on Saturdays."),
                    std::nullopt, -0.6, QStringLiteral("Marco Rossi")),
        CallSummary(3, scene->hoursAgo(24 * 12), QStringLiteral("Left a voicemail."), QString(),
                    0.0, std::nullopt),
    };
    for (const CallSummary& call : calls) {
        scene->column->addWidget(scene->screen._buildCallCard(call, theme));
    }
    return scene;
}

}  // namespace

const GalleryScenes cardScenes{
    {QStringLiteral("order_cards"), orderCards},
    {QStringLiteral("call_cards"), callCards},
};
