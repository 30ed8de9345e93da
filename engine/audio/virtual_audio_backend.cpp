/*
 * Imitates audio playback without a device by working out from the system clock where the music
 * would be. Music is one record with a start stamp and the total of its pauses; playing, pausing
 * and rewinding just change those stamps, and queries compute the rest when asked. File lengths
 * decide when music ends or wraps. Effects are entries in a map that are added, flagged and
 * removed by request, and each start is also written to a log with its time and volumes.
 */
#include "engine/audio/virtual_audio_backend.h"

#include <cmath>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

namespace {
bool fileExists(const std::string& path) {
    return FileUtils::getInstance()->isFileExist(path);
}

int64_t systemMicros() {
    return systemClock().nowMicros();
}
}  // namespace

// Has three outcomes: nothing when the file is missing, -1 when its length cannot be read,
// otherwise milliseconds. A stored length wins before the file is looked for, so a path in
// durations_ needs no file.
std::optional<double> VirtualAudioBackend::durationFor(const std::string& path) {
    if (auto it = durations_.find(path); it != durations_.end()) {
        return it->second;
    }
    if (!fileExists(path)) {
        return std::nullopt;
    }
    auto d = readDurationMs(path);
    if (!d) {
        // Still "plays", like a device would try to; it just never ends.
        log("audio: cannot read the length of %s; its music will not end by itself", path.c_str());
        return -1.0;
    }
    return d;
}

bool VirtualAudioBackend::preloadMusic(const std::string& path) {
    auto d = durationFor(path);
    if (!d) {
        log("audio: music file not found: %s", path.c_str());
        return false;
    }
    // An unreadable length is stored as -1 as well, so later plays neither read the file nor log
    // the message again.
    durations_[path] = *d;
    return true;
}

bool VirtualAudioBackend::playMusic(const std::string& path, bool loop) {
    auto d = durationFor(path);
    if (!d) {
        log("audio: music file not found: %s", path.c_str());
        // A failed play also ends the music that was running.
        music_ = Music{};
        return false;
    }
    music_ = Music{};
    music_.active = true;
    music_.path = path;
    music_.loop = loop;
    music_.durationMs = *d;
    music_.startMicros = systemMicros();
    return true;
}

void VirtualAudioBackend::stopMusic(bool releaseData) {
    // The path is needed as the key, so the stored length goes before the record is reset.
    if (releaseData && music_.active) {
        durations_.erase(music_.path);
    }
    music_ = Music{};
}

void VirtualAudioBackend::pauseMusic() {
    if (music_.active && !music_.paused) {
        music_.paused = true;
        music_.pauseStartMicros = systemMicros();
    }
}

void VirtualAudioBackend::resumeMusic() {
    if (music_.active && music_.paused) {
        // Just the finished pause is added: paused at 2 s and resumed at 5 s adds 3 s, which
        // soundingMs() subtracts.
        music_.pausedMicros += systemMicros() - music_.pauseStartMicros;
        music_.paused = false;
    }
}

void VirtualAudioBackend::rewindMusic() {
    if (music_.active) {
        // Path, loop flag and length carry over and the stamps start anew. Music that ended is
        // still active, so it can be rewound too.
        Music again = music_;
        again.startMicros = systemMicros();
        again.pausedMicros = 0;
        again.paused = false;
        music_ = again;
    }
}

// Started at 1 s, now 3.5 s, with 0.5 s of pauses gives 2000 ms; a latency of 100 ms makes it
// 1900. The result is negative until the latency has passed, and it neither wraps nor stops at the
// length.
double VirtualAudioBackend::soundingMs() const {
    int64_t now = music_.paused ? music_.pauseStartMicros : systemMicros();
    double activeMs = static_cast<double>(now - music_.startMicros - music_.pausedMicros) / 1000.0;
    return activeMs - latencyMs_;
}

bool VirtualAudioBackend::isMusicPlaying() const {
    if (!music_.active || music_.paused) {
        return false;
    }
    // A negative length means unknown, and such music counts as playing until it is stopped or
    // paused.
    if (music_.loop || music_.durationMs < 0) {
        return true;
    }
    return soundingMs() < music_.durationMs;
}

