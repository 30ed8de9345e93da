/*
 * Drives the sound manager through a virtual audio backend, with stepped frames in place of real
 * time. The fixture writes short silent WAV files into a temporary folder, makes that the search
 * and writable path, and reads back the volume, the current track and the effects log. For samples
 * from a server the tests call downloadedServerBgm themselves, with success or failure, after
 * playSampleServerBgm has opened the download. Fades, delayed volume changes and the end of a
 * sample take effect only as frames are stepped.
 */
#include "util/SoundManager.h"

#include <gtest/gtest.h>

#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/platform/file_utils.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/support/engine_fixture.h"

using util::SoundManager;

namespace {

// A silent 16-bit mono PCM WAV of the given length: all the virtual backend
// needs to know how long the music lasts.
void writeWav(const std::string& path, int ms) {
    const uint32_t rate = 8000;
    // Two bytes per sample: 3000 ms gives 8000 * 3000 / 1000 * 2 = 48000 bytes. The product is 32
    // bits wide and formed before the division, so ms must stay below about 536000.
    const uint32_t dataBytes = rate * static_cast<uint32_t>(ms) / 1000 * 2;
    std::string out;
    // Writes the lowest byte first, as RIFF requires, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out += static_cast<char>(v >> (8 * i));
        }
    };
    auto u16 = [&](uint16_t v) {
        out += static_cast<char>(v);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second; the next two fields are bytes per frame and bits per sample, and the three
    // must agree.
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    out.append(dataBytes, '\0');
    tapband_test::writeFile(path, out);
}

class SoundManagerTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto backend = std::make_unique<engine::VirtualAudioBackend>();
        // Taken before ownership moves to the engine; the pointer is good only while the engine
        // keeps this backend.
        backend_ = backend.get();
        audio()->setBackend(std::move(backend));
        writeWav(dir_.file("a.wav"), 3000);
        writeWav(dir_.file("b.wav"), 3000);
        // Lies where getSamplePath points, so it serves as the finished download; at 1 s it is
        // short enough to end within a test.
        writeWav(dir_.file("web_sample"), 1000);
        auto* fu = engine::FileUtils::getInstance();
        fu->setSearchPaths({dir_.path()});
        fu->setWritablePath(dir_.path());
        // Names looked up before the search path changed must be searched for again in this test's
        // folder.
        fu->purgeCachedEntries();
        sm = SoundManager::getInstance();
    }
    static engine::SimpleAudioEngine* audio() { return engine::SimpleAudioEngine::getInstance(); }
    float volume() const { return audio()->getBackgroundMusicVolume(); }
    std::string music() const { return backend_->currentMusic(); }
    // Steps whole frames until about s seconds have passed.
    void run(double s) { steps(static_cast<int>(s * 60.0 + 0.5)); }

    tapband_test::TempDir dir_;
    engine::VirtualAudioBackend* backend_ = nullptr;
    SoundManager* sm = nullptr;
};

}  // namespace

TEST_F(SoundManagerTest, VolumeAtStartAndDelayedRestore) {
    // Starts away from 0.8, so the value checked below can only come from playBgm.
    audio()->setBackgroundMusicVolume(0.3f);
    sm->playBgm("a.wav", true, 0.f, 0.f);
    EXPECT_FLOAT_EQ(volume(), 0.8f);
    EXPECT_EQ(music(), dir_.file("a.wav"));
    EXPECT_EQ(sm->getCurrentBgm(), "a.wav");

    // The game scene's pair: a silent start, then a restart whose volume comes up 0.1 s later.
    sm->prepareBgm("b.wav", true);
    EXPECT_FLOAT_EQ(volume(), 0.f);
    EXPECT_EQ(music(), dir_.file("b.wav"));
    EXPECT_EQ(sm->getCurrentBgm(), "a.wav");  // preparing changes nothing current
    sm->playBgm("b.wav", false, 0.f, 0.1f);
    steps(5);  // 0.083 s
    EXPECT_FLOAT_EQ(volume(), 0.f);
    EXPECT_TRUE(sm->isVolumeRestorePending());
    steps(2);  // past 0.1 s
    EXPECT_FLOAT_EQ(volume(), 0.8f);
    EXPECT_FALSE(sm->isVolumeRestorePending());

    // Exactly 0.001 s counts as no delay.
    audio()->setBackgroundMusicVolume(0.f);
    sm->playBgm("a.wav", false, 0.f, 0.001f);
    EXPECT_FLOAT_EQ(volume(), 0.8f);
}

TEST_F(SoundManagerTest, FadeHandsOverToTheNextTrack) {
    sm->playBgm("a.wav", false, 0.f, 0.f);
    // The current BGM names the requested track at once, while the backend keeps the old one until
    // the fade is over.
    sm->playBgm("b.wav", true, 0.5f, 0.f);
    EXPECT_EQ(sm->getCurrentBgm(), "b.wav");
    EXPECT_EQ(music(), dir_.file("a.wav"));  // the old track fades out first
    float last = volume();
    // The 0.5 s fade spans 30 frames and falls in a straight line from 0.8, so frame 15 expects
    // 0.4. The loop ends at 29 because the 30th step swaps the track and brings the volume back.
    for (int frame = 1; frame < 30; ++frame) {
        step();
        const float expected = (1.f - static_cast<float>(frame) / 30.f) * 0.8f;
        EXPECT_NEAR(volume(), expected, 1e-3f) << frame;
        EXPECT_LT(volume(), last);
        last = volume();
    }
    EXPECT_EQ(music(), dir_.file("a.wav"));
    step();  // 0.5 s
    EXPECT_FALSE(sm->isFading());
    EXPECT_EQ(music(), dir_.file("b.wav"));
    EXPECT_FLOAT_EQ(volume(), 0.8f);
    // Longer than the 3 s file, so still playing shows that the loop flag survived the handover.
    run(4.0);
    EXPECT_TRUE(sm->isPlayingBgm());  // looping
}

