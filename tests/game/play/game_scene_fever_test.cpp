/*
 * Drives a fever dance of three figures per side with hand-chosen frame lengths and checks where
 * they stand, when they jump and which state each side is in. The fixture registers every figure's
 * home, then hands over a fresh Frame on each update; feverReached, playing and tapped are plain
 * members that a test flips between frames. Entering the dance or the sway takes a frame of its
 * own, so tests spend one short frame on that before they measure times within a cycle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/play/GameFeverDance.h"

namespace {

using game::GameFeverDance;
using F = GameFeverDance;

// Records what the dance asks of a figure. Positions are stored unchanged, so assertions read
// exactly what was last set, and an empty jumps list means that no jump was requested.
class Figure : public game::GameFeverFigure {
public:
    engine::Vec2 getFigurePosition() const override { return pos; }
    void setFigurePosition(const engine::Vec2& p) override { pos = p; }
    float getFigureWidth() const override { return 48.f; }
    // A jump makes the figure busy and nothing in this class but setFigureBusy(false) ends that,
    // so the run test can tell that the dance releases its figures.
    void onJumpAction(float amount) override {
        busy = true;
        jumps.push_back(amount);
    }
    void setFigureBusy(bool b) override { busy = b; }
    engine::Vec2 pos;
    bool busy = false;
    std::vector<float> jumps;
};

constexpr float W = 384.f;
constexpr float H = 683.f;
constexpr float SHEET = 384.f;
constexpr float DT = 1.f / 60.f;

class FeverTest : public ::testing::Test {
protected:
    // Tests also call this by hand after changing twoPlayer or replacing fever, because homes are
    // registered only here. One-player homes lie at x = 128, 192 and 256, two-player homes at 284,
    // 324 and 364. Recorded jumps are not cleared.
    void SetUp() override {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 3; ++i) {
                engine::Vec2 home;
                if (twoPlayer) {
                    home = engine::Vec2(W - 20.f - 40.f * static_cast<float>(2 - i), 20.f);
                } else {
                    const float y[3] = {0.f, 8.f, 0.f};
                    home = engine::Vec2(W * static_cast<float>(i + 2) / 6.f,
                                        H - (H - SHEET) / 4.f - y[i]);
                }
                figures[side][i].pos = home;
                fever.setHome(side, i, home);
            }
        }
    }
    void frame(float dt = DT) {
        F::Frame f;
        f.twoPlayer = twoPlayer;
        f.feverReached = feverReached;
        f.playing = playing;
        f.layerSize = engine::Size(W, H);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 3; ++i) {
                f.figures[side][i] = &figures[side][i];
            }
        }
        // Passes the fixture's own array, not a copy, so update can clear a tap and the test can
        // see that it was consumed.
        f.tapped = tapped;
        f.random = [this] { return randomValue; };
        f.runSound = [this] { ++runSounds; };
        fever.update(dt, f);
    }
    void frames(int n, float dt = DT) {
        for (int i = 0; i < n; ++i) {
            frame(dt);
        }
    }
    int state(int side = 0) const { return fever.getState(side).state; }
    engine::Vec2 home(int i, int side = 0) const { return fever.getState(side).figures[i].home; }

    GameFeverDance fever;
    Figure figures[2][3];
    bool twoPlayer = false;
    bool feverReached = false;
    bool playing = true;
    bool tapped[2] = {false, false};
    float randomValue = 0.f;
    int runSounds = 0;
};

TEST_F(FeverTest, WithoutFeverTheBandStandsAndTapsDoNothingVisible) {
    frames(600);
    EXPECT_EQ(state(), F::STATE_STAND);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(figures[0][i].pos.x, home(i).x);
        EXPECT_TRUE(figures[0][i].jumps.empty());
    }
}

// A cycle has two halves of 0.75 s. The outer homes 128 and 256 swing out by W / 12 = 32, to 96
// and 288, while the middle figure keeps its x.
TEST_F(FeverTest, SongDanceSwingsTheOuterFiguresOncePerCycle) {
    feverReached = true;
    frame();
    EXPECT_EQ(state(), F::STATE_DANCE);
    EXPECT_TRUE(figures[0][0].jumps.empty());  // the dance begins with the next frame
    // 90 % into the first half: figure 0 stands at its swing point.
    frame(0.75f * 0.9f);
    EXPECT_NEAR(figures[0][0].pos.x, home(0).x - W / 12.f, 1e-3);
    EXPECT_NEAR(figures[0][1].pos.x, home(1).x, 1e-3);
    EXPECT_NEAR(figures[0][2].pos.x, home(2).x + W / 12.f, 1e-3);
    EXPECT_NEAR(figures[0][0].jumps.back(), 1.f, 1e-5);
    // The second half brings them back.
    frame(0.75f * 0.1f + 0.75f * 0.9f);
    EXPECT_NEAR(figures[0][0].pos.x, home(0).x, 1e-3);
    EXPECT_NEAR(figures[0][0].jumps.back(), 1.f, 1e-5);
    // Ten more seconds cover over six cycles of 1.5 s: the dance repeats as long as the fever and
    // the song last.
    frames(600);
    EXPECT_EQ(state(), F::STATE_DANCE);
}

TEST_F(FeverTest, AtTheSongsEndTheCycleUnderWayFinishesThenTheBandSways) {
    feverReached = true;
    frame();
    frame(0.4f);  // into the first half
    playing = false;
    // Now 0.9 s into the cycle, so the second half has begun but is not over; the end of the song
    // must not cut it short.
    frame(0.5f);
    EXPECT_EQ(state(), F::STATE_DANCE);
    EXPECT_LT(figures[0][0].pos.x, home(0).x);  // still out
    frame(0.7f);                                // passes 1.5 s: back at cycle time 0
    EXPECT_NEAR(figures[0][0].pos.x, home(0).x, 1e-3);
    frame();
    EXPECT_EQ(state(), F::STATE_SWAY);
    // The sway: a sixth of the width to the left and back, then to the right.
    frame();
    // The frame before already used DT, so the sway stands at 0.72 s, 90 % of its first 0.8 s leg:
    // x = 192 - 64 = 128. The next frame adds 1.6 s, which is 90 % into the third leg, at 256.
    frame(0.8f * 0.9f - DT);
    EXPECT_NEAR(figures[0][1].pos.x, home(1).x - W / 6.f, 1e-2);
    frame(0.8f * 0.1f + 0.8f + 0.8f * 0.9f);
    EXPECT_NEAR(figures[0][1].pos.x, home(1).x + W / 6.f, 1e-2);
}

// Covers both directions: a random value of 0.2 runs left behind figure 0, 0.7 runs right behind
// figure 2.
TEST_F(FeverTest, ATapSendsTheBandOnARunThatEndsExactlyAtItsPlaces) {
    for (float r : {0.2f, 0.7f}) {
        SCOPED_TRACE(r);
        fever = GameFeverDance();
        SetUp();
        runSounds = 0;
        feverReached = true;
        randomValue = r;
        frames(30);
        tapped[0] = true;
        frame();
        EXPECT_FALSE(tapped[0]);  // consumed
        const int run = r < 0.5f ? F::STATE_RUN_LEFT : F::STATE_RUN_RIGHT;
        ASSERT_EQ(state(), run);
        EXPECT_EQ(runSounds, 1);
        const int leader = run == F::STATE_RUN_LEFT ? 0 : 2;
        const float start = figures[0][1].pos.x;
        // The leader runs alone until it is (W + w) / 3 ahead.
        const float gap = (W + 48.f) / 3.f;
        int alone = 0;
        // The gap is (384 + 48) / 3 = 144, measured from the middle figure's x of 192, so a leader
        // running left must get below 48. The limit of 100 keeps a leader that stands still from
        // hanging the test.
        while (std::abs(figures[0][leader].pos.x - start) <= gap && alone < 100) {
            EXPECT_EQ(figures[0][1].pos.x, start);
            frame();
            ++alone;
        }
        EXPECT_GT(alone, 3);
        frame();
        EXPECT_NE(figures[0][1].pos.x, start);
        EXPECT_TRUE(fever.getState(0).figures[leader].moving);
        tapped[0] = true;
        frame();  // a tap during the run changes nothing
        EXPECT_EQ(state(), run);
        EXPECT_EQ(runSounds, 1);
        bool wrappedAll = false;
        int n = 0;
        while (state() == run && n < 60 * 20) {
            frame();
            ++n;
            const auto& st = fever.getState(0);
            // All three flags have to be set in the same frame; they are sampled after each update
            // because the run may end at any of them.
            wrappedAll = wrappedAll ||
                         (st.figures[0].wrapped && st.figures[1].wrapped && st.figures[2].wrapped);
        }
        EXPECT_TRUE(wrappedAll);
        EXPECT_NE(state(), run);
        for (int i = 0; i < 3; ++i) {
            // A float comparison this tight fails if a figure merely stops within one frame's
            // travel of its home.
            EXPECT_FLOAT_EQ(figures[0][i].pos.x, home(i).x) << i;
            EXPECT_FALSE(figures[0][i].busy) << i;
        }
        // Back in the song dance with the next frame, fever still holding.
        frame();
        EXPECT_EQ(state(), F::STATE_DANCE);
    }
}

// SetUp runs a second time here because the first call placed the figures before twoPlayer was
// set.
TEST_F(FeverTest, TwoPlayersDanceInPlaceMarchOffAfterTheSongAndAlwaysRunLeft) {
    twoPlayer = true;
    SetUp();
    feverReached = true;
    frame();
    EXPECT_EQ(state(0), F::STATE_DANCE_2P);
    EXPECT_EQ(state(1), F::STATE_DANCE_2P);
    frame(0.4f);
    EXPECT_NEAR(figures[0][1].jumps.back(), 0.5f, 1e-4);  // the middle figure jumps first
    EXPECT_TRUE(figures[0][0].jumps.empty());
    EXPECT_EQ(figures[0][0].pos.x, home(0).x);  // nobody moves
    randomValue = 0.9f;                         // would be a run to the right in one-player games
    tapped[1] = true;
    frame();
    EXPECT_EQ(state(1), F::STATE_RUN_LEFT);
    EXPECT_EQ(state(0), F::STATE_DANCE_2P);
    playing = false;
    frames(120);
    EXPECT_EQ(state(0), F::STATE_MARCH);
    const float x = figures[0][0].pos.x;
    frame(0.1f);
    // 30 units in 0.1 s means the march goes to the right at 300 units a second.
    EXPECT_NEAR(figures[0][0].pos.x - x, 30.f, 1e-3);
}

}  // namespace
