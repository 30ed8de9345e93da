#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/scheduler.h"

using engine::Scheduler;

namespace {

// Distinct addresses to use as targets.
int targetA, targetB, targetC, targetD;

}  // namespace

TEST(Scheduler, UpdatesRunByPriorityThenSchedulingOrder) {
    Scheduler s;
    std::string order;
    s.scheduleUpdate(&targetA, 5, false, [&](float) { order += 'a'; });
    s.scheduleUpdate(&targetB, -1, false, [&](float) { order += 'b'; });
    s.scheduleUpdate(&targetC, 0, false, [&](float) { order += 'c'; });
    s.scheduleUpdate(&targetD, 0, false, [&](float) { order += 'd'; });
    s.update(0.1f);
    EXPECT_EQ(order, "bcda");
    // Scheduling again replaces the target's entry (new priority, new place).
    s.scheduleUpdate(&targetA, -5, false, [&](float) { order += 'A'; });
    order.clear();
    s.update(0.1f);
    EXPECT_EQ(order, "Abcd");
}

TEST(Scheduler, DelayIntervalAndRepeatFireOnTheRightTicks) {
    Scheduler s;
    std::vector<int> ticks;
    int tick = 0;
    // First after 1 s, then every 0.5 s, two repeats: three firings in all.
    s.schedule(
        &targetA, "t", [&](float) { ticks.push_back(tick); }, 0.5f, 2, 1.f, false);
    for (tick = 1; tick <= 20; ++tick) {
        s.update(0.25f);
    }
    EXPECT_EQ(ticks, (std::vector<int>{4, 6, 8}));
    EXPECT_FALSE(s.isScheduled(&targetA, "t"));

    // Once, after a delay, with the time since scheduling.
    float got = 0.f;
    s.schedule(
        &targetB, "once", [&](float dt) { got = dt; }, 0.f, 0, 0.6f, false);
    for (int i = 0; i < 5; ++i) {
        s.update(0.25f);
    }
    EXPECT_FLOAT_EQ(got, 0.75f);
    EXPECT_FALSE(s.isScheduled(&targetB, "once"));
}

TEST(Scheduler, IntervalsThatDoNotDivideTheFrameKeepTheirRate) {
    Scheduler s;
    int fired = 0;
    s.schedule(
        &targetA, "t", [&](float) { ++fired; }, 0.1f, Scheduler::REPEAT_FOREVER, 0.f, false);
    for (int i = 0; i < 100; ++i) {  // 3 s in 30 ms frames
        s.update(0.03f);
    }
    // 30 intervals have passed; dropping each overshoot would give 25.
    EXPECT_GE(fired, 29);
    EXPECT_LE(fired, 30);
}

TEST(Scheduler, ChangesFromInsideCallbacks) {
    Scheduler s;
    int self = 0, victim = 0, added = 0;
    s.schedule(
        &targetA, "self",
        [&](float) {
            ++self;
            s.unschedule(&targetA, "self");
            s.unschedule(&targetC, "victim");  // due later in this same tick
            s.schedule(
                &targetB, "added", [&](float) { ++added; }, 0.f, Scheduler::REPEAT_FOREVER, 0.f,
                false);
        },
        0.f, Scheduler::REPEAT_FOREVER, 0.f, false);
    s.schedule(
        &targetC, "victim", [&](float) { ++victim; }, 0.f, Scheduler::REPEAT_FOREVER, 0.f, false);
    s.update(0.1f);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(victim, 0);
    EXPECT_EQ(added, 0);  // starts with the next tick
    s.update(0.1f);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(added, 1);

    // A per-frame update that unschedules itself and schedules another.
    int first = 0, second = 0;
    s.scheduleUpdate(&targetD, 0, false, [&](float) {
        ++first;
        s.unscheduleUpdate(&targetD);
        s.scheduleUpdate(&targetA, 0, false, [&](float) { ++second; });
    });
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // A timer that reschedules its own key from its last firing keeps running.
    int chained = 0;
    std::function<void(float)> again = [&](float) {
        if (++chained < 3) {
            s.schedule(&targetC, "chain", again, 0.f, 0, 0.f, false);
        }
    };
    s.schedule(&targetC, "chain", again, 0.f, 0, 0.f, false);
    for (int i = 0; i < 5; ++i) {
        s.update(0.1f);
    }
    EXPECT_EQ(chained, 3);
}

TEST(Scheduler, PausedTargetsHoldTheirTime) {
    Scheduler s;
    int updates = 0, fired = 0;
    s.scheduleUpdate(&targetA, 0, false, [&](float) { ++updates; });
    s.schedule(
        &targetA, "t", [&](float) { ++fired; }, 1.f, Scheduler::REPEAT_FOREVER, 0.f, false);
    s.update(0.5f);
    s.pauseTarget(&targetA);
    EXPECT_TRUE(s.isTargetPaused(&targetA));
    for (int i = 0; i < 10; ++i) {
        s.update(0.5f);
    }
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(fired, 0);
    s.resumeTarget(&targetA);
    s.update(0.5f);  // 0.5 before the pause + 0.5 now
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(fired, 1);
    // Scheduled as paused: nothing until resumed.
    int late = 0;
    s.schedule(
        &targetB, "t", [&](float) { ++late; }, 0.f, Scheduler::REPEAT_FOREVER, 0.f, true);
    s.update(0.1f);
    EXPECT_EQ(late, 0);
    s.resumeTarget(&targetB);
    s.update(0.1f);
    EXPECT_EQ(late, 1);
}

TEST(Scheduler, MainThreadQueueRunsAtTheNextTickOnTheCallingThread) {
    Scheduler s;
    std::vector<int> ran;
    std::thread::id ranOn;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            s.performFunctionInMainThread([&, i] {
                ran.push_back(i);
                ranOn = std::this_thread::get_id();
            });
        }
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    s.update(0.f);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // A function queued by a queued function waits for the tick after.
    s.performFunctionInMainThread(
        [&] { s.performFunctionInMainThread([&] { ran.push_back(9); }); });
    s.update(0.f);
    EXPECT_EQ(ran.size(), 3u);
    s.update(0.f);
    EXPECT_EQ(ran.back(), 9);
}
