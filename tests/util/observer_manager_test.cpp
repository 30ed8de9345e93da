/*
 * Exercises an observer list whose contents change while it is being delivered to. Subject::notify
 * hands the subject and a number to the list, and the Watchers called append name, callback letter
 * and number to g_calls, which the tests compare with the expected order. A Watcher may also carry
 * an action that runs from inside onA, and this is how additions, removals, a nested notification
 * and a reset happen in mid-delivery. Deferred changes show only in a later notification, so most
 * tests notify twice.
 */
#include "util/ObserverManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

class Subject {
public:
    enum NOTIFICATION_TYPE { FIRST = 0, SECOND = 1 };
    using Callback = int (engine::Ref::*)(Subject*, NOTIFICATION_TYPE);
    using Manager = util::ObserverManager<Subject, Callback, NOTIFICATION_TYPE>;

    void notify(NOTIFICATION_TYPE n) { observers.callObserver(this, n); }
    Manager observers;
};

class Watcher : public engine::Ref {
public:
    explicit Watcher(std::string name) : name_(std::move(name)) {}
    int onA(Subject*, Subject::NOTIFICATION_TYPE n) {
        g_calls.push_back(name_ + ".a" + std::to_string(n));
        if (action) {
            // Copied and cleared before the call, because the nested test re-enters onA from f();
            // an action still set would then run again without end. The copy keeps the callable
            // alive while the member is emptied.
            auto f = action;
            action = nullptr;  // once
            f();
        }
        return 0;
    }
    int onB(Subject*, Subject::NOTIFICATION_TYPE n) {
        g_calls.push_back(name_ + ".b" + std::to_string(n));
        return 0;
    }
    std::function<void()> action;

private:
    std::string name_;
};

// Narrowing a Watcher member pointer to an engine::Ref one is valid only while it is invoked on
// real Watcher objects.
Subject::Callback cbA = static_cast<Subject::Callback>(&Watcher::onA);
Subject::Callback cbB = static_cast<Subject::Callback>(&Watcher::onB);

class ObserverTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Leaves the log empty, so each comparison sees only the calls made since the last one.
    std::vector<std::string> take() { return std::exchange(g_calls, {}); }
    Subject s;
    Watcher w1{"w1"}, w2{"w2"}, w3{"w3"};
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(ObserverTest, OneRecordPerTargetKeepingItsPlace) {
    s.observers.addObserver(&w1, cbA);
    s.observers.addObserver(&w2, cbA);
    // A second add for w1 swaps its callback but keeps its slot, so w1.b0 still comes before
    // w2.a0.
    s.observers.addObserver(&w1, cbB);
    s.notify(Subject::FIRST);
    EXPECT_EQ(take(), (Calls{"w1.b0", "w2.a0"}));
    EXPECT_FALSE(s.observers.deleteObserver(&w3));  // never added
    EXPECT_TRUE(s.observers.deleteObserver(&w1));
    EXPECT_FALSE(s.observers.deleteObserver(&w1));
    s.notify(Subject::SECOND);
    EXPECT_EQ(take(), (Calls{"w2.a1"}));
}

TEST_F(ObserverTest, ChangesDuringNotificationAreDeferred) {
    s.observers.addObserver(&w1, cbA);
    s.observers.addObserver(&w2, cbA);
    s.observers.addObserver(&w3, cbA);
    // w1 removes itself and w3 (later in the list: still called this time), adds w2
    // again with another callback (replaced afterwards, not duplicated).
    w1.action = [&] {
        // False here means the removal was put off, not that the observer is unknown.
        EXPECT_FALSE(s.observers.deleteObserver(&w1));
        EXPECT_FALSE(s.observers.deleteObserver(&w3));
        s.observers.addObserver(&w2, cbB);
    };
    s.notify(Subject::FIRST);
    EXPECT_EQ(take(), (Calls{"w1.a0", "w2.a0", "w3.a0"}));
    s.notify(Subject::SECOND);
    EXPECT_EQ(take(), (Calls{"w2.b1"}));
}

TEST_F(ObserverTest, AddedDuringNotificationHearsTheNextOne) {
    s.observers.addObserver(&w1, cbA);
    w1.action = [&] { s.observers.addObserver(&w2, cbA); };
    s.notify(Subject::FIRST);
    EXPECT_EQ(take(), (Calls{"w1.a0"}));
    s.notify(Subject::SECOND);
    EXPECT_EQ(take(), (Calls{"w1.a1", "w2.a1"}));
}

TEST_F(ObserverTest, RemovalWinsOverAdditionInTheSameNotification) {
    s.observers.addObserver(&w1, cbA);
    w1.action = [&] {
        // Both orders are tried, w2 removed then added and w3 added then removed; neither may be
        // called by the second notification.
        s.observers.deleteObserver(&w2);
        s.observers.addObserver(&w2, cbA);
        s.observers.addObserver(&w3, cbA);
        s.observers.deleteObserver(&w3);
    };
    s.notify(Subject::FIRST);
    take();
    s.notify(Subject::FIRST);
    EXPECT_EQ(take(), (Calls{"w1.a0"}));
}

TEST_F(ObserverTest, NestedNotificationDefersUntilTheOutermostEnds) {
    s.observers.addObserver(&w1, cbA);
    s.observers.addObserver(&w2, cbB);
    w1.action = [&] {
        s.observers.addObserver(&w3, cbA);
        s.notify(Subject::SECOND);  // delivered in full at once, without w3
        // The inner notification has already returned, so its end must neither clear the notifying
        // state nor apply the waiting addition.
        EXPECT_TRUE(s.observers.isNotifying());
        EXPECT_EQ(s.observers.getObservers().size(), 2u);
    };
    s.notify(Subject::FIRST);
    EXPECT_EQ(take(), (Calls{"w1.a0", "w1.a1", "w2.b1", "w2.b0"}));
    EXPECT_EQ(s.observers.getObservers().size(), 3u);
}

TEST_F(ObserverTest, ResetFromInsideACallbackStopsDelivery) {
    s.observers.addObserver(&w1, cbA);
    s.observers.addObserver(&w2, cbA);
    // Unlike a removal, a reset acts at once: w2 is skipped in the notification under way.
    w1.action = [&] { s.observers.resetObserver(); };
    s.notify(Subject::FIRST);
    EXPECT_EQ(take(), (Calls{"w1.a0"}));
    EXPECT_TRUE(s.observers.getObservers().empty());
}
