/*
 * Derives the music time from the wall clock and steers it towards the position the accompaniment
 * reports. start places the clock base so that time begins below zero for the count-in; update
 * takes pauses and the learned latency off the raw time, loops the count-in while holding, and
 * starts the music once when its time has come. The sound manager is reached only through
 * GameSceneBgm.
 */
#include "game/play/GameMusicClock.h"

#include <algorithm>
#include <cmath>

#include "util/SoundManager.h"

namespace game {

namespace {
// Guards the loops below against a tempo of zero or less.
float saneBeat(float secondsPerBeat) {
    return secondsPerBeat > 0.001f ? secondsPerBeat : 0.5f;
}

template <typename T>
T withinLimit(T value, T limit) {
    return std::isfinite(value) && std::fabs(value) <= limit ? value : T(0);
}
}  // namespace

float GameMusicClock::countInLength(float secondsPerBeat) {
    const float s = saneBeat(secondsPerBeat);
    float p = 3.f * s;
    // The bound is the sum of two beats and 1.5 s: beats of 0.5 s need 2.5, so 1.5 grows to 2.5.
    while (p < 2.f * s + 1.5f) {
        p += s;
    }
    return p;
}

float GameMusicClock::holdLength(float secondsPerBeat) {
    const float s = saneBeat(secondsPerBeat);
    float p = 0.f;
    while (p < 2.f * s + 1.5f) {
        p += s;
    }
    return p;
}

float GameMusicClock::limitStep(float step) {
    return std::clamp(step, -DRIFT_STEP_LIMIT, DRIFT_STEP_LIMIT);
}

float GameMusicClock::start(const Settings& settings, double now) {
    secondsPerBeat_ = saneBeat(settings.secondsPerBeat);
    globalStartOffset_ =
        static_cast<float>(-withinLimit(settings.globalStartTime, START_TIME_LIMIT));
    chartOffset_ = -settings.chartStartSeconds;
    bgmStartThreshold_ = chartOffset_;
    bgmOffset_ = chartOffset_;
    startSetting_ = std::clamp(settings.startSetting, -START_SETTING_LIMIT, START_SETTING_LIMIT);
    lastBgmPosition_ = -1000.f;
    maxDrift_ = -1000.f;
    minDrift_ = 1000.f;
    bgmSamples_ = 0;
    pauseStart_ = 0;
    pausedTotal_ = 0;
    rawTime_ = 0;
    latency_ = withinLimit(settings.latency, LATENCY_LIMIT);
    bgmStarted_ = bgmPlaying_ = false;

    const float t0 = -countInLength(secondsPerBeat_) - latency_;
    // Makes the raw time at this `now` equal t0 + bgmOffset_: with 0.5 s beats, latency 0.1 and no
    // offset it is -2.6.
    clockBase_ = now - static_cast<double>(t0) - static_cast<double>(bgmOffset_);
    return t0;
}

float GameMusicClock::update(double now, const Frame& frame, GameSceneAccompaniment& bgm,
                             bool* beat) {
    if (frame.paused) {
        return frame.previousTime;
    }
    rawTime_ = static_cast<float>(now - clockBase_) - pausedTotal_;
    float t = 0.f;
    if (frame.holding) {
        const float p = holdLength(secondsPerBeat_);
        t = rawTime_ - latency_;
        // Moving the base by p takes the time back by whole beats, from -2.4 to -4.9 with p 2.5,
        // so the beat phase survives. A long frame may need several rounds.
        while (t > -p) {
            clockBase_ += static_cast<double>(p);
            if (beat) {
                *beat = true;
            }
            t -= p;
        }
    } else if (!frame.playing) {
        t = rawTime_ - latency_;
    } else {
        if (bgmStarted_ && bgm.isPlaying()) {
            const float pos = bgm.positionSeconds();
            if (pos > 0.f && pos != lastBgmPosition_) {
                lastBgmPosition_ = pos;
                ++bgmSamples_;
                const float bgmTime = bgmOffset_ + (pos + globalStartOffset_ +
                                                    GAME_START_TIME_SETTING_RATIO *
                                                        static_cast<float>(startSetting_));
                const float drift = rawTime_ - bgmTime;
                maxDrift_ = std::max(maxDrift_, drift);
                minDrift_ = std::min(minDrift_, drift);
                // Follows the smallest drift seen, as a position reported late only makes the
                // drift larger. A gap of 0.3 moves the latency by 0.015; a gap of 1 would give
                // 0.05 and is cut to 0.02.
                latency_ += limitStep((minDrift_ - latency_) * DRIFT_GAIN);
            }
        }
        t = rawTime_ - latency_;
        const float m = frame.previousTime;
        if (t < m) {
            t = m + (t - m) * BACKWARD_RATIO;
        }
        if (!bgmStarted_ && rawTime_ - bgmOffset_ >= bgmStartThreshold_) {
            bgmStarted_ = bgmPlaying_ = true;
            bgm.start();
        }
    }
    return t;
}

void GameMusicClock::shiftSetting(int steps) {
    startSetting_ += steps;
    const float shift = -GAME_START_TIME_SETTING_RATIO * static_cast<float>(steps);
    // Later samples include the new setting and come out shifted by the same amount, so the stored
    // extremes must move along: one step up lowers all three by 0.02.
    latency_ += shift;
    minDrift_ += shift;
    maxDrift_ += shift;
}

}  // namespace game

namespace game {

GameSceneBgm::GameSceneBgm(std::string file) : file_(std::move(file)) {}

bool GameSceneBgm::isPlaying() const {
    return util::SoundManager::getInstance()->isPlayingBgm();
}

float GameSceneBgm::positionSeconds() const {
    return util::SoundManager::getInstance()->getBgmCurrentPosition();
}

void GameSceneBgm::start() {
    util::SoundManager::getInstance()->playBgm(file_, false, 0.f, 0.1f);
}

}  // namespace game
