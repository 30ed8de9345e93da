#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "game/play/GameMusicClock.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/engine_fixture.h"
#include "util/AbsoluteTime.h"
#include "util/SoundManager.h"

namespace {

using game::GameMusicClock;

TEST(GameSceneClockLengths, CountInAndHoldLoop) {
    struct Case {
        float secondsPerBeat;
        float countIn;
        float hold;
    };
    const Case cases[] = {
        {0.5f, 2.5f, 2.5f},                      // tempo 120: 1.5 s raised twice
        {1.5f, 4.5f, 4.5f},                      // tempo 40: already 2 beats + 1.5 s
        {0.4f, 2.4f, 2.4f}, {2.0f, 6.0f, 6.0f},  // three beats are more than needed
        {0.f, 2.5f, 2.5f},  // no tempo: treated as 120 rather than looping forever
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GameMusicClock::countInLength(c.secondsPerBeat), c.countIn, 1e-5)
            << c.secondsPerBeat;
        EXPECT_NEAR(GameMusicClock::holdLength(c.secondsPerBeat), c.hold, 1e-5) << c.secondsPerBeat;
    }
}

TEST(GameSceneClockLengths, CorrectionStepIsLimited) {
    const std::pair<float, float> cases[] = {
        {0.05f, 0.02f}, {-0.01f, -0.01f}, {0.02f, 0.02f}, {-0.02f, -0.02f}, {-0.3f, -0.02f}};
    for (auto [in, out] : cases) {
        EXPECT_FLOAT_EQ(GameMusicClock::limitStep(in), out) << in;
    }
}

// An accompaniment whose position the test sets by hand.
class ScriptedBgm : public game::GameSceneAccompaniment {
public:
    bool isPlaying() const override { return started; }
    float positionSeconds() const override { return position; }
    void start() override {
        ++starts;
        started = true;
    }
    bool started = false;
    int starts = 0;
    float position = 0;
};

TEST(GameSceneClock, HoldingLoopsTheCountInAndNeverStartsTheMusic) {
    GameMusicClock clock;
    ScriptedBgm bgm;
    double now = 100.0;
    float t = clock.start({0.5f, 0.f, 0, 0.f, 0.0}, now);
    EXPECT_FLOAT_EQ(t, -2.5f);
    int loops = 0;
    for (int i = 0; i < 600; ++i) {
        now += 1.0 / 60.0;
        bool beat = false;
        t = clock.update(now, {false, true, true, t}, bgm, &beat);
        loops += beat ? 1 : 0;
        ASSERT_LE(t, -2.5f + 1e-4f);
        ASSERT_GT(t, -5.0f - 1e-4f);
    }
    EXPECT_EQ(loops, 4);  // 10 s of holding in loops of 2.5 s
    EXPECT_EQ(bgm.starts, 0);

    // Released: the count-in runs on from where the loop stood and the music
    // starts once the clock reaches the chart's start.
    bool started = false;
    for (int i = 0; i < 400 && !started; ++i) {
        now += 1.0 / 60.0;
        t = clock.update(now, {false, false, true, t}, bgm, nullptr);
        started = bgm.starts == 1;
    }
    EXPECT_TRUE(started);
    EXPECT_NEAR(t, 0.f, 1.0 / 60.0 + 1e-4);
    EXPECT_TRUE(clock.bgmStarted());
}

// Runs the clock from the end of the count-in with a scripted position p(t).
struct ScriptedRun {
    GameMusicClock clock;
    ScriptedBgm bgm;
    double now = 0;
    float t = 0;

    explicit ScriptedRun(float latency = 0.f) {
        t = clock.start({0.5f, latency, 0, 0.f, 0.0}, now);
    }
    float frame(double dt, float position) {
        now += dt;
        bgm.position = position;
        t = clock.update(now, {false, false, true, t}, bgm, nullptr);
        return t;
    }
};

