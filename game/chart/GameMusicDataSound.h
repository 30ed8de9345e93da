/*
 * Identifies one sound of a chart by its type together with its number; two sounds are equal only
 * when both match, so the same number may recur under another type.
 */
#pragma once

#include "game/chart/GameDefine.h"

namespace game {

// A sound a chart uses.
class GameMusicDataSound {
public:
    GameMusicDataSound(GameDefine::SOUND_TYPE soundType_, int soundNumber_)
        : soundType(soundType_), soundNumber(soundNumber_) {}

    bool isEqual(const GameMusicDataSound& o) const { return isEqual(o.soundType, o.soundNumber); }
    bool isEqual(GameDefine::SOUND_TYPE type, int number) const {
        return soundType == type && soundNumber == number;
    }

    GameDefine::SOUND_TYPE soundType;
    int soundNumber;
};

}  // namespace game
