// Asset groups: each adds its pictures, sheets, animations and manifest rows
// to the generator. A group is the unit of incremental regeneration and has
// one contact sheet.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gen.h"

namespace art {

struct Song {
    int id = 0;
    std::string title;
    int genreId = 0;
    std::string genre;
    bool packaged = false;
    bool tutorial = false;
    Col genreColour;  // the song list's "genre_color"; alpha 0 when it has none
};

// The song list (a JSON array of songs); false with a message when it is not one.
bool parseSongList(const std::string& json, std::vector<Song>& out, std::string& error);

struct Ctx {
    Gen& g;
    std::vector<Song> songs;
    std::map<int, std::string> genres;         // id -> English name, in id order
    std::map<std::string, std::string> texts;  // picture name -> text
    std::vector<int> instruments;
    std::map<int, std::string> instrumentNames;
    std::string text(const std::string& name, const std::string& fallback) const;
};

// The one colour of a genre, as the song list gives it to every song of the
// genre; the game's own shelves (0 samples, 100 recommended, 801 new songs,
// 888 my music) have fixed colours.
Col genreColour(const std::vector<Song>& songs, int genreId);

struct Group {
    const char* name;
    void (*run)(Ctx&);
};
const std::vector<Group>& groups();

// Ids used across groups.
extern const std::vector<int> kPadSets;      // 0 is packaged, the rest are story rewards
extern const std::vector<int> kBackgrounds;  // likewise
std::string ids(const std::vector<int>& v);  // "0,1,2"

// Frames shared between sheets.
std::vector<Pic> menuCharacterFrames();
// One pad of a set in an 80 x 80 point box, as the play screen shows it
// (side 0 C, 1 P; lit 0..1), for the pad-set thumbnails.
void drawPad(Canvas& c, int set, int side, double lit);

void groupPads(Ctx&);
void groupPadsBig(Ctx&);
void groupCharacters(Ctx&);
void groupBand(Ctx&);
void groupUi(Ctx&);
void groupSelect(Ctx&);
void groupPlay(Ctx&);
void groupResult(Ctx&);
void groupScenery(Ctx&);
void groupSongs(Ctx&);
void groupEvents(Ctx&);
void groupStrings(Ctx&);
void groupSplash(Ctx&);
// The picture of a song's icon on a 64 x 64 point tile.
void songPicture(Canvas& c, int songId);
// The genre pages, drawn with the scenery.
void genrePages(Ctx&);

}  // namespace art
