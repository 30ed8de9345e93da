/*
 * Runs the whole result screen in a scene and follows it from its opening, through papers, manga,
 * medals and stories, to the buttons and the way home. Tests either hurry the stages with taps and
 * Back presses or let time pass, and compare the pending step to see which stage comes next. A
 * recording delegate counts the ways out, and fake stories replace the story service. State shared
 * through GameServices and the file lookup is reset between tests, and in some loops between
 * rounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/services/GameServices.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "game/result/GameResultLayer.h"
#include "tests/game/result/result_screen_pictures.h"
#include "tests/support/process_state.h"
#include "tests/support/scene_script.h"

using engine::Node;
using engine::Vec2;
using game::GameDefine;
using game::GameResultLayer;

namespace {

// Counts each way out separately, while calls() sums them, so a test can also show that no second
// exit followed the first.
struct Recorder : game::GameResultLayerDelegate {
    int home = 0;
    int next[3] = {0, 0, 0};
    void onResultTapHome() override { ++home; }
    void onResultNextGame1() override { ++next[0]; }
    void onResultNextGame2() override { ++next[1]; }
    void onResultNextGame3() override { ++next[2]; }
    int calls() const { return home + next[0] + next[1] + next[2]; }
};

// Stands in for the story service and leaves the closing to the test: the callback is kept in
// close, and the screen waits until the test calls it. shown is a bare pointer without a reference
// of its own.
struct FakeStories : GameStoryEvents {
    int pending = 0;
    int tutorialEvents = 0;
    int made = 0;
    std::function<void(Node*)> close;
    Node* shown = nullptr;
    // Lesson events are not counted here; they are reached only by asking createEventLayer with
    // tutorial set.
    bool canDoNextStory() override { return pending > 0; }
    Node* createEventLayer(bool tutorial, const std::function<void(Node*)>& onClosed) override {
        int& source = tutorial ? tutorialEvents : pending;
        if (source == 0) {
            return nullptr;
        }
        // One layer uses up the whole counter, so after it closes the screen finds no further
        // story and can move on.
        source = 0;
        ++made;
        close = onClosed;
        shown = Node::create();
        return shown;
    }
};

// The result screen tells the given stories (owned by the test).
void tellStories(FakeStories& stories) {
    // The empty deleter lets a stack object sit in a shared_ptr. The service must therefore not be
    // used once that object has gone out of scope.
    GameServices::current().story = std::shared_ptr<GameStoryEvents>(&stories, [](auto*) {});
}

GameResultLayer::S_RESULT_INPUT playInput(int score, GameDefine::GAME_RESULT_TYPE state,
                                          GameDefine::GAME_RESULT_TYPE previous) {
    GameResultLayer::S_RESULT_INPUT in;
    in.gameType = GameDefine::GAME_TYPE_PLAY;
    in.score = score;
    in.sideScore[0] = score / 2;
    // Subtracting instead of halving twice keeps the sum right for odd scores: 73 splits into 36
    // and 37.
    in.sideScore[1] = score - score / 2;
    in.resultState = state;
    in.previousBest = previous;
    in.musicId = 16;
    return in;
}

// Circles shown at full opacity (the fixture's crosses are narrower).
int shownCircles(Node* paper) {
    int n = 0;
    for (int q = 0; q < GameResultLayer::QUESTION_NUM; ++q) {
        Node* mark = paper->getChildByTag(GameResultLayer::TAG_PAPER_MARK + q);
        // Width tells the marks apart: circles are 72 wide and crosses 70. Marks still fading in
        // are left out by the opacity check, and a missing mark simply does not count.
        if (mark && mark->getOpacity() == 255 && mark->getContentSize().width == 72.f) {
            ++n;
        }
    }
    return n;
}

class ResultScreenTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Fixes the drand48 sequence before a screen is created, so random choices drawn from it
        // repeat from run to run.
        srand48(11);
        pictures_ = std::make_unique<tapband_test::ResultPictures>();
        pictures_->resultScreen();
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
    GameResultLayer* open(const GameResultLayer::S_RESULT_INPUT& in,
                          const std::function<void(GameResultLayer*)>& beforeOpen = nullptr) {
        GameResultLayer* layer = GameResultLayer::create(in);
        layer->setDelegate(&recorder_);
        scene_->addChild(layer, 16, 76);
        layer->createView();
        // The hook runs after the view is built and before the opening animation starts, the point
        // at which the two-player test hands over its characters.
        if (beforeOpen) {
            beforeOpen(layer);
        }
        layer->onOpenAnimation();
        step();
        return layer;
    }
    bool runToButtons(GameResultLayer* layer, bool* sawMedals = nullptr) {
        // The medal panel is gone again by the time the buttons show, so it has to be looked for
        // on every poll. The flag is only ever set to true, so callers start it at false. The
        // limit of 1800 lets a stuck screen fail the test instead of hanging it.
        return waitUntil(
            [&] {
                if (sawMedals && layer->getChildByTag(GameResultLayer::TAG_MEDAL_PANEL)) {
                    *sawMedals = true;
                }
                return layer->isButtonsShown();
            },
            60 * 30);
    }
    // A node's position is given in its parent's space, so the parent does the conversion; the
    // node must have one.
    Vec2 worldOf(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    Node* button(GameResultLayer* layer, int tag) {
        // Walks panel, inner node and menu without null checks, so it may be called only once the
        // button panel has been built.
        Node* inner = layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL)
                          ->getChildByTag(GameResultLayer::TAG_BUTTON_INNER);
        return inner->getChildByTag(GameResultLayer::TAG_BUTTON_MENU)->getChildByTag(tag);
    }

    std::unique_ptr<tapband_test::ResultPictures> pictures_;
    engine::Scene* scene_ = nullptr;
    Recorder recorder_;
};

TEST_F(ResultScreenTest, TapsFinishEachStageOfAPerfectFirstPlay) {
    step("open the result paper");
    // Must come before the screen opens: 100 points at the top grade select manga 4, and the
    // number is kept only if its file is found.
    pictures_->manga(4);
    GameResultLayer* layer =
        open(playInput(100, GameDefine::GAME_RESULT_PURFECT, GameDefine::GAME_RESULT_NONE));
    EXPECT_EQ(layer->getMangaNumber(), 4);
    EXPECT_TRUE(layer->getPendingStep() == &GameResultLayer::openScore2);
    step("wait past the title's second");
    steps(66);
    EXPECT_TRUE(layer->getPendingStep() == &GameResultLayer::openScoreEnd);
    Node* paper = layer->getChildByTag(GameResultLayer::TAG_PAPER_1);
    ASSERT_NE(paper, nullptr);
    // The circles appear one after another, so at this point some must still be missing; otherwise
    // the tap below would have nothing to finish.
    EXPECT_LT(shownCircles(paper), 10);
    EXPECT_FALSE(layer->isMangaStarted());

    step("The first tap shows the finished paper and starts the manga");
    // The paper is 320 by 340 around the centre, so this point in the upper left corner lies on
    // the background. Before the buttons show, a tap there only finishes the current stage.
    tapAndStep(Vec2(20.f, 660.f));
    EXPECT_EQ(paper->getOpacity(), 255);
    EXPECT_EQ(paper->getPosition(), Vec2(192.f, 341.5f));
    EXPECT_EQ(shownCircles(paper), 10);
    EXPECT_EQ(layer->getAnswer(0).correctCount, 10);
    EXPECT_TRUE(layer->isMangaStarted());
    EXPECT_EQ(layer->getMangaSectionName(), "score_3");
    EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_COVER)->getOpacity(), 102);
    EXPECT_TRUE(layer->getPendingStep() == &GameResultLayer::openMedal);
    EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_MEDAL_PANEL), nullptr);

    step("The Back key skips like a tap: bronze, silver and gold come in");
    tapband_test::pressBack();
    step();
    Node* panel = layer->getChildByTag(GameResultLayer::TAG_MEDAL_PANEL);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(layer->getMedalCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(panel->getChildByTag(GameResultLayer::TAG_MEDAL + i), nullptr);
        // The medals exist from the start of the stage but are still invisible; the next tap must
        // bring them to full opacity rather than skip them.
        EXPECT_EQ(panel->getChildByTag(GameResultLayer::TAG_MEDAL + i)->getOpacity(), 0);
    }
    // There is no fourth medal: going from no grade to the top one earns levels 1, 2 and 3.
    EXPECT_EQ(panel->getChildByTag(GameResultLayer::TAG_MEDAL + 3), nullptr);
    tapAndStep(Vec2(20.f, 660.f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel->getChildByTag(GameResultLayer::TAG_MEDAL + i)->getOpacity(), 255);
    }
    EXPECT_TRUE(layer->getPendingStep() == &GameResultLayer::closeMedal);

    ASSERT_TRUE(runToButtons(layer));
    EXPECT_EQ(recorder_.calls(), 0);
    EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_MEDAL_PANEL), nullptr);
    step("The manga went on into its loop");
    auto* manga = dynamic_cast<engine::SamNode*>(layer->getChildByTag(GameResultLayer::TAG_MANGA));
    ASSERT_NE(manga, nullptr);
    // The first section lasts only half a second, so by now the manga has moved on to its
    // repeating one.
    EXPECT_EQ(manga->getCurrentSectionName(), "score_3_repeat");

    step("Now a tap on the paper does nothing, one on the dimmed background goes home once");
    tapAndStep(Vec2(192.f, 341.f));
    EXPECT_EQ(recorder_.calls(), 0);
    tapAndStep(Vec2(20.f, 660.f));
    EXPECT_EQ(recorder_.home, 1);
    // The first exit has already closed the screen to input, so neither another tap nor the Back
    // key may report again.
    tapAndStep(Vec2(20.f, 660.f));
    tapband_test::pressBack();
    step();
    EXPECT_EQ(recorder_.calls(), 1);
}

TEST_F(ResultScreenTest, LeftAloneItRunsToTheButtonsAndOnlyThenTheBackKeyGoesHome) {
    // The same grade as the previous best earns no medal, and 59 points give five circles.
    GameResultLayer* layer =
        open(playInput(59, GameDefine::GAME_RESULT_CLEAR, GameDefine::GAME_RESULT_CLEAR));
    EXPECT_EQ(layer->getMangaNumber(), -1);  // no manga file for this grade
    EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_MANGA), nullptr);
    EXPECT_EQ(layer->getAnswer(0).correctCount, 5);
    bool sawMedals = false;
    step("Back presses before the buttons only hurry the stages along");
    // Each press may end one stage at most and never leaves the screen, because the buttons are
    // not yet released.
    for (int i = 0; i < 3; ++i) {
        tapband_test::pressBack();
        step();
        EXPECT_EQ(recorder_.calls(), 0);
    }
    ASSERT_TRUE(runToButtons(layer, &sawMedals));
    EXPECT_FALSE(sawMedals);
    EXPECT_EQ(shownCircles(layer->getChildByTag(GameResultLayer::TAG_PAPER_1)), 5);
    Node* panel = layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), Vec2(192.f, 30.f));
    EXPECT_EQ(panel->getScaleX(), 1.f);
    tapband_test::pressBack();
    step();
    EXPECT_EQ(recorder_.home, 1);
}

TEST_F(ResultScreenTest, LevelButtonsWorkOnlyOnceThePanelHasArrived) {
    auto in = playInput(20, GameDefine::GAME_RESULT_PLAYED, GameDefine::GAME_RESULT_NONE);
    in.timingSetting = true;  // straight to the buttons
    GameResultLayer* layer = open(in);
    Node* normal = button(layer, GameResultLayer::TAG_BUTTON_LEVEL + 1);
    ASSERT_NE(normal, nullptr);
    // Tests the gap between the panel reaching its place and its release, when the buttons can be
    // seen but must not react.
    steps(20);  // the panel has reached its place but is not yet released
    ASSERT_FALSE(layer->isButtonsShown());
    // This tap is spent on finishing the stage: it releases the panel without pressing the button
    // under it. The same tap repeated then counts.
    tapAndStep(worldOf(normal));
    EXPECT_EQ(recorder_.calls(), 0);
    EXPECT_TRUE(layer->isButtonsShown());

    tapAndStep(worldOf(normal));
    EXPECT_EQ(recorder_.next[1], 1);
    EXPECT_TRUE(layer->isClosing());
    // The screen is already closing, so the home button must not add a second exit to the one from
    // the level button.
    tapAndStep(worldOf(button(layer, GameResultLayer::TAG_BUTTON_HOME)));
    EXPECT_EQ(recorder_.calls(), 1);
}

TEST_F(ResultScreenTest, TwoPlayersEachGetTheirOwnPaperFacingThem) {
    auto in = playInput(73, GameDefine::GAME_RESULT_FULL_COMBO, GameDefine::GAME_RESULT_FULL_COMBO);
    in.playerType = GameDefine::GAME_PLAYER_2P;
    in.sideScore[0] = 50;
    in.sideScore[1] = 23;
    in.effectPointReached = true;
    Node* holder = Node::create();
    // The offset tells world from local positions: (100, 60) becomes (130, 100) and (100, 560)
    // becomes (130, 600). A screen that copied the local position while taking over the characters
    // would fail.
    holder->setPosition(30.f, 40.f);
    scene_->addChild(holder);
    Node* characters[2];
    for (int side = 0; side < 2; ++side) {
        characters[side] = Node::create();
        characters[side]->setContentSize(engine::Size(80.f, 80.f));
        characters[side]->setPosition(100.f, side == 0 ? 60.f : 560.f);
        holder->addChild(characters[side]);
    }
    GameResultLayer* layer = open(in, [&](GameResultLayer* l) {
        l->setCharacter(characters[0], 0);
        l->setCharacter(characters[1], 1);
    });
    // Each side is graded as if its score were doubled: 50 counts as 100 and gives ten circles, 23
    // counts as 46 and gives four.
    EXPECT_EQ(layer->getAnswer(0).correctCount, 10);
    EXPECT_EQ(layer->getAnswer(1).correctCount, 4);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(characters[side]->getParent(), layer);
        EXPECT_EQ(characters[side]->getTag(), GameResultLayer::TAG_BEAT_CHARACTER + side);
        EXPECT_EQ(worldOf(characters[side]), Vec2(130.f, side == 0 ? 100.f : 600.f));
    }
    EXPECT_EQ(characters[1]->getRotation(), 180.f);
    Node* paper2 = layer->getChildByTag(GameResultLayer::TAG_PAPER_2);
    ASSERT_NE(paper2, nullptr);
    EXPECT_EQ(paper2->getRotation(), 180.f);

    tapAndStep(Vec2(5.f, 340.f));  // finish the papers
    EXPECT_EQ(shownCircles(layer->getChildByTag(GameResultLayer::TAG_PAPER_1)), 10);
    EXPECT_EQ(shownCircles(paper2), 4);
    for (int q = 0; q < GameResultLayer::QUESTION_NUM; ++q) {
        // Compares the drawn marks one by one with the answer, so the right number of circles on
        // the wrong questions also fails.
        const bool circle =
            paper2->getChildByTag(GameResultLayer::TAG_PAPER_MARK + q)->getContentSize().width ==
            72.f;
        EXPECT_EQ(circle, layer->getAnswer(1).marks[q] == GameResultLayer::MARK_CORRECT) << q;
    }
    EXPECT_EQ(characters[0]->getPositionX(), 60.f);
    // Both characters end 60 points from an edge of the 384 wide screen, side 0 on the left and
    // side 1 on the right.
    EXPECT_EQ(characters[1]->getPositionX(), 384.f - 60.f);
    EXPECT_GT(characters[0]->numberOfRunningActions(), 0u);  // jumping for joy

    ASSERT_TRUE(runToButtons(layer));
    Node* panel = layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL);
    // With two players the panel sits in the middle between them, not at the bottom as for one.
    EXPECT_EQ(panel->getPosition(), Vec2(192.f, 341.5f));
    step("Taps on either paper stay; the upper one hangs upside down from its place");
    // The point is derived from the paper's own position, 100 above it in its parent's space, so
    // it follows the layout instead of a fixed screen coordinate.
    const Vec2 onUpperPaper =
        paper2->getParent()->convertToWorldSpace(paper2->getPosition() + Vec2(0.f, 100.f));
    tapAndStep(onUpperPaper);
    EXPECT_EQ(recorder_.calls(), 0);
    tapAndStep(Vec2(5.f, 5.f));
    EXPECT_EQ(recorder_.home, 1);
}

TEST_F(ResultScreenTest, TapModeCheersAndGivesTheRainbowMedalOnlyTheFirstTime) {
    // The second round differs only in the previous best, so the missing medal can come from
    // nothing else.
    for (auto previous : {GameDefine::GAME_RESULT_NONE, GameDefine::GAME_RESULT_PLAYED}) {
        GameResultLayer::S_RESULT_INPUT in;
        in.gameType = GameDefine::GAME_TYPE_TAP;
        in.score = 12;
        in.resultState = GameDefine::GAME_RESULT_PLAYED;
        in.previousBest = previous;
        GameResultLayer* layer = open(in);
        EXPECT_TRUE(layer->getPendingStep() == &GameResultLayer::openCongraturation2);
        ASSERT_NE(layer->getChildByTag(GameResultLayer::TAG_CHARACTER), nullptr);
        ASSERT_NE(layer->getChildByTag(GameResultLayer::TAG_LINES), nullptr);
        bool sawMedals = false;
        ASSERT_TRUE(runToButtons(layer, &sawMedals));
        EXPECT_EQ(sawMedals, previous == GameDefine::GAME_RESULT_NONE);
        EXPECT_EQ(layer->getMedalCount(), previous == GameDefine::GAME_RESULT_NONE ? 1 : 0);
        EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_CHARACTER)->getPosition(),
                  Vec2(192.f, 341.5f));
        EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_LINES)->getOpacity(), 255);
        // The next round opens a layer with the same tag in the same scene, so this one has to go
        // first.
        layer->removeFromParent();
    }
}

TEST_F(ResultScreenTest, PendingStoriesPlayBeforeTheButtons) {
    FakeStories stories;
    stories.pending = 1;
    tellStories(stories);
    GameResultLayer* layer =
        open(playInput(40, GameDefine::GAME_RESULT_CLEAR, GameDefine::GAME_RESULT_CLEAR));
    EXPECT_TRUE(layer->isStoryPending());
    // The story comes after the paper stages, so the test waits for the request instead of a fixed
    // number of frames.
    ASSERT_TRUE(waitUntil([&] { return stories.made == 1; }, 60 * 20));
    EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_STORY), stories.shown);
    // Two seconds' worth of frames shows that the screen really waits for the callback and does
    // not go on by itself.
    steps(120);
    EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL), nullptr);
    // Plays the story's part by calling the kept callback with the layer it was given for. Nothing
    // is pending any more, so the buttons follow.
    stories.close(stories.shown);
    ASSERT_TRUE(runToButtons(layer));
    step("With the story told, the panel sits at the bottom");
    EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL)->getPosition(),
              Vec2(192.f, 30.f));
    EXPECT_EQ(recorder_.calls(), 0);
}

TEST_F(ResultScreenTest, TutorialPlayTellsTheLessonsStoryThenGoesHome) {
    // The second round has no story to tell, and the screen must then go home by itself instead of
    // waiting for a close.
    for (int events : {1, 0}) {
        FakeStories stories;
        stories.tutorialEvents = events;
        tellStories(stories);
        recorder_ = Recorder();
        auto in = playInput(80, GameDefine::GAME_RESULT_FULL_COMBO, GameDefine::GAME_RESULT_NONE);
        in.tutorial = true;
        GameResultLayer* layer = open(in);
        EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_PAPER_1), nullptr);
        // The dimming ends between frame 110 and frame 130, so the two waits bracket the moment
        // when the lesson's story is requested.
        steps(110);
        EXPECT_EQ(recorder_.calls(), 0);  // the cover is still dimming
        steps(20);
        if (events) {
            ASSERT_EQ(stories.made, 1);
            EXPECT_EQ(recorder_.calls(), 0);
            stories.close(stories.shown);
        }
        // No frame passes between the callback and this check, so closing the story has to report
        // home directly.
        EXPECT_EQ(recorder_.home, 1);
        EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL), nullptr);
        layer->removeFromParent();
        // stories ends with this round, and the service still points at it, so the services are
        // emptied before the next one.
        GameServices::current() = GameServices{};
    }
}

TEST_F(ResultScreenTest, ButtonPanelTakesTheGenreColourOfTheServices) {
    GameServices::current().genreColor = [](int genre, engine::Color3B& out) {
        // The colour is written even when the answer is false, so genre 8 shows that the screen
        // goes by the return value and keeps its default.
        out = engine::Color3B(10, 20, 30);
        return genre == 7;
    };
    struct Case {
        int genre;
        engine::Color3B expected;
    };
    for (const Case& c :
         {Case{7, engine::Color3B(10, 20, 30)}, Case{8, GameResultLayer::DEFAULT_PANEL_COLOR}}) {
        auto in = playInput(40, GameDefine::GAME_RESULT_CLEAR, GameDefine::GAME_RESULT_CLEAR);
        in.genreId = c.genre;
        GameResultLayer* layer = open(in);
        ASSERT_TRUE(runToButtons(layer));
        Node* panel = layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getColor(), c.expected) << "genre " << c.genre;
        layer->removeFromParent();
    }
}

}  // namespace

namespace {

TEST_F(ResultScreenTest, WithoutAnyPictureEveryKindOfScreenStillReachesItsButtons) {
    // The folder does not exist, so no lookup can succeed. Remembered paths and loaded textures
    // are dropped too, since either could still supply a picture.
    engine::FileUtils::getInstance()->setSearchPaths({pictures_->dir().file("nothing-here")});
    engine::FileUtils::getInstance()->purgeCachedEntries();
    engine::TextureCache::getInstance()->removeAllTextures();
    auto twoPlayers = playInput(100, GameDefine::GAME_RESULT_PURFECT, GameDefine::GAME_RESULT_NONE);
    twoPlayers.playerType = GameDefine::GAME_PLAYER_2P;
    // Copies the two-player input and changes only the mode, so the third screen is tap mode with
    // two players.
    auto tap = twoPlayers;
    tap.gameType = GameDefine::GAME_TYPE_TAP;
    const GameResultLayer::S_RESULT_INPUT inputs[] = {
        playInput(100, GameDefine::GAME_RESULT_PURFECT, GameDefine::GAME_RESULT_NONE), twoPlayers,
        tap};
    for (const auto& in : inputs) {
        recorder_ = Recorder();
        GameResultLayer* layer = open(in);
        EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_PAPER_1), nullptr);
        EXPECT_EQ(layer->getChildByTag(GameResultLayer::TAG_BUTTON_PANEL), nullptr);
        ASSERT_TRUE(runToButtons(layer));
        // Medals are counted from the grades, not from the pictures, so the count holds even
        // though nothing can be drawn.
        EXPECT_GT(layer->getMedalCount(), 0);
        // For one player the panel would sit near this point, at (192, 30), and hold the tap.
        tapAndStep(Vec2(192.f, 40.f));  // no panel to stop it: home
        EXPECT_EQ(recorder_.home, 1);
        layer->removeFromParent();
    }
}

}  // namespace
