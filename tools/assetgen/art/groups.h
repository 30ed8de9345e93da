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
};

struct Ctx {
    Gen& g;
    std::vector<Song> songs;
    std::map<int, std::string> genres;         // id -> English name, in id order
    std::map<std::string, std::string> texts;  // picture name -> text
    std::vector<int> instruments;
    std::map<int, std::string> instrumentNames;
    std::string text(const std::string& name, const std::string& fallback) const;
};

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

}  // namespace art
