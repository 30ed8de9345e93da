#pragma once

#include "game/chart/GameDefine.h"

namespace game {

// A group of starred notes: how many of them share one tick.
class GameMusicDataSpecialCount {
public:
    GameMusicDataSpecialCount(int length_, int count_)
        : count(count_), length(length_), beat(GameDefine::getBeatFromLength(length_)) {}

    int count;
    int length;
    float beat;
};

}  // namespace game
