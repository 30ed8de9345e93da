#pragma once
// The song list: one JSON document naming every song, genre (with its shelf)
// and instrument of the catalogue. The parser turns it into three lists of
// records that it owns; a document that is wrong anywhere yields no records
// at all, so a bad list never replaces part of a good catalogue.

#include <picojson.h>

#include <string>
#include <string_view>
#include <vector>

#include "music_select/catalogue/InstrumentModel.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/catalogue/ShopMusic.h"

namespace music_select {

class ParseMusicListJson {
public:
    // Deeper than any song list nests, far below what the stack holds.
    static constexpr size_t MAX_DEPTH = 32;

    // The archive keys follow the device's resolution class.
    ParseMusicListJson();
    // A given resolution class (0 largest artwork .. 2 smallest); any other
    // value makes every parse fail.
    explicit ParseMusicListJson(int resolutionClass);
    virtual ~ParseMusicListJson();
    ParseMusicListJson(const ParseMusicListJson&) = delete;
    ParseMusicListJson& operator=(const ParseMusicListJson&) = delete;

    // A whole parsed document, appended to the (empty) lists. False, with
    // the lists emptied and the reason in getError(), when anything is wrong.
    bool parseJson(const picojson::value& root);
    // The document's text: also refuses invalid UTF-8, nesting deeper than
    // MAX_DEPTH and anything but white space after the document. Never throws.
    bool parseText(std::string_view text);
    void clearData();
    const std::string& getError() const { return error_; }
    int getResolutionClass() const { return resolutionClass_; }

    // Songs in document order, genres in ascending sort order (equal keys in
    // document order), instruments in document order.
    std::vector<ShopMusic::S_MUSIC_DATA*> musics;
    std::vector<ShopGenre::S_GENRE_DATA*> genres;
    std::vector<InstrumentModel::S_INSTRUMENT_DATA*> instruments;

private:
    bool parseMusics(const picojson::value& list);
    bool parseGenres(const picojson::value& list);
    bool parseShelves(const picojson::value& shelf);
    bool parseInstruments(const picojson::value& list);
    bool fail(std::string reason);

    int resolutionClass_;
    std::string error_;
};

// The display genre of a song's comma-separated genre list: the first id
// that is not the my-music shelf, -1 when there is none. False when a piece
// holds a number outside the 32-bit range.
bool displayGenreOf(const std::string& list, int& genre);

}  // namespace music_select
