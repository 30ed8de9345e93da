#pragma once

#include "game/chart/GameDefine.h"

namespace game {

// A tempo point.
class GameMusicDataBpmEvent {
public:
    GameMusicDataBpmEvent(float bpm_, int length_, float time_)
        : bpm(bpm_),
          beatsPerSecond(bpm_ / 60.0f),
          length(length_),
          beat(GameDefine::getBeatFromLength(length_)),
          time(time_) {}

    // Beats are turned into seconds by dividing by the tempo, so a zero,
    // negative or vanishing tempo puts every later note out of reach and the
    // game never ends; charts outside this range are refused when loaded.
    static constexpr float MIN_BPM = 1.0f;
    static constexpr float MAX_BPM = 1000.0f;
    static bool isPlayableBpm(float bpm) { return bpm >= MIN_BPM && bpm <= MAX_BPM; }

    float bpm;
    float beatsPerSecond;
    int length;
    float beat;
    float time;  // seconds at this point
};

}  // namespace game
