#include "engine/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"

namespace engine {

namespace {
constexpr int FREQUENCY = 44100;
constexpr int CHANNELS = 2;
constexpr int CHUNK_SIZE = 1024;
constexpr int EFFECT_CHANNELS = 32;

// SDL_mixer volumes are integers from 0 to MIX_MAX_VOLUME (128), so 0.5 becomes 64. Clamping here
// lets callers pass products such as volume times gain unchecked.
int toMixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}

int64_t nowMicros() {
    return systemClock().nowMicros();
}
}  // namespace

SdlMixerBackend::SdlMixerBackend() {
    if (!openDevice()) {
        silent_ = std::make_unique<VirtualAudioBackend>();
    }
}

SdlMixerBackend::~SdlMixerBackend() {
    closeDevice();
}

bool SdlMixerBackend::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no sound device (%s); playing silently", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, CHANNELS, CHUNK_SIZE) != 0) {
        log("audio: no sound device (%s); playing silently", Mix_GetError());
        // Undoes the two steps above, so a failed open leaves no audio subsystem held.
        // closeDevice() relies on this and does nothing in silent mode.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(EFFECT_CHANNELS);
    return true;
}

// Playback is halted first because the mixer must not read data that is being freed. The id
// counter is not reset, so an id handed out earlier does not soon name a new effect.
void SdlMixerBackend::freeAll() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, m] : musics_) {
        Mix_FreeMusic(m);
    }
    musics_.clear();
    for (auto& [path, c] : chunks_) {
        Mix_FreeChunk(c);
    }
    chunks_.clear();
    channels_.clear();
    musicActive_ = false;
    musicPaused_ = false;
    currentMusic_.clear();
}

