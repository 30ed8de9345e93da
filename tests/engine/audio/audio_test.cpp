/*
 * Checks music timing, effect logging and file lookup on a virtual backend, then runs the same
 * engine calls on SDL's mixer. Virtual playback follows a hand-driven clock, so positions can be
 * compared exactly without waiting; the dummy-driver test runs in real time and checks states, not
 * exact positions. The engine is a process-wide singleton that takes ownership of its backend, so
 * a test that needs to look inside keeps a raw pointer from before the move. The clock and the log
 * sink are process-wide too, and the tests that replace them reset them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "tests/engine/platform/test_files.h"

namespace {

using engine::SimpleAudioEngine;
using engine::VirtualAudioBackend;
using tapband_test::ScratchDir;

class VirtualAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starting at 5 s instead of zero exposes a position taken from the absolute clock rather
        // than from the start of play.
        clock_ = std::make_shared<engine::ManualClock>(5'000'000);
        engine::setSystemClock(clock_);
        wav_ = dir_.file("half.wav");
        tapband_test::writeWav(wav_, 500);
    }
    void TearDown() override { engine::setSystemClock(nullptr); }
    // Fractions survive down to a microsecond: 123.5 ms becomes 123500, and anything finer is cut
    // off.
    void advanceMs(double ms) { clock_->advanceMicros(static_cast<int64_t>(ms * 1000)); }

    ScratchDir dir_;
    std::string wav_;
    std::shared_ptr<engine::ManualClock> clock_;
    // Constructed before SetUp installs the manual clock, so the tests rely on the backend looking
    // up the system clock when it is used, not keeping the one from its construction.
    VirtualAudioBackend audio_;
};

TEST_F(VirtualAudioTest, ReadsMusicLengthFromMp3AndWav) {
    std::string mp3 = dir_.file("tone.mp3");
    tapband_test::writeMp3(mp3, 1000);
    auto mp3Ms = VirtualAudioBackend::readDurationMs(mp3);
    ASSERT_TRUE(mp3Ms.has_value());
    // MP3 sound is stored in whole frames, so its length only comes near the requested 1000 ms,
    // while the WAV below must match exactly.
    EXPECT_NEAR(*mp3Ms, 1000.0, 30.0);
    EXPECT_DOUBLE_EQ(VirtualAudioBackend::readDurationMs(wav_).value_or(-1), 500.0);

    std::string junk = dir_.file("junk.mp3");
    // An MP3 frame header opens with eleven set bits, which a run of 0x11 never contains, so no
    // length can be found.
    tapband_test::writeBytes(junk, std::vector<uint8_t>(64, 0x11));
    EXPECT_FALSE(VirtualAudioBackend::readDurationMs(junk).has_value());
    EXPECT_FALSE(VirtualAudioBackend::readDurationMs(dir_.file("missing.mp3")).has_value());
}

TEST_F(VirtualAudioTest, PositionFollowsClockWithDeviceImperfections) {
    struct Case {
        double latency, granularity, offset, elapsed, expected;
    };
    // Latency comes off first, then the time is rounded down to a whole step, then the offset is
    // added, and the result is kept between 0 and the 500 ms length. The last row pins that order:
    // 115 - 50 = 65, down to 60 in steps of 20, plus 10 gives 70. Adding the offset before
    // rounding would give 60.
    const Case cases[] = {
        {0, 0, 0, 0, 0},       {0, 0, 0, 123.5, 123.5},  // exact
        {100, 0, 0, 99, 0},    {100, 0, 0, 160, 60},     // start latency
        {0, 40, 0, 39, 0},     {0, 40, 0, 121, 120},     // coarse steps
        {0, 0, 25, 100, 125},  {0, 0, -25, 10, 0},       // offset, never negative
        {0, 0, 25, 490, 500},                            // offset stops at the length
        {50, 20, 10, 115, 70},                           // all together
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "latency " << c.latency << " granularity " << c.granularity << " offset "
                     << c.offset << " at " << c.elapsed);
        audio_.setStartLatencyMs(c.latency);
        audio_.setGranularityMs(c.granularity);
        audio_.setPositionOffsetMs(c.offset);
        // Each round restarts the file while the clock simply runs on, so the position must count
        // from this call and not from an earlier round.
        ASSERT_TRUE(audio_.playMusic(wav_, false));
        advanceMs(c.elapsed);
        EXPECT_DOUBLE_EQ(audio_.getMusicPositionMs(), c.expected);
        EXPECT_TRUE(audio_.isMusicPlaying());
    }
}

TEST_F(VirtualAudioTest, PauseAndResumeKeepThePositionExact) {
    ASSERT_TRUE(audio_.playMusic(wav_, false));
    advanceMs(200);
    audio_.pauseMusic();
    audio_.pauseMusic();  // a second pause must not restart the pause interval
    // Ten seconds is far beyond the 500 ms file, so paused time leaking into the position would
    // push it to the end instead of leaving it at 200.
    advanceMs(10'000);
    EXPECT_FALSE(audio_.isMusicPlaying());
    EXPECT_DOUBLE_EQ(audio_.getMusicPositionMs(), 200.0);
    audio_.resumeMusic();
    advanceMs(150);
    EXPECT_DOUBLE_EQ(audio_.getMusicPositionMs(), 350.0);
    EXPECT_TRUE(audio_.isMusicPlaying());
}

TEST_F(VirtualAudioTest, MusicEndsAtItsLengthUnlessLooping) {
    ASSERT_TRUE(audio_.playMusic(wav_, false));
    advanceMs(499);
    EXPECT_TRUE(audio_.isMusicPlaying());
    // 499 + 2 = 501 ms, just past the end: playing stops, but the position stays at the full
    // length rather than turning to -1.
    advanceMs(2);
    EXPECT_FALSE(audio_.isMusicPlaying());
    EXPECT_DOUBLE_EQ(audio_.getMusicPositionMs(), 500.0);

    ASSERT_TRUE(audio_.playMusic(wav_, true));
    // Two full rounds of 500 ms and half of a third: 1250 - 1000 = 250.
    advanceMs(1'250);
    EXPECT_TRUE(audio_.isMusicPlaying());
    EXPECT_DOUBLE_EQ(audio_.getMusicPositionMs(), 250.0);

    audio_.rewindMusic();
    advanceMs(10);
    EXPECT_DOUBLE_EQ(audio_.getMusicPositionMs(), 10.0);

    audio_.stopMusic(true);
    EXPECT_FALSE(audio_.isMusicPlaying());
    // -1 means no music at all, after a stop as well as after a file that failed to start; a track
    // that ran out by itself reports its length.
    EXPECT_EQ(audio_.getMusicPositionMs(), -1);
    EXPECT_FALSE(audio_.playMusic(dir_.file("missing.mp3"), false));
    EXPECT_EQ(audio_.getMusicPositionMs(), -1);
}

TEST_F(VirtualAudioTest, EngineResolvesNamesAndLogsEffects) {
    auto backend = std::make_unique<VirtualAudioBackend>();
    // Taken before the move, as the engine owns the backend afterwards; it is valid only while the
    // engine keeps this backend.
    VirtualAudioBackend* audio = backend.get();
    SimpleAudioEngine* engine = SimpleAudioEngine::getInstance();
    engine->setBackend(std::move(backend));
    engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});

    engine->setEffectsVolume(0.5f);
    // Played by bare name, which the search path turns into the full path expected in the log.
    unsigned int first = engine->playEffect("half.wav", false, 1.f, 0.f, 0.25f);
    advanceMs(40);
    engine->setEffectsVolume(2.f);  // clamped
    // Looped, so that this effect is still alive for the pause, resume and unload checks below.
    unsigned int second = engine->playEffect(wav_, true);
    EXPECT_EQ(engine->playEffect("missing.wav"), 0u);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);

    // Only two entries for three calls: the missing file returned id 0 and left no trace.
    ASSERT_EQ(audio->effectsLog().size(), 2u);
    const auto& a = audio->effectsLog()[0];
    EXPECT_EQ(a.path, wav_);
    EXPECT_DOUBLE_EQ(a.timeMs, 5'000.0);
    EXPECT_FLOAT_EQ(a.gain, 0.25f);
    // Each entry holds the volume in force when the effect started, so raising it later leaves the
    // first at 0.5.
    EXPECT_FLOAT_EQ(a.volume, 0.5f);
    EXPECT_DOUBLE_EQ(audio->effectsLog()[1].timeMs, 5'040.0);
    EXPECT_FLOAT_EQ(audio->effectsLog()[1].volume, 1.f);

    engine->pauseAllEffects();
    EXPECT_TRUE(audio->isEffectPaused(second));
    engine->resumeEffect(second);
    EXPECT_TRUE(audio->isEffectPlaying(second));
    // The effect was started by full path and is unloaded by bare name; both resolve to the same
    // file, so unloading also stops the playing sound.
    engine->unloadEffect("half.wav");
    EXPECT_FALSE(audio->isEffectPlaying(second));
    EXPECT_FALSE(audio->isEffectLoaded(wav_));

    audio->clearEffectsLog();
    EXPECT_TRUE(audio->effectsLog().empty());

    engine->playBackgroundMusic("half.wav", false);
    EXPECT_EQ(audio->currentMusic(), wav_);
    advanceMs(100);
    EXPECT_DOUBLE_EQ(engine->getBackgroundMusicPosition(), 100.0);
}

// Under SDL's dummy audio driver the real backend opens a device and goes
// through the whole music and effect cycle without a crash.
TEST(SdlMixerBackendTest, PlaysGeneratedWavOnDummyDriver) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ScratchDir dir;
    std::string wav = dir.file("tone.wav");
    tapband_test::writeWav(wav, 300, 44100, 2);

    auto backend = std::make_unique<engine::SdlMixerBackend>();
    // Read before the move empties the pointer, and expected only at the end, so the cycle in
    // between runs either way.
    bool device = backend->hasDevice();
    SimpleAudioEngine* engine = SimpleAudioEngine::getInstance();
    engine->setBackend(std::move(backend));

    engine->preloadBackgroundMusic(wav);
    engine->setBackgroundMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), 0.8f);
    // Looping keeps the 300 ms tone from running out between the real-time checks that follow.
    engine->playBackgroundMusic(wav, true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_GE(engine->getBackgroundMusicPosition(), 0.0);
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->rewindBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    engine->preloadEffect(wav);
    unsigned int id = engine->playEffect(wav, false, 1.f, -1.f, 0.5f);
    EXPECT_NE(id, 0u);
    engine->pauseEffect(id);
    engine->resumeEffect(id);
    engine->setEffectsVolume(0.3f);
    engine->stopEffect(id);
    EXPECT_EQ(engine->playEffect(dir.file("missing.wav")), 0u);
    engine->unloadEffect(wav);

    // The game's sounds are MP3: music and effects must decode.
    std::string mp3 = dir.file("tone.mp3");
    tapband_test::writeMp3(mp3, 300);
    engine->playBackgroundMusic(mp3, false);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    EXPECT_NE(engine->playEffect(mp3), 0u);

    engine->stopBackgroundMusic(true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_EQ(engine->getBackgroundMusicPosition(), -1);
    engine->playBackgroundMusic(dir.file("missing.mp3"));
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->end();
    EXPECT_TRUE(device) << "the dummy driver should open";
}

}  // namespace

namespace {

// Without a device the backend logs once and answers like the virtual one.
TEST(SdlMixerBackendTest, FallsBackToSilenceWithoutDevice) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the string getenv returned; from here on the old
    // pointer only tells whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it has to be removed before this test returns.
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    auto clock = std::make_shared<engine::ManualClock>(0);
    engine::setSystemClock(clock);
    ScratchDir dir;
    std::string wav = dir.file("tone.wav");
    tapband_test::writeWav(wav, 400);
    {
        // The inner scope destroys the backend while the manual clock and the sink are still in
        // place.
        engine::SdlMixerBackend audio;
        EXPECT_FALSE(audio.hasDevice());
        // Stops the test here if nothing was logged, since the next line reads the first entry.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("playing silently"), std::string::npos);
        ASSERT_TRUE(audio.playMusic(wav, false));
        clock->advanceMicros(250'000);
        EXPECT_DOUBLE_EQ(audio.getMusicPositionMs(), 250.0);
        // 250 + 250 = 500 ms is past the 400 ms file, so even silent music comes to its end.
        clock->advanceMicros(250'000);
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_NE(audio.playEffect(wav, false, 1.f, 0.f, 1.f), 0u);
    }
    engine::setSystemClock(nullptr);
    engine::setLogSink(nullptr);
    if (old) {
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_AUDIODRIVER");
    }
}

}  // namespace
