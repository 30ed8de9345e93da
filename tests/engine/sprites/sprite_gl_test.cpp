// Pixel checks in an offscreen GL context (points = pixels, origin bottom-left).

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/image.h"
#include "engine/render/quad_batch.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/support/gl_context.h"

using engine::Color4B;
using engine::Sprite;
using engine::Vec2;
using tapband_test::readPixel;

namespace {

class SpriteGLTest : public tapband_test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        setClear(0, 0, 0);  // the director keeps its clear colour across resets
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override {
        engine::Texture2D::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);
        GLTest::TearDown();
    }
    Sprite* place(Sprite* s, float x, float y) {
        s->setAnchorPoint(Vec2());
        s->setPosition(x, y);
        scene_->addChild(s);
        return s;
    }
    // The frame drawn as it is, then again with every sprite and layer in a
    // draw of its own (the path before batching, banding and trimming): the
    // draws of each, the first frame's fill, and how many bytes of the two
    // frames differ (-1 when they could not both be read alike).
    struct BatchedAndAlone {
        uint32_t batchedDraws = 0;
        uint32_t aloneDraws = 0;
        double batchedFill = 0;
        int differing = -1;
    };
    BatchedAndAlone drawBatchedAndAlone() {
        BatchedAndAlone r;
        step();
        r.batchedDraws = renderer()->drawCallsLastFrame();
        r.batchedFill = renderer()->fillLastFrame();
        const std::unique_ptr<engine::Image> batched = engine::readFramebuffer(0, 0, 64, 64);
        engine::setQuadBatching(false);
        step();
        engine::setQuadBatching(true);
        r.aloneDraws = renderer()->drawCallsLastFrame();
        const std::unique_ptr<engine::Image> alone = engine::readFramebuffer(0, 0, 64, 64);
        if (batched && alone && batched->getDataLen() == alone->getDataLen()) {
            r.differing = 0;
            for (size_t i = 0; i < batched->getDataLen(); ++i) {
                r.differing += batched->getData()[i] != alone->getData()[i];
            }
        }
        return r;
    }
    // Background (clear colour) as the frame buffer holds it.
    void setClear(uint8_t r, uint8_t g, uint8_t b) {
        engine::Director::getInstance()->setClearColor(
            engine::Color4F(engine::Color4B(r, g, b, 255)));
    }

    engine::Scene* scene_ = nullptr;
    tapband_test::TempDir dir_;
};

void expectNear(const Color4B& got, int r, int g, int b, int tolerance, const char* what) {
    EXPECT_LE(std::abs(got.r - r), tolerance) << what << " r " << int(got.r) << " vs " << r;
    EXPECT_LE(std::abs(got.g - g), tolerance) << what << " g " << int(got.g) << " vs " << g;
    EXPECT_LE(std::abs(got.b - b), tolerance) << what << " b " << int(got.b) << " vs " << b;
}

}  // namespace

TEST_F(SpriteGLTest, SheetFramesLandWhereTheUntrimmedPictureWould) {
    tapband_test::writeSheet(dir_, "s", 2);
    auto* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(dir_.file("s.plist")));
    frames->spriteFrameByName("plain.png")->getTexture()->setAliasTexParameters();

    Sprite* plain = place(Sprite::createWithSpriteFrameName("plain.png"), 2, 2);
    Sprite* rot = place(Sprite::createWithSpriteFrameName("rot.png"), 2, 20);
    Sprite* trim = place(Sprite::createWithSpriteFrameName("trim.png"), 2, 40);
    ASSERT_TRUE(plain && rot && trim);
    step();
    EXPECT_EQ(renderer()->drawCallsLastFrame(), 1u);  // three frames of one sheet: one batch

    // Screen (x, y) counts up from the bottom; atlas rows count down from the top.
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(readPixel(2 + i, 2 + j), tapband_test::atlasColor(i, 5 - j))
                << "plain " << i << "," << j;
        }
    }
    // Stored turned clockwise at (16, 0): picture column i is atlas row i.
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(readPixel(2 + i, 20 + j), tapband_test::atlasColor(16 + j, i))
                << "rotated " << i << "," << j;
        }
    }
    // 6 x 4 inside 10 x 8, offset (1, -1) from the centre: bottom-left at (3, 1).
    const Color4B background(0, 0, 0, 255);
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 10; ++i) {
            bool inside = i >= 3 && i < 9 && j >= 1 && j < 5;
            Color4B want = inside ? tapband_test::atlasColor(32 + i - 3, 3 - (j - 1)) : background;
            ASSERT_EQ(readPixel(2 + i, 40 + j), want) << "trimmed " << i << "," << j;
        }
    }
}

