/*
 * Opens the music select dialogs in a test scene, taps them or presses Back, and checks which
 * answer the owner hears and that the dialog then leaves the scene. The fixture's delegate logs
 * its callbacks as words, so comparing one list of strings proves both which answer came and that
 * it came once. A dialog gets its delegate first, joins the scene next and starts opening last,
 * and the tests then advance time with step and seconds. Several tests loop over cases in one
 * body, so they reset the log before each new dialog.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/menu/menu.h"
#include "music_select/select/dialog/ConfirmDelete.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "music_select/select/dialog/ConfirmDownloading.h"
#include "music_select/select/scroll/MusicWindowCell.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "tests/music_select/select/select_popup_fixture.h"

using engine::Node;
using engine::Vec2;
using namespace music_select;

namespace {

// The id is also spelled out in the sample's file name, 16_sample.mp3, in the music tests below,
// so the two have to change together.
constexpr int SONG = 16;
// The point handed to openAnimation. The notice test also taps here, and the delete test measures
// the wobble from it.
const Vec2 CELL(120.f, 420.f);
// Well away from the dialog node resting near the bottom.
const Vec2 BESIDE(40.f, 640.f);

// The node argument is ignored, so an entry does not tell which dialog sent it; tests keep one
// answering dialog at a time.
struct Answers : ConfirmDialogDelegate {
    std::vector<std::string> heard;
    // Runs after "yes" is logged, so a hook that provokes a second answer shows up as a second
    // entry.
    std::function<void()> onYes;
    void confirmDialogYes(Node*) override {
        heard.push_back("yes");
        // Calling an empty std::function throws, and most tests set no hook.
        if (onYes) {
            onYes();
        }
    }
    void confirmDialogCancel(Node*) override { heard.push_back("cancel"); }
    void confirmDialogClosed(Node*) override { heard.push_back("closed"); }
};

class DialogTest : public select_popup_test::PopupSceneTest {
protected:
    // Adds the dialog as music select does and waits until it is open.
    template <class D>
    D* show(D* dialog) {
        dialog->setDelegate(&answers_);
        scene_->addChild(dialog, 118, 118);
        dialog->openAnimation(CELL);
        // Has to outlast the opening: input that arrives earlier is swallowed, and a test's tap
        // would then get no answer.
        seconds(0.6);
        return dialog;
    }
    // Only for dialogs with buttons. The notices have no menu node, so this chain would go through
    // a null pointer on them.
    static Node* cloudButton(CloudDialog* dialog, int tag) {
        return dialog->getChildByTag(CloudDialog::TAG_DIALOG)
            ->getChildByTag(CloudDialog::TAG_MENU)
            ->getChildByTag(tag);
    }
    // Dialogs are given this object's address, so a test resets it by assigning a fresh Answers in
    // place, which also drops any onYes hook.
    Answers answers_;
};

using Make = std::function<CloudDialog*()>;
// The name serves as trace label and as the value getName() must return. A factory is kept instead
// of a dialog because each case needs a new one.
struct Kind {
    const char* name;
    Make make;
};

// The list is built on first use and holds only lambdas, so no dialog is created until a running
// test calls make.
const std::vector<Kind>& questions() {
    static const std::vector<Kind> list = {
        {"ConfirmDownloadView", [] { return ConfirmDownloadView::create(SONG); }},
        {"ConfirmReDownload", [] { return ConfirmReDownload::create(); }},
        {"ConfirmExit", [] { return ConfirmExit::create(); }},
    };
    return list;
}

const std::vector<Kind>& notices() {
    static const std::vector<Kind> list = {
        {"InformationTooManyDownload", [] { return InformationTooManyDownload::create(); }},
        {"InformationDisconnect", [] { return InformationDisconnect::create(); }},
        {"InformationNotDownloaded", [] { return InformationNotDownloaded::create(); }},
    };
    return list;
}

TEST_F(DialogTest, QuestionsAnswerYesOnlyToYesAndCancelToEverythingElse) {
    addSong(SONG);
    // Failure traces print these as numbers: "ConfirmExit act 2" is Back on the exit question.
    enum Act { YES, NO, BACK, TAP_BESIDE };
    struct Case {
        Act act;
        const char* answer;
    };
    for (const Kind& kind : questions()) {
        for (const Case c : {Case{YES, "yes"}, Case{NO, "cancel"}, Case{BACK, "cancel"},
                             Case{TAP_BESIDE, "cancel"}}) {
            SCOPED_TRACE(std::string(kind.name) + " act " + std::to_string(c.act));
            answers_ = Answers{};
            CloudDialog* dialog = show(kind.make());
            EXPECT_EQ(dialog->getName(), kind.name);
            EXPECT_EQ(effectPlays("se6.mp3"), 1);
            // Drops the opening sound, so the counts below cover only the answer and the closing,
            // and the next case again finds exactly one se6.
            backend_->clearEffectsLog();
            switch (c.act) {
                case YES:
                    tapNode(cloudButton(dialog, CloudDialog::TAG_YES));
                    break;
                case NO:
                    tapNode(cloudButton(dialog, CloudDialog::TAG_NO));
                    break;
                case BACK:
                    pressBack();
                    step();
                    break;
                case TAP_BESIDE:
                    tapAndStep(BESIDE);
                    break;
            }
            EXPECT_EQ(answers_.heard, std::vector<std::string>{c.answer});
            EXPECT_TRUE(dialog->isBusy());
            // The buttons click (but "no" to newer data does not); every way closes.
            const bool click =
                c.act == YES || (c.act == NO && std::string(kind.name) != "ConfirmReDownload");
            // Back and a tap beside never count as a click. For "no", ConfirmExit expects one se7
            // and ConfirmReDownload none, while se8 is expected once in all cases.
            EXPECT_EQ(effectPlays("se7.mp3"), click ? 1 : 0);
            EXPECT_EQ(effectPlays("se8.mp3"), 1);
            seconds(0.4);
            EXPECT_FALSE(inScene(dialog));
            // Counted again after the closing has run, because a question must not add a "closed"
            // entry to its answer.
            EXPECT_EQ(answers_.heard.size(), 1u);
        }
    }
}

TEST_F(DialogTest, NoticesCloseOnATouchOrBack) {
    for (const Kind& kind : notices()) {
        for (const bool back : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (back ? " back" : " tap"));
            answers_ = Answers{};
            CloudDialog* dialog = show(kind.make());
            EXPECT_EQ(dialog->getName(), kind.name);
            // The missing menu is what sets a notice apart: with no button to hit, a tap on CELL
            // is enough to close it.
            EXPECT_EQ(dialog->getChildByTag(CloudDialog::TAG_DIALOG)
                          ->getChildByTag(CloudDialog::TAG_MENU),
                      nullptr);
            if (back) {
                pressBack();
                step();
            } else {
                tapAndStep(CELL);
            }
            EXPECT_EQ(answers_.heard, std::vector<std::string>{"closed"});
            seconds(0.4);
            EXPECT_FALSE(inScene(dialog));
        }
    }
}

TEST_F(DialogTest, NothingIsAnsweredWhileADialogOpensOrCloses) {
    CloudDialog* dialog = ConfirmExit::create();
    dialog->setDelegate(&answers_);
    // Set up by hand because show() would wait until the dialog is open, and this test needs it
    // one step into its opening.
    scene_->addChild(dialog, 123, 123);
    dialog->openAnimation(CELL);
    step();
    // Opening: Back and touches are swallowed without an answer.
    pressBack();
    step();
    tapAndStep(BESIDE);
    EXPECT_TRUE(answers_.heard.empty());
    seconds(0.6);

    // The owner is slow and the child taps yes again while it closes.
    answers_.onYes = [&] { dialog->onYes(nullptr); };
    // The tap logs "yes" and the hook calls onYes again from inside that callback. The dialog must
    // therefore count as answered before it calls its delegate, or the two would call each other
    // without end.
    tapNode(cloudButton(dialog, CloudDialog::TAG_YES));
    dialog->onYes(nullptr);
    // Direct calls bypass touch handling, so the refusal has to sit in onYes and cancel
    // themselves, not just in the buttons.
    dialog->cancel();
    pressBack();
    step();
    EXPECT_EQ(answers_.heard, std::vector<std::string>{"yes"});
}

TEST_F(DialogTest, TouchesNeverReachWhatLiesBelowADialog) {
    int below = 0;
    engine::MenuItem* item = engine::MenuItem::create([&](engine::Ref*) { ++below; });
    item->setContentSize(engine::Size(384.f, 683.f));
    item->setPosition(Vec2(192.f, 341.f));
    engine::Menu* menu = engine::Menu::create(item);
    // With the menu at the origin, the item's position is not shifted by its parent.
    menu->setPosition(Vec2(0.f, 0.f));
    // Order 1 puts the menu beneath the dialog, which show() adds at 118.
    scene_->addChild(menu, 1);
    step();
    tapAndStep(BESIDE);
    // Proves the tap point really hits the item. Without this, a tap that missed would make the
    // final check pass for the wrong reason.
    ASSERT_EQ(below, 1);

    show(InformationDisconnect::create());
    // This tap is one that closes a notice, and even so it must not count for the item underneath.
    tapAndStep(BESIDE);
    EXPECT_EQ(below, 1);
}

// --- music of the download question

class DownloadMusicTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // lines below would run on a fixture that was not set up.
        if (IsSkipped()) {
            return;
        }
        song_ = addSong(SONG);
        musicFile("BGM2.mp3");
        musicFile("16_sample.mp3");
        // This is the earlier music that the tests expect to return once a dialog is answered.
        sound()->playBgm("BGM2.mp3", true, 0.f, 0.f);
        step();
    }
    // playing() is compared with a path that starts with w(), whereas getCurrentBgm() gives the
    // bare file name.
    std::string sample() const { return w() + "16_sample.mp3"; }
    // Equal versions make the sample count as installed; the arrival test sets -1 to undo this.
    void sampleInstalled() { song_->data.sample_inner_version = song_->data.version; }
    ShopMusic* song_ = nullptr;
};

TEST_F(DownloadMusicTest, AnInstalledSamplePlaysWhileOpenAndTheEarlierMusicComesBack) {
    sampleInstalled();
    CloudDialog* dialog = show(ConfirmDownloadView::create(SONG));
    EXPECT_EQ(playing(), sample());
    EXPECT_TRUE(sound()->getCurrentBgmLoop());
    tapNode(cloudButton(dialog, CloudDialog::TAG_NO));
    seconds(1.0);
    EXPECT_EQ(playing(), w() + "BGM2.mp3");
    EXPECT_EQ(sound()->getCurrentBgm(), "BGM2.mp3");
}

TEST_F(DownloadMusicTest, ASampleThatArrivesWhileOpenPlaysButOneArrivingAfterClosingNever) {
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "arrives after closing" : "arrives while open");
        // The round before left the sample installed, so both the version and the earlier music
        // are put back to the same start.
        song_->data.sample_inner_version = -1;
        sound()->playBgm("BGM2.mp3", true, 0.f, 0.f);
        step();
        CloudDialog* dialog = show(ConfirmDownloadView::create(SONG));
        // Not installed: the music makes way while it downloads.
        EXPECT_EQ(playing(), "");
        if (closeFirst) {
            tapAndStep(BESIDE);
            // Shorter than the 0.4 seconds other tests allow for closing, so the sample arrives
            // soon after the answer rather than long after it.
            seconds(0.1);
        }
        sampleInstalled();
        bool sampleHeard = false;
        for (int i = 0; i < 90; ++i) {
            step();
            // Looks after every step and remembers a hit, since a sample that played only briefly
            // would be missed by one look at the end.
            sampleHeard = sampleHeard || playing() == sample();
        }
        EXPECT_EQ(sampleHeard, !closeFirst);
        if (!closeFirst) {
            tapAndStep(BESIDE);
            seconds(1.0);
        }
        EXPECT_FALSE(inScene(dialog));
        EXPECT_EQ(playing(), w() + "BGM2.mp3");
    }
}

TEST_F(DownloadMusicTest, TheReDownloadQuestionRestoresTheEarlierMusicBeforeItsYes) {
    CloudDialog* dialog = show(ConfirmReDownload::create());
    // Started after the dialog has opened, so the dialog must have noted BGM2.mp3 by then. Started
    // earlier, the sample itself would be the music to restore.
    sound()->playBgm("16_sample.mp3", true, 0.f, 0.f);
    std::string heardWithYes;
    // Reads the music inside the callback. A check after the tap would also pass if the music came
    // back only after the yes.
    answers_.onYes = [&] { heardWithYes = sound()->getCurrentBgm(); };
    tapNode(cloudButton(dialog, CloudDialog::TAG_YES));
    EXPECT_EQ(heardWithYes, "BGM2.mp3");
}

// --- delete

TEST_F(DialogTest, TheDeleteButtonOnTheWobblingCopySaysYesAnythingElseCancels) {
    // The 3 is the song's genre, which the copied window must report below.
    addSong(SONG, 3);
    enum Act { DELETE_BUTTON, TAP_BESIDE, BACK };
    struct Case {
        Act act;
        const char* answer;
    };
    for (const Case c :
         {Case{DELETE_BUTTON, "yes"}, Case{TAP_BESIDE, "cancel"}, Case{BACK, "cancel"}}) {
        SCOPED_TRACE(c.act);
        answers_ = Answers{};
        ConfirmDelete* dialog = ConfirmDelete::create(SONG);
        dialog->setDelegate(&answers_);
        scene_->addChild(dialog, 118, 118);
        // The second argument is the scale the copy must show once open, 0.8 here.
        dialog->openAnimation(CELL, 0.8f);
        EXPECT_EQ(dialog->getName(), "ConfirmDelete");
        seconds(0.3);
        Node* window = dialog->getChildByTag(ConfirmDelete::TAG_WINDOW);
        EXPECT_NEAR(window->getScale(), 0.8f, 1e-4);
        // A copy of the song's own window, in its genre, without a stamp.
        auto* cell = dynamic_cast<MusicWindowCell*>(window);
        // Stops the test before a null cell is used.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getMusicId(), SONG);
        EXPECT_EQ(cell->getGenreId(), 3);
        EXPECT_EQ(cell->getStamp(), MusicWindowCell::STAMP_NONE);
        // It wobbles around the long-pressed window's place.
        bool turned = false;
        for (int i = 0; i < 20; ++i) {
            step();
            // A wobble passes through zero, so a single reading could be 0 by chance; one nonzero
            // reading in 20 steps is enough.
            turned = turned || window->getRotation() != 0.f;
            EXPECT_LE((window->getPosition() - CELL).length(), 2.5f);
        }
        EXPECT_TRUE(turned);
        switch (c.act) {
            case DELETE_BUTTON:
                tapNode(window->getChildByTag(ConfirmDelete::TAG_MENU)
                            ->getChildByTag(ConfirmDelete::TAG_DELETE));
                break;
            case TAP_BESIDE:
                tapAndStep(BESIDE);
                break;
            case BACK:
                pressBack();
                step();
                break;
        }
        // A second answer while it closes is not heard.
        dialog->onYes(nullptr);
        dialog->cancel();
        // In the Back case the log stays at one "cancel" even though onYes was called afterwards.
        EXPECT_EQ(answers_.heard, std::vector<std::string>{c.answer});
        seconds(0.4);
        EXPECT_FALSE(inScene(dialog));
    }
}

// --- downloading pad sets and backgrounds

TEST_F(DialogTest, TheDownloadingDialogTurnsIntoTheSuccessOrFailureCloud) {
    struct Case {
        int type;
        bool succeeds;
        ConfirmDownloading::STATE state;
    };
    for (const Case c :
         {Case{ConfirmDownloading::CHECK_PANEL, true, ConfirmDownloading::STATE_SUCCEEDED},
          Case{ConfirmDownloading::CHECK_PANEL, false, ConfirmDownloading::STATE_FAILED},
          Case{ConfirmDownloading::CHECK_BACKGROUND, true, ConfirmDownloading::STATE_SUCCEEDED},
          Case{ConfirmDownloading::CHECK_BACKGROUND, false, ConfirmDownloading::STATE_FAILED}}) {
        SCOPED_TRACE(std::to_string(c.type) + (c.succeeds ? " ok" : " failed"));
        answers_ = Answers{};
        // Sends the same number to whichever manager matches the case. As used here, 0 is the
        // selection, 1 the success and 2 the failure.
        auto report = [&](int notification) {
            if (c.type == ConfirmDownloading::CHECK_PANEL) {
                PanelManager::getInstance()->callObserver(
                    static_cast<PanelManager::NOTIFICATION_TYPE>(notification));
            } else {
                BackgroundManager::getInstance()->callObserver(
                    static_cast<BackgroundManager::NOTIFICATION_TYPE>(notification));
            }
        };
        ConfirmDownloading* dialog = ConfirmDownloading::create();
        dialog->setDelegate(&answers_);
        scene_->addChild(dialog, 24, 24);
        dialog->check(c.type);
        // The repeated call must change nothing: the expectations below are those of a single
        // check.
        dialog->check(c.type);
        EXPECT_EQ(dialog->getName(), "ConfirmDownloading");
        seconds(0.3);
        EXPECT_EQ(dialog->getChildByTag(ConfirmDownloading::TAG_COVER)->getOpacity(), 127);
        // While it downloads, touches and Back do nothing, nor does the
        // selection the download makes on its way.
        tapAndStep(BESIDE);
        pressBack();
        step();
        report(0);
        EXPECT_EQ(dialog->getState(), ConfirmDownloading::STATE_DOWNLOADING);
        EXPECT_TRUE(dialog->getChildByTag(ConfirmDownloading::TAG_INDICATOR)->isVisible());

        report(c.succeeds ? 1 : 2);
        EXPECT_EQ(dialog->getState(), c.state);
        EXPECT_FALSE(dialog->getChildByTag(ConfirmDownloading::TAG_INDICATOR)->isVisible());
        Node* cloud = dialog->getChildByTag(ConfirmDownloading::TAG_CLOUD);
        // The cloud is looked up only after the outcome is reported, and the test stops here if it
        // is absent, before its scale is read.
        ASSERT_NE(cloud, nullptr);
        seconds(0.5);
        EXPECT_FLOAT_EQ(cloud->getScale(), 1.f);
        // The other end afterwards changes nothing.
        report(c.succeeds ? 2 : 1);
        EXPECT_EQ(dialog->getState(), c.state);

        // The same tap that was ignored during the download now closes the dialog.
        tapAndStep(BESIDE);
        EXPECT_EQ(answers_.heard, std::vector<std::string>{"closed"});
        seconds(0.4);
        EXPECT_FALSE(inScene(dialog));
        step();
        // Gone and no longer listening.
        report(1);
        // No expectation follows; these calls show that a report after the dialog has gone does no
        // harm.
        report(2);
    }
}

}  // namespace
