/*
 * Tests how the director switches scenes and keeps time. Scenes write their lifecycle calls to a
 * log, and scene changes take effect only when the fixture steps a frame, so the tests request a
 * change, step, and compare the lines. The timing tests move a node by an action and use its
 * position to show how much time the director let through.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

class LoggedScene : public Scene {
public:
    static LoggedScene* create(std::string name, std::vector<std::string>* log) {
        // Name and log are set before init, as every lifecycle method, the destructor included,
        // writes through the log pointer.
        auto* s = new LoggedScene();
        s->name_ = std::move(name);
        s->log_ = log;
        return engine::finishCreate(s, s->init());
    }
    ~LoggedScene() override { log_->push_back(name_ + ".deleted"); }
    void onEnter() override {
        // Logged ahead of the base call, so this line precedes whatever entering sets off.
        log_->push_back(name_ + ".enter");
        Scene::onEnter();
    }
    void onExit() override {
        log_->push_back(name_ + ".exit");
        Scene::onExit();
    }
    void cleanup() override {
        log_->push_back(name_ + ".cleanup");
        Scene::cleanup();
    }

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

using Lines = std::vector<std::string>;
// Scenes still running at the end are deleted in TearDown and log there, so
// the log outlives the test body.
class DirectorTest : public tapband_test::EngineTest {
protected:
    Lines log;
};

}  // namespace

TEST_F(DirectorTest, ReplaceSceneExitsCleansAndReleasesTheOldOneFirst) {
    Director* d = Director::getInstance();
    d->runWithScene(LoggedScene::create("a", &log));
    step();
    EXPECT_EQ(log, (Lines{"a.enter"}));
    log.clear();
    LoggedScene* b = LoggedScene::create("b", &log);
    d->replaceScene(b);
    EXPECT_TRUE(log.empty());  // the change happens in the next frame
    step();
    EXPECT_EQ(log, (Lines{"a.exit", "a.cleanup", "a.deleted", "b.enter"}));
    EXPECT_EQ(d->getRunningScene(), b);

    // Two replacements in one frame: only the last one ever runs.
    log.clear();
    d->replaceScene(LoggedScene::create("c", &log));
    d->replaceScene(LoggedScene::create("e", &log));
    step();
    // c was replaced before it ever entered, so it logs no exit or cleanup, only its deletion.
    EXPECT_EQ(log, (Lines{"b.exit", "b.cleanup", "b.deleted", "e.enter", "c.deleted"}));
}

TEST_F(DirectorTest, StoppedAnimationRunsNothingButDeliversMainThreadWork) {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    Node* n = Node::create();
    scene->addChild(n);
    d->runWithScene(scene);
    step();
    n->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    // The action's first tick only starts it, so the node is still at 0 when the animation stops.
    step();
    d->stopAnimation();
    EXPECT_FALSE(d->isAnimating());
    bool delivered = false;
    d->getScheduler()->performFunctionInMainThread([&] { delivered = true; });
    steps(30);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(n->getPositionX(), 0.f);
    // Restarting does not count the stopped time as one long frame.
    d->startAnimation();
    clock_->advanceSeconds(10.0);
    step();
    EXPECT_EQ(d->getDeltaTime(), 0.f);
    EXPECT_EQ(n->getPositionX(), 0.f);
    steps(30);
    // 60 units in 1 s, and 30 frames of 1/60 s make half of that.
    EXPECT_NEAR(n->getPositionX(), 30.f, 0.1f);
}

TEST_F(DirectorTest, PauseFreezesTimeButKeepsDeliveringAndDrawing) {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    Node* n = Node::create();
    scene->addChild(n);
    d->runWithScene(scene);
    step();
    n->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    step();
    d->pause();
    // Unlike the stopped case, paused frames still count, one for each of the 30 steps.
    uint64_t frames = d->getTotalFrames();
    bool delivered = false;
    d->getScheduler()->performFunctionInMainThread([&] { delivered = true; });
    steps(30);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(n->getPositionX(), 0.f);
    EXPECT_EQ(d->getTotalFrames(), frames + 30);
    d->resume();
    clock_->advanceSeconds(5.0);
    step();
    EXPECT_EQ(n->getPositionX(), 0.f);  // the paused time is not made up
    steps(60);
    // Sixty frames complete the action, which ends exactly on its target, so no tolerance is
    // needed here.
    EXPECT_EQ(n->getPositionX(), 60.f);
}

TEST_F(DirectorTest, PopOfTheLastSceneEndsTheLoop) {
    Director* d = Director::getInstance();
    d->runWithScene(LoggedScene::create("a", &log));
    step();
    d->pushScene(LoggedScene::create("b", &log));
    step();
    // a only exits: it stays on the stack under b, so it is neither cleaned up nor deleted and can
    // enter again after the pop.
    EXPECT_EQ(log, (Lines{"a.enter", "a.exit", "b.enter"}));
    log.clear();
    d->popScene();
    step();
    EXPECT_EQ(log, (Lines{"b.exit", "b.cleanup", "b.deleted", "a.enter"}));
    d->popScene();
    // Popping the last scene marks the director as ended at once, without a further step.
    EXPECT_TRUE(d->isEnded());
}
