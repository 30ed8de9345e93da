// Note notation: any text gives a note or none; the sound it yields never
// reads outside the name table.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/chart/GameMusicData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto side = game::GameDefine::PLAY_SIDE_C;
    auto sound = game::GameDefine::SOUND_TYPE_RHYTHM;
    int number = 0;
    bool special = false;
    if (game::GameMusicData::parseNote(text, side, sound, number, special)) {
        std::string name;
        game::GameDefine::getInstrumentFileName(name, 2, sound, number);
        (void)game::GameDefine::getNoteTypeString(sound);
    }
    return 0;
}