void SdlMixerBackend::closeDevice() {
    if (silent_) {
        return;
    }
    // The cached data is freed while the mixer is still open; closing comes after it.
    freeAll();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- music

Mix_Music* SdlMixerBackend::loadMusic(const std::string& path) {
    // A path is decoded or opened once and then shared. Failures are not stored, so a later call
    // tries the file again.
    if (auto it = musics_.find(path); it != musics_.end()) {
        return it->second;
    }
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) {
        log("audio: cannot load music %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    musics_[path] = m;
    return m;
}

void SdlMixerBackend::freeMusic(const std::string& path) {
    if (auto it = musics_.find(path); it != musics_.end()) {
        Mix_FreeMusic(it->second);
        musics_.erase(it);
    }
}

bool SdlMixerBackend::preloadMusic(const std::string& path) {
    if (silent_) {
        return silent_->preloadMusic(path);
    }
    return loadMusic(path) != nullptr;
}

bool SdlMixerBackend::playMusic(const std::string& path, bool loop) {
    if (silent_) {
        return silent_->playMusic(path, loop);
    }
    // The old music stops before the new file is loaded, so a failed load leaves silence and an
    // inactive state instead of the previous track.
    Mix_HaltMusic();
    musicActive_ = false;
    Mix_Music* m = loadMusic(path);
    if (!m) {
        return false;
    }
    Mix_VolumeMusic(toMixVolume(musicVolume_));
    // SDL_mixer takes -1 as repeat without end and 0 as play once.
    if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) {
        log("audio: cannot play music %s (%s)", path.c_str(), Mix_GetError());
        return false;
    }
    Mix_ResumeMusic();  // a pause of the previous music must not hold the new one
    currentMusic_ = path;
    musicLoop_ = loop;
    musicActive_ = true;
    musicPaused_ = false;
    // These stamps start the clock-based position afresh; without clearing the paused total,
    // pauses of the previous music would be subtracted from this one.
    musicStartMicros_ = nowMicros();
    musicPausedMicros_ = 0;
    return true;
}

void SdlMixerBackend::stopMusic(bool releaseData) {
    if (silent_) {
        silent_->stopMusic(releaseData);
        return;
    }
    Mix_HaltMusic();
    // The halt above must come before the free, and the path is cleared after it because it is the
    // key to the cached data. Without releaseData the music stays cached for the next play.
    if (releaseData && !currentMusic_.empty()) {
        freeMusic(currentMusic_);
    }
    musicActive_ = false;
    musicPaused_ = false;
    currentMusic_.clear();
}

void SdlMixerBackend::pauseMusic() {
    if (silent_) {
        silent_->pauseMusic();
        return;
    }
    // A second pause is ignored; it would otherwise move pauseStartMicros_ forward and count the
    // time already spent paused as played.
    if (musicActive_ && !musicPaused_) {
        Mix_PauseMusic();
        musicPaused_ = true;
        pauseStartMicros_ = nowMicros();
    }
}

void SdlMixerBackend::resumeMusic() {
    if (silent_) {
        silent_->resumeMusic();
        return;
    }
    if (musicActive_ && musicPaused_) {
        Mix_ResumeMusic();
        musicPaused_ = false;
        // Paused time is summed over all pauses: pausing at 5 s and resuming at 8 s adds 3 s,
        // which the position later subtracts.
        musicPausedMicros_ += nowMicros() - pauseStartMicros_;
    }
}

void SdlMixerBackend::rewindMusic() {
    if (silent_) {
        silent_->rewindMusic();
        return;
    }
    if (!currentMusic_.empty()) {
        // The path outlives a natural end, so finished music can be rewound too, and paused music
        // comes back playing. The copy keeps playMusic() from receiving a reference to the member
        // it assigns.
        std::string path = currentMusic_;
        playMusic(path, musicLoop_);
    }
}

bool SdlMixerBackend::isMusicPlaying() const {
    if (silent_) {
        return silent_->isMusicPlaying();
    }
    // The mixer still reports paused music as playing, hence the own flag. A natural end leaves
    // musicActive_ set, and Mix_PlayingMusic() is what reveals it.
    return musicActive_ && !musicPaused_ && Mix_PlayingMusic() != 0;
}

void SdlMixerBackend::setMusicVolume(float v) {
    if (silent_) {
        silent_->setMusicVolume(v);
        return;
    }
    // The value is stored as given and clamped just for the mixer, so the getter returns what was
    // set.
    musicVolume_ = v;
    Mix_VolumeMusic(toMixVolume(v));
}

float SdlMixerBackend::getMusicVolume() const {
    return silent_ ? silent_->getMusicVolume() : musicVolume_;
}

// Tries three sources in turn: the length for music that ended by itself, the decoder's own
// position, and finally the clock stamps. -1 is kept for no active music.
double SdlMixerBackend::getMusicPositionMs() const {
    if (silent_) {
        return silent_->getMusicPositionMs();
    }
    if (!musicActive_) {
        return -1;
    }
    auto it = musics_.find(currentMusic_);
    Mix_Music* m = it == musics_.end() ? nullptr : it->second;
    // SDL_mixer reports an unknown duration as a negative number, which stays negative after
    // scaling; the checks for > 0 below then skip it.
    double durationMs = m ? Mix_MusicDuration(m) * 1000.0 : -1;
    if (!musicLoop_ && Mix_PlayingMusic() == 0) {
        // Ended by itself: report its length, like the virtual backend.
        if (durationMs > 0) {
            return durationMs;
        }
    } else if (m) {
        double decoderSeconds = Mix_GetMusicPosition(m);
        if (decoderSeconds >= 0) {
            return decoderSeconds * 1000.0;
        }
    }
    // While paused, time stands still at the start of the pause. Started at 10 s, now 25 s, with 3
    // s of pauses gives 12000 ms; with a length of 5000 ms that is 2000 when looping and 5000 when
    // not.
    int64_t now = musicPaused_ ? pauseStartMicros_ : nowMicros();
    double ms = static_cast<double>(now - musicStartMicros_ - musicPausedMicros_) / 1000.0;
    if (durationMs > 0) {
        ms = musicLoop_ ? std::fmod(ms, durationMs) : std::min(ms, durationMs);
    }
    return std::max(ms, 0.0);
}

// --- effects

Mix_Chunk* SdlMixerBackend::loadChunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) {
        return it->second;
    }
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        log("audio: cannot load effect %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks_[path] = c;
    return c;
}

// Entries stay in the map after their sound ends, so a matching id is not enough and the mixer is
// asked as well. A paused channel still counts as playing there, which lets resumeEffect() find
// it.
int SdlMixerBackend::channelFor(unsigned int id) const {
    for (const auto& [channel, use] : channels_) {
        if (use.id == id) {
            return Mix_Playing(channel) ? channel : -1;
        }
    }
    return -1;
}

