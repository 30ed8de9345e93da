/*
 * Drives the audio engine's background track as a small state machine, with timers on the
 * director's scheduler for the fade, the delayed volume restore and the end of a sample.
 * currentBgm_ holds the track the game wants, and it survives a sample so that stopSampleServerBgm
 * can start it again. playBgm and stopBgm both end a playing sample and mark a running download as
 * cancelled. A fade that runs out stops the track through unSceduler, after which fadeSceduler
 * either starts the waiting track or forgets the current one.
 */
#include "util/SoundManager.h"

#include "engine/audio/simple_audio_engine.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/file_utils.h"

namespace util {

const float BGM_VOLUME = 0.8f;
const float SE_VOLUME = 1.0f;

namespace {
constexpr float TICK_INTERVAL = 0.016f;
constexpr float SAMPLE_POLL_INTERVAL = 0.5f;
constexpr float NO_TIME = 0.001f;  // fade times and delays up to this count as none
const char* const KEY_TICK = "SoundManager::tick";
const char* const KEY_FADE = "SoundManager::fadeSceduler";
const char* const KEY_CHECK_END = "SoundManager::checkEndBgm";

engine::SimpleAudioEngine* audio() {
    return engine::SimpleAudioEngine::getInstance();
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}
}  // namespace

SoundManager* SoundManager::getInstance() {
    // Created with new and never deleted, so no destructor runs at program exit.
    static SoundManager* instance = new SoundManager();
    return instance;
}

SoundManager::SoundManager() {
    reset();
}

void SoundManager::reset() {
    // Must come before the schedule call below, which it would otherwise undo. A running fade or
    // sample poll goes with it, but music already playing is not stopped.
    scheduler()->unscheduleAllForTarget(this);
    downloading_ = false;
    downloadCancelled_ = false;
    fadeElapsed_ = 0.f;
    fadeDuration_ = 0.f;
    releaseOnStop_ = false;
    fading_ = false;
    playAfterFade_ = false;
    currentBgm_.clear();
    currentBgmLoop_ = false;
    samplePlaying_ = false;
    sampleLoop_ = false;
    volumeRestorePending_ = false;
    volumeRestoreCountdown_ = 0.f;
    // The installed downloader is dropped too, so the application has to set it again after a
    // reset.
    sampleDownloader_ = nullptr;
    scheduler()->schedule(
        this, KEY_TICK, [this](float dt) { tick(dt); }, TICK_INTERVAL,
        engine::Scheduler::REPEAT_FOREVER, 0.f, false);
}

void SoundManager::tick(float dt) {
    if (!volumeRestorePending_) {
        return;
    }
    volumeRestoreCountdown_ -= dt;
    if (volumeRestoreCountdown_ < 0.f) {
        volumeRestorePending_ = false;
        audio()->setBackgroundMusicVolume(BGM_VOLUME);
    }
}

void SoundManager::scheduleFade() {
    fading_ = true;
    if (!scheduler()->isScheduled(this, KEY_FADE)) {
        scheduler()->schedule(
            this, KEY_FADE, [this](float dt) { fadeSceduler(dt); }, 0.f,
            engine::Scheduler::REPEAT_FOREVER, 0.f, false);
    }
}

void SoundManager::playBgm(const std::string& path, bool loop, float fadeTime, float volumeDelay) {
    if (fading_) {
        // Ends the unfinished fade at once: its track stops, and a track waiting for the end of
        // that fade is not started.
        unSceduler();
    }
    // Has to run before currentBgm_ changes: after a sample it restarts the previous track, and
    // that is the track to fade out.
    stopSampleServerBgm();
    currentBgm_ = path;
    currentBgmLoop_ = loop;
    if (fadeTime > NO_TIME) {
        fadeElapsed_ = 0.f;
        fadeDuration_ = fadeTime;
        releaseOnStop_ = true;
        playAfterFade_ = true;
        scheduleFade();
        return;
    }
    audio()->playBackgroundMusic(path, loop);
    if (volumeDelay > NO_TIME) {
        volumeRestoreCountdown_ = volumeDelay;
        volumeRestorePending_ = true;
    } else {
        volumeRestorePending_ = false;
        audio()->setBackgroundMusicVolume(BGM_VOLUME);
    }
}

void SoundManager::prepareBgm(const std::string& path, bool startSilently) {
    if (fading_) {
        unSceduler();
    }
    audio()->preloadBackgroundMusic(path);
    if (startSilently) {
        audio()->setBackgroundMusicVolume(0.f);
        audio()->playBackgroundMusic(path, false);
    }
}

void SoundManager::fadeSceduler(float dt) {
    fadeElapsed_ += dt;
    // A duration of 0 or less counts as finished, so a fade still scheduled when stopBgm is called
    // with fadeTime 0 ends on its next tick.
    float ratio = fadeDuration_ > 0.f ? fadeElapsed_ / fadeDuration_ : 1.f;
    if (ratio < 0.f) {
        ratio = 0.f;
    }
    if (ratio < 1.f) {
        // After 0.5 s of a 2 s fade the ratio is 0.25 and the volume 0.75 * 0.8 = 0.6.
        audio()->setBackgroundMusicVolume((1.f - ratio) * BGM_VOLUME);
        return;
    }
    // Stops the old track, so it must precede the start of the new one below.
    unSceduler();
    if (playAfterFade_) {
        audio()->setBackgroundMusicVolume(BGM_VOLUME);
        audio()->playBackgroundMusic(currentBgm_, currentBgmLoop_);
    } else {
        currentBgm_.clear();
    }
}

void SoundManager::unSceduler() {
    fading_ = false;
    scheduler()->unschedule(this, KEY_FADE);
    audio()->stopBackgroundMusic(releaseOnStop_);
}

void SoundManager::stopBgm(float fadeTime, bool releaseData) {
    playAfterFade_ = false;
    fadeElapsed_ = 0.f;
    fadeDuration_ = fadeTime;
    releaseOnStop_ = releaseData;
    stopSampleServerBgm();
    if (fadeTime <= 0.f) {
        currentBgm_.clear();
        audio()->stopBackgroundMusic(releaseData);
        return;
    }
    scheduleFade();  // a running fade goes on with the new duration, from 0
}

void SoundManager::pauseBgm() {
    audio()->pauseBackgroundMusic();
}

void SoundManager::resumeBgm() {
    audio()->resumeBackgroundMusic();
}

bool SoundManager::isPlayingBgm() const {
    return audio()->isBackgroundMusicPlaying();
}

float SoundManager::getBgmCurrentPosition() const {
    const double ms = audio()->getBackgroundMusicPosition();
    // The engine's position is in milliseconds: 1500 becomes 1.5.
    return ms > 0 ? static_cast<float>(ms / 1000.0) : 0.f;
}

void SoundManager::playSE(preinstall::PreinSound::SE_SLOT slot) {
    if (slot >= 0 && slot < preinstall::PreinSound::SE_NUM) {
        playSE(preinstall::PreinSound::SE_FILENAME[slot]);
    }
}

void SoundManager::playSE(const std::string& path) {
    audio()->playEffect(path, false);
    audio()->setEffectsVolume(SE_VOLUME);
}

void SoundManager::preloadSE(const std::string& path) {
    audio()->preloadEffect(path);
}

void SoundManager::unloadSE(const std::string& path) {
    audio()->unloadEffect(path);
}

std::string SoundManager::getSamplePath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + SAMPLE_FILE_NAME;
}

