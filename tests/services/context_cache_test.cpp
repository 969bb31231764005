#include "app/services/context_cache.h"

#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr qint64 kMinuteMicros = 60'000'000;

CallerContext answerFor(const QString& number) {
    return CallerContext(number, std::nullopt, {}, {}, CallStats::empty());
}

bool holdsFresh(const ContextCache& cache, const QString& number) {
    const std::optional<CallerContext> answer = cache.freshAnswer(number);
    return answer && answer->phoneNumber() == number;
}

class ContextCacheTest : public ::testing::Test {
protected:
    void store(const QString& number) { cache.store(number, answerFor(number)); }

    FakeClock clock;
    ContextCache cache{clock};
};

TEST_F(ContextCacheTest, DropsEachAnswerFiveMinutesAfterItWasStoredAndNotBefore) {
    EXPECT_EQ(clock.pendingTimers(), 0);
    store("111");
    clock.advance(1min);
    store("222");
    EXPECT_EQ(clock.pendingTimers(), 1);

    clock.advance(4min);  // exactly five minutes after the first: still fresh
    EXPECT_EQ(cache.size(), 2);
    EXPECT_TRUE(holdsFresh(cache, "111"));

    clock.advance(1ms);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_FALSE(cache.freshAnswer("111"));
    EXPECT_TRUE(holdsFresh(cache, "222"));

    clock.advance(1min - 1ms);
    EXPECT_EQ(cache.size(), 1);
    clock.advance(1ms);
    EXPECT_EQ(cache.size(), 0);
    // Nothing held, nothing to wake up for.
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(1h);

    store("111");
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(clock.nextTimerInterval(), 5min + 1ms);
}

TEST_F(ContextCacheTest, AnswersThatExpireTogetherAreDroppedTogether) {
    // A burst: one answer a millisecond for a second.
    for (int i = 0; i < 1000; ++i) {
        store(QString::number(i));
        clock.advance(1ms);
    }
    clock.advance(5min - 1000ms + 1ms);  // the first one's expiry
    EXPECT_EQ(cache.size(), 999);
    EXPECT_EQ(clock.nextTimerInterval(), ContextCache::kSweepSpacing);
    clock.advance(999ms);
    EXPECT_EQ(cache.size(), 999);
    clock.advance(1ms);
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ContextCacheTest, StoringDropsTheAnswersThatHaveExpired) {
    store("111");
    store("222");
    // The wall clock jumps ahead: both expire before their timer is due.
    clock.setNowMicros(clock.nowMicros() + 10 * kMinuteMicros);
    EXPECT_EQ(cache.size(), 2);
    store("333");
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(holdsFresh(cache, "333"));
}

TEST_F(ContextCacheTest, ARemovedOrReplacedAnswerDoesNotTakeItsSuccessorAlong) {
    store("111");
    store("222");
    store("333");
    cache.remove("111");
    cache.remove("222");
    clock.advance(1min);
    store("111");  // stored anew after its removal
    clock.advance(2min);
    store("333");  // replaced while fresh

    clock.advance(2min + 1ms);  // the first answers' lifetime is over
    EXPECT_EQ(cache.size(), 2);
    EXPECT_TRUE(holdsFresh(cache, "111"));
    EXPECT_TRUE(holdsFresh(cache, "333"));

    clock.advance(1min);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_TRUE(holdsFresh(cache, "333"));
    clock.advance(2min);
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ContextCacheTest, RemovingTheLastAnswerStopsTheTimer) {
    store("111");
    store("222");
    cache.remove("111");
    EXPECT_EQ(clock.pendingTimers(), 1);
    cache.remove("222");
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ContextCacheTest, SaysEachTimeItHasLetGoOfItsLastAnswer) {
    int emptied = 0;
    cache.setOnEmptied([&] { ++emptied; });
    store("111");
    store("222");
    clock.advance(5min);
    EXPECT_EQ(emptied, 0);
    clock.advance(1ms);
    EXPECT_EQ(emptied, 1) << "both expired";
    clock.advance(1h);
    store("333");
    EXPECT_EQ(emptied, 1) << "an empty cache had nothing to let go of";
    cache.remove("333");
    EXPECT_EQ(emptied, 2) << "the last one removed";
}

TEST_F(ContextCacheTest, AClockSetBackFarPostponesTheNextSweepByOneLifetimeAtMost) {
    const qint64 start = clock.nowMicros();
    store("111");
    // An hour ahead, a new answer; the first expired and goes as it is stored.
    clock.setNowMicros(start + 60 * kMinuteMicros);
    store("222");
    EXPECT_EQ(cache.size(), 1);
    // Back to the real time: the sweep due for the first answer finds the second fresh for
    // another hour, and looks again as if for an answer stored now.
    clock.setNowMicros(start);
    clock.advance(5min + 1ms);
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_EQ(clock.nextTimerInterval(), 5min + 1ms);
}

}  // namespace
