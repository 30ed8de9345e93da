/*
 * Checks how colour and opacity pass through a tree of layers, how plain and gradient colour
 * layers turn their settings into four corner vertices and colours, and how a label sizes itself
 * without GL. Each test builds a small node tree on the engine fixture, changes a parent or the
 * layer itself, and reads the derived values back at once, with no frame drawn in between. Corners
 * are indexed bottom-left, bottom-right, top-left, top-right throughout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/director/director.h"
#include "engine/label/label.h"
#include "engine/layers/layer_color.h"
#include "engine/layers/layer_rgba.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

using LayersTest = tapband_test::EngineTest;

TEST_F(LayersTest, ColourAndOpacityLayerPassesBothDownTheTree) {
    LayerRGBA* outer = LayerRGBA::create();
    LayerRGBA* inner = LayerRGBA::create();
    Node* leaf = Node::create();
    leaf->setOpacity(200);
    leaf->setColor(Color3B(255, 128, 0));
    inner->addChild(leaf);
    outer->addChild(inner);

    // Both containers fade, so the factors multiply with integer truncation at each level: 128 *
    // 128 / 255 = 64 for inner, then 64 * 200 / 255 = 50 for the leaf.
    outer->setOpacity(128);
    inner->setOpacity(128);
    EXPECT_EQ(inner->getDisplayedOpacity(), 64);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64 * 200 / 255);
    EXPECT_EQ(leaf->getOpacity(), 200);  // its own value is kept

    // Colours multiply per channel: cyan over (255, 128, 0) removes the red, keeps 128 of green
    // and leaves blue at 0.
    outer->setColor(Color3B(0, 255, 255));
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(0, 128, 0));

    // Restoring the container restores the children exactly.
    outer->setOpacity(255);
    inner->setOpacity(255);
    outer->setColor(Color3B::WHITE);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 200);
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(255, 128, 0));

    // A child added to a faded container shows faded at once.
    outer->setOpacity(0);
    // The late child never sees a setOpacity call on its parent, so addChild itself has to hand
    // the current opacity down.
    Node* late = Node::create();
    outer->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 0);
}

TEST_F(LayersTest, ColourLayerKeepsItsChildrenVisible) {
    // A transparent cover must not hide what it holds.
    LayerColor* cover = LayerColor::create(Color4B(0, 0, 0, 0));
    Node* child = Node::create();
    cover->addChild(child);
    // Unlike LayerRGBA, a LayerColor applies opacity to its own quad and does not pass it on, so
    // the child still reports 255.
    cover->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(cover->getContentSize(), Director::getInstance()->getWinSize());
}

TEST_F(LayersTest, ColourLayerQuadFollowsSizeColourAndOpacity) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 30.f, 20.f);
    EXPECT_EQ(layer->getSquareVertices()[3], Vec2(30.f, 20.f));
    layer->changeWidth(50.f);
    EXPECT_EQ(layer->getSquareVertices()[1], Vec2(50.f, 0.f));
    layer->changeHeight(10.f);
    EXPECT_EQ(layer->getSquareVertices()[3], Vec2(50.f, 10.f));
    layer->changeWidthAndHeight(5.f, 6.f);
    EXPECT_EQ(layer->getContentSize(), Size(5.f, 6.f));
    EXPECT_EQ(layer->getSquareVertices()[2], Vec2(0.f, 6.f));

    // 51 / 255 = 0.2 goes into alpha alone. Green stays at 1 instead of dropping to 0.2, which is
    // what the non-premultiplied blend function checked below needs.
    layer->setOpacity(51);
    layer->setColor(Color3B(0, 255, 0));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(layer->getSquareColors()[i].r, 0.f);
        EXPECT_FLOAT_EQ(layer->getSquareColors()[i].g, 1.f);
        EXPECT_FLOAT_EQ(layer->getSquareColors()[i].a, 0.2f);
    }
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // Inside a fading container the colour layer fades too.
    LayerRGBA* box = LayerRGBA::create();
    box->addChild(layer);
    box->setOpacity(0);
    EXPECT_FLOAT_EQ(layer->getSquareColors()[0].a, 0.f);
}

// Share of the start colour at each corner (bottom-left, bottom-right,
// top-left, top-right), read back from the red channel: start red, end black.
struct GradientCase {
    const char* name;
    Vec2 vector;
    bool compressed;
    float shares[4];
};

TEST_F(LayersTest, GradientCornersFollowTheVector) {
    // k is about 0.854. Without compression an axis-aligned gradient does not reach its pure
    // colours at the corners: for "down" the top holds 0.854 of the start colour and the bottom
    // 0.146.
    const float k = (std::sqrt(2.f) + 1.f) / (2.f * std::sqrt(2.f));  // axis, uncompressed
    const GradientCase cases[] = {
        {"down", {0.f, -1.f}, true, {0.f, 0.f, 1.f, 1.f}},
        {"up", {0.f, 1.f}, true, {1.f, 1.f, 0.f, 0.f}},
        {"right", {1.f, 0.f}, true, {1.f, 0.f, 1.f, 0.f}},
        {"long vector, same direction", {0.f, -25.f}, true, {0.f, 0.f, 1.f, 1.f}},
        {"diagonal", {1.f, 1.f}, true, {1.f, 0.5f, 0.5f, 0.f}},
        {"diagonal uncompressed", {1.f, 1.f}, false, {1.f, 0.5f, 0.5f, 0.f}},
        {"down uncompressed", {0.f, -1.f}, false, {1.f - k, 1.f - k, k, k}},
        {"no direction", {0.f, 0.f}, true, {1.f, 1.f, 1.f, 1.f}},
    };
    for (const GradientCase& c : cases) {
        LayerGradient* g =
            LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 0, 255), c.vector);
        g->setCompressedInterpolation(c.compressed);
        for (int i = 0; i < 4; ++i) {
            // Start red is 1 and end red is 0, so the red channel is the start colour's share. For
            // vector (1, 1) the start sits bottom-left, the end top-right, and the other two
            // corners lie halfway at 0.5.
            EXPECT_NEAR(g->getSquareColors()[i].r, c.shares[i], 1e-5f) << c.name << " corner " << i;
        }
    }
}

TEST_F(LayersTest, GradientOpacitiesAndColoursCombine) {
    LayerGradient* g = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 255, 51));
    EXPECT_EQ(g->getStartOpacity(), 255);
    EXPECT_EQ(g->getEndOpacity(), 51);
    EXPECT_FLOAT_EQ(g->getSquareColors()[0].a, 0.2f);  // bottom: end
    EXPECT_FLOAT_EQ(g->getSquareColors()[3].a, 1.f);   // top: start

    // The layer's own opacity scales both ends.
    g->setOpacity(128);
    // The end alpha is 51 / 255 = 0.2 and the layer factor 128 / 255 is about 0.502, giving
    // roughly 0.1 at the bottom and 0.502 at the top.
    EXPECT_NEAR(g->getSquareColors()[0].a, 0.2f * 128 / 255, 1e-5f);
    EXPECT_NEAR(g->getSquareColors()[3].a, 128 / 255.f, 1e-5f);

    g->setStartColor(Color3B(0, 255, 0));
    // The layer's plain colour doubles as the gradient's start colour, so getColor must report
    // what setStartColor stored.
    EXPECT_EQ(g->getColor(), Color3B(0, 255, 0));
    g->setEndColor(Color3B(255, 0, 0));
    g->setEndOpacity(255);
    g->setStartOpacity(255);
    g->setOpacity(255);
    EXPECT_FLOAT_EQ(g->getSquareColors()[0].r, 1.f);
    EXPECT_FLOAT_EQ(g->getSquareColors()[2].g, 1.f);
    EXPECT_FLOAT_EQ(g->getSquareColors()[2].r, 0.f);
}

}  // namespace

namespace {

using LabelLayoutTest = tapband_test::EngineTest;

// Screens lay out by label sizes in headless runs too, where no GL exists.
TEST_F(LabelLayoutTest, SizesInPointsWithoutGL) {
    Label* label = Label::createWithSystemFont("12", "Helvetica-Bold", 16.f);
    ASSERT_NE(label, nullptr);
    Size natural = label->getContentSize();
    EXPECT_GT(natural.width, 0.f);
    EXPECT_GT(natural.height, 0.f);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));

    label->setDimensions(Size(100.f, 50.f));
    EXPECT_EQ(label->getContentSize(), Size(100.f, 50.f));
    // A zero size lifts the fixed box, and the label returns to the size measured from its text.
    label->setDimensions(Size());
    EXPECT_EQ(label->getContentSize(), natural);

    label->setSystemFontSize(32.f);
    // Doubling the font size should roughly double the height; the factor 1.5 leaves room for
    // rounding in the font metrics.
    EXPECT_GT(label->getContentSize().height, natural.height * 1.5f);
    EXPECT_EQ(label->getString(), "12");
}

}  // namespace
