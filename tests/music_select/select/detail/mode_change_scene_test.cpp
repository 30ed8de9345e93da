/*
 * Taps the button that flips the game mode and the window that asks for the mode on a first visit,
 * and checks what both leave in the shared MusicSelectStatus. The fixture is itself the window's
 * delegate, so its two counters record what the window reports back. The status outlives the
 * widgets, so each test sets or resets it before creating one. The waits let animations finish,
 * because a tap during the button's switch is ignored.
 */
#include <gtest/gtest.h>

#include "engine/menu/menu.h"
#include "engine/platform/user_default.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/detail/MusicSelectModeChangeButton.h"
#include "music_select/select/detail/MusicSelectModeChangeWindow.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "tests/music_select/select/select_popup_fixture.h"

using engine::Node;
using engine::Vec2;
using music_select::CloudDialog;
using music_select::MusicSelectModeChangeButton;
using music_select::MusicSelectModeChangeWindow;
using music_select::MusicSelectStatus;

namespace {

class ModeChangeTest : public select_popup_test::PopupSceneTest,
                       public music_select::MusicSelectModeChangeWindowDelegate {
protected:
    void modeChangeWindowDidClose(MusicSelectModeChangeWindow*) override { ++closed_; }
    void modeChangeWindowExitYes(MusicSelectModeChangeWindow*) override { ++exitYes_; }

    MusicSelectModeChangeWindow* openWindow() {
        MusicSelectModeChangeWindow* window = MusicSelectModeChangeWindow::create();
        window->setDelegate(this);
        scene_->addChild(window, 118, 118);
        window->openAnimation();
        seconds(0.5);
        return window;
    }
    // Walks from the window through its body and menu to the button. No link is checked for null,
    // so the window must be fully built.
    static Node* choice(MusicSelectModeChangeWindow* window, int tag) {
        return window->getChildByTag(MusicSelectModeChangeWindow::TAG_BODY)
            ->getChildByTag(MusicSelectModeChangeWindow::TAG_MENU)
            ->getChildByTag(tag);
    }
    int closed_ = 0;
    int exitYes_ = 0;
};

TEST_F(ModeChangeTest, TheButtonTogglesTheModeOnceUntilItsSwitchAnimationEnds) {
    // Set before the button is created, which takes the mode it first shows from the status.
    MusicSelectStatus::getInstance()->setGameType(1);
    MusicSelectModeChangeButton* button = MusicSelectModeChangeButton::create();
    button->setPosition(Vec2(330.f, 60.f));
    scene_->addChild(button, 114, 114);
    step();
    EXPECT_EQ(button->getShownMode(), 1);

    tapAndStep(Vec2(330.f, 60.f));
    // The status changes with the tap itself, while the picture needs the whole animation to catch
    // up.
    EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), 0);
    EXPECT_TRUE(button->isSwitching());
    // A tap while it turns over is not a second switch.
    tapAndStep(Vec2(330.f, 60.f));
    // Had the second tap counted, the mode would be back at 1.
    EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), 0);
    seconds(0.5);
    EXPECT_FALSE(button->isSwitching());
    EXPECT_EQ(button->getShownMode(), 0);
    // Beside the button nothing happens.
    tapAndStep(Vec2(200.f, 60.f));
    EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), 0);
    // With the animation over the button reacts again, taking the mode from 0 to 1.
    tapAndStep(Vec2(330.f, 60.f));
    EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), 1);
}

TEST_F(ModeChangeTest, TheFirstVisitWindowSetsTheChosenModeAndCloses) {
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // A first visit: no mode stored yet.
        engine::UserDefault::getInstance()->setIntegerForKey("kUD_GAME_TYPE", -1);
        // Follows the write of -1, so that the status created next starts from it. The second pass
        // needs this too, as the first one has chosen a mode.
        MusicSelectStatus::reset();
        ASSERT_EQ(MusicSelectStatus::getInstance()->getGameType(),
                  MusicSelectStatus::GAME_TYPE_NONE);
        closed_ = 0;
        MusicSelectModeChangeWindow* window = openWindow();
        EXPECT_EQ(window->getName(), "MusicSelectModeChangeWindow");
        tapNode(choice(window, mode == 0 ? MusicSelectModeChangeWindow::TAG_TAP
                                         : MusicSelectModeChangeWindow::TAG_GAME));
        // The mode is set by the tap, before the closing animation has run; the window leaves the
        // scene and reports its closing within the half second that follows.
        EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), mode);
        seconds(0.5);
        EXPECT_FALSE(inScene(window));
        EXPECT_EQ(closed_, 1);
    }
}

TEST_F(ModeChangeTest, BackOnTheWindowAsksToLeaveOnceAndYesIsPassedOn) {
    MusicSelectStatus::reset();
    MusicSelectModeChangeWindow* window = openWindow();
    pressBack();
    step();
    auto* exit =
        dynamic_cast<CloudDialog*>(window->getChildByTag(MusicSelectModeChangeWindow::TAG_EXIT));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->getName(), "ConfirmExit");
    // Gives the question time to open before Back is pressed on it.
    seconds(0.6);
    // Back again: the question goes away and no second one opens.
    pressBack();
    step();
    seconds(0.5);
    EXPECT_EQ(window->getChildByTag(MusicSelectModeChangeWindow::TAG_EXIT), nullptr);
    // Withdrawing the question tells the delegate nothing and leaves the mode unchosen.
    EXPECT_EQ(exitYes_, 0);
    EXPECT_TRUE(inScene(window));
    EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), MusicSelectStatus::GAME_TYPE_NONE);

    pressBack();
    step();
    exit = dynamic_cast<CloudDialog*>(window->getChildByTag(MusicSelectModeChangeWindow::TAG_EXIT));
    ASSERT_NE(exit, nullptr);
    seconds(0.6);
    Node* yes = exit->getChildByTag(CloudDialog::TAG_DIALOG)
                    ->getChildByTag(CloudDialog::TAG_MENU)
                    ->getChildByTag(CloudDialog::TAG_YES);
    tapNode(yes);
    // Exactly one call: the question withdrawn earlier added none.
    EXPECT_EQ(exitYes_, 1);
}

}  // namespace
