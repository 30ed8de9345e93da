/*
 * Gives the game one shared entry point for sound and forwards each request to the installed
 * backend. On the way, file names become full paths and volumes, gain and pan are brought into
 * range, so a backend gets ready-made values. Playback state and volumes live in the backend, and
 * a change of backend therefore starts with the new one's own. The constructor and setBackend()
 * both leave a backend in place, which is why the forwarding methods use it without a check.
 */
#include "engine/audio/simple_audio_engine.h"

#include <algorithm>

#include "engine/audio/virtual_audio_backend.h"
#include "engine/platform/file_utils.h"

namespace engine {

namespace {
// An empty name is passed on as it is, without a lookup.
std::string resolve(const std::string& file) {
    if (file.empty()) {
        return file;
    }
    return FileUtils::getInstance()->fullPathForFilename(file);
}

float clampVolume(float v) {
    return std::clamp(v, 0.f, 1.f);
}
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // Created on first use. The static is a plain pointer, so no destructor runs for the engine or
    // its backend at program exit.
    static SimpleAudioEngine* instance = new SimpleAudioEngine();
    return instance;
}

// Until the host installs a backend, sound goes nowhere but positions still
// follow the clock, so code that asks about the music keeps working.
SimpleAudioEngine::SimpleAudioEngine() : backend_(std::make_unique<VirtualAudioBackend>()) {}

void SimpleAudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is told to end while it still exists; the assignment below then destroys it.
    // Effect ids it handed out mean nothing to its successor.
    if (backend_) {
        backend_->end();
    }
    backend_ = backend ? std::move(backend) : std::make_unique<VirtualAudioBackend>();
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& file) {
    // The backend's success flag is dropped here, so the caller does not learn of a failed
    // preload.
    backend_->preloadMusic(resolve(file));
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    backend_->playMusic(resolve(file), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    backend_->stopMusic(releaseData);
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    backend_->pauseMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    backend_->resumeMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    backend_->rewindMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
    return backend_->isMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() const {
    return backend_->getMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Out-of-range values are pulled in before the backend stores them: 1.5 becomes 1, and the
    // getter then returns 1.
    backend_->setMusicVolume(clampVolume(volume));
}

double SimpleAudioEngine::getBackgroundMusicPosition() const {
    return backend_->getMusicPositionMs();
}

unsigned int SimpleAudioEngine::playEffect(const std::string& file, bool loop, float pitch,
                                           float pan, float gain) {
    // Pitch goes through unchanged, while pan and gain are limited. The returned id is the
    // backend's own and is what the stop, pause and resume calls expect.
    return backend_->playEffect(resolve(file), loop, pitch, std::clamp(pan, -1.f, 1.f),
                                clampVolume(gain));
}

void SimpleAudioEngine::stopEffect(unsigned int id) {
    backend_->stopEffect(id);
}

void SimpleAudioEngine::pauseEffect(unsigned int id) {
    backend_->pauseEffect(id);
}

void SimpleAudioEngine::resumeEffect(unsigned int id) {
    backend_->resumeEffect(id);
}

void SimpleAudioEngine::pauseAllEffects() {
    backend_->pauseAllEffects();
}

void SimpleAudioEngine::resumeAllEffects() {
    backend_->resumeAllEffects();
}

void SimpleAudioEngine::stopAllEffects() {
    backend_->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const std::string& file) {
    backend_->preloadEffect(resolve(file));
}

void SimpleAudioEngine::unloadEffect(const std::string& file) {
    backend_->unloadEffect(resolve(file));
}

float SimpleAudioEngine::getEffectsVolume() const {
    return backend_->getEffectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    backend_->setEffectsVolume(clampVolume(volume));
}

void SimpleAudioEngine::end() {
    // The backend stays installed after this, so later calls still reach it; reset() is the one
    // that replaces it.
    backend_->end();
}

}  // namespace engine