TEST(GameSceneClock, SettingsBeyondReasonNeitherHangNorSkewTheGame) {
    // Latencies as a damaged or hand-edited settings file may hold them: each
    // bad one is taken as 0 before the count-in loops on it.
    const std::pair<float, float> latencies[] = {{NAN, 0.f},   {INFINITY, 0.f}, {-INFINITY, 0.f},
                                                 {1e30f, 0.f}, {-1e30f, 0.f},   {-11.f, 0.f},
                                                 {0.3f, 0.3f}, {-0.25f, -0.25f}};
    for (auto [stored, used] : latencies) {
        GameMusicClock clock;
        ScriptedBgm bgm;
        double now = 100.0;
        float t = clock.start({0.5f, stored, 0, 0.f, 0.0}, now);
        ASSERT_EQ(clock.latency(), used) << stored;
        EXPECT_FLOAT_EQ(t, -2.5f - used) << stored;
        for (int i = 0; i < 120; ++i) {
            now += 1.0 / 60.0;
            t = clock.update(now, {false, true, true, t}, bgm, nullptr);
        }
        EXPECT_TRUE(std::isfinite(t)) << stored;
    }
    // Start times and step counts: the music time still follows the music.
    struct Case {
        double startTime;
        int steps;
        float ahead;  // music time minus position once locked on
    };
    const Case cases[] = {{NAN, 0, 0.f},    {INFINITY, 0, 0.f},   {1e300, 0, 0.f},
                          {-1e300, 0, 0.f}, {0.0, 100000, 1.98f}, {0.0, -7, -0.14f}};
    for (const Case& c : cases) {
        GameMusicClock clock;
        ScriptedBgm bgm;
        double now = 0;
        float t = clock.start({0.5f, 0.f, c.steps, 0.f, c.startTime}, now);
        for (int i = 0; i < 60 * 40; ++i) {
            now += 1.0 / 60.0;
            bgm.position = bgm.started ? bgm.position + 1.f / 60.f : 0.f;
            t = clock.update(now, {false, false, true, t}, bgm, nullptr);
        }
        EXPECT_NEAR(t - bgm.position, c.ahead, 0.02f) << c.startTime << " " << c.steps;
    }
}

TEST(GameSceneClock, RepeatedAndZeroPositionsAreIgnored) {
    ScriptedRun run;
    run.frame(2.5, 0.f);  // reaches 0 and starts the music
    ASSERT_EQ(run.bgm.starts, 1);
    run.frame(0.01, 0.f);
    EXPECT_EQ(run.clock.bgmSamples(), 0);
    run.frame(0.01, 0.005f);
    run.frame(0.01, 0.005f);
    run.frame(0.01, 0.005f);
    EXPECT_EQ(run.clock.bgmSamples(), 1);
    run.frame(0.01, 0.02f);
    EXPECT_EQ(run.clock.bgmSamples(), 2);
    EXPECT_FLOAT_EQ(run.clock.lastBgmPosition(), 0.02f);
}

TEST(GameSceneClock, LatencyMovesTowardsTheSmallestDriftInLimitedSteps) {
    ScriptedRun run;
    run.frame(2.5, 0.f);
    // The music sounds 1 s late: the drift is 1 s, each sample moves the
    // latency by the 0.02 s limit, never more.
    float previous = run.clock.latency();
    for (int i = 1; i <= 10; ++i) {
        run.frame(0.01, static_cast<float>(0.01 * i) - 1.f + 0.001f * i + 1.f);
        const float stepTaken = run.clock.latency() - previous;
        EXPECT_LE(stepTaken, 0.02f + 1e-6f);
        previous = run.clock.latency();
    }
    // A small drift is taken at 5 % per sample, unclipped.
    ScriptedRun exact;
    exact.frame(2.5, 0.f);
    exact.frame(0.3, 0.1f);  // drift 0.2 s
    EXPECT_NEAR(exact.clock.minDrift(), 0.2f, 1e-4);
    EXPECT_NEAR(exact.clock.latency(), 0.01f, 1e-5);
    exact.frame(0.1, 0.2f);  // drift 0.2 again; latency 0.01 + 0.0095
    EXPECT_NEAR(exact.clock.latency(), 0.0195f, 1e-5);
    EXPECT_NEAR(exact.clock.maxDrift(), 0.2f, 1e-4);
}