double VirtualAudioBackend::getMusicPositionMs() const {
    if (!music_.active) {
        return -1;
    }
    double pos = soundingMs();
    if (pos <= 0) {
        return 0;
    }
    if (music_.durationMs >= 0) {
        if (music_.loop && music_.durationMs > 0) {
            // With a length of 5000 ms, 12000 ms of looped play is position 2000.
            pos = std::fmod(pos, music_.durationMs);
        } else if (pos >= music_.durationMs) {
            return music_.durationMs;  // ended: stays at its length
        }
    }
    if (granularityMs_ > 0) {
        // Rounds down to whole steps, as a coarse position report would: with steps of 50 ms, 1234
        // becomes 1200.
        pos = std::floor(pos / granularityMs_) * granularityMs_;
    }
    // Added after the rounding, so the offset shifts the steps instead of vanishing in them: 1200
    // with -20 gives 1180. The sum may leave the valid range, hence the limits below.
    pos += offsetMs_;
    if (pos < 0) {
        pos = 0;
    }
    if (music_.durationMs >= 0 && pos > music_.durationMs) {
        pos = music_.durationMs;
    }
    return pos;
}

unsigned int VirtualAudioBackend::playEffect(const std::string& path, bool loop, float /*pitch*/,
                                             float /*pan*/, float gain) {
    if (!fileExists(path)) {
        log("audio: effect file not found: %s", path.c_str());
        return 0;
    }
    loadedEffects_.insert(path);
    unsigned int id = nextEffectId_++;
    if (nextEffectId_ == 0) {
        nextEffectId_ = 1;
    }
    // No length is kept for an effect, so even one that does not loop counts as playing until it
    // is stopped, unloaded or cleared by end().
    effects_[id] = Effect{path, loop, false};
    // The entry keeps gain and effects volume apart, with the volume as it was at the start; later
    // volume changes do not alter it.
    effectsLog_.push_back(
        EffectPlay{path, static_cast<double>(systemMicros()) / 1000.0, gain, effectsVolume_, loop});
    return id;
}

bool VirtualAudioBackend::isEffectPlaying(unsigned int id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && !it->second.paused;
}

bool VirtualAudioBackend::isEffectPaused(unsigned int id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && it->second.paused;
}

void VirtualAudioBackend::stopEffect(unsigned int id) {
    effects_.erase(id);
}

void VirtualAudioBackend::pauseEffect(unsigned int id) {
    if (auto it = effects_.find(id); it != effects_.end()) {
        it->second.paused = true;
    }
}

void VirtualAudioBackend::resumeEffect(unsigned int id) {
    if (auto it = effects_.find(id); it != effects_.end()) {
        it->second.paused = false;
    }
}

void VirtualAudioBackend::pauseAllEffects() {
    for (auto& [id, e] : effects_) {
        e.paused = true;
    }
}

void VirtualAudioBackend::resumeAllEffects() {
    for (auto& [id, e] : effects_) {
        e.paused = false;
    }
}

void VirtualAudioBackend::stopAllEffects() {
    effects_.clear();
}

bool VirtualAudioBackend::preloadEffect(const std::string& path) {
    if (!fileExists(path)) {
        log("audio: effect file not found: %s", path.c_str());
        return false;
    }
    loadedEffects_.insert(path);
    return true;
}

void VirtualAudioBackend::unloadEffect(const std::string& path) {
    for (auto it = effects_.begin(); it != effects_.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase() returns.
        it = it->second.path == path ? effects_.erase(it) : std::next(it);
    }
    loadedEffects_.erase(path);
}

// The effects log, the volumes and the id counter are left as they are, so the log can still be
// read afterwards and new ids do not repeat recent ones.
void VirtualAudioBackend::end() {
    music_ = Music{};
    durations_.clear();
    effects_.clear();
    loadedEffects_.clear();
}

}  // namespace engine