TEST_F(SpriteGLTest, BatchesKeepTheirOrderAcrossATextureChangeAndDrawTheSamePixels) {
    setClear(20, 40, 60);
    // One texel short of opaque, so all three a-sprites blend alike.
    ASSERT_TRUE(tapband_test::makePicture(8, 8, [](int x, int y) {
                    return Color4B(static_cast<uint8_t>(30 * x), 200, static_cast<uint8_t>(30 * y),
                                   x == 7 && y == 7 ? 128 : 255);
                }).saveToFile(dir_.file("a.png")));
    ASSERT_TRUE(tapband_test::makePicture(8, 8, [](int x, int) {
                    return x < 4 ? Color4B(0, 0, 255, 255) : Color4B(100, 0, 0, 128);
                }).saveToFile(dir_.file("b.png")));
    // a, a (turned, scaled, faded), then b over them, then a over b again:
    // three runs of one texture each, and every overlap must keep its order.
    Sprite* first = place(Sprite::create(dir_.file("a.png")), 10, 10);
    // Wholly off screen: dropped, so it does not split the run of a.
    place(Sprite::create(dir_.file("b.png")), 70, 10);
    Sprite* turned = place(Sprite::create(dir_.file("a.png")), 14, 12);
    turned->setRotation(30.f);
    turned->setScale(2.5f, 1.5f);
    turned->setOpacity(160);
    Sprite* other = place(Sprite::create(dir_.file("b.png")), 16, 14);
    other->setScale(2.f);
    Sprite* last = place(Sprite::create(dir_.file("a.png")), 20, 18);
    last->setRotation(-45.f);
    ASSERT_TRUE(first && turned && other && last);
    const BatchedAndAlone frames = drawBatchedAndAlone();
    EXPECT_EQ(frames.batchedDraws, 3u);
    EXPECT_EQ(frames.aloneDraws, 5u);  // one draw and one matrix per sprite
    EXPECT_EQ(frames.differing, 0);
}

TEST_F(SpriteGLTest, BatchesThatGrowAndShrinkBetweenFramesDrawTheSamePixelsAsOneByOne) {
    setClear(20, 40, 60);
    ASSERT_TRUE(tapband_test::makePicture(8, 8, [](int x, int y) {
                    return Color4B(static_cast<uint8_t>(30 * x), 90, static_cast<uint8_t>(30 * y),
                                   static_cast<uint8_t>(100 + 15 * x));
                }).saveToFile(dir_.file("c.png")));
    // The batch's buffers stay from frame to frame: a long batch after a short
    // one, then a short one again, must draw its own quads and nothing left over.
    for (int count : {2, 300, 5}) {
        SCOPED_TRACE(count);
        scene_->removeAllChildren();
        for (int i = 0; i < count; ++i) {
            const int k = i + count;  // each frame its own places
            Sprite* s = place(Sprite::create(dir_.file("c.png")), static_cast<float>((k * 37) % 60),
                              static_cast<float>((k * 23) % 60));
            ASSERT_NE(s, nullptr);
            s->setRotation(static_cast<float>(k * 11 % 90));
        }
        const BatchedAndAlone frames = drawBatchedAndAlone();
        EXPECT_EQ(frames.batchedDraws, 1u);
        EXPECT_EQ(frames.differing, 0);
    }
}

