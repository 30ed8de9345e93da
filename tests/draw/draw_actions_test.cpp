/*
 * Checks actions that animate colours, a content size and line rotation, in two ways. Some tests
 * call startWithTarget and then update with a progress from 0 to 1, which gives exact values
 * without a clock. Others run the action on a node of the fixture's scene and advance frames, with
 * a step of 0 first so that the time after it can be counted from the action's start.
 */
#include <gtest/gtest.h>

#include "draw/ColorTo.h"
#include "draw/ContentSizeTo.h"
#include "draw/GameConcentratedLinework.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using game::GameConcentratedLinework;
using game::GCLColorTo;
using game::GCLRotateBy;

namespace {

class DrawActionsTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        step();
    }
    Scene* scene = nullptr;
};

TEST_F(DrawActionsTest, ColorToTruncatesEachChannel) {
    Node* n = Node::create();
    n->setColor(Color3B(0, 255, 100));
    scene->addChild(n);
    auto* a = draw::ColorTo::create(1.f, Color3B(255, 0, 101));
    a->startWithTarget(n);
    a->update(0.5f);
    EXPECT_EQ(n->getColor(), Color3B(127, 127, 100));  // 127.5, 127.5, 100.5 truncated
    a->update(1.f);
    EXPECT_EQ(n->getColor(), Color3B(255, 0, 101));
    auto* copy = a->clone();
    copy->startWithTarget(n);
    // The clone must take its start colour from the node when it starts. Had it kept the start of
    // the first action, progress 0 would bring back 0, 255, 100.
    copy->update(0.f);
    EXPECT_EQ(n->getColor(), Color3B(255, 0, 101));
}

TEST_F(DrawActionsTest, ContentSizeToCarriesAlongOutsideChanges) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    scene->addChild(n);
    n->runAction(draw::ContentSizeTo::create(1.f, Size(200, 150)));
    step(0.f);
    step(0.5);
    EXPECT_NEAR(n->getContentSize().width, 150.f, 0.5f);
    EXPECT_NEAR(n->getContentSize().height, 100.f, 0.5f);
    // Someone else grows it by 10 x 20 halfway: the change survives to the end.
    n->setContentSize(n->getContentSize() + Size(10, 20));
    // These 40 frames add 0.67 s to the 0.5 s already run, so the one second action ends. It must
    // add its changes to the present size: 200 + 10 = 210 and 150 + 20 = 170.
    steps(40, 1.0 / 60.0);
    EXPECT_NEAR(n->getContentSize().width, 210.f, 0.01f);
    EXPECT_NEAR(n->getContentSize().height, 170.f, 0.01f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(DrawActionsTest, LinesColoursAndDirtyFlags) {
    const Color4B a(10, 20, 30, 40), b(200, 100, 50, 255);
    auto* g = GameConcentratedLinework::create(a, b, 100, 50, 9, 10);
    ASSERT_NE(g, nullptr);
    g->getVertices();  // clears both flags
    EXPECT_FALSE(g->isColorDirty());
    g->setColor(0, a);
    EXPECT_FALSE(g->isColorDirty());
    // Index 2 is neither of the two colours, so the call must change nothing and leave the flag
    // clear.
    g->setColor(2, Color4B(1, 2, 3, 4));
    EXPECT_FALSE(g->isColorDirty());
    EXPECT_EQ(g->getColor(0), a);
    EXPECT_EQ(g->getColor(1), b);

    // Solid alpha = trunc(alpha / 255 x opacity / 255 x 255); rims are 0.
    g->setOpacity(128);
    EXPECT_TRUE(g->isColorDirty());
    const auto& v = g->getVertices();
    // 40 x 128 / 255 is 20.08, cut to 20.
    EXPECT_EQ(v[0].colors, Color4B(10, 20, 30, 20));
    EXPECT_EQ(v[3].colors.a, 0);
    // With 9 lines a ray spans 180 / 9 = 20 degrees, which steps of 10 split into k = 2 segments.
    // At 7 vertices a segment, ray 1 starts at vertex 14.
    const int k = g->getSegmentsPerRay();
    EXPECT_EQ(v[7 * k].colors, Color4B(200, 100, 50, 128));  // first segment of ray 1
    EXPECT_EQ(v[7 * k - 1].colors, v[7 * k].colors);         // the degenerate copy

    auto* to = GCLColorTo::create(2.f, Color4B(0, 0, 0, 0), Color4B(255, 255, 255, 255));
    to->startWithTarget(g);
    to->update(0.f);
    EXPECT_EQ(g->getColor(0), a);
    EXPECT_EQ(g->getColor(1), b);
    to->update(1.f);
    EXPECT_EQ(g->getColor(0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(g->getColor(1), Color4B(255, 255, 255, 255));

    // Neither action touches anything else.
    Node* plain = Node::create();
    GCLColorTo::create(1.f, a, b)->startWithTarget(plain);
    auto* spin = GCLRotateBy::create(1.f, 90.f);
    spin->startWithTarget(plain);
    // Half of 90 degrees would show as 45 if the action turned the plain node itself.
    spin->update(0.5f);
    EXPECT_EQ(plain->getRotation(), 0.f);
}

TEST_F(DrawActionsTest, RotateByRepeatsWithoutAJumpAndAddsUp) {
    auto* g = GameConcentratedLinework::create(Color4B(), Color4B(), 10, 5, 9, 10);
    scene->addChild(g);
    g->runAction(RepeatForever::create(GCLRotateBy::create(10.f, 360.f)));
    step(0.f);
    float last = g->getLineRotation();
    float turned = 0.f;
    for (int i = 0; i < 60 * 25; ++i) {  // 25 s at 60 frames per second
        step(1.0 / 60.0);
        float now = g->getLineRotation();
        float d = now - last;
        // A full turn wraps the angle: from 359.8 to 0.4 the difference is -359.4, and adding 360
        // gives the true 0.6 (36 degrees a second over 60 frames).
        if (d < -180.f) {
            d += 360.f;
        }
        ASSERT_NEAR(d, 0.6f, 0.05f) << "frame " << i;
        ASSERT_GT(now, -360.f);
        ASSERT_LT(now, 360.f);
        turned += d;
        last = now;
    }
    EXPECT_NEAR(turned, 900.f, 1.f);
    EXPECT_TRUE(g->isGeometryDirty());

    // Two at once add up; the reverse turns back.
    g->stopAllActions();
    g->setLineRotation(0.f);
    g->runAction(GCLRotateBy::create(1.f, 30.f));
    // Both write the same angle, so each must add its own share: 30 + 60 = 90.
    g->runAction(GCLRotateBy::create(1.f, 60.f));
    step(0.f);
    steps(70);
    EXPECT_NEAR(g->getLineRotation(), 90.f, 0.01f);
    g->runAction(GCLRotateBy::create(1.f, 30.f)->reverse());
    step(0.f);
    steps(70);
    EXPECT_NEAR(g->getLineRotation(), 60.f, 0.01f);
}

}  // namespace
