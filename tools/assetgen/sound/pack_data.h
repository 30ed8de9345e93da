// The packaged data documents: the song list, the application
// configuration and the background configurations.
#pragma once

#include <string>
#include <vector>

namespace pack {

struct SongInfo {
    int id = -1;
    std::string title;
    int genreId = -1;
    std::string genre;
    double bpm = 0;
    bool packaged = false;
    bool tutorial = false;
    int genreColour[3] = {-1, -1, -1};  // "genre_color" of the song list, if given
};

struct GenreInfo {
    int id;
    std::string name;
    int sort;
    int r, g, b;
};

// Directory names of the three resolution classes, class 0 first.
extern const char* const RESOLUTION_DIRS[3];
constexpr int CONTENT_VERSION = 1;
constexpr int BGM_PACK_VERSION = 1;
constexpr int PANEL_PACK_VERSION = 1;
// Pad sets that come with the initial pad pack.
extern const std::vector<int> PANEL_PACK_SETS;
extern const std::vector<int> INSTRUMENT_IDS;

bool loadSongList(const std::string& path, std::vector<SongInfo>& songs, std::string& error);
// Genres in order of first appearance in the song list, with their colours.
std::vector<GenreInfo> genresOf(const std::vector<SongInfo>& songs);

std::string buildMusicsJson(const std::vector<SongInfo>& songs, const std::string& baseUrl);
std::string buildConfigsJson(const std::vector<SongInfo>& songs, const std::string& baseUrl);
std::string buildBackgroundConfig(int backgroundId);
int characterOfBackground(int backgroundId);

}  // namespace pack
