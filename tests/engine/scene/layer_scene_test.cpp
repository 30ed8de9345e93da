/*
 * Sends simulated taps through the Director's running scene and checks which layers receive them,
 * in what order and at which position. TapLayer writes a short mark to a shared log for each
 * event, so one string comparison covers both the receivers and their order. The fixture's run()
 * must come first, since touches reach layers on the running scene and not loose ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/scene_script.h"

using namespace engine;

namespace {

// Marks are the name followed by "+" for a single touch that began, "-" for one that ended, and
// "*" for the all-at-once callback.
class TapLayer : public Layer {
public:
    // Mode and priority are set before touches are enabled. The result is autoreleased, so the
    // caller does not own it and adds it to a scene or holds a RefPtr to keep it. The log must
    // outlive the layer.
    static TapLayer* create(std::string name, std::string* log, int priority, bool oneByOne) {
        auto* l = new TapLayer();
        l->init();
        l->name_ = std::move(name);
        l->log_ = log;
        l->setTouchMode(oneByOne ? TouchMode::ONE_BY_ONE : TouchMode::ALL_AT_ONCE);
        l->setTouchPriority(priority);
        l->setTouchEnabled(true);
        l->autorelease();
        return l;
    }
    // Returning true claims the touch, which is what makes onTouchEnded arrive later.
    bool onTouchBegan(Touch* t, Event*) override {
        last = t->getLocation();
        *log_ += name_ + "+ ";
        return true;
    }
    void onTouchEnded(Touch*, Event*) override {
        *log_ += name_ + "- ";
        // Runs after the mark is written, because the callback may take this layer off the stage.
        if (onEnded) {
            onEnded();
        }
    }
    void onTouchesBegan(const std::vector<Touch*>& ts, Event*) override {
        last = ts.front()->getLocation();
        *log_ += name_ + "* ";
    }
    Vec2 last;
    std::function<void()> onEnded;

private:
    std::string name_;
    std::string* log_ = nullptr;
};

class LayerSceneTest : public tapband_test::SceneTest {
protected:
    // The step lets the Director make the scene current before a test adds layers or sends
    // touches.
    Scene* run() {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        step();
        return scene;
    }
    std::string log_;
};

}  // namespace

TEST_F(LayerSceneTest, TapsArriveAtTheirDesignPointUnderEveryPolicy) {
    struct Case {
        const char* name;
        float frameW, frameH;
        ResolutionPolicy policy;
    };
    // The design size is 384 x 683. A 1000 x 1366 frame has scales of about 2.6 and 2: SHOW_ALL
    // takes 2 and leaves 116 units on each side, NO_BORDER takes 2.6 and cuts off height, and
    // EXACT_FIT scales each axis on its own.
    const std::vector<Case> cases = {
        {"same size", 384, 683, ResolutionPolicy::SHOW_ALL},
        {"double", 768, 1366, ResolutionPolicy::SHOW_ALL},
        {"letterboxed", 1000, 1366, ResolutionPolicy::SHOW_ALL},
        {"cropped", 1000, 1366, ResolutionPolicy::NO_BORDER},
        {"stretched", 500, 900, ResolutionPolicy::EXACT_FIT},
    };
    Scene* scene = run();
    TapLayer* layer = TapLayer::create("l", &log_, 0, true);
    scene->addChild(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same layer stays on stage while the view changes, so the mapping has to follow
        // without registering again.
        useView(c.frameW, c.frameH, 384, 683, c.policy);
        tapband_test::tap(Vec2(100, 200));
        EXPECT_NEAR(layer->last.x, 100.f, 1e-3f);
        EXPECT_NEAR(layer->last.y, 200.f, 1e-3f);
    }
}

TEST_F(LayerSceneTest, LayersTakeTouchesOnlyOnStageByPriority) {
    Scene* scene = run();
    // Lower numbers are served first, so -128 puts the menu ahead of the page.
    TapLayer* menu = TapLayer::create("menu", &log_, -128, true);
    TapLayer* page = TapLayer::create("page", &log_, 0, true);
    TapLayer* all = TapLayer::create("all", &log_, 0, false);
    tapband_test::tap(Vec2(10, 10));
    EXPECT_EQ(log_, "");  // not on stage yet
    scene->addChild(page);
    scene->addChild(menu);
    scene->addChild(all);
    tapband_test::tap(Vec2(10, 10));
    EXPECT_EQ(log_, "menu+ menu- ");  // claimed and swallowed first
    // The page now gets the touch too but still swallows it, so "all" stays silent.
    menu->setSwallowsTouches(false);
    log_.clear();
    tapband_test::tap(Vec2(10, 10));
    EXPECT_EQ(log_, "menu+ page+ menu- page- ");
    page->setSwallowsTouches(false);
    log_.clear();
    // A press without release shows the order at the start of a touch: one-by-one layers first,
    // then the all-at-once layer.
    tapband_test::touchDown(1, Vec2(10, 10));
    EXPECT_EQ(log_, "menu+ page+ all* ");
    tapband_test::touchUp(1, Vec2(10, 10));
    // Leaving the stage and switching touches off must each stop delivery, which leaves just one
    // receiver.
    menu->removeFromParent();
    page->setTouchEnabled(false);
    log_.clear();
    tapband_test::tap(Vec2(10, 10));
    EXPECT_EQ(log_, "all* ");
}

TEST_F(LayerSceneTest, ALayerMayLeaveTheStageFromItsOwnTouch) {
    Scene* scene = run();
    TapLayer* layer = TapLayer::create("l", &log_, 0, true);
    scene->addChild(layer);
    // Keeps the layer alive after its parent lets go, since the final check still uses the
    // pointer. The lambda below captures a raw pointer because a RefPtr stored inside the layer
    // would make it hold itself.
    RefPtr<TapLayer> keep(layer);
    layer->onEnded = [layer] { layer->removeFromParent(); };
    tapAndStep(Vec2(1, 1));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(Director::getInstance()->getTouchDispatcher()->isRegistered(
        static_cast<TargetedTouchDelegate*>(layer)));
}