TEST(GameSceneClock, NeverStepsBackByMoreThanATenthOfTheGap) {
    ScriptedRun run;
    run.frame(2.5, 0.f);
    run.frame(1.5, 0.f);  // no position yet: the frame clock alone
    EXPECT_NEAR(run.t, 1.5f, 1e-4);
    // Now the music reports itself a whole second late: the latency grows by
    // 0.02 s per sample, faster than 5 ms frames advance, so the clock would
    // go back. It may only close a tenth of that gap per frame.
    for (int i = 0; i < 20; ++i) {
        const float before = run.t;
        const float after = run.frame(0.005, static_cast<float>(run.now - 2.5) - 1.f);
        const float wanted = run.clock.rawTime() - run.clock.latency();
        ASSERT_LT(wanted, before) << i;
        EXPECT_NEAR(after, before + (wanted - before) * 0.1f, 1e-5) << i;
    }
    EXPECT_NEAR(run.clock.latency(), 20 * 0.02f, 1e-4);
    // Moving forward is never slowed.
    ScriptedRun forward;
    forward.frame(2.5, 0.f);
    const float before = forward.t;
    EXPECT_NEAR(forward.frame(0.25, 0.f), before + 0.25f, 1e-5);
}

// The real accompaniment path: the sound manager, the audio engine and the
// virtual device on the manual clock.
class GameSceneClockAudioTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto backend = std::make_unique<engine::VirtualAudioBackend>();
        device_ = backend.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
        song_ = dir_.file("song.wav");
        tapband_test::writeWav(song_, 40'000, 8000);
    }

    // Plays `seconds` of song at `fps` frames a second from the start of the
    // count-in; returns the largest clock error against the device's true
    // playback position after `lockIn` seconds of music.
    double play(double fps, double seconds, double lockIn, float latency = 0.f) {
        game::GameSceneBgm bgm(song_);
        GameMusicClock clock;
        float t = clock.start({0.5f, latency, 0, 0.f, 0.0}, util::AbsoluteTime::nowSeconds());
        double playCall = -1;
        double worst = 0;
        const int frames = static_cast<int>((seconds + 3.0) * fps);
        for (int i = 0; i < frames; ++i) {
            step(1.0 / fps);
            const double now = util::AbsoluteTime::nowSeconds();
            const bool wasStarted = clock.bgmStarted();
            t = clock.update(now, {false, false, true, t}, bgm, nullptr);
            if (!wasStarted && clock.bgmStarted()) {
                playCall = now;
            }
            if (playCall >= 0) {
                const double truePosition = std::max(0.0, now - playCall - startLatency_);
                if (truePosition > lockIn) {
                    worst = std::max(worst, std::abs(static_cast<double>(t) - truePosition));
                }
            }
        }
        learned_ = clock.latency();
        return worst;
    }

    tapband_test::ScratchDir dir_;
    std::string song_;
    engine::VirtualAudioBackend* device_ = nullptr;
    double startLatency_ = 0;
    float learned_ = 0;
};

TEST_F(GameSceneClockAudioTest, LocksOntoACoarseLateDevice) {
    startLatency_ = 0.040;
    device_->setStartLatencyMs(40);
    device_->setGranularityMs(23);
    for (double fps : {60.0, 50.0, 144.0, 30.0}) {
        const double worst = play(fps, 20.0, 3.0);
        std::printf(
            "[clock] %.0f fps, 23 ms steps, 40 ms start latency: largest error after "
            "lock-in %.2f ms, learned latency %.2f ms\n",
            fps, worst * 1000.0, learned_ * 1000.0);
        EXPECT_LT(worst, 0.005) << fps << " fps";
        // The music starts in the first frame at or past its start, so the
        // latency learned includes that frame's lateness.
        EXPECT_GE(learned_, 0.040f - 0.002f) << fps << " fps";
        EXPECT_LE(learned_, 0.040f + 1.f / static_cast<float>(fps) + 0.002f) << fps << " fps";
    }
}

