#include "tests/support/scene_script.h"

#include "engine/director/director.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"

namespace tapband_test {

using engine::Director;
using engine::Vec2;

Vec2 designToWindow(const Vec2& p) {
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->convertDesignToWindow(p) : p;
}

namespace {
std::vector<std::pair<int, Vec2>> one(int id, const Vec2& p) {
    return {{id, designToWindow(p)}};
}
}  // namespace

void touchDown(int id, const Vec2& p) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesBegin(one(id, p));
}

void touchMove(int id, const Vec2& p) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesMove(one(id, p));
}

void touchUp(int id, const Vec2& p) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesEnd(one(id, p));
}

void touchCancel(int id, const Vec2& p) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesCancel(one(id, p));
}

void tap(const Vec2& p, int id) {
    touchDown(id, p);
    touchUp(id, p);
}

void pressBack() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(engine::KeypadKey::BACK);
}

void pressMenu() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(engine::KeypadKey::MENU);
}

void SceneTest::SetUp() {
    EngineTest::SetUp();
    useView(384.f, 683.f, 384.f, 683.f, engine::ResolutionPolicy::SHOW_ALL);
}

void SceneTest::TearDown() {
    EngineTest::TearDown();
    Director::getInstance()->setOpenGLView(nullptr);
}

void SceneTest::useView(float frameWidth, float frameHeight, float designWidth, float designHeight,
                        engine::ResolutionPolicy policy) {
    view_.setFrameSize(frameWidth, frameHeight);
    view_.setDesignResolutionSize(designWidth, designHeight, policy);
    Director::getInstance()->setOpenGLView(&view_);
}

void SceneTest::tapAndStep(const Vec2& p, int id) {
    tap(p, id);
    step();
}

}  // namespace tapband_test
