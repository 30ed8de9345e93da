// The event layer plays its queue one scene after another: a tap jumps to a
// scene's end state, a second closes it, left alone it closes by itself; the
// delegate and the close callback hear of the end once, and the sheets it
// loaded go with it unless another screen still uses them. The staff roll
// runs to its end, faster while a finger rests on the screen.

#include "music_select/story/EventLayer.h"

#include <gtest/gtest.h>

#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/story/SpriteSheetUses.h"
#include "music_select/story/StaffrollLayer.h"
#include "tests/music_select/story/story_fixture.h"
#include "util/CommonNumber.h"

namespace {

using engine::Node;
using engine::Vec2;
using music_select::EventLayer;
using music_select::EventManager;
using music_select::SpriteSheetUses;
using music_select::StaffrollLayer;

// One object stands in as delegate for both the event layer and a staff roll used alone. The
// counts only go up, and each test gets a fresh fixture, so a number covers the whole test: a kept
// layer that is closed twice reads 2 in closed.
struct Recorder : music_select::EventLayerDelegate, music_select::StaffrollLayerDelegate {
    int played = 0;
    int closed = 0;
    int rollEnded = 0;
    void eventLayerDidPlayAnimation(EventLayer*) override { ++played; }
    void eventLayerDidCloseEventLayer(EventLayer*) override { ++closed; }
    void staffrollEnd(StaffrollLayer*) override { ++rollEnded; }
};

// Asks the shared frame cache, so a frame name serves as a probe for whether its sheet is loaded
// at that moment.
bool hasFrame(const char* name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
}

// Fixture for driving one layer at a time: open() puts it on a running scene, the taps and steps
// move it along, and the recorder and callback counter show what it reported.
class EventLayerTest : public story_test::StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be checked again
        // here before a scene is built.
        if (IsSkipped()) {
            return;
        }
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }
    void TearDown() override {
        // Null when the test never opened a layer or already gave it back through drop();
        // releasing it again would unbalance the retain in open().
        if (layer_) {
            layer_->release();
        }
        StoryTest::TearDown();
    }
    // A layer on the scene, held by the test until it ends.
    EventLayer* open(bool keepOnEnd) {
        // Overwrites the held pointer without releasing it, so a test calls this once, or calls
        // drop() first.
        layer_ = EventLayer::create();
        // A finished layer may take itself off the scene. This reference lets tests still ask for
        // isClosed() and getParent() afterwards.
        layer_->retain();
        layer_->setKeepOnEnd(keepOnEnd);
        layer_->setDelegate(&recorder_);
        // Counted apart from the delegate's closed, because the layer reports its end both ways
        // and each must fire.
        layer_->setCloseCallback([this](EventLayer*) { ++callbacks_; });
        const engine::Size size = engine::Director::getInstance()->getVisibleSize();
        layer_->setPosition(size.width / 2.f, size.height / 2.f);
        scene_->addChild(layer_, 46, 46);
        return layer_;
    }
    // Lets the layer go; its sheets go once the frame's pool drains.
    void drop() {
        layer_->release();
        layer_ = nullptr;
        step();
    }
    // Looked up again on each call, since the layer moves from one scene's comic to the next and a
    // stored pointer could go stale.
    Node* comic() { return layer_->getChildByTag(EventLayer::TAG_COMIC); }
    // Gives null both when the part is missing and when there is no comic at all, so an expected
    // null does not prove that a comic is up.
    Node* comicPart(int tag) { return comic() ? comic()->getChildByTag(tag) : nullptr; }
    Vec2 centre() const { return Vec2(192.f, 341.f); }

    engine::Scene* scene_ = nullptr;
    EventLayer* layer_ = nullptr;
    Recorder recorder_;
    int callbacks_ = 0;
};

