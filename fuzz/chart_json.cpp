// Chart JSON reader: any bytes must give a chart or null, never a crash, an
// escaping exception or a stack overflow. Accepted charts are compiled and
// read back, as the installation and the game do.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/chart/GameMusicData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    auto song = game::GameMusicData::loadMusicDataFromJsonText(17, text, &reason);
    if (!song) {
        if (reason.empty()) {
            std::abort();  // every refusal has a reason
        }
        return 0;
    }
    for (const auto& [level, score] : song->scores) {
        const auto bytes = score->serialize();
        auto loaded =
            game::GameMusicDataScore::loadFromBytes(bytes.data(), bytes.size(), 17, level);
        if (!loaded || loaded->notes.size() > score->notes.size() ||
            loaded->useSounds.size() != score->useSounds.size()) {
            std::abort();
        }
        for (const auto& n : loaded->notes) {
            std::string name;
            game::GameDefine::getInstrumentFileName(name, 1, n->soundType, n->soundNumber);
        }
    }
    return 0;
}
