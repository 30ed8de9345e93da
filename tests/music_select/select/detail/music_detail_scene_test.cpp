/*
 * Opens the detail layer of one song on a running scene and follows taps, swipes and Back to where
 * they take effect: the shared MusicSelectStatus, the delegate calls kept by a recorder, and the
 * music being played. The game type chooses the page, so it is set before the layer is created.
 * Several tests loop over cases within one scene, so they clear the recorder or remove the layer
 * before the next pass. The waits cover animations and music fades.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/audio/simple_audio_engine.h"
#include "engine/menu/menu.h"
#include "engine/platform/user_default.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/detail/MusicDetailInstrumentChooser.h"
#include "music_select/select/detail/MusicDetailLayer.h"
#include "music_select/select/detail/MusicSelectModeChangeButton.h"
#include "tests/music_select/select/select_popup_fixture.h"
#include "util/Random.h"

using engine::Node;
using engine::Vec2;
using music_select::MusicDetailLayer;
using music_select::MusicSelectStatus;

namespace {

constexpr int SONG = 16;

// Notes the delegate calls. The values are copied out during the call, so they can be checked
// whatever happens to the layer later.
struct Recorder : music_select::MusicDetailLayerDelegate {
    int closes = 0;
    struct Play {
        int musicId, difficulty, instrument, gameType;
    };
    std::vector<Play> plays;
    void musicDetailLayerTapClose(MusicDetailLayer*) override { ++closes; }
    void musicDetailLayerOnPlayGame(MusicDetailLayer* layer) override {
        // The game type comes from the status and not from the layer, which shows what it was at
        // the very moment the game was asked for.
        plays.push_back({layer->getMusicId(), layer->getDifficulty(), layer->getPlayInstrumentId(),
                         MusicSelectStatus::getInstance()->getGameType()});
    }
};

// Counts game-type notifications of the status.
class TypeWatcher : public engine::Ref {
public:
    // Registers on construction and leaves on destruction, so a watcher on the stack counts
    // exactly while it is in scope and the status keeps no pointer to a dead object.
    TypeWatcher() {
        MusicSelectStatus::getInstance()->addObserver(
            this, static_cast<MusicSelectStatus::Callback>(&TypeWatcher::onChange));
    }
    ~TypeWatcher() override { MusicSelectStatus::getInstance()->deleteObserver(this); }
    int onChange(MusicSelectStatus*, MusicSelectStatus::NOTIFICATION_TYPE) {
        ++changes;
        return 0;
    }
    int changes = 0;
};

class MusicDetailTest : public select_popup_test::PopupSceneTest {
protected:
    // The order counts: the game type decides which page the layer opens on, and the song is added
    // before the layer is created for it.
    MusicDetailLayer* open(int gameType) {
        MusicSelectStatus::getInstance()->setGameType(gameType);
        addSong(SONG);
        MusicDetailLayer* detail = MusicDetailLayer::create(SONG, 0);
        detail->setDelegate(&recorder_);
        scene_->addChild(detail, 118, 118);
        detail->openAnimation(Vec2(100.f, 400.f), true);
        seconds(0.5);
        return detail;
    }
    // Page numbers match game types, and each page has a menu of its own, so a tag has to be
    // looked up on the right page.
    static Node* button(MusicDetailLayer* detail, int page, int tag) {
        return detail->getPage(page)
            ->getChildByTag(MusicDetailLayer::TAG_PAGE_MENU)
            ->getChildByTag(tag);
    }
    // The close button hangs on the body and not on a page, so it is found the same way whichever
    // page is shown.
    static Node* closeButton(MusicDetailLayer* detail) {
        return detail->getChildByTag(MusicDetailLayer::TAG_BODY)
            ->getChildByTag(MusicDetailLayer::TAG_CLOSE_MENU)
            ->getChildByTag(MusicDetailLayer::TAG_CLOSE);
    }
    Recorder recorder_;
};

TEST_F(MusicDetailTest, SwitchingThePageSwitchesTheGameTypeAtOnceAndClosingKeepsIt) {
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "Back key" : "close button");
        // Assigned in place, so the counts start again from zero while the address given to
        // setDelegate() stays the same.
        recorder_ = Recorder{};
        MusicDetailLayer* detail = open(0);
        auto* modeButton = music_select::MusicSelectModeChangeButton::create();
        modeButton->setPosition(Vec2(340.f, 40.f));
        scene_->addChild(modeButton, 114, 114);
        // Created after open(), so the setGameType() call made there is not counted.
        TypeWatcher watcher;

        ASSERT_EQ(detail->getShownPage(), 0);
        // Cleared here so that the closing sound can later be counted as exactly one.
        backend_->clearEffectsLog();
        tapNode(button(detail, 0, MusicDetailLayer::TAG_MODE));
        // The scene behind hears of it before any game starts.
        EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), 1);
        EXPECT_EQ(watcher.changes, 1);
        EXPECT_TRUE(modeButton->isSwitching());
        EXPECT_TRUE(recorder_.plays.empty());
        seconds(0.5);
        EXPECT_FALSE(detail->getPage(0)->isVisible());
        EXPECT_TRUE(detail->getPage(1)->isVisible());
        EXPECT_EQ(modeButton->getShownMode(), 1);

        // Asking for the page already shown changes nothing.
        detail->onGameTypeSelectToGame();
        EXPECT_EQ(watcher.changes, 1);

        if (byBackKey) {
            pressBack();
            step();
        } else {
            tapNode(closeButton(detail));
        }
        // The delegate hears of the closing at once; the layer itself is still given half a second
        // to leave the scene.
        EXPECT_EQ(recorder_.closes, 1);
        EXPECT_EQ(sound()->getCurrentBgm(), "BGM2.mp3");
        EXPECT_EQ(effectPlays("se8812.mp3"), 1);
        seconds(0.5);
        EXPECT_FALSE(inScene(detail));
        // The layer was opened with type 0, and closing it does not put that back.
        EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), 1);
        EXPECT_TRUE(recorder_.plays.empty());
        // Removed because the next pass adds a mode button of its own at the same place.
        scene_->removeChild(modeButton);
    }
}

TEST_F(MusicDetailTest, ChoosingTwoPlayersTwiceWritesTheStatusOnce) {
    MusicSelectStatus::getInstance()->setPlayerType(0);
    MusicDetailLayer* detail = open(1);
    Node* page = detail->getPage(1);
    EXPECT_TRUE(page->getChildByTag(MusicDetailLayer::TAG_PLAYER_1_MARKER)->isVisible());
    EXPECT_FALSE(page->getChildByTag(MusicDetailLayer::TAG_PLAYER_2_MARKER)->isVisible());

    tapNode(button(detail, 1, MusicDetailLayer::TAG_PLAYER_2));
    EXPECT_EQ(MusicSelectStatus::getInstance()->getPlayerType(), 1);
    EXPECT_FALSE(page->getChildByTag(MusicDetailLayer::TAG_PLAYER_1_MARKER)->isVisible());
    EXPECT_TRUE(page->getChildByTag(MusicDetailLayer::TAG_PLAYER_2_MARKER)->isVisible());

    // Something else resets the status; the same choice again writes nothing.
    MusicSelectStatus::getInstance()->setPlayerType(0);
    tapNode(button(detail, 1, MusicDetailLayer::TAG_PLAYER_2));
    // The layer compares the tap with its own choice, which is still 1, and not with the status.
    // It sees no change and writes nothing, so the two now differ: 0 in the status, 1 in the
    // layer.
    EXPECT_EQ(MusicSelectStatus::getInstance()->getPlayerType(), 0);
    EXPECT_EQ(detail->getPlayerType(), 1);
}

TEST_F(MusicDetailTest, ADifficultyStartsTheGameWithTheSongTheDifficultyAndTheCentredInstrument) {
    struct Case {
        int gameType;
        int buttonTag;
        int difficulty;
    };
    // The button tags count from 1 and the difficulties from 0, so the third button gives 2. The
    // cases cover both pages.
    for (const Case c : {Case{0, MusicDetailLayer::TAG_DIFFICULTY_1, 0},
                         Case{1, MusicDetailLayer::TAG_DIFFICULTY_2, 1},
                         Case{1, MusicDetailLayer::TAG_DIFFICULTY_3, 2}}) {
        SCOPED_TRACE(c.buttonTag);
        recorder_ = Recorder{};
        // Each triple is an id, its listed version and its installed version, where -1 means not
        // installed.
        addInstruments({{2, 1, 1}, {3, 1, 1}});
        musicFile("16T.mp3");
        musicFile("I2T.mp3");
        MusicDetailLayer* detail = open(c.gameType);
        // The song's sample has to be playing before the preview starts, or there would be nothing
        // to bring back and the silence checked at the end would prove nothing.
        sound()->playBgm("16T.mp3", true, 0.f, 0.f);
        // The chooser's second slot is the first installed instrument.
        tapNode(detail->getChooser()->slotNode(1));
        EXPECT_EQ(detail->getInstrumentId(), 2);
        EXPECT_TRUE(detail->isPreviewing());

        tapNode(button(detail, c.gameType, c.buttonTag));
        // The second tap must not start a second game, so exactly one play is recorded.
        tapNode(button(detail, c.gameType, c.buttonTag));
        ASSERT_EQ(recorder_.plays.size(), 1u);
        EXPECT_EQ(recorder_.plays[0].musicId, SONG);
        EXPECT_EQ(recorder_.plays[0].difficulty, c.difficulty);
        EXPECT_EQ(recorder_.plays[0].instrument, 2);
        EXPECT_EQ(recorder_.plays[0].gameType, c.gameType);
        // A game on its way: no cancel any more, and the preview ending
        // does not bring the song's sample back over the game's start.
        pressBack();
        step();
        EXPECT_EQ(recorder_.closes, 0);
        // Ends the preview. Half a second is also what the preview test allows for the song's
        // sample to return, so silence after it means the return was held back.
        sound()->stopBgm(0.f, false);
        seconds(0.5);
        EXPECT_EQ(playing(), "");
        scene_->removeChild(detail);
    }
}

TEST_F(MusicDetailTest, SwipingTheInstrumentRowCentresTheNextOneWithoutAPreview) {
    // Instrument 4 is listed but not installed: the row leaves it out.
    addInstruments({{2, 1, 1}, {4, 1, -1}, {3, 1, 0}});
    MusicDetailLayer* detail = open(1);
    // The row begins with -1, the slot for no instrument. Instrument 3 is included although its
    // installed version 0 is older than the listed 1: being installed is enough.
    EXPECT_EQ(detail->getChooser()->getIds(), (std::vector<int>{-1, 2, 3}));
    const Vec2 at = centreOf(detail->getChooser());
    // A step after each touch event lets the layer handle it before the next, and the 0.3 seconds
    // let the row settle on a slot.
    auto swipe = [&](float dx) {
        touchDown(1, at);
        step();
        touchMove(1, at + Vec2(dx, 0.f));
        step();
        touchUp(1, at + Vec2(dx, 0.f));
        seconds(0.3);
    };
    struct Case {
        float dx;
        int centred;
    };
    // Past either end the row stays where it is.
    for (const Case c : {Case{-60.f, 2}, Case{-60.f, 3}, Case{-60.f, 3}, Case{60.f, 2},
                         Case{60.f, -1}, Case{60.f, -1}}) {
        // The swipes build on one another. From -1 the row goes to 2, then 3, stays at 3, and
        // comes back over 2 to -1, where it stays.
        swipe(c.dx);
        EXPECT_EQ(detail->getInstrumentId(), c.centred);
    }
    EXPECT_FALSE(detail->isPreviewing());
}

TEST_F(MusicDetailTest, WithNoInstrumentCentredTheGameGetsAnInstalledOneOrNone) {
    struct Case {
        const char* what;
        std::vector<Instrument> instruments;
        std::set<int> allowed;
    };
    const std::vector<Case> cases = {
        {"ready ones: any of them", {{1, 2, -1}, {2, 1, 1}, {4, 3, 3}}, {2, 4}},
        {"none at its listed version: the first installed",
         {{1, 2, -1}, {3, 2, 1}, {5, 4, 2}},
         {3}},
        {"none installed at all: none", {{1, 2, -1}, {2, 1, -1}}, {-1}},
        {"nothing listed: none", {}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the instruments of the case before, which would otherwise still be candidates.
        music_select::InstrumentManager::reset();
        addInstruments(c.instruments);
        // Several instruments may be allowed and the pick can differ from call to call, so twenty
        // draws are checked for membership. In the first case 2 and 4 qualify, being installed at
        // their listed versions 1 and 3. In the second, 3 and 5 are both behind, so the first one
        // is taken.
        for (int draw = 0; draw < 20; ++draw) {
            EXPECT_EQ(c.allowed.count(MusicDetailLayer::resolveInstrument(-1)), 1u);
        }
        // A centred instrument is kept as chosen.
        EXPECT_EQ(MusicDetailLayer::resolveInstrument(7), 7);
    }
}

TEST_F(MusicDetailTest, ThePreviewPlaysTheInstrumentAndThenBringsTheSongSampleBackIfItPlayed) {
    addInstruments({{2, 1, 1}});
    musicFile("I2T.mp3");
    musicFile("16T.mp3");
    musicFile("BGM2.mp3");
    struct Case {
        const char* before;
        std::string after;  // what plays once the preview is over
    };
    // The preview gives back the song's own sample but not the menu music: after BGM2.mp3 nothing
    // plays.
    for (const Case& c : {Case{"16T.mp3", w() + "16T.mp3"}, Case{"BGM2.mp3", ""}}) {
        SCOPED_TRACE(c.before);
        MusicDetailLayer* detail = open(1);
        sound()->playBgm(c.before, true, 0.f, 0.f);
        step();

        tapNode(detail->getChooser()->slotNode(1));
        EXPECT_TRUE(detail->isPreviewing());
        // Long enough for the music before to give way and the instrument's sample to start.
        seconds(0.7);
        EXPECT_EQ(playing(), w() + "I2T.mp3");
        // A looping sample would not end by itself, and its end is what brings the song back.
        EXPECT_FALSE(sound()->getCurrentBgmLoop());
        // Tapping it again while it sounds does not start it over.
        const double position =
            engine::SimpleAudioEngine::getInstance()->getBackgroundMusicPosition();
        tapNode(detail->getChooser()->slotNode(1));
        // A restart would have put the position back towards zero.
        EXPECT_GE(engine::SimpleAudioEngine::getInstance()->getBackgroundMusicPosition(), position);

        // The sample ends.
        engine::SimpleAudioEngine::getInstance()->stopBackgroundMusic();
        // The sample was stopped in the audio engine, past the sound object, much as if it had run
        // out. The step gives the layer a chance to notice.
        step();
        EXPECT_FALSE(detail->isPreviewing());
        seconds(0.5);
        EXPECT_EQ(playing(), c.after);
        scene_->removeChild(detail);
    }
}

TEST_F(MusicDetailTest, TheHintHandShowsUnlessTheGameSelectTutorialIsDone) {
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done);
        // Written in both passes, and before the layer is created, so no value left from earlier
        // decides the result.
        engine::UserDefault::getInstance()->setBoolForKey(
            MusicDetailLayer::KEY_TUTORIAL_GAME_SELECT, done);
        MusicDetailLayer* detail = open(1);
        Node* hand = detail->getChildByTag(MusicDetailLayer::TAG_BODY)
                         ->getChildByTag(MusicDetailLayer::TAG_HAND);
        // Once the tutorial is done the hand is not there at all, rather than hidden, which is why
        // the checks below are guarded.
        EXPECT_EQ(hand != nullptr, !done);
        if (hand) {
            seconds(0.5);
            // By now the hand has become fully opaque, so the movement checked next is that of a
            // visible hand.
            EXPECT_EQ(hand->getOpacity(), 255);
            // Then it points back and forth.
            const Vec2 at = hand->getPosition();
            seconds(0.2);
            EXPECT_NE(hand->getPosition(), at);
        }
        scene_->removeChild(detail);
    }
}

}  // namespace
