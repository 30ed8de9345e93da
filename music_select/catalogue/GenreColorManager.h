#pragma once
// The colour of each genre, for song windows and headers. Kept in the music
// database; the application configuration brings new colours at start. A
// genre without a colour has none: the view keeps its own default.
// Main thread only.

#include <cstdint>
#include <map>

namespace music_select {

class GenreColorManager {
public:
    struct S_GENRE {
        int id = -1;
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
    };

    // Created with the colours the database holds.
    static GenreColorManager* getInstance();
    // Forgets the process-wide manager (tests call this between cases).
    static void reset();

    ~GenreColorManager();
    GenreColorManager(const GenreColorManager&) = delete;
    GenreColorManager& operator=(const GenreColorManager&) = delete;

    // Null when the genre has no colour.
    const S_GENRE* getGenre(int id) const;
    // Updates the genre's colour or adds it (in memory until saveToDB).
    void setGenre(int id, uint8_t r, uint8_t g, uint8_t b);
    bool loadFromDB();
    bool saveToDB();

private:
    GenreColorManager() = default;
    std::map<int, S_GENRE*> colors_;  // owned
};

}  // namespace music_select
