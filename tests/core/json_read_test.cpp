/*
 * Checks the typed member readers over parsed Json objects. Optional readers give std::nullopt, or
 * an empty list, for a missing or null member, and required readers throw JsonReadError for both.
 * Every reader throws when the member holds a value of the wrong JSON kind instead of converting
 * it. List reading applies a caller's reader to each element and prefixes any error with the
 * member name and the element index.
 */
#include "app/core/json_read.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonRead, IntegersMustBeWrittenWithoutFractionOrExponent) {
    // 30.0 and 3e1 both equal thirty but are refused for their written form; g is the largest
    // unsigned 64-bit value and is refused as well.
    const Json object = Json::parse(R"({"a": 30, "b": 30.0, "c": 3e1, "d": -4, "e": null,
                                        "f": "30", "g": 18446744073709551615})");
    EXPECT_EQ(optionalInteger(object, "a"), 30);
    EXPECT_EQ(optionalInteger(object, "d"), -4);
    EXPECT_EQ(optionalInteger(object, "e"), std::nullopt);
    EXPECT_EQ(optionalInteger(object, "missing"), std::nullopt);
    EXPECT_THROW(optionalInteger(object, "b"), JsonReadError);
    EXPECT_THROW(optionalInteger(object, "c"), JsonReadError);
    EXPECT_THROW(optionalInteger(object, "f"), JsonReadError);
    EXPECT_THROW(optionalInteger(object, "g"), JsonReadError);
    // null counts as absence for an optional reader but fails a required one.
    EXPECT_THROW(requiredInteger(object, "e"), JsonReadError);
}

TEST(JsonRead, NumbersTextAndBooleansAreStrictAboutKinds) {
    const Json object = Json::parse(R"({"n": 3, "x": 2.5, "s": "hi", "t": true, "z": "false"})");
    // An integer member reads as a number, widened to 3.0; a string where a number is wanted
    // throws instead.
    EXPECT_EQ(optionalNumber(object, "n"), 3.0);
    EXPECT_EQ(requiredNumber(object, "x"), 2.5);
    EXPECT_THROW(optionalNumber(object, "s"), JsonReadError);
    EXPECT_EQ(requiredText(object, "s"), QStringLiteral("hi"));
    EXPECT_THROW(optionalText(object, "n"), JsonReadError);
    EXPECT_THROW(requiredText(object, "missing"), JsonReadError);
    EXPECT_EQ(optionalBool(object, "t"), true);
    EXPECT_THROW(optionalBool(object, "z"), JsonReadError);
    // A reader applied to an array rather than an object throws instead of reporting the member as
    // missing.
    EXPECT_THROW(optionalText(Json::array(), "s"), JsonReadError);
}

TEST(JsonRead, MemberAsTextGivesTheValuesTextForm) {
    const Json object =
        Json::parse(R"({"i": 101, "f": 101.0, "b": true, "s": "x", "n": null, "e": ""})");
    EXPECT_EQ(memberAsText(object, "i"), QStringLiteral("101"));
    // The fractional form is kept, so 101.0 is not shortened to 101.
    EXPECT_EQ(memberAsText(object, "f"), QStringLiteral("101.0"));
    EXPECT_EQ(memberAsText(object, "b"), QStringLiteral("true"));
    EXPECT_EQ(memberAsText(object, "s"), QStringLiteral("x"));
    // An empty string gives an empty QString, which is distinct from the nullopt given for null or
    // a missing member.
    EXPECT_EQ(memberAsText(object, "e"), QString());
    EXPECT_EQ(memberAsText(object, "n"), std::nullopt);
    EXPECT_EQ(memberAsText(object, "missing"), std::nullopt);
}

TEST(JsonRead, DatesMustBeIsoTexts) {
    const Json object = Json::parse(
        R"({"z": "2024-01-15T10:30:00Z", "n": null, "bad": "soon", "num": 1705314600})");
    EXPECT_EQ(optionalDate(object, "z"),
              DateTime::fromMicrosSinceEpoch(1'705'314'600'000'000, true));
    EXPECT_EQ(optionalDate(object, "n"), std::nullopt);
    EXPECT_EQ(optionalDate(object, "missing"), std::nullopt);
    EXPECT_THROW(optionalDate(object, "bad"), JsonReadError);
    // A count of epoch seconds is refused, because dates are read only from ISO 8601 strings.
    EXPECT_THROW(optionalDate(object, "num"), JsonReadError);
    EXPECT_THROW(requiredDate(object, "n"), JsonReadError);
}

TEST(JsonRead, ObjectListsReadEveryElementAndNameTheOneThatFails) {
    const auto readName = [](const Json& element) { return requiredText(element, "name"); };
    const Json object = Json::parse(R"({"ok": [{"name": "a"}, {"name": "b"}], "none": null,
                                        "notArray": {"name": "a"}, "nullElement": [{"name": "a"}, null],
                                        "badElement": [{"name": "a"}, {"name": 7}]})");
    EXPECT_EQ(optionalObjectList(object, "ok", readName),
              (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(optionalObjectList(object, "none", readName).isEmpty());
    EXPECT_TRUE(optionalObjectList(object, "missing", readName).isEmpty());
    EXPECT_THROW(optionalObjectList(object, "notArray", readName), JsonReadError);
    // A null element fails the whole list rather than being skipped.
    EXPECT_THROW(optionalObjectList(object, "nullElement", readName), JsonReadError);
    try {
        optionalObjectList(object, "badElement", readName);
        ADD_FAILURE() << "a wrong kind inside an element must fail the list";
    } catch (const JsonReadError& error) {
        // The message starts with the member name and the zero-based index of the failing element,
        // followed by the element reader's own message.
        EXPECT_EQ(std::string(error.what()),
                  "badElement[1]: Member \"name\" must be a string, got number");
    }
}

}  // namespace
