#pragma once
// An audio backend without a sound device, for tests and the headless host.
// Music length is read from the file (MP3 and WAV); the position follows the
// installed clock, so a test that steps a manual clock knows exactly where
// the music is. A real device's imperfections can be imitated: a start
// latency, a coarse reporting granularity and a constant offset.
// Effects have no length here: an effect counts as playing until it is
// stopped or unloaded; every start is kept in a log tests can read.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/simple_audio_engine.h"

namespace engine {

class VirtualAudioBackend final : public AudioBackend {
public:
    struct EffectPlay {
        std::string path;
        double timeMs;  // installed clock when the effect was started
        float gain;     // the caller's gain
        float volume;   // the effects volume at that moment
        bool loop;
    };

    VirtualAudioBackend() = default;

    // Playback begins this long after the play call; the position stays 0 until then.
    void setStartLatencyMs(double ms) { latencyMs_ = ms < 0 ? 0 : ms; }
    // The reported position advances only in whole steps of this size (0 = exact).
    void setGranularityMs(double ms) { granularityMs_ = ms < 0 ? 0 : ms; }
    // Added to every reported position once playback has begun.
    void setPositionOffsetMs(double ms) { offsetMs_ = ms; }

    const std::vector<EffectPlay>& effectsLog() const { return effectsLog_; }
    void clearEffectsLog() { effectsLog_.clear(); }
    // Path of the current music; empty when none.
    const std::string& currentMusic() const { return music_.path; }
    bool isMusicPaused() const { return music_.active && music_.paused; }
    bool isEffectPlaying(unsigned int id) const;
    bool isEffectPaused(unsigned int id) const;
    bool isEffectLoaded(const std::string& path) const { return loadedEffects_.count(path) > 0; }

    // Length of an audio file in milliseconds: MP3 by scanning its frames,
    // WAV from its header; nullopt when the file cannot be read as either.
    static std::optional<double> readDurationMs(const std::string& path);

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float v) override { musicVolume_ = v; }
    float getMusicVolume() const override { return musicVolume_; }
    double getMusicPositionMs() const override;

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) override;
    void stopEffect(unsigned int id) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float v) override { effectsVolume_ = v; }
    float getEffectsVolume() const override { return effectsVolume_; }
    void end() override;

private:
    struct Music {
        bool active = false;
        std::string path;
        bool loop = false;
        double durationMs = -1;  // < 0: unknown, never ends
        int64_t startMicros = 0;
        int64_t pausedMicros = 0;  // total time spent paused
        bool paused = false;
        int64_t pauseStartMicros = 0;
    };
    struct Effect {
        std::string path;
        bool loop = false;
        bool paused = false;
    };

    std::optional<double> durationFor(const std::string& path);
    // Time the music has actually been sounding, before quantisation.
    double soundingMs() const;

    Music music_;
    std::map<std::string, double> durations_;  // preloaded music
    std::map<unsigned int, Effect> effects_;
    std::set<std::string> loadedEffects_;
    std::vector<EffectPlay> effectsLog_;
    unsigned int nextEffectId_ = 1;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    double latencyMs_ = 0;
    double granularityMs_ = 0;
    double offsetMs_ = 0;
};

}  // namespace engine
