#pragma once

#include "game/chart/GameDefine.h"

namespace game {

// One note of a chart.
class GameMusicDataNote {
public:
    GameMusicDataNote(int length_, float time_, int pitch_, GameDefine::PLAY_SIDE side_, int place_,
                      GameDefine::SOUND_TYPE soundType_, int soundNumber_, bool special_)
        : length(length_),
          beat(GameDefine::getBeatFromLength(length_)),
          time(time_),
          pitch(pitch_),
          side(side_),
          place(place_),
          soundType(soundType_),
          soundNumber(soundNumber_),
          special(special_) {}

    int length;  // ticks
    float beat;
    float time;  // seconds
    int pitch;
    GameDefine::PLAY_SIDE side;
    int place;  // master place when parsed, level place once loaded for play
    GameDefine::SOUND_TYPE soundType;
    int soundNumber;  // octave for pitched sounds, sample number for rhythm sounds
    bool special;
};

}  // namespace game
