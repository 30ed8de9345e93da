#pragma once
// Headless scene scripting. The input itself is the host's (design points
// through the view into window pixels, then into the dispatchers exactly as
// the desktop host delivers them); these free functions only reach the
// running test's host for helpers outside the fixture.

#include "engine/base/types.h"
#include "tests/support/engine_fixture.h"

namespace tapband_test {

inline void touchDown(int id, const engine::Vec2& p) {
    currentHost().touchDown(id, p);
}
inline void touchMove(int id, const engine::Vec2& p) {
    currentHost().touchMove(id, p);
}
inline void touchUp(int id, const engine::Vec2& p) {
    currentHost().touchUp(id, p);
}
inline void touchCancel(int id, const engine::Vec2& p) {
    currentHost().touchCancel(id, p);
}
inline void tap(const engine::Vec2& p, int id = 1) {
    currentHost().tap(p, id);
}
inline void pressBack() {
    currentHost().pressBack();
}
inline void pressMenu() {
    currentHost().pressMenu();
}

// The harness with the game's design window: 384 x 683 shown whole.
class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        useView(384.f, 683.f, 384.f, 683.f, engine::ResolutionPolicy::SHOW_ALL);
    }
};

}  // namespace tapband_test
