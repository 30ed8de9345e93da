/*
 * Checks how the touch dispatcher shares touches out. Targeted delegates are asked first, in order
 * of priority and one touch at a time; standard delegates then get what was not swallowed, as a
 * batch. The delegates here write to one shared log, and the tests compare its lines, so both the
 * calls and their order are checked. Touches go straight into the dispatcher, except in the last
 * test, which also sends some through the host to see how they are stamped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/input/touch.h"
#include "engine/input/touch_dispatcher.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Every call is logged as "<name>.<phase><touch id>".
struct Log {
    std::vector<std::string> lines;
    void add(const std::string& who, const char* phase, int id) {
        lines.push_back(who + "." + phase + std::to_string(id));
    }
};

// A delegate that is asked about each touch on its own and answers with claims.
struct Targeted : TargetedTouchDelegate {
    Targeted(std::string n, Log* l, bool claim = true)
        : name(std::move(n)), log(l), claims(claim) {}
    bool onTouchBegan(Touch* t, Event*) override {
        log->add(name, "began", t->getID());
        // The hook runs before claims is read, so it can decide about the very touch it is given.
        if (onBegan) {
            onBegan(t);
        }
        return claims;
    }
    void onTouchMoved(Touch* t, Event*) override { log->add(name, "moved", t->getID()); }
    void onTouchEnded(Touch* t, Event*) override { log->add(name, "ended", t->getID()); }
    void onTouchCancelled(Touch* t, Event*) override { log->add(name, "cancelled", t->getID()); }
    std::string name;
    Log* log;
    bool claims;
    std::function<void(Touch*)> onBegan;
};

struct Standard : StandardTouchDelegate {
    Standard(std::string n, Log* l) : name(std::move(n)), log(l) {}
    // One call makes one line, with the ids joined without a separator: touches 1 and 3 in one
    // batch give "std.began13".
    void record(const char* phase, const std::vector<Touch*>& ts) {
        std::string ids;
        for (Touch* t : ts) {
            ids += std::to_string(t->getID());
        }
        log->lines.push_back(name + "." + phase + ids);
    }
    void onTouchesBegan(const std::vector<Touch*>& ts, Event*) override { record("began", ts); }
    void onTouchesMoved(const std::vector<Touch*>& ts, Event*) override { record("moved", ts); }
    void onTouchesEnded(const std::vector<Touch*>& ts, Event*) override { record("ended", ts); }
    void onTouchesCancelled(const std::vector<Touch*>& ts, Event*) override {
        record("cancelled", ts);
    }
    std::string name;
    Log* log;
};

using Lines = std::vector<std::string>;

// Short forms for a single finger; moves and ups land at (2, 2), away from the default down at (1,
// 1).
class TouchTest : public tapband_test::EngineTest {
protected:
    TouchDispatcher& d() { return *Director::getInstance()->getTouchDispatcher(); }
    void down(int id, float x = 1, float y = 1) { d().handleTouchesBegin({{id, Vec2(x, y)}}); }
    void move(int id) { d().handleTouchesMove({{id, Vec2(2, 2)}}); }
    void up(int id) { d().handleTouchesEnd({{id, Vec2(2, 2)}}); }
    Log log_;
};

}  // namespace

TEST_F(TouchTest, TargetedByPriorityThenStandard) {
    Targeted late("late", &log_, false), first("first", &log_, false), mid("mid", &log_, false),
        mid2("mid2", &log_, false);
    Standard std1("std", &log_);
    d().addStandardDelegate(&std1, -1000);  // standard always after targeted
    d().addTargetedDelegate(&late, 5, true);
    d().addTargetedDelegate(&first, -10, true);
    d().addTargetedDelegate(&mid, 0, true);
    // mid and mid2 share priority 0, and the one added later is asked first.
    d().addTargetedDelegate(&mid2, 0, true);
    down(1);
    EXPECT_EQ(log_.lines,
              (Lines{"first.began1", "mid2.began1", "mid.began1", "late.began1", "std.began1"}));
    // Nobody claimed: later phases go to the standard delegate only.
    log_.lines.clear();
    // All four targeted delegates turned the touch down, so it is no longer offered to them.
    move(1);
    up(1);
    EXPECT_EQ(log_.lines, (Lines{"std.moved1", "std.ended1"}));
}

TEST_F(TouchTest, SwallowingHidesTheTouchAndOnlyClaimersSeeLaterPhases) {
    Targeted passer("passer", &log_, true), swallower("swallower", &log_, true),
        after("after", &log_, true);
    Standard standard("std", &log_);
    d().addTargetedDelegate(&passer, -2, false);  // claims without swallowing
    // Claiming and swallowing together end the touch's way here: neither the delegate behind it
    // nor the standard one hears of it, not even in later phases.
    d().addTargetedDelegate(&swallower, -1, true);
    d().addTargetedDelegate(&after, 0, true);
    d().addStandardDelegate(&standard, 0);
    down(1);
    move(1);
    up(1);
    EXPECT_EQ(log_.lines, (Lines{"passer.began1", "swallower.began1", "passer.moved1",
                                 "swallower.moved1", "passer.ended1", "swallower.ended1"}));
}

TEST_F(TouchTest, MultiTouchIsPerTouchForTargetedAndBatchedForStandard) {
    Targeted picky("picky", &log_, true);
    // Claims touch 2 only. As it swallows what it claims, the standard delegate is left with 1 and
    // 3 in a single batch.
    picky.onBegan = [&picky](Touch* t) { picky.claims = t->getID() == 2; };
    Standard standard("std", &log_);
    d().addTargetedDelegate(&picky, 0, true);
    d().addStandardDelegate(&standard, 0);
    d().handleTouchesBegin({{1, Vec2(1, 1)}, {2, Vec2(5, 5)}, {3, Vec2(9, 9)}});
    d().handleTouchesEnd({{1, Vec2(1, 1)}, {2, Vec2(5, 5)}, {3, Vec2(9, 9)}});
    EXPECT_EQ(log_.lines, (Lines{"picky.began1", "picky.began2", "picky.began3", "std.began13",
                                 "picky.ended2", "std.ended13"}));
    // Ended touches are let go whether or not somebody had claimed them.
    EXPECT_EQ(d().activeTouchCount(), 0u);
}

TEST_F(TouchTest, ChangesDuringADispatchTakeEffectAfterIt) {
    Targeted a("a", &log_, false), b("b", &log_, false), c("c", &log_, false);
    d().addTargetedDelegate(&a, 0, true);
    d().addTargetedDelegate(&b, 1, true);
    a.onBegan = [&](Touch*) {
        d().removeDelegate(&b);                 // not called again in this dispatch
        d().addTargetedDelegate(&c, -5, true);  // joins after it
        // Priority 10 puts a behind c, which has -5; the next touch shows the new order.
        d().setPriority(10, &a);
        // The registration query already answers for the state after the dispatch, although the
        // changes are still pending.
        EXPECT_FALSE(d().isRegistered(&b));
        EXPECT_TRUE(d().isRegistered(&c));
    };
    down(1);
    EXPECT_EQ(log_.lines, (Lines{"a.began1"}));
    a.onBegan = nullptr;
    log_.lines.clear();
    down(2);
    EXPECT_EQ(log_.lines, (Lines{"c.began2", "a.began2"}));
}

TEST_F(TouchTest, CancellingEverythingFromInsideADispatchIsSafe) {
    Targeted a("a", &log_, true), b("b", &log_, true);
    d().addTargetedDelegate(&a, 0, false);
    d().addTargetedDelegate(&b, 1, false);
    // b cancels while it is still being asked about the touch, so it has not claimed it yet. Only
    // a has, and only a hears the cancel; b returning true afterwards does not bring the touch
    // back.
    b.onBegan = [&](Touch*) { d().cancelAllTouches(); };
    down(1);
    EXPECT_EQ(d().activeTouchCount(), 0u);
    EXPECT_EQ(log_.lines, (Lines{"a.began1", "b.began1", "a.cancelled1"}));
    // The dispatcher still works afterwards.
    log_.lines.clear();
    b.onBegan = nullptr;
    down(2);
    up(2);
    EXPECT_EQ(log_.lines, (Lines{"a.began2", "b.began2", "a.ended2", "b.ended2"}));
}

TEST_F(TouchTest, RepeatedDownsAndUnknownUpsAreIgnored) {
    Standard standard("std", &log_);
    d().addStandardDelegate(&standard, 0);
    down(1);
    // The second down has the id of a finger that is already down, and 7 was never down, so
    // neither reaches the delegate.
    down(1);
    up(7);
    move(7);
    up(1);
    EXPECT_EQ(log_.lines, (Lines{"std.began1", "std.ended1"}));
}

TEST_F(TouchTest, TouchesCarryTheInstantOfTheirLatestEvent) {
    std::vector<int64_t> seen;
    Targeted first("a", &log_);
    // Reads the time inside the callback, while the touch is being delivered.
    first.onBegan = [&](Touch* t) { seen.push_back(t->getTimeMicros()); };
    d().addTargetedDelegate(&first, 0, true);
    // An explicit instant is kept as given, even if it is not the clock's present time.
    d().handleTouchesBegin({{1, Vec2(1, 1)}}, 5'000);
    d().handleTouchesBegin({{2, Vec2(1, 1)}});  // handled now: the clock's time
    EXPECT_EQ(seen, (std::vector<int64_t>{5'000, clock_->nowMicros()}));

    step("The host stamps scripted input at the next frame unless told when");
    seen.clear();
    host().touchDown(3, Vec2(10, 10));
    const int64_t next = host().nextFrameMicros();
    // The next frame is 16667 microseconds away, so this touch lies 16667 - 4321 = 12346 after the
    // current time, between two frames.
    host().touchDown(4, Vec2(10, 10), next - 4'321);
    EXPECT_EQ(seen, (std::vector<int64_t>{next, next - 4'321}));
    EXPECT_EQ(next - clock_->nowMicros(), 16'667);
}