unsigned int SdlMixerBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                         float gain) {
    if (silent_) {
        return silent_->playEffect(path, loop, pitch, pan, gain);
    }
    Mix_Chunk* c = loadChunk(path);
    if (!c) {
        return 0;
    }
    // Channel -1 asks for the first free one.
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        return 0;  // every channel busy: the effect is dropped
    }
    Mix_Volume(channel, toMixVolume(effectsVolume_ * gain));
    // Equal-power panning; SDL_mixer's own default is centred.
    float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.25f * 3.14159265f;
    // Pan -1..1 maps to an angle of 0..90 degrees: -1 gives 255 left and 0 right, 0 gives 180 on
    // both sides, 1 gives 0 and 255. The squares of both sides add up to the same power
    // throughout.
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(std::cos(angle) * 255)),
                   static_cast<Uint8>(std::lround(std::sin(angle) * 255)));
    unsigned int id = nextEffectId_++;
    // The counter can wrap round, and 0 is reserved for failure, so it is skipped.
    if (nextEffectId_ == 0) {
        nextEffectId_ = 1;
    }
    // Replaces the entry of the effect that used this channel before; from here on its id finds no
    // channel.
    channels_[channel] = ChannelUse{id, gain};
    return id;
}

void SdlMixerBackend::stopEffect(unsigned int id) {
    if (silent_) {
        silent_->stopEffect(id);
        return;
    }
    if (int ch = channelFor(id); ch >= 0) {
        Mix_HaltChannel(ch);
    }
}

void SdlMixerBackend::pauseEffect(unsigned int id) {
    if (silent_) {
        silent_->pauseEffect(id);
        return;
    }
    if (int ch = channelFor(id); ch >= 0) {
        Mix_Pause(ch);
    }
}

void SdlMixerBackend::resumeEffect(unsigned int id) {
    if (silent_) {
        silent_->resumeEffect(id);
        return;
    }
    if (int ch = channelFor(id); ch >= 0) {
        Mix_Resume(ch);
    }
}

void SdlMixerBackend::pauseAllEffects() {
    if (silent_) {
        silent_->pauseAllEffects();
        return;
    }
    // Channel -1 means every effect channel; music is not one of them and plays on.
    Mix_Pause(-1);
}

void SdlMixerBackend::resumeAllEffects() {
    if (silent_) {
        silent_->resumeAllEffects();
        return;
    }
    Mix_Resume(-1);
}

void SdlMixerBackend::stopAllEffects() {
    if (silent_) {
        silent_->stopAllEffects();
        return;
    }
    Mix_HaltChannel(-1);
}

bool SdlMixerBackend::preloadEffect(const std::string& path) {
    if (silent_) {
        return silent_->preloadEffect(path);
    }
    return loadChunk(path) != nullptr;
}

void SdlMixerBackend::unloadEffect(const std::string& path) {
    if (silent_) {
        silent_->unloadEffect(path);
        return;
    }
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        return;
    }
    // A chunk must not be freed while a channel still mixes it.
    for (int ch = 0; ch < EFFECT_CHANNELS; ++ch) {
        // Mix_GetChunk() reports the chunk last used on a channel, even one that has finished, so
        // an idle channel may be halted too, which has no effect.
        if (Mix_GetChunk(ch) == it->second) {
            Mix_HaltChannel(ch);
        }
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

void SdlMixerBackend::setEffectsVolume(float v) {
    if (silent_) {
        silent_->setEffectsVolume(v);
        return;
    }
    effectsVolume_ = v;
    // Each sounding effect keeps its own gain: volume 0.5 with gain 0.5 sets 32 of 128. Entries
    // whose sound ended are passed over.
    for (const auto& [channel, use] : channels_) {
        if (Mix_Playing(channel)) {
            Mix_Volume(channel, toMixVolume(v * use.gain));
        }
    }
}

float SdlMixerBackend::getEffectsVolume() const {
    return silent_ ? silent_->getEffectsVolume() : effectsVolume_;
}

void SdlMixerBackend::end() {
    if (silent_) {
        silent_->end();
        return;
    }
    freeAll();  // the device stays open for whatever plays next
}

}  // namespace engine
