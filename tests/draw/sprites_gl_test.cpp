/*
 * Checks nodes built from pictures: one shows a picture beside its mirror image, one spreads a
 * corner picture over the four corners of a plate, and one subtracts its picture from what lies
 * below. The pictures are made in code with colours that depend on the position, so a pixel read
 * back tells which part of the picture landed there. They are stored top row first while window
 * rows count from the bottom, and the expected values convert between the two. Other checks read
 * the vertex arrays directly, which must follow a new size or colour without a frame in between.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "draw/MirrorSprite.h"
#include "draw/RoundRectLayer.h"
#include "draw/SubtractSprite.h"
#include "engine/layers/layer_color.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame.h"
#include "tests/draw/draw_gl_fixture.h"

using namespace engine;
using draw::MirrorSprite;
using draw::RoundRectLayer;
using draw::SubtractSprite;
using tapband_test::makeTexture;
using tapband_test::near;

namespace {

using SpritesGLTest = tapband_test::DrawGLTest;

// Opaque picture whose columns are told apart by red and rows by green.
Color4B stripes(int x, int y) {
    // Neighbouring columns differ by 6 and rows by 5, more than the tolerance of 1 used with them,
    // so a shift by one pixel is noticed. In a 40 x 20 picture the largest values are 39 x 6 = 234
    // and 40 + 19 x 5 = 135; from column 43 on, red would overflow the byte.
    return Color4B(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(40 + y * 5), 90, 255);
}

// With anchor and position at zero, points inside the node equal window pixels. The node is
// returned so that the call fits inside addChild.
Node* placeAtOrigin(Node* n) {
    n->setAnchorPoint(Vec2());
    n->setPosition(Vec2());
    return n;
}

TEST_F(SpritesGLTest, MirrorSpriteDrawsThePictureThenItsMirror) {
    Texture2D* tex = makeTexture(40, 20, stripes);
    MirrorSprite* s = MirrorSprite::create(tex);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(80, 20));
    scene->addChild(placeAtOrigin(s));
    render();

    const int row = 10;  // window row 10 from the bottom = picture row 9 from the top
    for (int x = 0; x < 40; ++x) {
        ASSERT_TRUE(near(tapband_test::readPixel(x, row), stripes(x, 9), 1)) << "x " << x;
        // The mirror runs backwards from the right edge: column 0 shows at 0 and 79, column 39 at
        // 39 and 40, where the halves meet.
        ASSERT_TRUE(near(tapband_test::readPixel(79 - x, row), stripes(x, 9), 1)) << "x " << x;
    }
    EXPECT_EQ(tapband_test::readPixel(80, row).a, 0);
    EXPECT_EQ(tapband_test::readPixel(10, 20).a, 0);

    // Colour and opacity reach all six vertices alike.
    s->setColor(Color3B(255, 0, 0));
    s->setOpacity(128);
    const Color4B first = s->getMirrorVertices()[0].colors;
    EXPECT_EQ(first.a, 128);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(s->getMirrorVertices()[i].colors, first);
    }
}

TEST_F(SpritesGLTest, MirrorSpriteOfATrimmedFrameKeepsItsMargins) {
    Texture2D* tex = makeTexture(40, 20, stripes);
    // 40 x 20 cut from a 50 x 20 picture, shifted 5 right of centre: 10 points
    // of transparent margin on the left, none on the right.
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(tex, Rect(0, 0, 40, 20), false, Vec2(5, 0), Size(50, 20));
    MirrorSprite* s = MirrorSprite::create(frame);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(90, 20));
    // Three vertical edges with a top and a bottom vertex each: the picture from 10 to 50 and its
    // mirror from 50 to 90. The left margin of 10 is counted once, hence the width of 90.
    const float xs[6] = {10, 10, 50, 50, 90, 90};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(s->getMirrorVertices()[i].vertices.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(s->getMirrorVertices()[i].vertices.y, i % 2 == 0 ? 20.f : 0.f) << i;
    }
    scene->addChild(placeAtOrigin(s));
    render();
    EXPECT_EQ(tapband_test::readPixel(5, 10).a, 0);
    EXPECT_TRUE(near(tapband_test::readPixel(10, 10), stripes(0, 9), 1));
    // The mirror ends in the picture's first column, so pixel 89 matches pixel 10.
    EXPECT_TRUE(near(tapband_test::readPixel(89, 10), stripes(0, 9), 1));

    // Narrower than the margins: nothing shows; a larger size stretches both halves.
    s->setContentSize(Size(8, 20));
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(s->getMirrorVertices()[i].vertices.x, 0.f);
        EXPECT_FLOAT_EQ(s->getMirrorVertices()[i].vertices.y, 0.f);
    }
    render();
    EXPECT_EQ(tapband_test::readPixel(20, 10).a, 0);
    s->setContentSize(Size(110, 20));
    // After the collapse the edges are worked out afresh: 110 - 10 = 100 leaves 50 for each half,
    // so the seam is at 10 + 50 = 60.
    EXPECT_FLOAT_EQ(s->getMirrorVertices()[2].vertices.x, 60.f);
    EXPECT_FLOAT_EQ(s->getMirrorVertices()[4].vertices.x, 110.f);
}

TEST_F(SpritesGLTest, RoundedPlatesDrawInOneBatchWithTheSamePixels) {
    // Overlapping translucent plates of one picture, a turned one among them.
    Texture2D* tex = makeTexture(16, 16, stripes);
    // Plates 40 wide stand 17 apart and so overlap, which makes the blending order visible.
    // Opacity runs from 120 to 240, within a byte, and the largest corners, 2 x 10, still fit the
    // height of 30.
    for (int i = 0; i < 5; ++i) {
        RoundRectLayer* plate = RoundRectLayer::create(tex);
        ASSERT_NE(plate, nullptr);
        plate->setContentSize(Size(40.f, 30.f));
        plate->setCornerSize(6.f + static_cast<float>(i));
        plate->setOpacity(static_cast<uint8_t>(120 + 30 * i));
        plate->setPosition(Vec2(20.f + 17.f * static_cast<float>(i), 30.f));
        plate->setRotation(i == 2 ? 20.f : 0.f);
        scene->addChild(plate);
    }
    step();
    EXPECT_EQ(renderer()->drawCallsLastFrame(), 1u);
    // The pixels must be read before the next step draws over them.
    const std::unique_ptr<Image> batched = readFramebuffer(0, 0, 128, 64);
    setQuadBatching(false);
    step();
    // The switch outlives this test, so it is turned on again before an assertion can end the test
    // early.
    setQuadBatching(true);
    EXPECT_EQ(renderer()->drawCallsLastFrame(), 5u);
    const std::unique_ptr<Image> single = readFramebuffer(0, 0, 128, 64);
    ASSERT_TRUE(batched && single);
    // The loop below uses one length to index both images.
    ASSERT_EQ(batched->getDataLen(), single->getDataLen());
    int differing = 0;
    for (size_t i = 0; i < batched->getDataLen(); ++i) {
        // Counts bytes, not pixels, and allows no tolerance: batching must not change a single
        // channel.
        differing += batched->getData()[i] != single->getData()[i];
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SpritesGLTest, MirrorSpriteByNameUsesCachesAndDoesNotKeepItsPicture) {
    EXPECT_EQ(MirrorSprite::create("no_such_picture.png"), nullptr);
    EXPECT_EQ(RoundRectLayer::create("no_such_picture.png"), nullptr);

    // A picture already in the texture cache is shared, not dropped.
    Image img;
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    img.initWithRawData(px.data(), 4, 4);
    Texture2D* added = TextureCache::getInstance()->addImage(img, "cached_key.png");
    ASSERT_NE(added, nullptr);
    MirrorSprite* s = MirrorSprite::create("cached_key.png");
    ASSERT_NE(s, nullptr);
    // Creation by name must hand out the cached texture itself, and the entry must still be there
    // afterwards.
    EXPECT_EQ(s->getTexture(), added);
    EXPECT_EQ(TextureCache::getInstance()->textureForKey("cached_key.png"), added);

    // A file loaded only for the sprite leaves the cache as it was.
    const std::string dir = std::string(TAPBAND_BINARY_DIR) + "/test_tmp";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/mirror_only.png";
    ASSERT_TRUE(img.saveToFile(path));
    // Counted after cached_key.png was added, so a texture left behind by the file load would show
    // as one more.
    const size_t before = TextureCache::getInstance()->getTextureCount();
    MirrorSprite* fromFile = MirrorSprite::create(path);
    ASSERT_NE(fromFile, nullptr);
    // The sprite must hold the texture by itself, since the cache has no entry for it.
    EXPECT_NE(fromFile->getTexture(), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->textureForKey(path), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), before);
}

TEST_F(SpritesGLTest, SubtractSpriteCutsItsPictureOutAndRestoresTheEquations) {
    LayerColor* back = LayerColor::create(Color4B(255, 255, 255, 255), 128, 64);
    scene->addChild(back, 0);
    // Left half opaque white, right half white at alpha 64 (premultiplied).
    Texture2D* tex = makeTexture(20, 10, [](int x, int) {
        return x < 10 ? Color4B(255, 255, 255, 255) : Color4B(64, 64, 64, 64);
    });
    SubtractSprite* s = SubtractSprite::createWithTexture(tex);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    scene->addChild(placeAtOrigin(s), 1);
    // Painted after the cut: must blend normally again.
    LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 10, 10);
    after->setPosition(Vec2(100, 0));
    scene->addChild(after, 2);
    render();

    // result = dst x (1 - src alpha) - src
    EXPECT_TRUE(near(tapband_test::readPixel(5, 5), Color4B(0, 0, 0, 0)));
    // The formula gives 255 x 191 / 255 - 64 = 127 for the half at alpha 64. In the opaque half it
    // gives 0 - 255, which is held at 0.
    const int partial = 255 * (255 - 64) / 255 - 64;
    EXPECT_TRUE(near(tapband_test::readPixel(15, 5), Color4B(partial, partial, partial, partial)));
    EXPECT_TRUE(near(tapband_test::readPixel(50, 30), Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(near(tapband_test::readPixel(105, 5), Color4B(0, 0, 255, 255)));
    GLint rgb = 0, alpha = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &alpha);
    EXPECT_EQ(rgb, GL_FUNC_ADD);
    EXPECT_EQ(alpha, GL_FUNC_ADD);
}

// An 8 x 8 corner picture in four coloured quadrants (as stored: top row first).
Color4B quadrants(int x, int y) {
    // No two quadrants share a colour, so a corner mirrored along the wrong axis, or not at all,
    // gives a wrong probe.
    if (y < 4) {
        return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    }
    return x < 4 ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 255, 255);
}

TEST_F(SpritesGLTest, RoundRectShowsTheCornerMirroredInAllFourCorners) {
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255),
        white(255, 255, 255, 255);
    RoundRectLayer* r = RoundRectLayer::create(makeTexture(8, 8, quadrants));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getContentSize(), Size(16, 16));
    scene->addChild(placeAtOrigin(r));
    render();
    struct Probe {
        int x, y;  // window pixels, origin bottom-left
        Color4B want;
    } corners[] = {
        {1, 14, red},  {6, 14, green}, {1, 9, blue},  {6, 9, white},  // as drawn
        {14, 14, red}, {9, 14, green}, {14, 9, blue}, {9, 9, white},  // left-right
        {1, 1, red},   {6, 1, green},  {1, 6, blue},  {6, 6, white},  // top-bottom
        {14, 1, red},  {9, 1, green},  {14, 6, blue}, {9, 6, white},  // both
    };
    // The 16 x 16 plate mirrors around its middle: window row 14 is picture row 15 - 14 = 1, and
    // window row 1 shows that same row again. Columns 1 and 14 pair up in the same way.
    for (const Probe& p : corners) {
        EXPECT_TRUE(near(tapband_test::readPixel(p.x, p.y), p.want, 1)) << p.x << "," << p.y;
    }

    // Larger: the edges stretch the right column / bottom row, the middle the
    // bottom-right texel.
    r->setContentSize(Size(40, 30));
    render();
    // The corners stay 8 x 8, so the middle spans x 8 to 32 and y 8 to 22, and this probe is well
    // inside it.
    EXPECT_TRUE(near(tapband_test::readPixel(20, 15), white, 1));
    EXPECT_TRUE(near(tapband_test::readPixel(20, 28), green, 1));  // top edge, picture top row
    EXPECT_TRUE(near(tapband_test::readPixel(1, 15), blue, 1));    // left edge, bottom row
    EXPECT_TRUE(near(tapband_test::readPixel(38, 28), red, 1));    // top-right corner
    EXPECT_EQ(tapband_test::readPixel(41, 15).a, 0);
}

TEST_F(SpritesGLTest, RoundRectCornersAndTooSmallSizes) {
    RoundRectLayer* r = RoundRectLayer::create(makeTexture(8, 8, quadrants));
    ASSERT_NE(r, nullptr);
    r->setContentSize(Size(100, 60));
    // The two numbers are not a width and a height: 12 sets the left and top corner sizes, 20 the
    // right and bottom ones.
    r->setCornerSize(Size(12, 20));
    const float* c = r->getCornerSizes();
    EXPECT_FLOAT_EQ(c[0], 12.f);
    EXPECT_FLOAT_EQ(c[1], 12.f);
    EXPECT_FLOAT_EQ(c[2], 20.f);
    EXPECT_FLOAT_EQ(c[3], 20.f);
    // A grid of 4 x 4 vertices, top row first. Vertex 5 is the inner point at the top left, (12,
    // 60 - 12), and vertex 10 the one at the bottom right, (100 - 20, 20). The pointer is used
    // again after later changes, so the array must be rebuilt in place.
    const V3F_C4B_T2F* v = r->getVertices();
    EXPECT_FLOAT_EQ(v[5].vertices.x, 12.f);
    EXPECT_FLOAT_EQ(v[5].vertices.y, 48.f);
    EXPECT_FLOAT_EQ(v[10].vertices.x, 80.f);
    EXPECT_FLOAT_EQ(v[10].vertices.y, 20.f);

    // 12 + 20 corners need 32 points of height: 30 shows nothing, 32 rebuilds.
    r->setContentSize(Size(100, 30));
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(v[i].vertices.x, 0.f);
        EXPECT_FLOAT_EQ(v[i].vertices.y, 0.f);
    }
    // An exact fit counts as large enough, although the middle is then 0 high.
    r->setContentSize(Size(100, 32));
    EXPECT_FLOAT_EQ(v[15].vertices.x, 100.f);
    EXPECT_FLOAT_EQ(v[3].vertices.y, 32.f);

    r->setOpacity(100);
    for (int i = 1; i < 16; ++i) {
        EXPECT_EQ(v[i].colors, v[0].colors);
    }
    EXPECT_EQ(v[0].colors.a, 100);
}

}  // namespace
