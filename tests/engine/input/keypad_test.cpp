/*
 * Checks who hears the back and menu keys, in what order, and what happens when the listeners
 * change during a dispatch. The first two tests register plain delegates with the director's
 * dispatcher, and these write to one shared string, so its text gives the order of the calls. The
 * last test uses a layer, which registers itself as it enters and leaves the stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/scene_script.h"

using namespace engine;

namespace {

// Logs its name and the key, so "aB bM " means a heard back and then b heard menu.
struct Keys : KeypadDelegate {
    Keys(std::string n, std::string* l) : name(std::move(n)), log(l) {}
    void keyBackClicked() override {
        *log += name + "B ";
        // Runs after the log entry, so whatever it sets off is logged behind this call.
        if (onBack) {
            onBack();
        }
    }
    void keyMenuClicked() override { *log += name + "M "; }
    std::string name;
    std::string* log;
    std::function<void()> onBack;
};

class BackLayer : public Layer {
public:
    static BackLayer* create() {
        auto* l = new BackLayer();
        return engine::finishCreate(l, l->init());
    }
    void keyBackClicked() override { ++backs; }
    int backs = 0;
};

using KeypadTest = tapband_test::SceneTest;

}  // namespace

TEST_F(KeypadTest, EveryDelegateHearsEveryKeyInOrder) {
    KeypadDispatcher& d = *Director::getInstance()->getKeypadDispatcher();
    // With nobody registered the key is reported as not handled.
    EXPECT_FALSE(d.dispatchKeypad(KeypadKey::BACK));
    std::string log;
    Keys a("a", &log), b("b", &log), c("c", &log);
    d.addDelegate(&a);
    d.addDelegate(&b);
    d.addDelegate(&a);  // once only
    EXPECT_TRUE(d.dispatchKeypad(KeypadKey::BACK));
    tapband_test::pressMenu();
    EXPECT_EQ(log, "aB bB aM bM ");

    // Changes made while dispatching apply afterwards; a removed delegate is
    // not called again in the same dispatch.
    log.clear();
    a.onBack = [&] {
        d.removeDelegate(&b);
        d.addDelegate(&c);
    };
    tapband_test::pressBack();
    EXPECT_EQ(log, "aB ");
    a.onBack = nullptr;
    log.clear();
    tapband_test::pressBack();
    EXPECT_EQ(log, "aB cB ");
}

TEST_F(KeypadTest, AKeyDispatchedFromACallbackDefersChangesToTheOuterDispatch) {
    KeypadDispatcher& d = *Director::getInstance()->getKeypadDispatcher();
    std::string log;
    Keys a("a", &log), b("b", &log), c("c", &log);
    d.addDelegate(&a);
    d.addDelegate(&b);
    a.onBack = [&] {
        d.removeDelegate(&b);
        d.addDelegate(&c);
        d.dispatchKeypad(KeypadKey::MENU);
    };
    // The inner dispatch ends inside the outer one: c joins, and b leaves,
    // only once the outer dispatch is over.
    tapband_test::pressBack();
    // The inner menu key reaches a alone: b is already marked as removed and c is still waiting to
    // join.
    EXPECT_EQ(log, "aB aM ");
    a.onBack = nullptr;
    log.clear();
    tapband_test::pressBack();
    EXPECT_EQ(log, "aB cB ");
}

TEST_F(KeypadTest, LayersListenOnlyWhileOnStage) {
    Scene* scene = Scene::create();
    BackLayer* layer = BackLayer::create();
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    tapband_test::pressBack();
    // The layer is enabled but its scene is not running yet, so it hears nothing.
    EXPECT_EQ(layer->backs, 0);
    Director::getInstance()->runWithScene(scene);
    step();
    tapband_test::pressBack();
    EXPECT_EQ(layer->backs, 1);
    layer->setKeypadEnabled(false);
    tapband_test::pressBack();
    EXPECT_EQ(layer->backs, 1);
    layer->setKeypadEnabled(true);
    // Removal drops the parent's reference; this one keeps the layer alive so its count can still
    // be read.
    RefPtr<BackLayer> keep(layer);
    layer->removeFromParent();
    tapband_test::pressBack();
    EXPECT_EQ(layer->backs, 1);
}