void SoundManager::playSampleServerBgm(const std::string& url, bool loop) {
    if (downloading_ && samplePlaying_) {
        return;
    }
    sampleLoop_ = loop;
    downloading_ = true;
    startSampleDownload(url, getSamplePath());
}

void SoundManager::downloadedServerBgm(bool succeeded, const std::string& outputPath) {
    if (!downloadCancelled_ && succeeded) {
        // currentBgm_ is left alone and the release flag is false, because that track comes back
        // when the sample ends.
        audio()->stopBackgroundMusic(false);
        samplePlaying_ = true;
        audio()->setBackgroundMusicVolume(BGM_VOLUME);
        audio()->playBackgroundMusic(outputPath, sampleLoop_);
        scheduler()->schedule(
            this, KEY_CHECK_END, [this](float dt) { checkEndBgm(dt); }, SAMPLE_POLL_INTERVAL,
            engine::Scheduler::REPEAT_FOREVER, 0.f, false);
    }
    // Cleared on every outcome, so a cancellation applies to this download and not to the next.
    downloading_ = false;
    downloadCancelled_ = false;
}

void SoundManager::checkEndBgm(float) {
    // Polled every 0.5 s, so the current BGM returns up to about half a second after a sample
    // ends.
    if (!audio()->isBackgroundMusicPlaying()) {
        stopSampleServerBgm();
    }
}

void SoundManager::stopSampleServerBgm() {
    // A running download is not aborted here; the flag makes downloadedServerBgm ignore its
    // result.
    if (downloading_) {
        downloadCancelled_ = true;
    }
    if (!samplePlaying_) {
        return;
    }
    samplePlaying_ = false;
    audio()->stopBackgroundMusic(true);
    scheduler()->unschedule(this, KEY_CHECK_END);
    if (!currentBgm_.empty()) {
        audio()->setBackgroundMusicVolume(BGM_VOLUME);
        audio()->playBackgroundMusic(currentBgm_, currentBgmLoop_);
    }
}

void SoundManager::showMemory() {
    // ()V is the JNI signature of a method with no parameters and no result.
    engine::HostBridge::current()->callStaticVoidMethod("TovaloActivity", "fromNative_showMemory",
                                                        "()V");
}

}  // namespace util
