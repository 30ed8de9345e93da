/*
 * Reads single pixels back and sizes the view for tests that draw with GL.
 */
#include "tests/support/gl_context.h"

#include <GLES2/gl2.h>

namespace tapband_test {

engine::Color4B readPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return engine::Color4B(p[0], p[1], p[2], p[3]);
}

void GLTest::SetUp() {
    EngineTest::SetUp();
    // GTEST_SKIP in the base returns only from the base, so it is checked again here.
    if (IsSkipped()) {
        return;
    }
    useView(static_cast<float>(width_), static_cast<float>(height_), static_cast<float>(width_),
            static_cast<float>(height_), engine::ResolutionPolicy::EXACT_FIT);
}

}  // namespace tapband_test
