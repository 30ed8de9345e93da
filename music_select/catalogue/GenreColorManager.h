#pragma once
// The colour of each genre as the database keeps it; the manager that hands
// the colours to the screens builds on this record.

#include <cstdint>

namespace music_select {

class GenreColorManager {
public:
    struct S_GENRE {
        int id = -1;
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
    };
};

}  // namespace music_select