TEST_F(SpriteGLTest, OpaquePicturesDrawWithoutBlendingAndInvisibleOnesNotAtAll) {
    setClear(51, 102, 153);
    ASSERT_TRUE(tapband_test::makePicture(4, 4, [](int x, int y) {
                    return Color4B(static_cast<uint8_t>(60 * x + 7), 90,
                                   static_cast<uint8_t>(60 * y + 3), 255);
                }).saveToFile(dir_.file("solid.png")));
    ASSERT_TRUE(tapband_test::makePicture(4, 4, [](int, int) {
                    return Color4B(200, 100, 50, 128);
                }).saveToFile(dir_.file("half.png")));
    auto* solidLayer = engine::LayerColor::create(Color4B(10, 250, 30, 255), 8, 8);
    solidLayer->setPosition(40, 10);
    scene_->addChild(solidLayer);
    auto* hiddenLayer = engine::LayerColor::create(Color4B(255, 255, 255, 0), 64, 64);
    scene_->addChild(hiddenLayer);
    Sprite* hidden = place(Sprite::create(dir_.file("half.png")), 0, 0);
    hidden->setScale(16.f);
    hidden->setOpacity(0);
    Sprite* solid = place(Sprite::create(dir_.file("solid.png")), 10, 10);
    ASSERT_TRUE(solid && hidden);
    step();
    step("The opaque picture is drawn last, with blending off; opacity 0 draws nothing");
    EXPECT_EQ(renderer()->drawCallsLastFrame(), 2u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Picture rows count down from the top, the screen's up from the bottom.
            EXPECT_EQ(readPixel(10 + x, 10 + y),
                      Color4B(static_cast<uint8_t>(60 * x + 7), 90,
                              static_cast<uint8_t>(60 * (3 - y) + 3), 255))
                << x << "," << y;
        }
    }
    EXPECT_EQ(readPixel(44, 14), Color4B(10, 250, 30, 255));
    EXPECT_EQ(readPixel(30, 30), Color4B(51, 102, 153, 255));

    step("A translucent picture or a faded opaque one still blends");
    solid->setOpacity(128);
    hidden->setOpacity(255);
    hidden->setScale(1.f);
    hidden->setPosition(20, 10);
    step();
    EXPECT_EQ(renderer()->drawCallsLastFrame(), 3u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    auto blend = [](double src, double alpha, double dst) {
        return static_cast<int>(src * alpha / 255.0 + dst * (1.0 - alpha / 255.0) + 0.5);
    };
    expectNear(readPixel(21, 11), blend(200, 128, 51), blend(100, 128, 102), blend(50, 128, 153), 2,
               "half-transparent picture");
    expectNear(readPixel(10, 13), blend(7, 128, 51), blend(90, 128, 102), blend(3, 128, 153), 2,
               "opaque picture at half opacity");
}

TEST_F(SpriteGLTest, AMostlyTransparentPictureDrawsOnlyItsRowsWithTheSamePixels) {
    setClear(20, 40, 60);
    // Two bands of rows hold anything; the rest is fully transparent.
    ASSERT_TRUE(tapband_test::makePicture(16, 40, [](int x, int y) {
                    const bool band = (y >= 3 && y < 7) || (y >= 30 && y < 34);
                    return band ? Color4B(static_cast<uint8_t>(15 * x), 220,
                                          static_cast<uint8_t>(6 * y),
                                          static_cast<uint8_t>(60 + 12 * x))
                                : Color4B(0, 0, 0, 0);
                }).saveToFile(dir_.file("bands.png")));
    Sprite* picture = place(Sprite::create(dir_.file("bands.png")), 10.3f, 3.7f);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->getTexture()->getRowBands().size(), 2u);
    picture->setScale(1.5f, 1.35f);
    picture->setOpacity(230);
    const BatchedAndAlone frames = drawBatchedAndAlone();
    EXPECT_EQ(frames.batchedDraws, 2u);  // one per band
    EXPECT_EQ(frames.aloneDraws, 1u);    // the whole quad in one draw
    EXPECT_EQ(frames.differing, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));  // left as it was found
}