TEST_F(GameSceneClockAudioTest, LatencyOfAnEarlierGameIsUnlearnedOnAnExactDevice) {
    // A device that is exact and immediate: a latency carried over from an
    // earlier game is unlearned again within a few seconds.
    const double worst = play(60.0, 20.0, 5.0, 0.1f);
    EXPECT_LT(worst, 0.005);
    EXPECT_NEAR(learned_, 0.f, 1.f / 60.f + 0.002f);
}

TEST_F(GameSceneClockAudioTest, MissingMusicLeavesTheFrameClockAlone) {
    game::GameSceneBgm bgm(dir_.file("missing.mp3"));
    GameMusicClock clock;
    float t = clock.start({0.5f, 0.f, 0, 0.f, 0.0}, util::AbsoluteTime::nowSeconds());
    for (int i = 0; i < 300; ++i) {
        step(0.02);
        t = clock.update(util::AbsoluteTime::nowSeconds(), {false, false, true, t}, bgm, nullptr);
    }
    EXPECT_TRUE(clock.bgmStarted());
    EXPECT_EQ(clock.bgmSamples(), 0);
    EXPECT_NEAR(t, -2.5f + 300 * 0.02f, 1e-3);
}

TEST_F(GameSceneClockAudioTest, PauseResumesExactlyWhereTheMusicStopped) {
    device_->setGranularityMs(23);
    game::GameSceneBgm bgm(song_);
    GameMusicClock clock;
    float t = clock.start({0.5f, 0.f, 0, 0.f, 0.0}, util::AbsoluteTime::nowSeconds());
    auto frame = [&](bool paused) {
        step(1.0 / 60.0);
        t = clock.update(util::AbsoluteTime::nowSeconds(), {paused, false, true, t}, bgm, nullptr);
    };
    for (int i = 0; i < 60 * 6; ++i) {
        frame(false);
    }
    const float stoppedAt = t;
    clock.pause(util::AbsoluteTime::nowSeconds());
    util::SoundManager::getInstance()->pauseBgm();
    for (int i = 0; i < 60 * 7; ++i) {
        frame(true);
        ASSERT_EQ(t, stoppedAt);
    }
    util::SoundManager::getInstance()->resumeBgm();
    clock.resume(util::AbsoluteTime::nowSeconds());
    frame(false);
    EXPECT_NEAR(t, stoppedAt + 1.f / 60.f, 1e-4);
    EXPECT_NEAR(clock.pausedTotal(), 7.0f, 420 * 1e-6);  // the manual clock rounds to microseconds
    // And the music agrees: no correction is needed after the pause.
    const float latency = clock.latency();
    for (int i = 0; i < 120; ++i) {
        frame(false);
    }
    EXPECT_NEAR(clock.latency(), latency, 0.003f);
}

TEST_F(GameSceneClockAudioTest, TimingStepsMoveTheRunningClock) {
    game::GameSceneBgm bgm(song_);
    GameMusicClock clock;
    float t = clock.start({0.5f, 0.f, 0, 0.f, 0.0}, util::AbsoluteTime::nowSeconds());
    auto frame = [&] {
        step(1.0 / 60.0);
        t = clock.update(util::AbsoluteTime::nowSeconds(), {false, false, true, t}, bgm, nullptr);
    };
    for (int i = 0; i < 60 * 5; ++i) {
        frame();
    }
    const float before = t;
    clock.shiftSetting(+1);
    frame();
    EXPECT_NEAR(t - before, 1.f / 60.f + 0.02f, 1e-4);
    EXPECT_EQ(clock.startSetting(), 1);
    // It stays shifted: the setting moves the music's reference with it.
    for (int i = 0; i < 60 * 3; ++i) {
        frame();
    }
    const double musicSeconds =
        engine::SimpleAudioEngine::getInstance()->getBackgroundMusicPosition() / 1000.0;
    EXPECT_NEAR(t - musicSeconds, 0.02, 0.002);
}

}  // namespace
