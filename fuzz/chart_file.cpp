// Compiled chart reader: any bytes give a chart or null. The music id and
// level are taken from the data itself so the fuzzer gets past the header.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/chart/GameMusicDataScore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int version, musicId, level;
    if (!game::GameMusicDataScore::readHeader(data, size, version, musicId, level)) {
        return 0;
    }
    for (bool forPlay : {true, false}) {
        auto score = game::GameMusicDataScore::loadFromBytes(data, size, musicId, level, forPlay);
        if (score &&
            score->noteCount[0] + score->noteCount[1] > static_cast<int>(score->notes.size())) {
            std::abort();
        }
        if (score && forPlay) {
            (void)score->getTime(1.5f);
            const auto again = score->serialize();
            (void)again;
        }
    }
    return 0;
}
