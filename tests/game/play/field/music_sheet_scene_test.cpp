/*
 * Runs a music sheet frame by frame against a chart installed by the fixture and checks what the
 * player would see and score. A test installs the chart, creates the sheet, then moves the clock
 * and taps pads; the sheet's update places notes on pads, judges the presses and frees pads again.
 * Results, combos and taps are kept in the shared game state gs, while panels, pad notes and combo
 * displays are read from the sheet. Note times in the charts are seconds, and the numbers in the
 * checks follow from a window running from 0.706 s before a note to 0.353 s after it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/play/field/ComboNumberLayer.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/play/field/GamePanel.h"
#include "game/play/field/GameTapLayer.h"
#include "tests/game/play/field/playfield_fixture.h"

using namespace engine;
using game::GameMusicSheet;
using game::GamePanel;
using D = game::GameDefine;

namespace {

class MusicSheetTest : public tapband_test::PlayfieldTest {
protected:
    // Call after install(), since the tests expect the sheet to reflect the chart in force. The
    // check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    GameMusicSheet* makeSheet() {
        GameMusicSheet* s = GameMusicSheet::create(0);
        EXPECT_NE(s, nullptr);
        s->setPosition(Vec2(kWidth / 2.f, kHeight / 2.f));
        scene->addChild(s, 0, 74);
        return s;
    }
    // Sets the clock and runs one sheet frame, with the pads pressed anew.
    void frame(GameMusicSheet* s, float t, std::initializer_list<int> taps = {}) {
        // The clock must be set before update() reads it. Each pad is pressed and released before
        // the update, yet the tap still counts, because a press is remembered until the sheet's
        // update clears it.
        gs->setMusicTime(t);
        for (int pad : taps) {
            gs->onTap(pad);
            gs->offTap(pad);
        }
        s->update(1.f / 60.f);
    }
    int count(int side, D::NOTE_RESULT r) { return gs->getNoteResultCount(side, r); }
};

TEST_F(MusicSheetTest, GeometryAndPads) {
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_NORMAL, 3, {{2.f, 0}});
    GameMusicSheet* s = makeSheet();
    EXPECT_FLOAT_EQ(GameMusicSheet::getScaleByVisible(), 1.f);
    EXPECT_FLOAT_EQ(GameMusicSheet::getTapSize(), 360.f);
    // Three cells of 120 make the 360 pad area, and a 12 margin on both sides brings it to 384.
    EXPECT_EQ(s->getContentSize(), Size(384, 384));
    EXPECT_EQ(s->getPadCount(), 9);
    step("Cell 120: pad (column 2, row 1) centres at (12 + 60 + 240, 12 + 60 + 120)");
    EXPECT_EQ(s->getPadCenter(5), Vec2(312, 192));
    EXPECT_EQ(s->getChildByTag(GameMusicSheet::TAG_PAD + 5), s->getPanel(5));
    EXPECT_EQ(s->getPanel(5)->getZOrder(), GameMusicSheet::Z_PAD + 5);
    EXPECT_NE(s->getChildByTag(30), nullptr);
    EXPECT_NE(s->getChildByTag(31), nullptr);

    game::GameTapLayer* tap = s->getTapLayer();
    struct Case {
        Vec2 p;
        int pad;
    } cases[] = {{{0, 0}, 0},       {{119.9f, 0}, 0}, {{120, 0}, 1},   {{359, 359}, 8},
                 {{-0.1f, 50}, -1}, {{50, -1}, -1},   {{360, 10}, -1}, {{10, 360}, -1}};
    // Points are relative to the pad area, and a cell includes its lower edge but not its upper
    // one: x = 120 already belongs to pad 1, while 360 is outside. (359, 359) is column 2, row 2,
    // so 2 * 3 + 2 = 8.
    for (const Case& c : cases) {
        EXPECT_EQ(tap->getTapIndex(c.p), c.pad) << c.p.x << "," << c.p.y;
    }
}

TEST_F(MusicSheetTest, InvertTapPlaceTables) {
    // With two players the grid is turned by 180 degrees, so pad p becomes count - 1 - p. With one
    // player only the columns are mirrored within a row: on four columns, 4 becomes 7.
    struct Case {
        D::GAME_PLAYER_TYPE players;
        D::GAME_DIFFICULTY_TYPE difficulty;
        std::vector<int> table;
    } cases[] = {
        {D::GAME_PLAYER_2P, D::GAME_DIFFICULTY_EASY, {3, 2, 1, 0}},
        {D::GAME_PLAYER_2P, D::GAME_DIFFICULTY_NORMAL, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_EASY, {1, 0, 3, 2}},
        {D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_NORMAL, {2, 1, 0, 5, 4, 3, 8, 7, 6}},
        {D::GAME_PLAYER_1P,
         D::GAME_DIFFICULTY_HARD,
         {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12}},
    };
    for (const Case& c : cases) {
        gs->playerType = c.players;
        // The third argument is the number of columns, taken from the table size: 4 pads give 2, 9
        // give 3 and 16 give 4.
        install(D::GAME_TYPE_PLAY, c.difficulty,
                static_cast<int>(c.table.size()) == 4 ? 2
                : c.table.size() == 9                 ? 3
                                                      : 4,
                {{2.f, 0}});
        GameMusicSheet* s = GameMusicSheet::create(0);
        for (size_t pad = 0; pad < c.table.size(); ++pad) {
            EXPECT_EQ(s->invertTapPlace(static_cast<int>(pad)), c.table[pad]) << pad;
        }
        // One past the last pad has no counterpart.
        EXPECT_EQ(s->invertTapPlace(static_cast<int>(c.table.size())), -1);
    }
    gs->playerType = D::GAME_PLAYER_2P;
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_HARD, 4, {{2.f, 0}});
    GameMusicSheet* s = GameMusicSheet::create(0);
    EXPECT_EQ(s->invertTapPlace(0), 15);
    // Repeated draws check the range and not exact places: side C gets the lower two rows, side P
    // the upper two.
    for (int i = 0; i < 20; ++i) {
        const int c = s->createTapPlace(D::PLAY_SIDE_C);
        const int p = s->createTapPlace(D::PLAY_SIDE_P);
        EXPECT_TRUE(c >= 0 && c < 8) << c;
        EXPECT_TRUE(p >= 8 && p < 16) << p;
    }
}

TEST_F(MusicSheetTest, JudgeWindowsAtTheirBoundaries) {
    // The windows are lopsided: a tap may be 0.15 s early but only 0.1 s late and still be very
    // good. The offsets sit on or just beyond an edge, so a small change to a limit shows up here.
    struct Case {
        float offset;  // tap time - note time
        int result;    // -1: ignored
    } cases[] = {
        {-0.15f, D::NOTE_RESULT_VERY_GOOD}, {-0.16f, D::NOTE_RESULT_GOOD},
        {-0.31f, D::NOTE_RESULT_OK},        {-0.71f, -1},
        {0.1f, D::NOTE_RESULT_VERY_GOOD},   {0.11f, D::NOTE_RESULT_GOOD},
        {0.21f, D::NOTE_RESULT_OK},         {0.36f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The note at 9 s keeps the tested one from being the last of the chart, which gets
        // special treatment (see TheLastNoteAlsoLightsItsMirrorPad).
        install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{2.f, 1}, {9.f, 0}});
        GameMusicSheet* s = makeSheet();
        // Discards earlier sounds, so the check below sees just the one this tap plays.
        takeEffects();
        const float t = 2.f + c.offset;
        // Puts the note on its pad before the tap, as 1.5 is past the opening at 1.294. The
        // minimum keeps the clock from running backwards in the earliest case, where t is 1.29 and
        // the window is still closed.
        frame(s, std::min(1.5f, t));
        frame(s, t, {1});
        if (c.result >= 0) {
            EXPECT_EQ(count(0, static_cast<D::NOTE_RESULT>(c.result)), 1);
            EXPECT_EQ(gs->getNote(0)->result, c.result);
            EXPECT_TRUE(gs->getNote(0)->judged);
            EXPECT_FLOAT_EQ(gs->getNote(0)->judgeTime, t);
            EXPECT_EQ(takeEffects(), std::vector<std::string>{"I3_C4.mp3"});
            EXPECT_EQ(gs->getComboCount(0), 1);
            // Panel types run in the same order as the results, shifted so that a very good hit
            // lands on PANEL_TYPE_VERY_GOOD. Reordering one enumeration without the other breaks
            // this.
            EXPECT_EQ(s->getPanel(1)->getType(), GamePanel::PANEL_TYPE_VERY_GOOD - 2 + c.result);
        } else if (c.offset > 0) {
            // Too late to count: a miss in this very frame, the pad freed.
            EXPECT_EQ(count(0, D::NOTE_RESULT_MISS), 1);
            EXPECT_EQ(s->getPadNote(1), -1);
            EXPECT_EQ(s->getPanel(1)->getType(), GamePanel::PANEL_TYPE_NONE);
            EXPECT_TRUE(takeEffects().empty());
        } else {
            // Too early: nothing happens and the note can still be hit.
            EXPECT_FALSE(gs->getNote(0)->judged);
            // At 1.29 the note was not on its pad yet, so this single update has to place it first
            // and then judge the tap.
            frame(s, 2.f, {1});
            EXPECT_EQ(count(0, D::NOTE_RESULT_VERY_GOOD), 1);
        }
        // Drops this case's sheet so that the next one starts with a new sheet and chart.
        scene->removeAllChildren();
    }
}

TEST_F(MusicSheetTest, NoteFramesDueFlagsAndResultAnimation) {
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{2.f, 3}, {9.f, 0}});
    GameMusicSheet* s = makeSheet();
    frame(s, 1.2f);
    EXPECT_EQ(s->getPadNote(3), -1);  // window opens at 2 - 0.706
    struct Case {
        float t;
        int frame;
        bool due;
    } cases[] = {{1.294f, 0, false}, {1.66f, 8, false}, {2.f, 16, true},
                 {2.15f, 19, true},  {2.2f, 21, false}, {2.35f, 24, false}};
    // The 0.706 s lead covers 16 frames, about 0.044 s each, and the result is rounded: 2.15 is
    // 0.856 s after the opening, or 19.4 frames, giving 19, while 2.2 gives 20.5 and so 21. The
    // due flag ends before the tap window does: it is off at 2.2, though a tap could still score
    // until 2.353.
    for (const Case& c : cases) {
        frame(s, c.t);
        EXPECT_EQ(s->getPanel(3)->getType(), GamePanel::PANEL_TYPE_NOTE) << c.t;
        EXPECT_EQ(s->getPanel(3)->getFrame(), c.frame) << c.t;
        EXPECT_EQ(s->isNoteDue(), c.due) << c.t;
        EXPECT_EQ(s->isPadDue(3), c.due) << c.t;
    }
    step("Side P of a one-player game is not flipped");
    EXPECT_FALSE(s->getPanel(3)->isFlipped());
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{2.f, 3}, {9.f, 0}});
    scene->removeAllChildren();
    s = makeSheet();
    frame(s, 1.5f);
    frame(s, 2.f, {3});
    // 0.265 s is half of the 0.53 s after which the result is gone and the pad is free again.
    frame(s, 2.265f);
    EXPECT_EQ(s->getPanel(3)->getType(), GamePanel::PANEL_TYPE_VERY_GOOD);
    EXPECT_EQ(s->getPanel(3)->getFrame(), 5);
    frame(s, 2.53f);
    EXPECT_EQ(s->getPanel(3)->getType(), GamePanel::PANEL_TYPE_NONE);
    EXPECT_EQ(s->getPadNote(3), -1);
}

TEST_F(MusicSheetTest, ALaterNoteReplacesAnEarlierOneOnItsPad) {
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{2.f, 0}, {2.3f, 0}, {9.f, 1}});
    GameMusicSheet* s = makeSheet();
    frame(s, 1.4f);
    EXPECT_EQ(s->getPadNote(0), 0);
    // The second note's window opens at 2.3 - 0.706 = 1.594, so it takes the pad while the first
    // note is still waiting there.
    frame(s, 1.6f);
    EXPECT_EQ(s->getPadNote(0), 1);
    EXPECT_EQ(s->getNoteCursor(), 1);
    frame(s, 2.0f, {0});  // 0.3 s early for the second note: good
    EXPECT_EQ(count(0, D::NOTE_RESULT_GOOD), 1);
    EXPECT_TRUE(gs->getNote(1)->judged);
    // Runs past the end of both windows (2.353 and 2.653), so a late miss for the replaced note
    // would show. A note pushed off its pad is neither judged nor counted.
    for (float t = 2.05f; t < 3.f; t += 0.05f) {
        frame(s, t);
    }
    EXPECT_FALSE(gs->getNote(0)->judged);
    EXPECT_EQ(count(0, D::NOTE_RESULT_MISS), 0);
}

TEST_F(MusicSheetTest, NotesWhoseWindowPassedAreNeverPlaced) {
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{1.f, 0}, {2.f, 1}, {9.f, 2}});
    GameMusicSheet* s = makeSheet();
    frame(s, 1.9f);  // the first note's window closed at 1.353
    EXPECT_EQ(s->getPadNote(0), -1);
    EXPECT_EQ(s->getPadNote(1), 1);
    // The second note's window closed at 2.353, so it is missed now. The first one was skipped
    // without a result, because no frame fell inside its window.
    frame(s, 5.f);
    EXPECT_EQ(count(0, D::NOTE_RESULT_MISS), 1);  // only the placed one
}

TEST_F(MusicSheetTest, TheLastNoteAlsoLightsItsMirrorPad) {
    // The last note is on pad 4 (row 1, column 0), so its mirror is pad 7 (row 1, column 3). The
    // chart has two notes, which puts the spare record at index 2.
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_HARD, 4, {{1.f, 0}, {2.f, 4}});
    GameMusicSheet* s = makeSheet();
    frame(s, 0.5f);
    frame(s, 1.f, {0});
    takeEffects();
    frame(s, 1.5f);
    EXPECT_EQ(s->getPadNote(4), 1);
    EXPECT_EQ(s->getPadNote(7), 2);  // the spare record
    EXPECT_EQ(gs->getNote(2)->side, D::PLAY_SIDE_C);
    // Tapping one of the pair leaves the other open. The spare is judged on its own time: 2.25 is
    // 0.25 s late, hence OK.
    frame(s, 2.05f, {4});
    EXPECT_TRUE(gs->getNote(1)->judged);
    EXPECT_FALSE(gs->getNote(2)->judged);
    frame(s, 2.25f, {7});
    EXPECT_EQ(gs->getNote(2)->result, D::NOTE_RESULT_OK);
    EXPECT_EQ(count(0, D::NOTE_RESULT_VERY_GOOD), 2);
    EXPECT_EQ(count(0, D::NOTE_RESULT_OK), 1);
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"I3_C4.mp3", "I3_C4.mp3"}));
    step("Last note and spare show the combo with the long hold");
    // Three is below the five that a combo normally needs before it is shown.
    EXPECT_EQ(s->getCombo(0)->getNumber(), 3);
}

TEST_F(MusicSheetTest, ComboDisplayRules) {
    std::vector<Note> notes;
    for (int i = 0; i < 40; ++i) {
        // Pads alternate because the next window opens 0.294 s after a note, before the closing
        // frame at 0.4 s. On a single pad the next note would replace the current one. The run
        // uses 24 of the 40 notes and so never reaches the last.
        notes.push_back({1.f + static_cast<float>(i), i % 2});
    }
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, notes);
    GameMusicSheet* s = makeSheet();
    game::ComboNumberLayer* combo = s->getCombo(0);
    int next = 0;
    // Both lambdas advance the shared index next, so hits and misses follow the chart without
    // gaps. The frames place the note, tap it on time, then move past its window, which closes at
    // 0.353 s.
    auto hit = [&](int n) {
        for (int k = 0; k < n; ++k, ++next) {
            const float t = 1.f + static_cast<float>(next);
            frame(s, t - 0.5f);
            frame(s, t, {next % 2});
            frame(s, t + 0.4f);
        }
    };
    // Same steps without the tap: at 0.4 s the note is overdue, counts as a miss and resets the
    // combo.
    auto miss = [&]() {
        const float t = 1.f + static_cast<float>(next++);
        frame(s, t - 0.5f);
        frame(s, t + 0.4f);
    };
    hit(4);
    EXPECT_EQ(combo->getNumber(), -1);  // nothing shown before 5
    hit(1);
    EXPECT_EQ(combo->getNumber(), 5);
    miss();  // a broken 5 shows nothing new
    EXPECT_EQ(gs->getComboCount(0), 0);
    EXPECT_EQ(combo->getNumber(), 5);
    // While a combo runs, 5 and 10 are shown as they are reached, but 6 and 7 are not; the old 5
    // therefore stays until the miss.
    hit(7);
    EXPECT_EQ(combo->getNumber(), 5);
    miss();  // a broken 7 shows its final value
    EXPECT_EQ(combo->getNumber(), 7);
    hit(10);
    EXPECT_EQ(combo->getNumber(), 10);
    EXPECT_EQ(count(0, D::NOTE_RESULT_MISS), 2);
}

TEST_F(MusicSheetTest, TwoPlayersCountCombosPerSideAndFlipSideP) {
    gs->playerType = D::GAME_PLAYER_2P;
    std::vector<Note> notes;
    for (int i = 0; i < 5; ++i) {
        notes.push_back({1.f + static_cast<float>(i), 2, D::PLAY_SIDE_P});
    }
    // A late note for side C, so that none of the five counted notes is the chart's last one.
    notes.push_back({20.f, 0, D::PLAY_SIDE_C});
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, notes);
    GameMusicSheet* s = makeSheet();
    EXPECT_FLOAT_EQ(s->getCombo(1)->getRotation(), 180.f);
    frame(s, 0.8f);
    EXPECT_TRUE(s->getPanel(2)->isFlipped());
    for (int i = 0; i < 5; ++i) {
        const float t = 1.f + static_cast<float>(i);
        // 0.3 s before the note its window is open, and the previous result, 0.7 s old, has
        // finished its 0.53 s animation.
        frame(s, t - 0.3f);
        frame(s, t, {2});
    }
    EXPECT_EQ(gs->getComboCount(1), 5);
    EXPECT_EQ(gs->getComboCount(0), 0);
    EXPECT_EQ(s->getCombo(1)->getNumber(), 5);
    EXPECT_EQ(s->getCombo(0)->getNumber(), -1);
    EXPECT_EQ(count(1, D::NOTE_RESULT_VERY_GOOD), 5);
}

TEST_F(MusicSheetTest, TimingSettingRunJudgesEveryDueNoteWithoutCombo) {
    // With this flag set, notes are judged very good once their time is reached, without a tap.
    // Two notes at the same time must both be judged and heard in one frame, and the combo stays
    // at 0.
    gs->timingSetting = true;
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{1.f, 0}, {1.f, 3}, {5.f, 1}});
    GameMusicSheet* s = makeSheet();
    frame(s, 0.9f);
    EXPECT_EQ(count(0, D::NOTE_RESULT_VERY_GOOD), 0);
    frame(s, 1.01f);
    EXPECT_EQ(count(0, D::NOTE_RESULT_VERY_GOOD), 2);
    EXPECT_EQ(gs->getComboCount(0), 0);
    EXPECT_EQ(takeEffects().size(), 2u);
}

TEST_F(MusicSheetTest, StackingPutsLowerPadsOverUpperOnes) {
    // The three notes share one time and are listed as 1, 7, 4, so the stacking has to come from
    // the rows and not from the chart order.
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_NORMAL, 3,
            {{2.f, 1}, {2.f, 7}, {2.f, 4}, {9.f, 0}});
    GameMusicSheet* s = makeSheet();
    frame(s, 1.5f);
    step("Row by row from the top down: 7 (row 2), 4 (row 1), 1 (row 0)");
    EXPECT_EQ(s->getPanel(7)->getZOrder(), 5);
    EXPECT_EQ(s->getPanel(4)->getZOrder(), 6);
    EXPECT_EQ(s->getPanel(1)->getZOrder(), 7);
}

TEST_F(MusicSheetTest, FingersSlideFromPadToPadAndOutsideTouchesAreIgnored) {
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_NORMAL, 3, {{2.f, 4}, {9.f, 0}});
    GameMusicSheet* s = makeSheet();
    step();
    step("The sheet is centred: the pad area starts at (12, 108) in the window");
    auto padPoint = [&](int pad) { return s->convertToWorldSpace(s->getPadCenter(pad)); };
    frame(s, 1.5f);
    touchDown(1, padPoint(3));
    EXPECT_TRUE(gs->getTap(3));
    EXPECT_TRUE(gs->getTapNow(3));
    // The update clears the fresh press but not the held state, so the finger still counts as down
    // on pad 3.
    frame(s, 1.9f);  // clears this frame's presses; 3 has no note
    EXPECT_FALSE(gs->getTapNow(3));
    // Sliding releases the old pad and presses the new one, and that press is judged like a tap in
    // the next frame.
    touchMove(1, padPoint(4));
    EXPECT_FALSE(gs->getTap(3));
    EXPECT_TRUE(gs->getTap(4));
    frame(s, 2.f);
    EXPECT_EQ(count(0, D::NOTE_RESULT_VERY_GOOD), 1);
    touchUp(1, padPoint(4));
    EXPECT_FALSE(gs->getTap(4));
    EXPECT_EQ(s->getTapLayer()->getTrackedCount(), 0u);

    step("Two fingers at once; one outside the grid counts nowhere");
    // Finger 3 is left of the grid (5 < 12), and finger 4 is above it, as the pads end at 108 +
    // 360 = 468.
    touch(TouchPhase::BEGAN, {{2, padPoint(0)}, {3, Vec2(5, 300)}, {4, Vec2(200, 470)}});
    EXPECT_TRUE(gs->getTap(0));
    for (int pad = 1; pad < 9; ++pad) {
        EXPECT_FALSE(gs->getTap(pad)) << pad;
    }
    step("Sliding off the grid releases the pad; sliding back presses again");
    touchMove(2, Vec2(200, 50));
    EXPECT_FALSE(gs->getTap(0));
    touchMove(2, padPoint(8));
    EXPECT_TRUE(gs->getTap(8));
    // A cancelled touch must release its pad just as a lifted finger does, or the pad would stay
    // held.
    touch(TouchPhase::CANCELLED, {{2, padPoint(8)}, {3, Vec2(5, 300)}, {4, Vec2(200, 470)}});
    EXPECT_FALSE(gs->getTap(8));
    EXPECT_EQ(s->getTapLayer()->getTrackedCount(), 0u);
}

}  // namespace