TEST_F(SpriteGLTest, ColumnTrimmedBandsDrawTheSamePixelsAsTheWholePicture) {
    setClear(20, 40, 60);
    // Two boxes apart in rows and columns; and a stripe down every row, which
    // only columns make mostly transparent.
    ASSERT_TRUE(tapband_test::makePicture(40, 32, [](int x, int y) {
                    const bool a = y >= 3 && y < 7 && x >= 4 && x < 12;
                    const bool b = y >= 22 && y < 28 && x >= 25 && x < 39;
                    return a || b ? Color4B(static_cast<uint8_t>(6 * x), 200,
                                            static_cast<uint8_t>(7 * y),
                                            static_cast<uint8_t>(50 + 5 * x))
                                  : Color4B(0, 0, 0, 0);
                }).saveToFile(dir_.file("boxes.png")));
    ASSERT_TRUE(tapband_test::makePicture(32, 32, [](int x, int y) {
                    return x >= 13 && x < 18 ? Color4B(230, static_cast<uint8_t>(8 * y), 90,
                                                       static_cast<uint8_t>(120 + 20 * (x - 13)))
                                             : Color4B(0, 0, 0, 0);
                }).saveToFile(dir_.file("stripe.png")));
    struct Picture {
        const char* file;
        std::vector<engine::Texture2D::RowBand> bands;
        double mostFill;  // of the quad's; rows alone keep over 40% and all of it
    };
    const Picture pictures[] = {
        {"boxes.png", {{3, 7, 4, 12}, {22, 28, 25, 39}}, 0.35},
        {"stripe.png", {{0, 32, 13, 18}}, 0.5},
    };
    struct Placement {
        const char* what;
        float scaleX, scaleY;
        bool flipX, flipY;
        uint8_t opacity;
    };
    const Placement placements[] = {
        {"enlarged", 1.3f, 1.2f, false, false, 255},
        {"shrunk and mirrored", 0.7f, 0.9f, true, false, 230},
        {"flipped upside down", 1.1f, 1.5f, false, true, 180},
    };
    for (const Picture& pic : pictures) {
        for (const Placement& at : placements) {
            SCOPED_TRACE(std::string(pic.file) + ", " + at.what);
            scene_->removeAllChildren();
            Sprite* sprite = place(Sprite::create(dir_.file(pic.file)), 7.6f, 5.3f);
            ASSERT_NE(sprite, nullptr);
            const auto& bands = sprite->getTexture()->getRowBands();
            ASSERT_EQ(bands.size(), pic.bands.size());
            for (size_t i = 0; i < bands.size(); ++i) {
                EXPECT_EQ(bands[i].first, pic.bands[i].first);
                EXPECT_EQ(bands[i].end, pic.bands[i].end);
                EXPECT_EQ(bands[i].left, pic.bands[i].left);
                EXPECT_EQ(bands[i].right, pic.bands[i].right);
            }
            sprite->setScale(at.scaleX, at.scaleY);
            sprite->setFlipX(at.flipX);
            sprite->setFlipY(at.flipY);
            sprite->setOpacity(at.opacity);
            // Against the whole quad in one draw.
            const BatchedAndAlone frames = drawBatchedAndAlone();
            const double trimmedFill = frames.batchedFill;
            EXPECT_EQ(frames.differing, 0);
            const engine::Size size = sprite->getContentSize();
            const double quadFill =
                size.width * at.scaleX * size.height * at.scaleY / (64.0 * 64.0);
            EXPECT_GT(trimmedFill, 0.0);
            EXPECT_LT(trimmedFill, pic.mostFill * quadFill);
        }
    }
}

TEST_F(SpriteGLTest, PremultipliedAlphaBlendsOverTheBackground) {
    setClear(51, 102, 153);
    ASSERT_TRUE(tapband_test::makePicture(4, 4, [](int, int) {
                    return Color4B(200, 100, 50, 128);
                }).saveToFile(dir_.file("half.png")));
    ASSERT_TRUE(tapband_test::makePicture(4, 4, [](int, int) {
                    return Color4B(255, 255, 255, 255);
                }).saveToFile(dir_.file("white.png")));
    place(Sprite::create(dir_.file("half.png")), 10, 10);
    Sprite* faded = place(Sprite::create(dir_.file("white.png")), 30, 10);
    faded->setOpacity(128);
    step();

    // result = src (premultiplied) + dst * (1 - src alpha)
    auto blend = [](double src, double alpha, double dst) {
        return static_cast<int>(src * alpha / 255.0 + dst * (1.0 - alpha / 255.0) + 0.5);
    };
    expectNear(readPixel(11, 11), blend(200, 128, 51), blend(100, 128, 102), blend(50, 128, 153), 2,
               "half-transparent picture");
    expectNear(readPixel(31, 11), blend(255, 128, 51), blend(255, 128, 102), blend(255, 128, 153),
               2, "opacity 128");
    expectNear(readPixel(20, 11), 51, 102, 153, 0, "background");
}

TEST_F(SpriteGLTest, Rgba4444UploadKeepsTheQuantisedColours) {
    ASSERT_TRUE(tapband_test::makePicture(4, 4, [](int x, int) {
                    return x < 2 ? Color4B(0x37, 0xA2, 0xF9, 255) : Color4B(0x0F, 0xF0, 0x88, 255);
                }).saveToFile(dir_.file("q.png")));
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA4444);
    Sprite* s = place(Sprite::create(dir_.file("q.png")), 8, 8);
    ASSERT_NE(s, nullptr);
    s->getTexture()->setAliasTexParameters();
    EXPECT_EQ(s->getTexture()->getPixelFormat(), engine::PixelFormat::RGBA4444);
    step();
    // Four bits per channel, expanded back as n * 17.
    expectNear(readPixel(8, 9), 0x3 * 17, 0xA * 17, 0xF * 17, 1, "left texel");
    expectNear(readPixel(11, 9), 0x0 * 17, 0xF * 17, 0x8 * 17, 1, "right texel");
}

