#pragma once
// Real sound through SDL_mixer: 44.1 kHz stereo, one music stream, effects on
// mixer channels. When no audio device can be opened the backend says so once
// in the log and carries on silently, answering like the virtual backend (the
// music position then follows the installed clock and music still ends).

#include <map>
#include <memory>
#include <string>

#include "engine/audio/simple_audio_engine.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace engine {

class VirtualAudioBackend;

class SdlMixerBackend final : public AudioBackend {
public:
    SdlMixerBackend();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    // False when no device opened and the backend plays silently.
    bool hasDevice() const { return !silent_; }

    bool preloadMusic(const std::string& path) override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float v) override;
    float getMusicVolume() const override;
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
    void setEffectsVolume(float v) override;
    float getEffectsVolume() const override;
    void end() override;

private:
    bool openDevice();
    void closeDevice();
    void freeAll();  // with a device only
    _Mix_Music* loadMusic(const std::string& path);
    Mix_Chunk* loadChunk(const std::string& path);
    int channelFor(unsigned int id) const;  // -1 when the id no longer sounds
    void freeMusic(const std::string& path);

    std::unique_ptr<VirtualAudioBackend> silent_;  // set exactly when no device opened

    std::map<std::string, _Mix_Music*> musics_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::string currentMusic_;
    bool musicLoop_ = false;
    bool musicActive_ = false;
    bool musicPaused_ = false;
    // Own position tracking on the installed clock, for decoders that cannot
    // report a position.
    int64_t musicStartMicros_ = 0;
    int64_t musicPausedMicros_ = 0;
    int64_t pauseStartMicros_ = 0;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;

    struct ChannelUse {
        unsigned int id = 0;
        float gain = 1.f;
    };
    std::map<int, ChannelUse> channels_;  // channel -> the effect last started on it
    unsigned int nextEffectId_ = 1;
};

}  // namespace engine
