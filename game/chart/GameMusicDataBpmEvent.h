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

    float bpm;
    float beatsPerSecond;
    int length;
    float beat;
    float time;  // seconds at this point
};

}  // namespace game
