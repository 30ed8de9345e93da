/*
 * Checks how running actions are kept for a node: finding and stopping them by tag, pausing them,
 * and changing the list while it is being stepped. Tests start actions on a node, advance whole
 * frames and then look at the node's values, the number of actions left or flags set by callbacks.
 * The order of adding matters, because a frame steps the node's actions in that order.
 */
#include <gtest/gtest.h>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class ActionManagerTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Scene* scene = Scene::create();
        node_ = Node::create();
        scene->addChild(node_);
        Director::getInstance()->runWithScene(scene);
        step();
    }
    Node* node_ = nullptr;
};

// Returns the action so that it can be tagged inside the call to runAction.
Action* tagged(Action* a, int tag) {
    a->setTag(tag);
    return a;
}

}  // namespace

TEST_F(ActionManagerTest, TagsFindAndStopOneAction) {
    Action* move = node_->runAction(tagged(MoveBy::create(1.f, Vec2(10, 0)), 3));
    node_->runAction(tagged(RotateBy::create(1.f, 90.f), 3));
    node_->runAction(tagged(FadeOut::create(1.f), 4));
    EXPECT_EQ(node_->numberOfRunningActions(), 3u);
    EXPECT_EQ(node_->getActionByTag(3), move);  // the first with the tag
    // Two actions carry tag 3, and one call stops just the first of them, the move. The rotation
    // still runs to 90 degrees, while the position stays at 0.
    node_->stopActionByTag(3);
    EXPECT_EQ(node_->numberOfRunningActions(), 2u);
    EXPECT_NE(node_->getActionByTag(3), nullptr);
    EXPECT_EQ(node_->getActionByTag(7), nullptr);
    steps(70);
    EXPECT_EQ(node_->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(node_->getRotation(), 90.f);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsFreeze) {
    node_->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    steps(30);
    float x = node_->getPositionX();
    node_->pauseSchedulerAndActions();
    steps(30);
    EXPECT_EQ(node_->getPositionX(), x);
    node_->resumeSchedulerAndActions();
    // 30 frames before the pause and 40 after it outlast the one second action.
    steps(40);
    EXPECT_EQ(node_->getPositionX(), 60.f);
}

TEST_F(ActionManagerTest, RemovalAndAdditionDuringAStep) {
    // Captured by reference: the callback runs inside step(), when the pointer has been assigned.
    Action* later = nullptr;
    bool addedRan = false;
    // The first action stops the second before it is stepped and starts a new one.
    node_->runAction(CallFunc::create([&] {
        node_->stopAction(later);
        node_->runAction(CallFunc::create([&] { addedRan = true; }));
    }));
    later = node_->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    step();
    EXPECT_EQ(node_->getPositionX(), 0.f);
    EXPECT_FALSE(addedRan);  // added during the step: runs from the next frame
    step();
    EXPECT_TRUE(addedRan);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);

    // Stopping everything, the running action included, from inside a step.
    int after = 0;
    // stopAllActions drops the sequence while it is running, so it must be kept alive until its
    // step is over.
    node_->runAction(Sequence::create(CallFunc::create([&] { node_->stopAllActions(); }),
                                      CallFunc::create([&] { ++after; }), nullptr));
    node_->runAction(CallFunc::create([&] { ++after; }));
    steps(3);
    EXPECT_EQ(after, 1);  // the sequence finishes its own step; the other never runs
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ATargetDestroyedMidFrameTakesItsActionsAlong) {
    Node* doomed = Node::create();
    node_->addChild(doomed);
    int ran = 0;
    doomed->runAction(RemoveSelf::create());
    doomed->runAction(CallFunc::create([&] { ++ran; }));
    // Counted while the node and its two actions still exist, so a lower number later shows that
    // objects were freed.
    int64_t before = Ref::liveObjectCount();
    steps(3);
    // RemoveSelf comes first in the list and takes the node away, so the second action must not be
    // stepped even in that same frame.
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(node_->getChildrenCount(), 0u);
    EXPECT_LT(Ref::liveObjectCount(), before);
}