TEST_F(EventLayerTest, TwoScenesPlayInOrderWithTapsAndTimersAndCloseOnce) {
    setMedals(0, 1, 0, 0);
    EventLayer* layer = open(false);
    EXPECT_EQ(layer->getName(), "EventLayer");
    layer->addAnimation(EventManager::EVENT_ENCOUNTER, 6, true);
    layer->addAnimation(EventManager::EVENT_MEDIAN, 7, false);
    step();
    // The scene being played stays at the front of the queue until it is over, hence two entries
    // here and one after the first has closed.
    ASSERT_EQ(layer->getQueue().size(), 2u);

    step("The encounter opens with its splash; a tap shows the comic at its end");
    ASSERT_NE(comicPart(EventLayer::TAG_SPLASH), nullptr);
    EXPECT_EQ(comicPart(EventLayer::TAG_FRAME), nullptr);
    tapAndStep(centre());
    EXPECT_EQ(comicPart(EventLayer::TAG_SPLASH), nullptr);
    Node* frame = comicPart(EventLayer::TAG_FRAME);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getOpacity(), 255);
    EXPECT_FLOAT_EQ(frame->getScale(), 1.f);
    EXPECT_EQ(layer->getChildByTag(EventLayer::TAG_FRAME_BG)->getOpacity(), 255);
    Node* info = comicPart(EventLayer::TAG_INFO_WINDOW);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOpacity(), 255);

    step("The info window's next goal: two bronze medals, one still to get");
    // The cast gives null for a missing child as well as for one of another type, so the
    // assertions below catch both.
    auto* need = dynamic_cast<common::CommonNumber*>(info->getChildByTag(3));
    auto* more = dynamic_cast<common::CommonNumber*>(info->getChildByTag(5));
    ASSERT_NE(need, nullptr);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(need->getValue(), 2);
    EXPECT_EQ(more->getValue(), 1);

    step("The Back key closes the scene; the second plays after it");
    pressBack();
    step();
    // Back only starts the closing. The scene counts as played once that has run, which the next
    // 40 steps leave time for.
    EXPECT_EQ(recorder_.played, 0);
    steps(40);
    EXPECT_EQ(recorder_.played, 1);
    ASSERT_EQ(layer->getQueue().size(), 1u);
    EXPECT_EQ(layer->getQueue().front().eventId, 7);
    EXPECT_TRUE(hasFrame("frame_3_2.png"));
    // The first scene's character sheet went with it.
    EXPECT_FALSE(hasFrame("frame_3_1.png"));
    // The halfway comic has no info window, so finding one would mean parts of the encounter were
    // left behind.
    EXPECT_EQ(comicPart(EventLayer::TAG_INFO_WINDOW), nullptr);

    step("Left alone, the halfway scene closes by itself and the layer ends");
    ASSERT_TRUE(waitUntil([&] { return layer->isClosed(); }, 60 * 10));
    EXPECT_EQ(recorder_.played, 2);
    EXPECT_EQ(recorder_.closed, 1);
    EXPECT_EQ(callbacks_, 1);
    EXPECT_EQ(layer->getParent(), nullptr);
    // Extra steps after the end, to catch a callback that fires a second time late.
    steps(60);
    EXPECT_EQ(callbacks_, 1);
    drop();
    EXPECT_FALSE(hasFrame("frame_3_2.png"));
    EXPECT_FALSE(hasFrame("serif_1.png"));
}

TEST_F(EventLayerTest, TheNextGoalNeverShowsANegativeRemainder) {
    // Five bronze medals against a goal of two would leave 2 - 5 = -3, which has to show as 0.
    setMedals(0, 5, 0, 0);
    EventLayer* layer = open(false);
    layer->addAnimation(EventManager::EVENT_ENCOUNTER, 6, true);
    tapAndStep(centre());
    Node* info = comicPart(EventLayer::TAG_INFO_WINDOW);
    ASSERT_NE(info, nullptr);
    auto* more = dynamic_cast<common::CommonNumber*>(info->getChildByTag(5));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->getValue(), 0);
}

