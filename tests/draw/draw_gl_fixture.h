#pragma once
// Pixel-check fixture for the drawing nodes: a scene on an offscreen GL
// window cleared to transparent black, and small pictures made in code.

#include <functional>

#include "engine/base/types.h"
#include "engine/director/director.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene.h"
#include "tests/support/gl_context.h"

namespace tapband_test {

// x from the left, y from the top (as pictures are stored).
using PixelFn = std::function<engine::Color4B(int x, int y)>;

inline engine::Texture2D* makeTexture(int w, int h, const PixelFn& fn, bool premultiplied = true) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = fn(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    engine::Image image;
    image.initWithRawData(rgba.data(), w, h, premultiplied);
    return engine::Texture2D::createWithImage(image, engine::PixelFormat::RGBA8888);
}

class DrawGLTest : public GLTest {
protected:
    explicit DrawGLTest(int w = 128, int h = 64) : GLTest(w, h) {}
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        engine::Director::getInstance()->setClearColor(engine::Color4F(0.f, 0.f, 0.f, 0.f));
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        step();
    }
    // One frame; the back buffer then holds it.
    void render() { step(); }

    engine::Scene* scene = nullptr;
};

// Channels within tol of each other.
inline ::testing::AssertionResult near(const engine::Color4B& got, const engine::Color4B& want,
                                       int tol = 2) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol &&
        d(got.a, want.a) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a)
           << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b) << ","
           << int(want.a) << ")";
}

}  // namespace tapband_test
