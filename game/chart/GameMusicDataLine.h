/*
 * A plain record whose beat is worked out from length once, in the constructor, and does not
 * follow later changes to length.
 */
#pragma once

#include "game/chart/GameDefine.h"

namespace game {

// A phrase boundary.
class GameMusicDataLine {
public:
    GameMusicDataLine(int length_, float time_, int pitch_)
        : length(length_),
          beat(GameDefine::getBeatFromLength(length_)),
          pitch(pitch_),
          time(time_) {}

    int length;
    float beat;
    int pitch;
    float time;
};

}  // namespace game
