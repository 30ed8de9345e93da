/*
 * Draws circles, rectangles, scissor layers, off-screen textures and ray patterns into a small
 * window and compares single pixels read back from it. A test builds its nodes, adds them to the
 * fixture's scene and renders a frame; a change to a node shows in the window only after the next
 * render. Pixels count from the bottom left, and the window is cleared to transparent black, so an
 * alpha of 0 means that nothing is left there. Blend equation and scissor test are GL state shared
 * by whatever is drawn next, so some tests also check that they are back at their defaults.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>

#include "draw/CircleDraw.h"
#include "draw/GameConcentratedLinework.h"
#include "draw/OffscreenTextureNode.h"
#include "draw/RectDraw.h"
#include "draw/ScissorLayer.h"
#include "engine/base/notification_center.h"
#include "engine/layers/layer_color.h"
#include "engine/render/draw_counter.h"
#include "engine/sprites/sprite.h"
#include "tests/draw/draw_gl_fixture.h"

using namespace engine;
using draw::CircleDraw;
using draw::OffscreenTextureNode;
using draw::RectDraw;
using draw::ScissorLayer;
using tapband_test::near;
using tapband_test::readPixel;

namespace {

using ShapesGLTest = tapband_test::DrawGLTest;

constexpr double kPi = 3.14159265358979323846;

// Reads the pixel at distance r from c, the angle running counterclockwise from the right. The
// casts cut off the fraction: around (32, 32), r 18 at 90 degrees reads (32, 50). A probe can
// therefore lie up to a pixel off in x and y, and should keep away from edges.
Color4B pixelAtPolar(Vec2 c, float r, double deg) {
    double a = deg * kPi / 180.0;
    return readPixel(static_cast<int>(c.x + r * std::cos(a)),
                     static_cast<int>(c.y + r * std::sin(a)));
}

TEST_F(ShapesGLTest, CircleIsSolidInsideAndFadesAtTheRim) {
    // Radius 24 with a fading width of 12: solid up to 12 from the centre, then falling to 0 at
    // 24.
    CircleDraw* c = CircleDraw::create(Color4B(255, 255, 255, 255), 24, 12, 5, 10);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getContentSize(), Size(48, 48));
    c->setAnchorPoint(Vec2());
    c->ignoreAnchorPointForPosition(false);
    // The lower left corner at (8, 8) puts the centre of the 48 x 48 box at 8 + 24 = 32 both ways.
    c->setPosition(Vec2(8, 8));
    scene->addChild(c);
    render();
    const Vec2 centre(32, 32);
    // Straight colour blended (src alpha, 1 - src alpha) onto transparent black:
    // colour = a, alpha = a^2 + 0.
    for (double deg : {0.0, 33.0, 90.0, 200.0, 300.0}) {
        EXPECT_TRUE(near(pixelAtPolar(centre, 6, deg), Color4B(255, 255, 255, 255))) << deg;
        // 18 is halfway through the fade from 12 to 24, so red is near 127. One pixel of distance
        // changes it by 255 / 12, about 21, hence the wide bounds.
        Color4B mid = pixelAtPolar(centre, 18, deg);
        EXPECT_GT(mid.r, 60) << deg;
        EXPECT_LT(mid.r, 200) << deg;
        EXPECT_EQ(pixelAtPolar(centre, 27, deg).a, 0) << deg;
    }

    // A subtracting circle punches the solid part out of an opaque layer.
    RefPtr<CircleDraw> keep(c);
    // This drops the scene's hold on the circle; the reference taken just before keeps it alive to
    // be added again.
    scene->removeAllChildren();
    scene->addChild(LayerColor::create(Color4B(0, 200, 0, 255), 128, 64));
    c->subtract = true;
    // Order 1 draws the circle after the layer, which must already be in the window to be
    // subtracted from.
    scene->addChild(c, 1);
    render();
    EXPECT_TRUE(near(pixelAtPolar(centre, 4, 45), Color4B(0, 0, 0, 0)));
    EXPECT_TRUE(near(readPixel(100, 50), Color4B(0, 200, 0, 255)));
    // A subtracting equation left in place would spoil the nodes drawn afterwards, so both parts
    // must be back at plain addition.
    GLint rgb = 0, alpha = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &alpha);
    EXPECT_EQ(rgb, GL_FUNC_ADD);
    EXPECT_EQ(alpha, GL_FUNC_ADD);
}

TEST_F(ShapesGLTest, CircleAndLinesSizes) {
    // k = ceil((180 div n) / step); 14 k n - 2 vertices.
    struct Case {
        int n, step, k, vertices;
    } cases[] = {{7, 10, 3, 292}, {5, 10, 4, 278}, {9, 10, 2, 250}, {180, 10, 1, 2518}};
    // For n = 7, 180 div 7 is 25 degrees, steps of 10 need ceil(2.5) = 3 segments, and 14 x 3 x 7
    // - 2 = 292. For n = 180 a sector is 1 degree and still gets one segment: 14 x 180 - 2 = 2518.
    for (const Case& c : cases) {
        CircleDraw* circle = CircleDraw::create(Color4B(255, 255, 255, 255), 10, 5, c.n, c.step);
        ASSERT_NE(circle, nullptr) << c.n;
        EXPECT_EQ(circle->getSegmentsPerSector(), c.k) << c.n;
        EXPECT_EQ(circle->getVertexCount(), c.vertices) << c.n;
        auto* lines =
            game::GameConcentratedLinework::create(Color4B(), Color4B(), 10, 5, c.n, c.step);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->getVertexCount(), c.vertices) << c.n;
    }
    // A count of 0 would divide by zero, 181 would leave 0 whole degrees for a sector, and a step
    // of 0 or less gives no usable segment count. Creation must return null for these.
    EXPECT_EQ(CircleDraw::create(Color4B(), 10, 5, 0, 10), nullptr);
    EXPECT_EQ(CircleDraw::create(Color4B(), 10, 5, 181, 10), nullptr);
    EXPECT_EQ(CircleDraw::create(Color4B(), 10, 5, 5, 0), nullptr);
    EXPECT_EQ(game::GameConcentratedLinework::create(Color4B(), Color4B(), 10, 5, 9, -1), nullptr);

    // Width at or above the radius: solid only at the centre.
    CircleDraw* wide = CircleDraw::create(Color4B(255, 0, 0, 200), 10, 30, 5, 10);
    // The width of 30 is cut to the radius of 10, so the inner ring shrinks to a point.
    EXPECT_FLOAT_EQ(wide->getWidth(), 10.f);
    const auto& v = wide->getVertices();
    EXPECT_FLOAT_EQ(v[1].vertices.x, 10.f);  // inner ring at the centre (10, 10)
    EXPECT_EQ(v[0].colors, Color4B(255, 0, 0, 200));
    EXPECT_EQ(v[3].colors, Color4B(255, 0, 0, 0));
    wide->setOpacity(100);
    // Here the opacity replaces the alpha given at creation: 100, and not 200 x 100 / 255 = 78.
    EXPECT_EQ(wide->getVertices()[2].colors.a, 100);
}

TEST_F(ShapesGLTest, NestedScissorLayersClipToTheIntersection) {
    struct Case {
        const char* what;
        Vec2 innerPos;       // in the outer layer's space; outer is at (10, 10), 40 x 40
        int innerX, innerY;  // a pixel inside the inner rectangle's area on screen
        bool innerOverlaps;
    } cases[] = {{"overlapping", Vec2(20, 20), 40, 40, true},
                 {"apart", Vec2(60, 10), 20, 20, false}};
    // The outer clip covers 10 to 50 both ways. In the first case the inner one covers 30 to 70,
    // so 30 to 50 is common to both. In the second it covers x 70 to 110 and y 20 to 60, which
    // shares nothing with the outer one.
    for (const Case& c : cases) {
        scene->removeAllChildren();
        ScissorLayer* outer = ScissorLayer::create();
        outer->setContentSize(Size(40, 40));
        outer->setPosition(Vec2(10, 10));
        outer->clipping = true;
        LayerColor* green = LayerColor::create(Color4B(0, 255, 0, 255), 128, 64);
        // Moving back by the outer layer's position makes the green cover the whole window, so
        // what is missing was cut by the clip.
        green->setPosition(Vec2(-10, -10));
        outer->addChild(green);
        ScissorLayer* inner = ScissorLayer::create();
        inner->setContentSize(Size(40, 40));
        inner->setPosition(c.innerPos);
        inner->clipping = true;
        LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 128, 64);
        red->setPosition(Vec2(-100, -100));
        // Large enough to cover the window in both cases: with the inner layer at (70, 20), red
        // spans x -30 to 270 and y -80 to 220.
        red->setContentSize(Size(300, 300));
        inner->addChild(red);
        outer->addChild(inner, 1);
        scene->addChild(outer);
        render();
        const Color4B greenPx(0, 255, 0, 255), redPx(255, 0, 0, 255);
        if (c.innerOverlaps) {
            EXPECT_TRUE(near(readPixel(40, 40), redPx)) << c.what;    // both rectangles
            EXPECT_TRUE(near(readPixel(20, 20), greenPx)) << c.what;  // outer only
            EXPECT_EQ(readPixel(60, 40).a, 0) << c.what;              // inner only: clipped
        } else {
            // The inner rectangle misses the outer one: the outer clip alone applies.
            EXPECT_TRUE(near(readPixel(c.innerX, c.innerY), redPx)) << c.what;
            EXPECT_EQ(readPixel(80, 30).a, 0) << c.what;
        }
        EXPECT_EQ(readPixel(5, 5).a, 0) << c.what;
        // In the second case this pixel lies inside the inner rectangle, so red here would mean
        // that the outer clip was lost.
        EXPECT_EQ(readPixel(100, 55).a, 0) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << c.what;
    }

    // Scales of the ancestors count.
    ScissorLayer* scaled = ScissorLayer::create();
    scaled->setContentSize(Size(10, 20));
    Node* parent = Node::create();
    parent->setScale(2.f);
    parent->setPosition(Vec2(5, 5));
    parent->addChild(scaled);
    scaled->setPosition(Vec2(3, 4));
    // x = 5 + 2 x 3 = 11 and y = 5 + 2 x 4 = 13, and the 10 x 20 size doubles to 20 x 40.
    EXPECT_EQ(scaled->getScreenRect(), Rect(11, 13, 20, 40));
}

// Shows an off-screen node's texture at the window's origin (texture rows start at the bottom).
Sprite* showTexture(Scene* scene, OffscreenTextureNode* node) {
    Sprite* s = Sprite::createWithTexture(node->getTexture());
    s->setFlipY(true);
    s->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    s->setAnchorPoint(Vec2());
    // Order 10 draws the sprite after the off-screen node, so a frame shows what the node put into
    // its texture in that same frame.
    scene->addChild(s, 10);
    return s;
}

TEST_F(ShapesGLTest, OffscreenCoverWithASubtractedHole) {
    OffscreenTextureNode* cover = OffscreenTextureNode::create(128, 64, PixelFormat::RGBA8888);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getTexture()->getContentSizeInPixels(), Size(128, 64));
    cover->setClearFlags(GL_COLOR_BUFFER_BIT);
    cover->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 128, 64));
    RectDraw* hole = RectDraw::create();
    // The hole spans x 30 to 50 and y 20 to 30: the probe at (35, 25) is inside, the one at (55,
    // 25) just right of it.
    hole->setContentSize(Size(20, 10));
    hole->setPosition(Vec2(30, 20));
    hole->subtract = true;
    cover->addChild(hole, 1);
    // The node stands anywhere: the window maps onto the whole texture.
    cover->setPosition(Vec2(70, 40));
    scene->addChild(cover);
    showTexture(scene, cover);

    render();  // auto draw off: the texture stays transparent
    EXPECT_EQ(readPixel(5, 5).a, 0);

    cover->setAutoDraw(true);
    render();
    EXPECT_TRUE(near(readPixel(5, 5), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(near(readPixel(35, 25), Color4B(0, 0, 0, 0)));
    EXPECT_TRUE(near(readPixel(55, 25), Color4B(0, 0, 255, 255)));

    // Auto draw off keeps the contents whatever the children do now.
    cover->setAutoDraw(false);
    // If the children were still drawn, the hole would move away and (35, 25) would turn blue.
    hole->setPosition(Vec2(80, 20));
    render();
    EXPECT_TRUE(near(readPixel(35, 25), Color4B(0, 0, 0, 0)));

    // Without clearing, each frame draws over the last: a child drawn once stays.
    cover->removeAllChildren();
    cover->setClearFlags(0);
    LayerColor* dot = LayerColor::create(Color4B(255, 0, 0, 255), 4, 4);
    cover->addChild(dot);
    cover->setAutoDraw(true);
    render();
    dot->setVisible(false);
    // The hidden dot adds nothing to this frame, so red at (1, 1) and the old hole at (35, 25) can
    // only be left from earlier frames.
    render();
    EXPECT_TRUE(near(readPixel(1, 1), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(readPixel(35, 25), Color4B(0, 0, 0, 0)));
}

TEST_F(ShapesGLTest, OffscreenContentsSurviveTheBackground) {
    OffscreenTextureNode* node = OffscreenTextureNode::create(128, 64, PixelFormat::RGBA8888);
    ASSERT_NE(node, nullptr);
    LayerColor* paint = LayerColor::create(Color4B(200, 100, 0, 255), 64, 64);
    node->addChild(paint);
    node->setAutoDraw(true);
    scene->addChild(node);
    showTexture(scene, node);
    render();
    ASSERT_TRUE(near(readPixel(10, 10), Color4B(200, 100, 0, 255)));

    // With auto draw off the children cannot repaint the texture, so the colour seen after the
    // return must come from contents kept by the node.
    node->setAutoDraw(false);
    NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_BACKGROUND);
    // Simulate the loss: the texture's storage is wiped.
    std::vector<uint8_t> zero(128 * 64 * 4, 0);
    Image blank;
    blank.initWithRawData(zero.data(), 128, 64);
    node->getTexture()->reloadWithImage(blank);
    render();
    // Makes sure the wipe worked; otherwise the check after the return would pass without any
    // restoring.
    EXPECT_EQ(readPixel(10, 10).a, 0);

    NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_FOREGROUND);
    render();
    EXPECT_TRUE(near(readPixel(10, 10), Color4B(200, 100, 0, 255)));
    EXPECT_EQ(readPixel(100, 10).a, 0);

    // The new frame buffer renders again.
    paint->setColor(Color3B(0, 50, 250));
    node->setClearFlags(GL_COLOR_BUFFER_BIT);
    node->setAutoDraw(true);
    render();
    EXPECT_TRUE(near(readPixel(10, 10), Color4B(0, 50, 250, 255)));
}

TEST_F(ShapesGLTest, ConcentratedLinesWithOneTransparentColourShowEverySecondRay) {
    auto* lines = game::GameConcentratedLinework::create(Color4B(255, 0, 0, 0),
                                                         Color4B(255, 255, 255, 255), 60, 1, 9, 10);
    ASSERT_NE(lines, nullptr);
    lines->setPosition(Vec2(64, 32));
    scene->addChild(lines);
    resetDrawnBatches();
    render();
    // 18 rays of 20 degrees from angle 0: odd rays take colour 1.
    const Vec2 c(64, 32);
    for (int ray = 0; ray < 18; ++ray) {
        // The angle is the middle of a ray. At distance 25 a ray is about 8.7 pixels wide, so the
        // rounding of the probe stays inside it.
        const Color4B px = pixelAtPolar(c, 25, 20.0 * ray + 10.0);
        if (ray % 2 == 1) {
            EXPECT_TRUE(near(px, Color4B(255, 255, 255, 255))) << "ray " << ray;
        } else {
            EXPECT_EQ(px.a, 0) << "ray " << ray;
        }
    }
    // The rays are joined into one strip by repeated vertices, so the whole pattern must cost a
    // single draw call.
    EXPECT_EQ(Director::getInstance()->getRenderer()->drawCallsLastFrame(), 1u);

    // Half opacity halves the solid alpha; turning by 20 degrees swaps the rays.
    lines->setOpacity(128);
    lines->setLineRotation(20.f);
    render();
    const Color4B half = pixelAtPolar(c, 25, 10.0);
    EXPECT_NEAR(half.r, 128, 3);  // colour x alpha over black
    EXPECT_EQ(pixelAtPolar(c, 25, 30.0).a, 0);
}

}  // namespace
