/*
 * Tests the notification center by letting observers append to a log and comparing its exact text,
 * which shows who was called and in what order. An observer is known by the address of a local
 * variable together with a name, and may be limited to one sender. The last test drives an
 * application through launch, background and foreground, and checks that its own handlers run
 * before the observers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/notification_center.h"
#include "engine/base/ref.h"

using namespace engine;

namespace {

class Sender : public Ref {};

// The center is one shared instance, so it is emptied on both sides of a test; leftover callbacks
// would refer to locals that are gone.
class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { nc()->reset(); }
    void TearDown() override { nc()->reset(); }
    NotificationCenter* nc() { return NotificationCenter::getInstance(); }
};

}  // namespace

TEST_F(NotificationTest, DeliversByNameAndObjectFilter) {
    int x = 0, y = 0, z = 0;
    std::string log;
    RefPtr<Sender> s1(new Sender);
    RefPtr<Sender> s2(new Sender);
    // The RefPtr holds its own reference, so the one that came with new is given back and the
    // pointer stays the only owner.
    s1->release();
    s2->release();
    nc()->addObserver(
        &x, [&](Ref*) { log += "x"; }, "n");
    nc()->addObserver(
        &y, [&](Ref* o) { log += o == s1.get() ? "y1" : "y?"; }, "n", s1.get());
    nc()->addObserver(
        &z, [&](Ref*) { log += "z"; }, "other");
    nc()->addObserver(
        &x, [&](Ref*) { log += "X"; }, "n");  // same pair: ignored
    nc()->postNotification("n", s1.get());
    nc()->postNotification("n", s2.get());
    nc()->postNotification("n");
    // The first post reaches x and y, the second has the wrong sender for y, and the third has no
    // sender, so only x hears those two.
    EXPECT_EQ(log, "xy1xx");
    EXPECT_TRUE(nc()->hasObserver(&y, "n"));
    nc()->removeObserver(&y, "n");
    EXPECT_FALSE(nc()->hasObserver(&y, "n"));
    nc()->addObserver(
        &x, [&](Ref*) {}, "other");
    // Two registrations, "n" and "other"; the ignored duplicate is not counted.
    EXPECT_EQ(nc()->removeAllObservers(&x), 2);
    log.clear();
    nc()->postNotification("n", s1.get());
    EXPECT_EQ(log, "");
}

TEST_F(NotificationTest, ObserversMayChangeTheListWhilePosting) {
    int a = 0, b = 0, c = 0;
    std::string log;
    nc()->addObserver(
        &a,
        [&](Ref*) {
            log += "a";
            nc()->removeObserver(&a, "n");  // itself
            // Runs after the callback has removed itself, so the center must keep the function and
            // its captures alive until the call returns.
            nc()->removeObserver(&b, "n");  // one not yet called
            nc()->addObserver(
                &c, [&](Ref*) { log += "c"; }, "n");
        },
        "n");
    nc()->addObserver(
        &b, [&](Ref*) { log += "b"; }, "n");
    nc()->postNotification("n");
    // c was added during this post and first hears the next one.
    EXPECT_EQ(log, "a");
    nc()->postNotification("n");
    EXPECT_EQ(log, "ac");
}

namespace {

// Logs each lifecycle call; ok is the launch result that run() passes on.
class TestApp : public Application {
public:
    explicit TestApp(std::vector<std::string>* log, bool ok = true) : log_(log), ok_(ok) {}
    bool applicationDidFinishLaunching() override {
        log_->push_back("launch");
        return ok_;
    }
    void applicationDidEnterBackground() override { log_->push_back("app.background"); }
    void applicationWillEnterForeground() override { log_->push_back("app.foreground"); }

private:
    std::vector<std::string>* log_;
    bool ok_;
};

}  // namespace

TEST_F(NotificationTest, ApplicationHandlesLifecycleBeforeObserversHearOfIt) {
    std::vector<std::string> log;
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app(&log);
        EXPECT_EQ(Application::getInstance(), &app);
        int observer = 0;
        nc()->addObserver(
            &observer, [&](Ref*) { log.push_back("heard.background"); }, EVENT_COME_TO_BACKGROUND);
        nc()->addObserver(
            &observer, [&](Ref*) { log.push_back("heard.foreground"); }, EVENT_COME_TO_FOREGROUND);
        EXPECT_TRUE(app.run());
        EXPECT_TRUE(app.run());  // launches once
        app.enterForeground();   // not in the background: nothing
        app.enterBackground();
        // Already in the background, so neither the app nor the observers are told again.
        app.enterBackground();
        EXPECT_TRUE(app.isInBackground());
        app.enterForeground();
        EXPECT_EQ(log, (std::vector<std::string>{"launch", "app.background", "heard.background",
                                                 "app.foreground", "heard.foreground"}));
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    log.clear();
    TestApp failing(&log, false);
    EXPECT_FALSE(failing.run());
    EXPECT_FALSE(failing.run());
    // A failed launch is remembered: the second run() fails too, without launching again.
    EXPECT_EQ(log.size(), 1u);
}
