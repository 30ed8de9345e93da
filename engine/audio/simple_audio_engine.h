#pragma once
// Background music on one channel and short effects on many. Names are
// resolved through FileUtils. The backend is chosen by the host: SDL_mixer
// for real sound, or the virtual backend, whose music position follows the
// installed clock so tests can reason about audio time exactly.

#include <memory>
#include <string>

namespace engine {

class AudioBackend;

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Replaces the backend (the host does this once at start; tests per case).
    // The old backend is ended first; nullptr installs a silent virtual backend
    // (also the one in place before the host chooses).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }

    // --- background music
    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Starts the current music again from its beginning.
    void rewindBackgroundMusic();
    // True while music sounds: false when paused, stopped or at its end.
    bool isBackgroundMusicPlaying() const;
    float getBackgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);  // 0..1
    // Playback position of the current music in milliseconds; -1 when none.
    // Kept while paused; a music that ended reports its length.
    double getBackgroundMusicPosition() const;

    // --- effects; ids are > 0, 0 means the effect could not be played.
    // pan -1 (left) .. 1 (right); gain scales the effects volume. Pitch is
    // accepted for callers' sake but not applied by the SDL_mixer backend.
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.f,
                            float pan = 0.f, float gain = 1.f);
    void stopEffect(unsigned int id);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    float getEffectsVolume() const;
    void setEffectsVolume(float volume);  // 0..1

    void end();  // stops everything and frees the loaded data
    // Back to the state of a fresh process (tests call this between cases).
    // The silent virtual backend is put back.
    void reset() { setBackend(nullptr); }

private:
    SimpleAudioEngine();
    std::unique_ptr<AudioBackend> backend_;
};

// What a backend provides; paths are already absolute.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool preloadMusic(const std::string& path) = 0;
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void rewindMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual float getMusicVolume() const = 0;
    virtual double getMusicPositionMs() const = 0;

    virtual unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual bool preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual float getEffectsVolume() const = 0;
    virtual void end() = 0;
};

}  // namespace engine
