#pragma once
// Headless scene scripting: touches given in design points go through the
// director's view into window pixels, then into the touch dispatcher exactly
// as the host delivers them; keys go to the keypad dispatcher.

#include <memory>

#include "engine/base/types.h"
#include "engine/director/glview.h"
#include "tests/support/engine_fixture.h"

namespace tapband_test {

// Window pixel (origin top-left) of a design point under the director's view;
// the point itself when no view is installed.
engine::Vec2 designToWindow(const engine::Vec2& designPoint);

void touchDown(int id, const engine::Vec2& designPoint);
void touchMove(int id, const engine::Vec2& designPoint);
void touchUp(int id, const engine::Vec2& designPoint);
void touchCancel(int id, const engine::Vec2& designPoint);
// Down and up at one point (no frame in between).
void tap(const engine::Vec2& designPoint, int id = 1);
void pressBack();
void pressMenu();

// EngineTest with a view installed: a window of frame pixels showing the
// design resolution under the policy (no GL).
class SceneTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void useView(float frameWidth, float frameHeight, float designWidth, float designHeight,
                 engine::ResolutionPolicy policy);
    // Taps and runs one frame, so changes made by the tap take effect.
    void tapAndStep(const engine::Vec2& designPoint, int id = 1);

    engine::GLView view_;
};

}  // namespace tapband_test
