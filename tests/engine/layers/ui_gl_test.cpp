/*
 * Draws colour layers, gradients and labels through a real GL context and judges them by the
 * pixels that come out. The fixture puts a fresh scene on the director; a test adds nodes to it,
 * calls frame() and then reads the back buffer, either at single points or as a summary of all
 * non-black pixels. Changes to a node show in the pixels only after another frame(), whereas sizes
 * and line counts are checked straight after the change.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/director/director.h"
#include "engine/label/label.h"
#include "engine/layers/layer_color.h"
#include "engine/layers/layer_rgba.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene.h"
#include "tests/support/gl_context.h"

using namespace engine;

namespace {

// Within tol on every colour channel.
::testing::AssertionResult near(const Color4B& got, const Color3B& want, int tol = 2) {
    // Alpha is left out of the comparison, since the tests care about the blended colour on
    // screen.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "), want ("
           << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}

// Runs each test on a 96 x 64 pixel surface, small enough to read back whole, with coordinates
// counted from the bottom-left.
class UiGLTest : public tapband_test::GLTest {
protected:
    UiGLTest() : GLTest(96, 64) {}
    void SetUp() override {
        GLTest::SetUp();
        // A skip raised in the base SetUp ends only that function. Without this check the code
        // below would go on to use the director after the fixture had given up.
        if (IsSkipped()) {
            return;
        }
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
    }
    // Draws one frame; pixels stay in the back buffer for reading.
    void frame() { step(); }
    // Draw calls of the last finished frame, so call it after frame().
    uint32_t draws() { return renderer()->drawCallsLastFrame(); }

    Scene* scene_ = nullptr;
};

TEST_F(UiGLTest, ColourLayerFillsExactlyItsRectangle) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 20.f, 10.f);
    layer->setPosition(10.f, 20.f);
    scene_->addChild(layer);
    frame();
    EXPECT_EQ(draws(), 1u);

    const Color3B red(255, 0, 0);
    const Color3B black(0, 0, 0);
    // A 20 x 10 layer at (10, 20) covers pixels 10 to 29 across and 20 to 29 up. Two opposite
    // corners are tested inside, then one pixel beyond each of the four sides.
    EXPECT_TRUE(near(tapband_test::readPixel(10, 20), red));
    EXPECT_TRUE(near(tapband_test::readPixel(29, 29), red));
    EXPECT_TRUE(near(tapband_test::readPixel(9, 20), black));
    EXPECT_TRUE(near(tapband_test::readPixel(30, 25), black));
    EXPECT_TRUE(near(tapband_test::readPixel(15, 19), black));
    EXPECT_TRUE(near(tapband_test::readPixel(15, 30), black));

    // Half opacity over black gives half the colour; a resize moves the edge.
    layer->setOpacity(128);
    layer->changeWidth(40.f);
    frame();
    // Red 255 at 128 / 255 over black gives 128. The new width of 40 ends at 10 + 40 = 50, so
    // pixel 49 is the last one covered.
    EXPECT_TRUE(near(tapband_test::readPixel(15, 25), Color3B(128, 0, 0)));
    EXPECT_TRUE(near(tapband_test::readPixel(49, 25), Color3B(128, 0, 0)));
    EXPECT_TRUE(near(tapband_test::readPixel(50, 25), black));

    // Over white, the same layer lets half the white through.
    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 255));
    // Order -1 puts the white layer beneath the red one although it is added later. White
    // contributes 255 * 127 / 255 = 127 to each channel, and red adds its own 128 to reach 255.
    scene_->addChild(white, -1);
    frame();
    EXPECT_EQ(draws(), 2u);
    EXPECT_TRUE(near(tapband_test::readPixel(15, 25), Color3B(255, 127, 127)));
}

TEST_F(UiGLTest, GradientShadesAlongItsVector) {
    const Color3B red(255, 0, 0);
    const Color3B blue(0, 0, 255);
    const Color3B mid(128, 0, 128);
    LayerGradient* g = LayerGradient::create(Color4B(red, 255), Color4B(blue, 255));
    // The gradient is cut to a 64 x 64 square, so its corners fall at known pixels and x = 70 lies
    // outside it.
    g->changeWidthAndHeight(64.f, 64.f);
    scene_->addChild(g);
    frame();
    // Down the screen from red at the top to blue at the bottom; pixel
    // centres sit half a pixel in, hence the tolerance.
    EXPECT_TRUE(near(tapband_test::readPixel(5, 63), red, 4));
    EXPECT_TRUE(near(tapband_test::readPixel(60, 0), blue, 4));
    EXPECT_TRUE(near(tapband_test::readPixel(32, 32), mid, 4));
    EXPECT_TRUE(near(tapband_test::readPixel(70, 32), Color3B(0, 0, 0)));  // outside

    g->setVector(Vec2(1.f, 1.f));  // bottom-left towards top-right
    frame();
    EXPECT_TRUE(near(tapband_test::readPixel(0, 0), red, 6));
    EXPECT_TRUE(near(tapband_test::readPixel(63, 63), blue, 6));
    // These two corners are equally far along the diagonal, so both show an even mix, as does the
    // centre.
    EXPECT_TRUE(near(tapband_test::readPixel(0, 63), mid, 4));
    EXPECT_TRUE(near(tapband_test::readPixel(63, 0), mid, 4));
    EXPECT_TRUE(near(tapband_test::readPixel(32, 32), mid, 4));
}

TEST_F(UiGLTest, ContainerOpacityMultipliesIntoWhatItHolds) {
    LayerRGBA* box = LayerRGBA::create();
    LayerColor* inner = LayerColor::create(Color4B(255, 255, 255, 255), 20.f, 20.f);
    inner->setOpacity(128);
    box->addChild(inner);
    scene_->addChild(box);
    box->setOpacity(128);
    frame();
    // Two half opacities multiply: 128 * 128 / 255 = 64, and white at 64 / 255 over black reads as
    // 64.
    EXPECT_TRUE(near(tapband_test::readPixel(10, 10), Color3B(64, 64, 64)));
    box->setColor(Color3B(255, 0, 0));
    box->setOpacity(255);
    frame();
    // With the box opaque again, the inner layer's own 128 is what remains, now tinted red by the
    // box.
    EXPECT_TRUE(near(tapband_test::readPixel(10, 10), Color3B(128, 0, 0)));
}

// Reads the whole framebuffer, bottom row first.
std::vector<Color4B> readAll(int w, int h) {
    // GL writes four bytes per pixel straight into this array, so Color4B must stay four packed
    // bytes in r, g, b, a order. RGBA rows are a multiple of four bytes long and need no padding
    // under the default pack alignment.
    std::vector<Color4B> px(size_t(w) * h);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Summary of the non-black pixels in a frame. The minimums start above any coordinate used here
// and the maximums at -1, so the first ink pixel replaces them all; when count is 0 the bounds
// mean nothing and onlyRed is still true.
struct Ink {
    int count = 0;
    long coverage = 0;  // sum of the strongest channel: ink area times intensity
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    bool onlyRed = true;
};

Ink findInk(int w, int h) {
    Ink ink;
    std::vector<Color4B> px = readAll(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4B& p = px[size_t(y) * w + x];
            // Black is the background, so black ink could not be told from an empty frame; tests
            // must draw in another colour.
            if (p.r == 0 && p.g == 0 && p.b == 0) {
                continue;
            }
            ++ink.count;
            ink.coverage += std::max({p.r, p.g, p.b});
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ink.onlyRed = ink.onlyRed && p.g == 0 && p.b == 0;
        }
    }
    return ink;
}

TEST_F(UiGLTest, LabelDrawsTintedTextInsideItsBox) {
    Label* label = Label::createWithSystemFont("Hi", "Helvetica-Bold", 20.f);
    ASSERT_NE(label, nullptr);
    // Labels are anchored at their centre by default. Anchoring at the bottom-left makes the
    // position the corner of the box, which the bounds below rely on.
    label->setAnchorPoint(Vec2(0.f, 0.f));
    label->setPosition(10.f, 12.f);
    label->setColor(Color3B(255, 0, 0));
    scene_->addChild(label);
    frame();
    EXPECT_EQ(draws(), 1u);

    Size box = label->getContentSize();
    Ink ink = findInk(width_, height_);
    EXPECT_GT(ink.count, 40);
    EXPECT_TRUE(ink.onlyRed);  // white glyphs take the tint exactly
    EXPECT_GE(ink.minX, 10);
    EXPECT_GE(ink.minY, 12);
    EXPECT_LE(ink.maxX, 10 + int(box.width));
    EXPECT_LE(ink.maxY, 12 + int(box.height));

    label->setString("Hi there");
    EXPECT_GT(label->getContentSize().width, box.width);
    // The text is longer but still on one line, so only the width may change.
    EXPECT_EQ(label->getContentSize().height, box.height);
    frame();
    Ink more = findInk(width_, height_);
    EXPECT_GT(more.count, ink.count);
    EXPECT_GT(more.maxX, ink.maxX);

    label->setString("Hi\nthere");
    EXPECT_EQ(label->getStringNumLines(), 2u);
    EXPECT_GT(label->getContentSize().height, box.height);

    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0.f, 0.f));
    frame();
    EXPECT_EQ(findInk(width_, height_).count, 0);
}

TEST_F(UiGLTest, LabelIsRenderedAtTheContentScale) {
    Label* one = Label::createWithSystemFont("Scale", "Helvetica", 12.f);
    ASSERT_NE(one, nullptr);
    one->setAnchorPoint(Vec2(0.f, 0.f));
    one->setPosition(4.f, 4.f);
    scene_->addChild(one);
    frame();
    Ink ink1 = findInk(width_, height_);
    // Sizes are copied out while the first label is still in use, because it is removed below and
    // may not outlive the next frame.
    const Size points1 = one->getContentSize();
    const int wide1 = one->getTexture()->getPixelsWide();
    const int high1 = one->getTexture()->getPixelsHigh();
    one->removeFromParent();  // gone after the next frame

    // Half the points on the same pixels: a 2x screen.
    host().setDesignResolution(48.f, 32.f, engine::ResolutionPolicy::EXACT_FIT);
    // The 48 x 32 design area on 96 x 64 pixels gives two pixels per point. The scale is set
    // before the second label is created, so its 12 point text is rasterised for 24 pixels.
    Director::getInstance()->setContentScaleFactor(2.f);
    Label* two = Label::createWithSystemFont("Scale", "Helvetica", 12.f);
    ASSERT_NE(two, nullptr);
    two->setAnchorPoint(Vec2(0.f, 0.f));
    // (2, 2) in points is pixel (4, 4), the same spot the first label had.
    two->setPosition(2.f, 2.f);
    scene_->addChild(two);
    frame();
    Ink ink2 = findInk(width_, height_);
    // The director is shared, so the scale goes back to 1; the second label must keep the size and
    // texture it was drawn with.
    Director::getInstance()->setContentScaleFactor(1.f);

    // The same size in points, twice the pixels behind it...
    EXPECT_NEAR(two->getContentSize().width, points1.width, 2.f);
    EXPECT_NEAR(two->getContentSize().height, points1.height, 1.f);
    EXPECT_NEAR(two->getTexture()->getPixelsWide(), 2 * wide1, 4);
    EXPECT_NEAR(two->getTexture()->getPixelsHigh(), 2 * high1, 2);
    // ...drawn at the same place on screen, covering four times the area.
    EXPECT_GE(ink2.minX, 4);
    EXPECT_GE(ink2.minY, 4);
    EXPECT_LE(ink2.maxX, 4 + two->getTexture()->getPixelsWide());
    EXPECT_LE(ink2.maxY, 4 + two->getTexture()->getPixelsHigh());
    // Twice the width and twice the height make 2 * 2 = 4. Summing intensity lets soft edge pixels
    // count in part, and 0.6 allows for glyphs being shaped differently at the two sizes.
    EXPECT_NEAR(double(ink2.coverage) / double(ink1.coverage), 4.0, 0.6);
}

}  // namespace
