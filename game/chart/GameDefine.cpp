/*
 * Builds sample and music file names from numbers, converts between chart lengths and beats, and
 * packs two results into one decimal number. Nothing here keeps state; the constant name table is
 * read by two methods, and both check the index first.
 */
#include "game/chart/GameDefine.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace game {

const char* const GameDefine::NOTE_TYPE_STRING[SOUND_TYPE_NUM] = {
    "Instrument", "C",  "C+", "D-", "D",  "D+", "E-", "E",  "F",
    "F+",         "G-", "G",  "G+", "A-", "A",  "A+", "B-", "B",
};

namespace {
std::string format(const char* fmt, int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}
}  // namespace

bool GameDefine::getBGMFileName(std::string& out, int musicId) {
    out = format("%d.mp3", musicId);
    return true;
}

bool GameDefine::getInstrumentFileName(std::string& out, int instrumentId, int soundType,
                                       int number) {
    if (soundType == SOUND_TYPE_RHYTHM) {
        out = format("R%d.mp3", number);
        return true;
    }
    // Starts at 1 because sound 0 has returned above. Instrument 2, sound 3 and number 4 give
    // "I2_D-4.mp3".
    if (soundType < 1 || soundType >= SOUND_TYPE_NUM) {
        out.clear();
        return false;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "I%d_%s%d.mp3", instrumentId, NOTE_TYPE_STRING[soundType],
                  number);
    out = buf;
    return true;
}

const char* GameDefine::getNoteTypeString(int soundType) {
    if (soundType < 0 || soundType >= SOUND_TYPE_NUM) {
        return "";
    }
    return NOTE_TYPE_STRING[soundType];
}

float GameDefine::getBeatFromLength(int length) {
    // The factor is 1/480, the inverse of LENGTH_PER_BEAT: length 960 gives 2 beats.
    return static_cast<float>(length) * 0.0020833334f;
}

int GameDefine::getLengthFromBeat(float beat) {
    return truncToInt(beat * static_cast<float>(LENGTH_PER_BEAT));
}

int GameDefine::getGameResultValue(int tapResult, int playResult) {
    return tapResult * 10 + playResult;
}

void GameDefine::getGameResultTypeFromServerValue(int value, int& tapResult, int& playResult) {
    tapResult = value / 10;
    // From 20 up the tap result is reported as 1 while the last digit stays the play result: 34
    // gives 1 and 4.
    if (value > 19) {
        tapResult = 1;
    }
    playResult = value - 10 * (value / 10);
}

int GameDefine::truncToInt(double v) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT_MAX;
    }
    if (v <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

}  // namespace game
