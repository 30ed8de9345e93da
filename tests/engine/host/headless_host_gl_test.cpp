/*
 * Runs whole frames of a small two-coloured app on the headless host and checks what comes out:
 * touch positions, clock steps, screenshot pixels and background reports. A host is set up first
 * and then launches the app, whose launch callback builds the scene that later frames draw. The
 * app keeps a pointer to the layer that records touches, so a test reads the results there once
 * the host has delivered them. The second test hangs a counter below that layer to tell drawn
 * frames from those that were only visited.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "app/shell/GameApp.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/input/touch.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "tests/engine/render/render_fixtures.h"

namespace {

using engine::Director;
using engine::Vec2;

// Records where touches land, in design points.
class Recorder : public engine::Layer {
public:
    static Recorder* create() {
        auto* r = new Recorder();
        r->init();
        r->setTouchEnabled(true);
        // One-by-one mode calls the single-touch methods below, once for each finger.
        r->setTouchMode(engine::TouchMode::ONE_BY_ONE);
        r->autorelease();
        return r;
    }
    bool onTouchBegan(engine::Touch* t, engine::Event*) override {
        began.push_back(t->getLocation());
        // Returning true claims the touch; an unclaimed touch would never reach onTouchEnded.
        return true;
    }
    void onTouchEnded(engine::Touch* t, engine::Event*) override {
        ended.push_back(t->getLocation());
    }
    std::vector<Vec2> began, ended;
};

// Builds the test scene at launch and counts the background and foreground reports that reach the
// app.
class HostApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        // SHOW_ALL keeps the whole design visible at one scale. In a 400 x 683 window that scale
        // is min(400/384, 683/683) = 1, which leaves (400 - 384) / 2 = 8 pixels of bar on each
        // side.
        d->getOpenGLView()->setDesignResolutionSize(384, 683, engine::ResolutionPolicy::SHOW_ALL);
        engine::Scene* scene = engine::Scene::create();
        // Left half red, right half blue.
        auto* red = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 192, 683);
        auto* blue = engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), 192, 683);
        blue->setPosition(192, 0);
        scene->addChild(red);
        scene->addChild(blue);
        recorder = Recorder::create();
        scene->addChild(recorder);
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
    // The scene holds the layer; this pointer is good only while the scene keeps it.
    Recorder* recorder = nullptr;
    int backgrounds = 0;
    int foregrounds = 0;
};

TEST(HeadlessHost, DrawsScriptsTouchesAndTakesScreenshots) {
    engine::HeadlessHost host;
    engine::HostConfig config;
    config.width = 400;  // a wider window than the design: letterboxed left and right
    config.height = 683;
    ASSERT_TRUE(host.init(config));
    ASSERT_TRUE(host.hasGL());
    HostApp app;
    ASSERT_TRUE(host.launch(app));
    host.runFrames(2);

    // Touches given in design points arrive at those design points.
    host.tap(Vec2(100, 600));
    host.touchDown(3, Vec2(300.5f, 20.25f));
    host.touchUp(3, Vec2(300.5f, 20.25f));
    // The tap is the first touch and finger 3 the second, so index 1 below is the touch with the
    // fractional position.
    ASSERT_EQ(app.recorder->began.size(), 2u);
    EXPECT_NEAR(app.recorder->began[0].x, 100, 0.01);
    EXPECT_NEAR(app.recorder->began[0].y, 600, 0.01);
    EXPECT_NEAR(app.recorder->ended[1].x, 300.5, 0.01);
    EXPECT_NEAR(app.recorder->ended[1].y, 20.25, 0.01);

    // The manual clock moves exactly one step per frame.
    int64_t before = host.clock().nowMicros();
    host.runFrames(3);
    // 16667 microseconds is a sixtieth of a second, rounded.
    EXPECT_EQ(host.clock().nowMicros() - before, 3 * 16667);

    tapband_test::TempDir dir;
    std::string path = dir.file("headless_shot.png");
    ASSERT_TRUE(host.screenshot(path));
    engine::Image shot;
    ASSERT_TRUE(shot.initWithFile(path));
    ASSERT_EQ(shot.getWidth(), 400);
    ASSERT_EQ(shot.getHeight(), 683);
    auto px = [&](int x, int y) {
        // Four bytes per pixel in rows of 400 pixels; alpha is left out of the comparison.
        const uint8_t* p = shot.getData() + (static_cast<size_t>(y) * 400 + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The bars cover columns 0 to 7 and 392 to 399, so 2 and 397 are black. Column 100 is design x
    // 92, in the red half, and column 300 is design x 292, in the blue one.
    EXPECT_EQ(px(2, 300), (std::array<int, 3>{0, 0, 0}));  // letterbox bar
    EXPECT_EQ(px(100, 300), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(px(300, 300), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(px(397, 300), (std::array<int, 3>{0, 0, 0}));

    host.enterBackground();
    host.enterBackground();  // repeated reports count once
    host.enterForeground();
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

// Counts the frames that draw it and those that only visit it.
class FrameCounter : public engine::Node {
public:
    static FrameCounter* create() {
        auto* n = new FrameCounter();
        n->init();
        n->autorelease();
        return n;
    }
    void draw(engine::Renderer* renderer, const engine::Mat4&, uint32_t) override {
        // A frame that is not drawn still walks the scene, but passes no renderer.
        ++(renderer ? drawn : visited);
    }
    int drawn = 0;
    int visited = 0;
};

TEST(HeadlessHost, DrawsOnlyTheFramesWhosePixelsAreRead) {
    struct Case {
        int renderEvery;
        // With 4, frames 0, 4 and 8 are drawn, which makes three; with 0 none is.
        int drawnIn9;  // frames 0..8
    } cases[] = {{0, 0}, {1, 9}, {4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderEvery);
        engine::HeadlessHost host;
        engine::HostConfig config;
        config.width = 400;
        config.height = 683;
        config.renderEvery = c.renderEvery;
        ASSERT_TRUE(host.init(config));
        HostApp app;
        ASSERT_TRUE(host.launch(app));
        auto* counter = FrameCounter::create();
        app.recorder->addChild(counter);
        host.runFrames(9);
        // The counts are read before the screenshot, which may draw once more.
        EXPECT_EQ(counter->drawn, c.drawnIn9);
        EXPECT_EQ(counter->drawn + counter->visited, 9);  // every frame runs its visit

        // A screenshot of a frame that was not drawn draws it first.
        tapband_test::TempDir dir;
        const std::string path = dir.file("headless_render_every.png");
        ASSERT_TRUE(host.screenshot(path));
        engine::Image shot;
        ASSERT_TRUE(shot.initWithFile(path));
        // Row 300, column 100 starts at byte (300 * 400 + 100) * 4 = 480400 and lies in the red
        // half, so a frame left undrawn would show here.
        const uint8_t* p = shot.getData() + (300u * 400u + 100u) * 4u;
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{255, 0, 0}));
        // The director is shared by all rounds, so it is cleared before the next round launches a
        // new app on a new host.
        Director::getInstance()->reset();
    }
}

}  // namespace