TEST_F(SoundManagerTest, StopWithAndWithoutFade) {
    sm->playBgm("a.wav", true, 0.f, 0.f);
    sm->stopBgm(0.5f, false);
    // Half of the fade: 15 of 30 frames bring 0.8 down to about 0.4.
    run(0.25);
    EXPECT_EQ(sm->getCurrentBgm(), "a.wav");
    EXPECT_NEAR(volume(), 0.4f, 0.02f);
    // A second stop during the fade restarts the one fade from 0 with its own duration.
    sm->stopBgm(0.5f, true);
    // By now 0.7 s have passed since the first stop, beyond its own end, yet only 0.45 s since the
    // second; the track still plays because the first fade was replaced. The next 0.1 s crosses
    // 0.5 s.
    run(0.45);
    EXPECT_EQ(sm->getCurrentBgm(), "a.wav");
    EXPECT_TRUE(sm->isPlayingBgm());
    run(0.1);
    EXPECT_EQ(sm->getCurrentBgm(), "");
    EXPECT_FALSE(sm->isPlayingBgm());

    sm->playBgm("b.wav", true, 0.f, 0.f);
    // A zero duration stops at once, with no frame stepped before the checks.
    sm->stopBgm(0.f, true);
    EXPECT_EQ(sm->getCurrentBgm(), "");
    EXPECT_FALSE(sm->isPlayingBgm());
}

TEST_F(SoundManagerTest, CancelledSampleIsNotPlayed) {
    sm->playBgm("a.wav", true, 0.f, 0.f);
    // A download can be cancelled by stopping the sample or by starting a BGM. Both passes use the
    // same manager, so the second also shows that a cancellation does not block a new download.
    for (bool byPlayBgm : {false, true}) {
        sm->playSampleServerBgm("http://host/sample.mp3", false);
        EXPECT_TRUE(sm->isSampleDownloading());
        if (byPlayBgm) {
            sm->playBgm("a.wav", true, 0.f, 0.f);
        } else {
            sm->stopSampleServerBgm();
        }
        // Success is reported after the cancellation, as a late download would do it; the BGM must
        // stay in place.
        sm->downloadedServerBgm(true, sm->getSamplePath());
        EXPECT_FALSE(sm->isSamplePlaying());
        EXPECT_FALSE(sm->isSampleDownloading());
        EXPECT_EQ(music(), dir_.file("a.wav"));
    }
    // The next download plays normally.
    sm->playSampleServerBgm("http://host/sample.mp3", false);
    sm->downloadedServerBgm(true, sm->getSamplePath());
    EXPECT_TRUE(sm->isSamplePlaying());
    EXPECT_EQ(music(), dir_.file("web_sample"));
    EXPECT_EQ(sm->getSamplePath(), dir_.path() + "/web_sample");
}

TEST_F(SoundManagerTest, SampleEndReturnsToTheCurrentBgm) {
    sm->playBgm("a.wav", true, 0.f, 0.f);
    run(1.0);
    sm->playSampleServerBgm("http://host/sample.mp3", false);
    sm->downloadedServerBgm(true, sm->getSamplePath());
    run(0.9);
    EXPECT_TRUE(sm->isSamplePlaying());
    EXPECT_EQ(music(), dir_.file("web_sample"));
    run(0.2);  // the 1 s sample has ended; the 0.5 s poll notices
    EXPECT_FALSE(sm->isSamplePlaying());
    EXPECT_EQ(music(), dir_.file("a.wav"));
    EXPECT_FLOAT_EQ(volume(), 0.8f);
    // The BGM had played for 1 s before the sample, so a resumed track would be past that mark.
    EXPECT_LT(sm->getBgmCurrentPosition(), 0.2f);  // from its beginning

    // Without a current BGM, silence follows.
    sm->stopBgm(0.f, false);
    sm->playSampleServerBgm("http://host/sample.mp3", false);
    sm->downloadedServerBgm(true, sm->getSamplePath());
    // 1 s of sample plus up to 0.5 s until the next poll, with a little to spare.
    run(1.6);
    EXPECT_FALSE(sm->isSamplePlaying());
    EXPECT_FALSE(sm->isPlayingBgm());
}

TEST_F(SoundManagerTest, FailedDownloadKeepsTheBgm) {
    sm->playBgm("a.wav", true, 0.f, 0.f);
    sm->playSampleServerBgm("http://host/sample.mp3", true);
    sm->downloadedServerBgm(false, sm->getSamplePath());
    EXPECT_FALSE(sm->isSampleDownloading());
    EXPECT_FALSE(sm->isSamplePlaying());
    EXPECT_EQ(music(), dir_.file("a.wav"));
}

TEST_F(SoundManagerTest, EffectsLeaveTheVolumeAtOne) {
    // A value other than 1 shows that playSE sets the effects volume itself.
    audio()->setEffectsVolume(0.2f);
    sm->playSE("a.wav");
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 1.0f);
    // Fatal on mismatch, because the next line indexes the first entry.
    ASSERT_EQ(backend_->effectsLog().size(), 1u);
    EXPECT_FALSE(backend_->effectsLog()[0].loop);
    sm->preloadSE("b.wav");
    EXPECT_TRUE(backend_->isEffectLoaded(dir_.file("b.wav")));
    sm->unloadSE("b.wav");
    EXPECT_FALSE(backend_->isEffectLoaded(dir_.file("b.wav")));
}
