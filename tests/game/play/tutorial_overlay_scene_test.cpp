/*
 * Drives the two tutorial overlays through a real scene with simulated touches and Back presses,
 * then checks page position, closing and the stored record that a lesson was seen. The base
 * fixture points the settings at a file in the pictures' temporary folder and opens an overlay
 * with a recording delegate; the scroll fixture opens the two-picture overlay on top of that.
 * Coordinates in the tests follow from the 320 by 400 pictures centred at (192, 341.5). Closing is
 * an animation, so the tests separate what holds at once from what holds after more frames.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/director/director.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "game/play/field/GameTutorialImage.h"
#include "game/play/field/GameTutorialScrollImage.h"
#include "tests/game/result/result_screen_pictures.h"
#include "tests/support/process_state.h"
#include "tests/support/scene_script.h"

using engine::Node;
using engine::Vec2;
using game::GameTutorialImage;
using game::GameTutorialScrollImage;

namespace {

// Counts the close notices and keeps the sender, so a test can tell one notice from none or
// several. It takes no ownership of the overlay.
struct Closed : game::GameTutorialImageDelegate {
    int calls = 0;
    GameTutorialImage* last = nullptr;
    void onCloseTutorial(GameTutorialImage* overlay) override {
        ++calls;
        last = overlay;
    }
};

class TutorialOverlayTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        pictures_ = std::make_unique<tapband_test::ResultPictures>();
        pictures_->tutorials();
        settings_ = pictures_->dir().file("settings.txt");
        // The record goes to a file inside this test's own picture folder, so it has to be set
        // after the pictures exist and before an overlay asks for it.
        engine::UserDefault::getInstance()->setFilePath(settings_);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }
    void TearDown() override {
        // The pictures' directory goes only once the scenes holding them have.
        tapband_test::resetProcessState();
        pictures_.reset();
        SceneTest::TearDown();
    }
    // Returns the concrete type, so the scroll tests keep access to the strip. The overlay joins
    // the running scene before playEffect builds the content for its type; an unknown type still
    // returns the overlay, but without a container.
    template <typename T>
    T* open(T* overlay, int type) {
        overlay->setDelegate(&closed_);
        overlay->setPosition(192.f, 341.5f);  // centred, as the game scene places it
        scene_->addChild(overlay, 21, 91);
        overlay->playEffect(type);
        steps(35);  // past the dimming fade
        return overlay;
    }
    // The record as a fresh start would read it from the file.
    bool storedAfterRestart(int type) {
        // Setting the same path again makes the settings load from disk, so a value that was set
        // but not flushed would not show up here.
        engine::UserDefault::getInstance()->setFilePath(settings_);
        return GameTutorialImage::isEndOpenTutolial(type);
    }
    Node* container(Node* overlay) {
        return overlay->getChildByTag(GameTutorialImage::TAG_CONTAINER);
    }
    // A drag through the given x offsets from a start point, one frame per move.
    void drag(const Vec2& from, std::initializer_list<float> offsets) {
        tapband_test::touchDown(3, from);
        step();
        // Offsets count from the start point, not from the previous move: {10, 30, 50} ends 50
        // points to the right, not 90.
        for (float dx : offsets) {
            tapband_test::touchMove(3, from + Vec2(dx, 0.f));
            step();
        }
        // The release repeats the last offset so that lifting the finger adds no movement. An
        // empty list releases at the start point, which makes a plain tap.
        const float last = offsets.size() ? *(offsets.end() - 1) : 0.f;
        tapband_test::touchUp(3, from + Vec2(last, 0.f));
        step();
    }

    std::unique_ptr<tapband_test::ResultPictures> pictures_;
    std::string settings_;
    engine::Scene* scene_ = nullptr;
    Closed closed_;
};

TEST_F(TutorialOverlayTest, TapPictureClosesOnceByAnyWayAndRemembersIt) {
    enum Way { BACK, OUTSIDE, BUTTON };
    for (Way way : {BACK, OUTSIDE, BUTTON}) {
        // The previous round stored the lesson as done, so the key is removed and flushed;
        // otherwise the check before closing would already find it.
        engine::UserDefault::getInstance()->deleteValueForKey(GameTutorialImage::g_SaveKey[0]);
        engine::UserDefault::getInstance()->flush();
        // Assigning in place keeps the address of closed_, which is what the overlay receives as
        // its delegate.
        closed_ = Closed();
        GameTutorialImage* overlay = open(GameTutorialImage::create(), 0);
        // The overlay leaves the scene when it has closed, yet its parent is read afterwards. This
        // reference keeps it alive until the release at the end of the round.
        overlay->retain();
        Node* box = container(overlay);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getScale(), 1.f);
        EXPECT_EQ(box->getContentSize(), engine::Size(320.f, 400.f));
        EXPECT_EQ(overlay->getChildByTag(GameTutorialImage::TAG_DIMMING)->getOpacity(), 127);
        EXPECT_FALSE(GameTutorialImage::isEndOpenTutolial(0));

        tapAndStep(Vec2(192.f, 341.f));  // on the picture: stays
        EXPECT_FALSE(overlay->isClosing());
        // The picture covers x 32 to 352 and y 141.5 to 541.5. A touch at y 100 is therefore
        // outside, while the button's point (312, 501.5) is inside, where a touch on the bare
        // picture would not close.
        switch (way) {
            case BACK:
                tapband_test::pressBack();
                step();
                break;
            case OUTSIDE:
                tapAndStep(Vec2(192.f, 100.f));
                break;
            case BUTTON:
                // The button's centre: 20 points in from the picture's top-right corner.
                tapAndStep(Vec2(192.f + 160.f - 40.f, 341.5f + 200.f - 40.f));
                break;
        }
        EXPECT_TRUE(overlay->isClosing()) << way;
        // The record is on disk as soon as closing starts, while the delegate hears of it only
        // when the animation is over. Lesson 1 has its own record and stays open.
        EXPECT_TRUE(storedAfterRestart(0));
        EXPECT_FALSE(storedAfterRestart(1));
        // More close requests during the animation change nothing.
        tapband_test::pressBack();
        tapAndStep(Vec2(5.f, 5.f));
        overlay->onClose();
        EXPECT_EQ(closed_.calls, 0);
        steps(50);
        EXPECT_EQ(closed_.calls, 1) << way;
        EXPECT_EQ(closed_.last, overlay);
        EXPECT_EQ(overlay->getParent(), nullptr);
        overlay->release();
    }
}

// Types 0 and 1 are the lessons in use here, so 2 and -1 test just past both ends. Such an overlay
// can still be opened, but it gets no container and its type reads as not done.
TEST_F(TutorialOverlayTest, UnknownTypesBuildNothingAndAreNeverDone) {
    GameTutorialImage* overlay = open(GameTutorialImage::create(), 2);
    EXPECT_EQ(container(overlay), nullptr);
    GameTutorialScrollImage* scroll = open(GameTutorialScrollImage::create(), -1);
    EXPECT_EQ(container(scroll), nullptr);
    EXPECT_FALSE(GameTutorialImage::isEndOpenTutolial(2));
    EXPECT_FALSE(GameTutorialImage::isEndOpenTutolial(-1));
}

class TutorialScrollTest : public TutorialOverlayTest {
protected:
    void SetUp() override {
        TutorialOverlayTest::SetUp();
        overlay_ = open(GameTutorialScrollImage::create(), 1);
        ASSERT_NE(container(overlay_), nullptr);
    }
    float stripX() { return container(overlay_)->getPositionX(); }
    void settle() { steps(15); }

    static constexpr float FIRST = 192.f;           // the first picture shown
    // The pictures are 320 wide and their centres lie 330 apart, so moving the strip left by 330
    // puts the second one where the first was.
    static constexpr float SECOND = 192.f - 330.f;  // the second picture shown
    const Vec2 middle_{192.f, 341.5f};
    GameTutorialScrollImage* overlay_ = nullptr;
};

TEST_F(TutorialScrollTest, TapsFlipBetweenThePicturesAndLeftwardDragsCountAsTaps) {
    EXPECT_EQ(stripX(), FIRST);
    EXPECT_EQ(overlay_->minStripX(), SECOND);
    Node* second = container(overlay_)->getChildByTag(GameTutorialScrollImage::TAG_PICTURE_2);
    EXPECT_EQ(second->getPosition(), Vec2(160.f + 330.f, 200.f));
    EXPECT_EQ(second->getChildByTag(GameTutorialImage::TAG_MENU) != nullptr, true);
    // Only the second picture carries the close menu, so the player has to turn the page to find
    // the button.
    EXPECT_EQ(container(overlay_)
                  ->getChildByTag(GameTutorialScrollImage::TAG_PICTURE_1)
                  ->getChildByTag(GameTutorialImage::TAG_MENU),
              nullptr);

    tapAndStep(middle_);
    settle();
    EXPECT_EQ(stripX(), SECOND);
    EXPECT_EQ(overlay_->getPage(), 1);
    tapAndStep(middle_);
    settle();
    EXPECT_EQ(stripX(), FIRST);

    step("A slow leftward drag, never turning right, is still a tap");
    // The drag covers 40 points, too short for a swipe, so the page turn can only come from the
    // tap rule.
    drag(middle_, {-10.f, -20.f, -30.f, -40.f});
    settle();
    EXPECT_EQ(stripX(), SECOND);
    EXPECT_EQ(closed_.calls, 0);
}

TEST_F(TutorialScrollTest, SwipesOverFiftyPointsTurnThePageShorterOnesSpringBack) {
    struct Case {
        std::initializer_list<float> offsets;
        float expected;
    };
    step("From the second picture: right swipes");
    tapAndStep(middle_);
    settle();
    ASSERT_EQ(stripX(), SECOND);
    // The order matters: the first case must spring back to the second picture, because the next
    // case starts from there.
    const Case fromSecond[] = {
        {{10.f, 30.f, 50.f}, SECOND},  // exactly 50: back
        {{20.f, 40.f, 60.f}, FIRST},
    };
    for (const Case& c : fromSecond) {
        drag(middle_, c.offsets);
        settle();
        EXPECT_EQ(stripX(), c.expected);
    }
    step("From the first: a right jiggle spoils the tap, then the left distance decides");
    // Without the +2 move these drags would count as taps and always flip. The strip cannot follow
    // that move, so distance runs from +2: to -48 is 50 and springs back, to -58 is 60 and turns
    // the page.
    const Case fromFirst[] = {
        {{2.f, -20.f, -48.f}, FIRST},  // the strip moved 50 (clamped at the start)
        {{2.f, -30.f, -58.f}, SECOND},
    };
    for (const Case& c : fromFirst) {
        ASSERT_EQ(stripX(), FIRST);
        drag(middle_, c.offsets);
        settle();
        EXPECT_EQ(stripX(), c.expected);
    }
}

TEST_F(TutorialScrollTest, TheStripStaysBetweenItsTwoPictures) {
    tapband_test::touchDown(3, middle_);
    step();
    tapband_test::touchMove(3, middle_ + Vec2(150.f, 0.f));
    step();
    EXPECT_EQ(stripX(), FIRST);
    // From +150 to -500 is 650 points to the left, far more than the 330 available, so the strip
    // must stop at its lower limit of -138.
    tapband_test::touchMove(3, middle_ + Vec2(-500.f, 0.f));
    step();
    EXPECT_EQ(stripX(), SECOND);
    tapband_test::touchUp(3, middle_ + Vec2(-500.f, 0.f));
    settle();
    EXPECT_EQ(stripX(), SECOND);
}

TEST_F(TutorialScrollTest, DuringASlideTouchesAndTheBackKeyAreIgnored) {
    tapAndStep(middle_);
    step();
    ASSERT_TRUE(overlay_->isBusy());
    const float during = stripX();
    tapAndStep(Vec2(5.f, 5.f));  // outside both pictures: would close
    tapband_test::pressBack();
    step();
    settle();
    EXPECT_EQ(stripX(), SECOND);
    // Confirms that the sample was taken in mid-slide; had the strip already arrived, the ignored
    // touches would prove nothing.
    EXPECT_NE(during, SECOND);
    EXPECT_FALSE(overlay_->isBusy());
    EXPECT_FALSE(GameTutorialImage::isEndOpenTutolial(1));
    // A close that had slipped through would report within these frames, since the closing tests
    // wait only 50.
    steps(60);
    EXPECT_EQ(closed_.calls, 0);
}

TEST_F(TutorialScrollTest, ATouchOffThePicturesClosesAndRecordsThePlayLesson) {
    overlay_->retain();  // looked at after it has left the scene
    // This point lies below the pictures, so the lesson can be closed and recorded from the first
    // page, without the second ever being shown.
    tapAndStep(Vec2(192.f, 60.f));
    EXPECT_TRUE(overlay_->isClosing());
    EXPECT_TRUE(storedAfterRestart(1));
    EXPECT_FALSE(storedAfterRestart(0));
    tapband_test::pressBack();
    steps(50);
    EXPECT_EQ(closed_.calls, 1);
    EXPECT_EQ(overlay_->getParent(), nullptr);
    overlay_->release();
}

}  // namespace