TEST_F(EventLayerTest, AKeptLayerLeavesItsLastComicBehindTheScreenUnderneath) {
    EventLayer* layer = open(true);
    layer->addAnimation(EventManager::EVENT_TUTORIAL_CLEAR, 4, true);
    tapAndStep(centre());
    tapAndStep(centre());
    ASSERT_TRUE(waitUntil([&] { return layer->isClosed(); }, 60));
    EXPECT_EQ(callbacks_, 1);
    // Closed means the queue has run out, not that the layer is gone: with keepOnEnd set it stays
    // a child of the scene.
    EXPECT_EQ(layer->getParent(), scene_);
    Node* frame = comicPart(EventLayer::TAG_FRAME);
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame->getScale(), 0.f);
    EXPECT_EQ(layer->getChildByTag(EventLayer::TAG_FRAME_BG)->getOpacity(), 255);
    // It no longer takes the screen's taps.
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeypadEnabled());
    tapAndStep(centre());
    EXPECT_EQ(callbacks_, 1);

    // Given another scene, it plays it and answers taps again.
    layer->addAnimation(EventManager::EVENT_TUTORIAL_MEDIAN, 2, false);
    EXPECT_TRUE(layer->isTouchEnabled());
    tapAndStep(centre());
    tapAndStep(centre());
    ASSERT_TRUE(waitUntil([&] { return layer->isClosed(); }, 60));
    // The end is reported once for each time the queue runs out, so the second run brings the
    // total to 2.
    EXPECT_EQ(recorder_.closed, 2);
}

TEST_F(EventLayerTest, SheetsAnotherScreenUsesStayWhenTheStoryCloses) {
    // Music select shows the thumbnails while the present is handed out.
    ASSERT_TRUE(SpriteSheetUses::getInstance()->acquire("thumbnail.plist"));
    EventLayer* layer = open(false);
    layer->addAnimation(EventManager::EVENT_GET_PANEL, 5, true);
    step();
    ASSERT_NE(comicPart(EventLayer::TAG_FRAME), nullptr);
    EXPECT_NE(comicPart(EventLayer::TAG_FRAME)->getChildByTag(EventLayer::TAG_THUMBNAIL), nullptr);
    // One use is the test's own acquire above, the other the layer's. Closing the layer gives back
    // only its own, which is why the thumbnails stay while window_4.png goes.
    EXPECT_EQ(SpriteSheetUses::getInstance()->getUseCount("thumbnail.plist"), 2);
    tapAndStep(centre());
    tapAndStep(centre());
    ASSERT_TRUE(waitUntil([&] { return layer->isClosed(); }, 60));
    drop();
    EXPECT_TRUE(hasFrame("panel_thumbnail_1.png"));
    EXPECT_FALSE(hasFrame("window_4.png"));
    // Once the last user lets go, the sheet goes too.
    SpriteSheetUses::getInstance()->release("thumbnail.plist");
    EXPECT_FALSE(hasFrame("panel_thumbnail_1.png"));

    // A sheet loaded without the counter is never taken away by it.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("event_face.plist");
    ASSERT_TRUE(SpriteSheetUses::getInstance()->acquire("event_face.plist"));
    SpriteSheetUses::getInstance()->release("event_face.plist");
    EXPECT_TRUE(hasFrame("face_3.png"));
}

TEST_F(EventLayerTest, TheOpeningBringsItsFourPanelsInOneAtATime) {
    EventLayer* layer = open(false);
    layer->addAnimation(EventManager::EVENT_OPENNING, 1, true);
    steps(30);
    auto panel = [&](int n) { return comicPart(EventLayer::TAG_PANEL_FIRST + n); };
    // All four panels exist from the start; those whose turn has not come are parked at a negative
    // height.
    ASSERT_NE(panel(3), nullptr);
    EXPECT_EQ(panel(0)->getOpacity(), 255);
    EXPECT_LT(panel(1)->getPositionY(), 0.f);  // still waiting below the screen
    // Taken before the tap, so the later comparison shows that the first panel was moved by the
    // second coming in.
    const float firstAlone = panel(0)->getPositionY();
    // Here a tap brings in the next panel rather than jumping to the end of the whole comic.
    tapAndStep(centre());
    steps(30);
    EXPECT_GT(panel(1)->getPositionY(), 0.f);
    EXPECT_GT(panel(0)->getPositionY(), firstAlone);  // moved up to make room
    EXPECT_GT(panel(0)->getPositionY(), panel(1)->getPositionY());
    // The rest come on their own, then the comic closes.
    ASSERT_TRUE(waitUntil([&] { return layer->isClosed(); }, 60 * 20));
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(callbacks_, 1);
}

