#pragma once
// The one way the game plays sound: background music (BGM) with linear
// fade-outs and a delayed volume restore, a song's sample BGM downloaded from
// the content server, and effects, all at fixed volumes. Paths go to the
// audio engine unchanged (bare names resolve through the search paths).
// Main thread only.

#include <functional>
#include <string>
#include <utility>

#include "util/PreinSound.h"

namespace util {

extern const float BGM_VOLUME;  // 0.8: BGM volume whenever it starts or is restored
extern const float SE_VOLUME;   // 1.0: effects volume after every effect

class SoundManager {
public:
    static SoundManager* getInstance();

    // Starts a BGM. With fadeTime > 0.001 s the playing track fades out first
    // and the new one starts at full volume when the fade ends; with
    // volumeDelay > 0.001 s the track starts at the current volume and is
    // raised to BGM_VOLUME after the delay.
    void playBgm(const std::string& path, bool loop, float fadeTime, float volumeDelay);
    // Preloads a BGM; with startSilently it is started at volume 0 without
    // looping. The current BGM is not changed.
    void prepareBgm(const std::string& path, bool startSilently);
    void stopBgm(float fadeTime, bool releaseData);
    void pauseBgm();
    void resumeBgm();
    bool isPlayingBgm() const;
    // Seconds; 0 when the engine cannot tell.
    float getBgmCurrentPosition() const;

    void playSE(const std::string& path);
    // A built-in effect by its slot; nothing for a slot outside the table.
    void playSE(preinstall::PreinSound::SE_SLOT slot);
    void preloadSE(const std::string& path);
    void unloadSE(const std::string& path);

    // A song preview from the server, played in place of the current BGM.
    void playSampleServerBgm(const std::string& url, bool loop);
    void stopSampleServerBgm();
    // writable directory + "web_sample"
    std::string getSamplePath() const;
    // Completion of the sample download (on the main thread).
    void downloadedServerBgm(bool succeeded, const std::string& outputPath);
    void checkEndBgm(float dt);

    void fadeSceduler(float dt);
    void unSceduler();

    void showMemory();

    // The BGM the game considers current; empty when none.
    const std::string& getCurrentBgm() const { return currentBgm_; }
    bool getCurrentBgmLoop() const { return currentBgmLoop_; }
    bool isFading() const { return fading_; }
    bool isSamplePlaying() const { return samplePlaying_; }
    bool isSampleDownloading() const { return downloading_; }
    bool isVolumeRestorePending() const { return volumeRestorePending_; }

    // How a sample BGM is fetched: the URL into outputPath, then done(success)
    // later on the main thread. The job system sits above this helper, so the
    // application installs its download here at launch; with none installed
    // the request fails on the next frame and the current BGM keeps playing.
    using SampleDownloader =
        std::function<void(const std::string& url, const std::string& outputPath,
                           std::function<void(bool succeeded)> done)>;
    void setSampleDownloader(SampleDownloader downloader) {
        sampleDownloader_ = std::move(downloader);
    }

    // Back to the freshly created state, ticks scheduled again (after the
    // director's scheduler was reset, e.g. between tests).
    void reset();

    static constexpr const char* SAMPLE_FILE_NAME = "web_sample";
    static constexpr const char* SAMPLE_DOWNLOAD_TAG = "Download Sample BGM";

private:
    SoundManager();
    void tick(float dt);  // delayed volume restore
    void scheduleFade();
    // Hands the sample download to the installed downloader; its completion
    // calls downloadedServerBgm on the main thread.
    void startSampleDownload(const std::string& url, const std::string& outputPath);

    SampleDownloader sampleDownloader_;

    bool downloading_ = false;
    bool downloadCancelled_ = false;
    float fadeElapsed_ = 0.f;
    float fadeDuration_ = 0.f;
    bool releaseOnStop_ = false;
    bool fading_ = false;
    bool playAfterFade_ = false;
    std::string currentBgm_;
    bool currentBgmLoop_ = false;
    bool samplePlaying_ = false;
    bool sampleLoop_ = false;
    bool volumeRestorePending_ = false;
    float volumeRestoreCountdown_ = 0.f;
};

}  // namespace util
