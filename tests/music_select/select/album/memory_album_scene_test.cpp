// The memory album lists every story page; a scene the child has seen
// replays in an event layer over the album and the owner hears when it has
// ended, an unseen one is locked and does nothing. The pop-up frame opens
// and closes once at a time, closes on a touch outside it and on Back, and
// the list scrolls within its limits.

#include "music_select/select/album/MusicSelectMemoryLayer.h"

#include <gtest/gtest.h>

#include "draw/ScissorLayer.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/story/EventLayer.h"
#include "tests/music_select/select/story_popup_fixture.h"
#include "util/CommonNumber.h"

namespace {

using engine::Node;
using engine::Vec2;
using music_select::EventLayer;
using music_select::EventManager;
using music_select::MusicSelectMemoryLayer;
using music_select::MusicSelectMemoryScroll;
using music_select::MusicSelectPopupLayer;

struct Owner : music_select::MusicSelectMemoryLayerDelegate {
    int finished = 0;
    void memoryLayerDidFinishEvent(MusicSelectMemoryLayer*) override { ++finished; }
};

class MemoryAlbumTest : public story_popup_test::StoryPopupTest {
protected:
    MusicSelectMemoryLayer* open() {
        MusicSelectMemoryLayer* album = MusicSelectMemoryLayer::create();
        EXPECT_NE(album, nullptr);
        album->setDelegate(&owner_);
        album->setCloseCallback([this](MusicSelectPopupLayer*) { ++closed_; });
        scene_->addChild(album, 118, 118);
        keep(album);
        album->openAnimation();
        seconds(0.3);
        return album;
    }
    // Page p's button of slot s (album pages counted from 0).
    static Node* button(MusicSelectMemoryLayer* album, int page, int slot) {
        Node* cell = album->getScroll()->getCell(page + 1);
        return cell ? cell->getChildByTag(MusicSelectMemoryScroll::TAG_BUTTON_FIRST + slot)
                    : nullptr;
    }
    static bool showsNumber(Node* button) {
        for (Node* child : button->getChildren()) {
            if (dynamic_cast<common::CommonNumber*>(child)) {
                return true;
            }
        }
        return false;
    }

    Owner owner_;
    int closed_ = 0;
};

TEST_F(MemoryAlbumTest, SeenScenesShowTheirNumberAndUnseenOnesAreLocked) {
    // The first clear: stories 1 to 6 are behind, story 7 (event 7) is next.
    startWithMedals(0, 1, 0, 0);
    MusicSelectMemoryLayer* album = open();
    EXPECT_EQ(album->getName(), "MusicSelectMemoryLayer");
    ASSERT_EQ(album->getScroll()->getCellCount(), 10);
    EXPECT_FLOAT_EQ(album->getScroll()->getCellSize(0), 10.f);

    struct Case {
        int page, slot;
        bool present, seen;
    };
    const Case cases[] = {
        {0, 0, true, true},  {0, 1, true, true},  {0, 2, true, true},    // events 1, 2, 4
        {1, 0, true, true},  {1, 1, true, false}, {1, 2, true, false},   // events 6, 7, 9
        {8, 0, true, false}, {8, 1, true, false}, {8, 2, false, false},  // events 40, 42, none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " slot " << c.slot);
        Node* b = button(album, c.page, c.slot);
        ASSERT_EQ(b != nullptr, c.present);
        if (!b) {
            continue;
        }
        EXPECT_EQ(showsNumber(b), c.seen);
        const engine::Color3B grey = MusicSelectMemoryScroll::LOCKED_BUTTON;
        const bool isGrey =
            b->getColor().r == grey.r && b->getColor().g == grey.g && b->getColor().b == grey.b;
        EXPECT_EQ(isGrey, !c.seen);
    }
    // The page's colour is that of its first event's character (page 2: character 3).
    const engine::Color3B dark = EventLayer::CHARACTER_COLORS_DARK[3];
    Node* bg =
        album->getScroll()->getCell(2)->getChildByTag(MusicSelectMemoryScroll::TAG_BACKGROUND);
    EXPECT_EQ(bg->getColor().r, dark.r);
    EXPECT_EQ(bg->getColor().b, dark.b);

    // A tap on a locked scene plays nothing and opens nothing.
    takeEffects();
    tapNode(button(album, 1, 1));
    steps(5);
    EXPECT_EQ(album->getEventLayer(), nullptr);
    EXPECT_TRUE(takeEffects().empty());
    EXPECT_EQ(album->getParent(), scene_);
}

TEST_F(MemoryAlbumTest, ASeenSceneReplaysOverTheAlbumAndTheOwnerHearsItsEnd) {
    // Here the album is the first to load the faces, the replay the second.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("event_face.plist");
    startWithMedals(0, 1, 0, 0);
    const int pointer = story()->getStoryPointer();
    MusicSelectMemoryLayer* album = open();
    takeEffects();

    step("A tap on the encounter of page 2 replays it in an event layer at tag 22");
    tapNode(button(album, 1, 0));
    EventLayer* replay = album->getEventLayer();
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(album->getChildByTag(MusicSelectPopupLayer::TAG_EVENT) == replay);
    ASSERT_EQ(replay->getQueue().size(), 1u);
    EXPECT_EQ(replay->getQueue().front().eventId, 6);
    EXPECT_EQ(replay->getQueue().front().eventType, EventManager::EVENT_ENCOUNTER);
    EXPECT_FALSE(replay->getQueue().front().showInfoWindow);
    EXPECT_TRUE(contains(takeEffects(), "se8811.mp3"));

    step("Back skips inside the scene and leaves the album open");
    pressBack();
    step();
    EXPECT_EQ(album->getParent(), scene_);
    EXPECT_FALSE(album->isClosing());

    step("Taps play the scene to its end; the album stays and the owner is told once");
    for (int i = 0; i < 10 && album->getEventLayer(); ++i) {
        tapAndStep(Vec2(192.f, 341.f));
        seconds(1.0);
    }
    EXPECT_EQ(album->getEventLayer(), nullptr);
    EXPECT_EQ(owner_.finished, 1);
    EXPECT_EQ(album->getParent(), scene_);
    EXPECT_EQ(closed_, 0);
    // Replaying consumes nothing of the story.
    EXPECT_EQ(story()->getStoryPointer(), pointer);

    // The faces' sheet the replay used and let go is still there for the album.
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("face_3.png"), nullptr);

