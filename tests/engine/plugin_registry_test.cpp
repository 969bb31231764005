/*
 * Checks that the plugin registry keeps plugins in the order they were registered and refuses a
 * second plugin with the same name. It also checks how facilities are looked up by plugin name and
 * interface type. facility returns nullptr for an unknown plugin, for a plugin that published
 * nothing, and for a plugin that published a different interface. requireFacility throws
 * std::runtime_error in the cases the tests cover.
 */
#include "engine/plugin_registry.h"
#include "engine/url_opener.h"
#include "engine/window_control.h"

#include <gtest/gtest.h>

namespace {

// Both answers are fixed at true, because these tests only need an object they can publish and
// then compare by pointer.
class StubUrlOpener : public UrlOpener {
public:
    QCoro::Task<bool> canOpen(QUrl) override { co_return true; }
    QCoro::Task<bool> open(QUrl) override { co_return true; }
};

TEST(PluginRegistry, KeepsRegistrationOrderAndFindsFacilitiesByName) {
    PluginRegistry registry;
    // Registering without publishing still adds the name, so "first" and "last" appear in
    // pluginNames next to the plugin that has a facility.
    registry.registrarForPlugin(QStringLiteral("first"));
    auto opener = std::make_shared<StubUrlOpener>();
    registry.registrarForPlugin(QStringLiteral("opener")).publish<UrlOpener>(opener);
    registry.registrarForPlugin(QStringLiteral("last"));

    EXPECT_EQ(
        registry.pluginNames(),
        QStringList({QStringLiteral("first"), QStringLiteral("opener"), QStringLiteral("last")}));
    EXPECT_EQ(registry.facility<UrlOpener>(QStringLiteral("opener")), opener);
    EXPECT_EQ(registry.requireFacility<UrlOpener>(QStringLiteral("opener")), opener);
}

TEST(PluginRegistry, MissingOrOtherFacilitiesAreNotHandedOut) {
    PluginRegistry registry;
    registry.registrarForPlugin(QStringLiteral("opener"))
        .publish<UrlOpener>(std::make_shared<StubUrlOpener>());
    registry.registrarForPlugin(QStringLiteral("nothing"));

    // A plugin that published a UrlOpener is asked for a WindowControl, so the lookup is matched
    // by type as well as by name.
    EXPECT_EQ(registry.facility<WindowControl>(QStringLiteral("opener")), nullptr);
    EXPECT_EQ(registry.facility<UrlOpener>(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(registry.facility<UrlOpener>(QStringLiteral("absent")), nullptr);
    EXPECT_THROW(registry.requireFacility<WindowControl>(QStringLiteral("opener")),
                 std::runtime_error);
}

TEST(PluginRegistry, RefusesASecondPluginOfTheSameName) {
    PluginRegistry registry;
    registry.registrarForPlugin(QStringLiteral("tray"));
    // The duplicate throws std::logic_error and leaves the first registration in place, so the
    // list still holds one name.
    EXPECT_THROW(registry.registrarForPlugin(QStringLiteral("tray")), std::logic_error);
    EXPECT_EQ(registry.pluginNames().size(), 1);
}

}  // namespace