TEST_F(EventLayerTest, TheStaffRollRunsToItsEndAndTheLastPictureWaitsForATap) {
    EventLayer* layer = open(false);
    layer->addAnimation(EventManager::EVENT_STAFF_CREDITS, 42, true);
    step();
    auto* roll = dynamic_cast<StaffrollLayer*>(comicPart(EventLayer::TAG_STAFFROLL));
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->getEntryIndex(), 0);

    step("A resting finger runs the roll six times faster");
    // Pressed without a release, so the finger keeps resting until touchUp with the same id.
    touchDown(1, centre());
    step();
    EXPECT_TRUE(roll->isFastForward());
    // Eleven entries of six seconds each, at six times the speed.
    ASSERT_TRUE(
        waitUntil([&] { return comicPart(EventLayer::TAG_CREDIT_TITLE) != nullptr; }, 60 * 12));
    touchUp(1, centre());
    step();
    EXPECT_EQ(comicPart(EventLayer::TAG_STAFFROLL), nullptr);
    ASSERT_NE(comicPart(EventLayer::TAG_CREDIT_CHARACTER), nullptr);
    ASSERT_NE(comicPart(EventLayer::TAG_CREDIT_CONTINUES), nullptr);

    step("The last picture stays until a tap");
    // Thirty seconds of frames without input, to show that no timer closes this picture.
    steps(60 * 30, 1.0 / 60.0);
    EXPECT_FALSE(layer->isClosed());
    EXPECT_EQ(comicPart(EventLayer::TAG_CREDIT_CONTINUES)->getOpacity(), 255);
    tapAndStep(centre());
    ASSERT_TRUE(waitUntil([&] { return layer->isClosed(); }, 60));
    EXPECT_EQ(callbacks_, 1);
}

TEST_F(EventLayerTest, TheStaffRollAloneEndsAfterItsElevenEntries) {
    StaffrollLayer* roll = StaffrollLayer::create();
    ASSERT_NE(roll, nullptr);
    // The roll leaves its parent when it ends, yet its index and parent are read after that; the
    // release further down balances this.
    roll->retain();
    roll->setDelegate(&recorder_);
    scene_->addChild(roll);
    // Each entry lasts the sum of its phases.
    const float entry = 0.5f + 0.5f + 0.5f + 3.0f + 0.5f + 1.0f;
    // The phases add up to 6 seconds, so this reaches 18.25: three entries are over and the
    // fourth, index 3, is a quarter of a second in.
    step(entry * 3 + 0.25);
    EXPECT_EQ(roll->getEntryIndex(), 3);
    Node* credits = roll->getChildByTag(StaffrollLayer::TAG_CREDITS);
    ASSERT_NE(credits->getChildByTag(StaffrollLayer::TAG_JOB), nullptr);
    // A quarter of a second falls inside the first half-second phase, when the job node is there
    // but the name is still invisible.
    EXPECT_EQ(credits->getChildByTag(StaffrollLayer::TAG_NAME)->getOpacity(), 0);
    // About 47.75 of the 66 seconds remain, some 96 half-second steps; the cap of 200 keeps a roll
    // that never ends from hanging the test.
    for (int i = 0; i < 200 && recorder_.rollEnded == 0; ++i) {
        step(0.5);
    }
    EXPECT_EQ(recorder_.rollEnded, 1);
    // The index ends one past the last entry.
    EXPECT_EQ(roll->getEntryIndex(), StaffrollLayer::ENTRY_COUNT);
    EXPECT_EQ(roll->getParent(), nullptr);
    steps(10, 0.5);
    EXPECT_EQ(recorder_.rollEnded, 1);
    roll->release();
    // Numbering restarts with each picture size, and the first of a size has no suffix. Index 40
    // gives 40 + 1 = 41; the second size begins at 41, so index 61 gives 61 - 41 + 1 = 21.
    EXPECT_EQ(StaffrollLayer::textureName(0), "staffroll_180x220.png");
    EXPECT_EQ(StaffrollLayer::textureName(40), "staffroll_180x220_41.png");
    EXPECT_EQ(StaffrollLayer::textureName(41), "staffroll_400x200.png");
    EXPECT_EQ(StaffrollLayer::textureName(61), "staffroll_400x200_21.png");
}

}  // namespace