    step("Now Back closes the album");
    pressBack();
    seconds(0.3);
    EXPECT_EQ(album->getParent(), nullptr);
    EXPECT_EQ(closed_, 1);
}

TEST_F(MemoryAlbumTest, OpensAndClosesOnceAtATime) {
    startWithMedals(0, 0, 0, 0);
    MusicSelectMemoryLayer* album = MusicSelectMemoryLayer::create();
    album->setCloseCallback([this](MusicSelectPopupLayer*) { ++closed_; });
    scene_->addChild(album, 118, 118);
    keep(album);
    takeEffects();

    step("While it opens a second open and a close change nothing");
    album->openAnimation();
    step();
    Node* window = album->getChildByTag(MusicSelectPopupLayer::TAG_WINDOW);
    EXPECT_TRUE(album->isBusy());
    EXPECT_LT(window->getContentSize().height, 435.f);
    album->openAnimation();
    album->closeAnimation();
    pressBack();
    seconds(0.3);
    EXPECT_FALSE(album->isBusy());
    EXPECT_FALSE(album->isClosing());
    EXPECT_FLOAT_EQ(window->getContentSize().height, 435.f);
    EXPECT_EQ(album->getChildByTag(MusicSelectPopupLayer::TAG_BACKDROP)->getOpacity(), 127);
    EXPECT_EQ(takeEffects().size(), 1u);  // the one opening

    step("A tap inside the window keeps it; one outside closes it");
    tapAndStep(centreOf(window) + Vec2(-150.f, 200.f));  // the header's left end
    EXPECT_FALSE(album->isClosing());
    tapAndStep(Vec2(10.f, 10.f));
    EXPECT_TRUE(album->isClosing());
    EXPECT_TRUE(contains(takeEffects(), "se8812.mp3"));
    seconds(0.3);
    EXPECT_EQ(album->getParent(), nullptr);
    EXPECT_EQ(closed_, 1);
}

TEST_F(MemoryAlbumTest, TheListScrollsWithinItsLimitsAndADragSelectsNothing) {
    startWithMedals(0, 50, 50, 50);
    MusicSelectMemoryLayer* album = open();
    MusicSelectMemoryScroll* scroll = album->getScroll();
    // 10 + 9 x 100 points of cells in a 375-point view.
    EXPECT_FLOAT_EQ(scroll->getMaxOffset(), 910.f - 375.f);

    step("A flick upwards coasts, slowing down, and comes to rest well before the end");
    const Vec2 start = centreOf(scroll);
    tapband_test::touchDown(1, start);
    step();
    for (int i = 1; i <= 4; ++i) {
        tapband_test::touchMove(1, start + Vec2(0.f, 10.f * i));
        step();
    }
    tapband_test::touchUp(1, start + Vec2(0.f, 40.f));
    step();
    const float released = scroll->getOffset();
    EXPECT_GE(released, 30.f);
    EXPECT_TRUE(scroll->isCoasting());
    seconds(3.0);
    EXPECT_FALSE(scroll->isCoasting());
    // 10 points a frame decaying by 0.95 carry it about 180 points further.
    EXPECT_GT(scroll->getOffset(), released + 100.f);
    EXPECT_LT(scroll->getOffset(), scroll->getMaxOffset() - 100.f);
    EXPECT_EQ(album->getEventLayer(), nullptr);

    step("A drag far downwards stops at the top");
    tapband_test::touchDown(1, start);
    step();
    tapband_test::touchMove(1, start + Vec2(0.f, -2000.f));
    step();
    tapband_test::touchUp(1, start + Vec2(0.f, -2000.f));
    seconds(2.0);
    EXPECT_FLOAT_EQ(scroll->getOffset(), 0.f);
}

}  // namespace