TEST_F(SpriteGLTest, RenderTextureRendersOffscreenAndShowsItsPicture) {
    ASSERT_TRUE(tapband_test::makePicture(4, 4, [](int, int) {
                    return Color4B(0, 255, 0, 255);
                }).saveToFile(dir_.file("green.png")));
    engine::RenderTexture* rt = engine::RenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    engine::RefPtr<Sprite> green = Sprite::create(dir_.file("green.png"));
    green->setAnchorPoint(Vec2());
    // The target maps the whole design area (64 x 64) onto its 16 x 16
    // pixels; scale the picture up so it covers texels 2..5 at that ratio.
    green->setScale(4.f);
    green->setPosition(8, 8);
    rt->beginWithClear(1, 0, 0, 1);
    rt->drawNode(green.get());
    rt->end();
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);

    std::unique_ptr<engine::Image> image = rt->readPixels();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), 16);
    // Image rows start at the top: texel row 3 from the bottom is image row 12.
    EXPECT_EQ(image->pixelAt(3, 12), Color4B(0, 255, 0, 255));
    EXPECT_EQ(image->pixelAt(12, 3), Color4B(255, 0, 0, 255));

    // On screen the node shows the texture upright at its own place.
    rt->setPosition(40, 40);
    scene_->addChild(rt);
    step();
    EXPECT_EQ(readPixel(43, 43), Color4B(0, 255, 0, 255));
    EXPECT_EQ(readPixel(52, 52), Color4B(255, 0, 0, 255));
    EXPECT_EQ(readPixel(20, 20), Color4B(0, 0, 0, 255));

    // With a depth-stencil buffer the target takes stencil operations.
    engine::RenderTexture* masked =
        engine::RenderTexture::create(8, 8, engine::PixelFormat::RGBA8888, true);
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->hasStencil());
    masked->begin();
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    masked->end();
    EXPECT_GE(stencilBits, 8);

    // The screenshot holds the same pixels, top row first.
    ASSERT_TRUE(engine::saveScreenshot(dir_.file("shot.png")));
    engine::Image shot;
    ASSERT_TRUE(shot.initWithFile(dir_.file("shot.png")));
    EXPECT_EQ(shot.getWidth(), 64);
    EXPECT_EQ(shot.pixelAt(43, 63 - 43), Color4B(0, 255, 0, 255));
}

TEST_F(SpriteGLTest, ContextLossIsRepairedByReloadingTexturesAndPrograms) {
    ASSERT_TRUE(tapband_test::makePicture(4, 4, [](int, int) {
                    return Color4B(10, 200, 30, 255);
                }).saveToFile(dir_.file("pic.png")));
    Sprite* fromFile = place(Sprite::create(dir_.file("pic.png")), 4, 4);
    ASSERT_NE(fromFile, nullptr);
    // A render target whose pixels exist nowhere else keeps them registered.
    engine::RenderTexture* rt = engine::RenderTexture::create(8, 8);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 1, 1);
    rt->end();
    std::shared_ptr<engine::Image> saved = rt->readPixels();
    engine::TextureCache::getInstance()->setReloadImage(rt->getTexture(), saved);
    rt->setPosition(20, 4);
    rt->setScale(0.5f);  // a 4 x 4 patch at (20, 4)
    scene_->addChild(rt);
    step();
    ASSERT_EQ(readPixel(5, 5), Color4B(10, 200, 30, 255));
    ASSERT_EQ(readPixel(21, 5), Color4B(0, 0, 255, 255));

    // What a lost context leaves: every GL name is gone.
    GLuint names[2] = {fromFile->getTexture()->getName(), rt->getTexture()->getName()};
    glDeleteTextures(2, names);
    GLuint program = fromFile->getShaderProgram()->getProgram();
    glDeleteProgram(program);
    engine::gl::invalidateStateCache();

    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    engine::TextureCache::getInstance()->reloadAllTextures();
    step();
    EXPECT_EQ(readPixel(5, 5), Color4B(10, 200, 30, 255));
    EXPECT_EQ(readPixel(21, 5), Color4B(0, 0, 255, 255));
}

TEST_F(SpriteGLTest, ProgramsBuildOrReportTheCompilerMessage) {
    auto* shaders = engine::ShaderCache::getInstance();
    for (const char* key :
         {engine::kShaderPositionTextureColor, engine::kShaderPositionColor,
          engine::kShaderPositionTexture, engine::kShaderPositionTextureColorAlphaTest}) {
        engine::GLProgram* p = shaders->getProgram(key);
        ASSERT_NE(p, nullptr) << key;
        EXPECT_NE(p->getProgram(), 0u) << key;
        EXPECT_EQ(p->getAttribLocation("a_position"), 0) << key;
    }
    EXPECT_EQ(shaders->getProgram("NoSuchProgram"), nullptr);

    std::string logged;
    engine::setLogSink([&logged](const std::string& line) { logged += line + "\n"; });
    engine::GLProgram* bad = engine::GLProgram::createWithSources(
        "attribute vec4 a_position; void main() { gl_Position = a_position }",
        "void main() { gl_FragColor = vec4(1.0); }");
    engine::setLogSink(nullptr);
    EXPECT_EQ(bad, nullptr);
    EXPECT_NE(logged.find("vertex shader compile failed"), std::string::npos) << logged;
}

TEST_F(SpriteGLTest, ColourLayersJoinTheBatchAndDrawTheSamePixelsAsAlone) {
    setClear(20, 40, 60);
    ASSERT_TRUE(tapband_test::makePicture(8, 8, [](int x, int y) {
                    return Color4B(static_cast<uint8_t>(30 * x), 90, static_cast<uint8_t>(30 * y),
                                   200);
                }).saveToFile(dir_.file("d.png")));
    auto addLayer = [&](engine::LayerColor* layer, float x, float y) {
        layer->setPosition(x, y);
        scene_->addChild(layer);
        return layer;
    };
    // Three translucent squares in a row (one turned, one faded by its
    // parent-free opacity) share the colour program and blend: one draw.
    addLayer(engine::LayerColor::create(Color4B(200, 30, 90, 128), 20, 14), 4, 4);
    addLayer(engine::LayerColor::create(Color4B(10, 220, 40, 77), 18, 18), 12, 8)
        ->setRotation(25.f);
    addLayer(engine::LayerColor::create(Color4B(250, 250, 0, 255), 10, 10), 30, 6)->setOpacity(99);
    // A gradient's corners differ: it draws alone, with its own strip.
    addLayer(engine::LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 90)), 0, 30)
        ->setContentSize(engine::Size(40, 20));
    place(Sprite::create(dir_.file("d.png")), 20, 20)->setScale(2.f);
    addLayer(engine::LayerColor::create(Color4B(0, 0, 0, 153), 64, 6), 0, 50);
    const BatchedAndAlone frames = drawBatchedAndAlone();
    EXPECT_EQ(frames.batchedDraws, 4u);
    EXPECT_EQ(frames.aloneDraws, 6u);  // every layer and sprite in a draw of its own
    EXPECT_EQ(frames.differing, 0);
}

TEST_F(SpriteGLTest, TheStateCacheAnswersWhatGLHolds) {
    namespace gl = engine::gl;
    auto glBox = [](GLenum what) {
        std::vector<GLint> box(4, 0);
        glGetIntegerv(what, box.data());
        return box;
    };
    auto cached = [](void (*get)(GLint*)) {
        std::vector<GLint> box(4, 0);
        get(box.data());
        return box;
    };
    gl::viewport(1, 2, 30, 40);
    gl::scissor(3, 4, 5, 6);
    gl::setScissorTest(true);
    gl::clearColor(0.25f, 0.5f, 0.75f, 1.f);
    EXPECT_EQ(cached(gl::getViewport), glBox(GL_VIEWPORT));
    EXPECT_EQ(cached(gl::getScissorBox), glBox(GL_SCISSOR_BOX));
    EXPECT_TRUE(gl::isScissorTestEnabled());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLfloat clear[4] = {0, 0, 0, 0};
    gl::getClearColor(clear);
    EXPECT_EQ(clear[2], 0.75f);

    // Changed behind the cache, then forgotten: the next read asks GL.
    glViewport(7, 8, 9, 10);
    glScissor(11, 12, 13, 14);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 1.f, 0.f, 1.f);
    gl::invalidateStateCache();
    EXPECT_EQ(cached(gl::getViewport), glBox(GL_VIEWPORT));
    EXPECT_EQ(cached(gl::getScissorBox), glBox(GL_SCISSOR_BOX));
    EXPECT_FALSE(gl::isScissorTestEnabled());
    gl::getClearColor(clear);
    EXPECT_EQ(clear[1], 1.f);
    // A frame sets what it needs again and draws as before.
    step();
    EXPECT_EQ(cached(gl::getViewport), glBox(GL_VIEWPORT));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}
