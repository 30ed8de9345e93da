/*
 * Reads the song list and builds the JSON documents that describe the content. loadSongList checks
 * every entry and fills SongInfo records; the builders work from those records and return text
 * without touching any file. Genres have no list of their own: genresOf derives them from the
 * songs, and both the catalogue and the configuration call it, so their genre ids agree when they
 * are given the same songs.
 */
#include "pack_data.h"

#include <picojson.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/platform/json.h"

namespace pack {

// The index is the resolution class, and the key tables below use the same order. Reordering one
// alone would publish archives under the wrong key.
const char* const RESOLUTION_DIRS[3] = {"iPadRetina", "iPhoneRetina", "iPhone"};
const std::vector<int> PANEL_PACK_SETS = {1, 2};
const std::vector<int> INSTRUMENT_IDS = {1, 2, 3, 4, 5};

namespace {

// Song-list keys of the archives per resolution class.
const char* const SONG_ZIP_KEYS[3] = {"zip@2x~ipad", "zip@2x", "zip"};
// Entry c names the archive in RESOLUTION_DIRS[c], so "resource_img@2x" points into iPhoneRetina.
const char* const IMAGE_KEYS[3] = {"resource_img@2x~ipad", "resource_img@2x", "resource_img"};
const char* const INSTRUMENT_KEYS[3] = {"resource_zip@2x~ipad", "resource_zip@2x", "resource_zip"};

// Bright, distinct colours so shelves are told apart at a glance.
const int PALETTE[][3] = {{255, 140, 60}, {90, 150, 255},  {80, 200, 120},
                          {230, 80, 110}, {170, 110, 230}, {250, 200, 40}};

// Ints are widened to double on the way in, the number type picojson stores.
picojson::value num(double v) {
    return picojson::value(v);
}
picojson::value str(const std::string& s) {
    return picojson::value(s);
}

}  // namespace

// Appends to `songs` without clearing it. When it returns false, the entries before the bad one
// have already been added, so the caller should use the list only on true.
bool loadSongList(const std::string& path, std::vector<SongInfo>& songs, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    picojson::value root;
    std::string err;
    if (!engine::parseJson(ss.str(), root, err) || !root.is<picojson::array>()) {
        error = path + ": not a JSON array " + err;
        return false;
    }
    std::set<int> ids;
    for (const auto& v : root.get<picojson::array>()) {
        if (!v.is<picojson::object>()) {
            error = path + ": an entry is not an object";
            return false;
        }
        const auto& o = v.get<picojson::object>();
        // The value of `tag` is ignored, only its type counts: 0.0 asks for a number,
        // std::string() for text, true for a boolean. A missing key and a wrong type both give
        // false, which is why the o.at calls further down can rely on the fields.
        auto has = [&](const char* k, auto tag) {
            auto it = o.find(k);
            return it != o.end() && it->second.template is<decltype(tag)>();
        };
        if (!has("id", 0.0) || !has("title", std::string()) || !has("genre_id", 0.0) ||
            !has("genre", std::string()) || !has("bpm", 0.0) || !has("packaged", true) ||
            !has("tutorial", true)) {
            error = path + ": an entry lacks a field";
            return false;
        }
        SongInfo s;
        // JSON numbers arrive as doubles and the cast drops any fraction, so 7.9 becomes 7. The
        // duplicate check below sees the value after this cast.
        s.id = int(o.at("id").get<double>());
        s.title = o.at("title").get<std::string>();
        s.genreId = int(o.at("genre_id").get<double>());
        s.genre = o.at("genre").get<std::string>();
        s.bpm = o.at("bpm").get<double>();
        s.packaged = o.at("packaged").get<bool>();
        auto colour = o.find("genre_color");
        // The colour is optional. Without it the record keeps its -1 values, which genresOf takes
        // as "none given"; a colour that is present but malformed fails the whole load.
        if (colour != o.end()) {
            const auto* rgb = colour->second.is<picojson::array>()
                                  ? &colour->second.get<picojson::array>()
                                  : nullptr;
            if (!rgb || rgb->size() != 3 || !(*rgb)[0].is<double>() || !(*rgb)[1].is<double>() ||
                !(*rgb)[2].is<double>()) {
                error =
                    path + ": genre_color of song " + std::to_string(s.id) + " is not [r, g, b]";
                return false;
            }
            for (int k = 0; k < 3; ++k) {
                s.genreColour[k] = int((*rgb)[k].get<double>());
            }
        }
        s.tutorial = o.at("tutorial").get<bool>();
        // Ids become part of the archive names, so two songs with one id would share the same
        // files.
        if (!ids.insert(s.id).second) {
            error = path + ": song id " + std::to_string(s.id) + " twice";
            return false;
        }
        songs.push_back(s);
    }
    return true;
}

// The first song of a genre decides its name and colour; what later songs of that genre say about
// either is ignored.
std::vector<GenreInfo> genresOf(const std::vector<SongInfo>& songs) {
    std::vector<GenreInfo> out;
    for (const auto& s : songs) {
        bool known = false;
        for (const auto& g : out) {
            known = known || g.id == s.genreId;
        }
        if (!known) {
            // The song list's colour, which the art uses too; a palette
            // colour for lists that give none.
            const int* c = s.genreColour[0] >= 0 ? s.genreColour : PALETTE[out.size() % 6];
            // The size is read before the new entry is added, so the first genre sorts at 10 and
            // the second at 20. A second genre without a colour likewise takes PALETTE[1], and a
            // seventh starts over at PALETTE[0].
            out.push_back({s.genreId, s.genre, int(out.size() + 1) * 10, c[0], c[1], c[2]});
        }
    }
    return out;
}

// Paths are glued straight onto `base`, so it must bring its own trailing slash. Song 7 gets its
// sample at `base` followed by musics/7_sample.mp3.
std::string buildMusicsJson(const std::vector<SongInfo>& songs, const std::string& base) {
    picojson::object root;
    picojson::array musics;
    for (const auto& s : songs) {
        picojson::object m;
        std::string id = std::to_string(s.id);
        m["id"] = num(s.id);
        m["name"] = str(s.title);
        m["sample"] = str(base + "musics/" + id + "_sample.mp3");
        m["scores"] = str(base + "musics/music" + id + "_score.json");
        m["version"] = num(CONTENT_VERSION);
        // The server's own songs are the new arrivals of this catalogue.
        m["new"] = num(s.packaged ? 0 : 1);
        // Written as text here, while the "genres" list below carries the same id as a number.
        m["genre"] = str(std::to_string(s.genreId));
        m["resource_version"] = num(CONTENT_VERSION);
        for (int c = 0; c < 3; ++c) {
            std::string dir = base + "zips/" + RESOLUTION_DIRS[c] + "/";
            m[SONG_ZIP_KEYS[c]] = str(dir + "music" + id + "_data.zip");
            m[IMAGE_KEYS[c]] = str(dir + "music" + id + "_image.zip");
        }
        musics.push_back(picojson::value(m));
    }
    root["musics"] = picojson::value(musics);
    picojson::array genres;
    picojson::object shelf;
    // One pass fills both the genre list and the shelves. A genre that holds nothing but the
    // tutorial song still gets its entry, with an empty shelf.
    for (const auto& g : genresOf(songs)) {
        picojson::object o;
        o["id"] = num(g.id);
        o["name"] = str(g.name);
        o["sort"] = num(g.sort);
        o["resource_version"] = num(CONTENT_VERSION);
        for (int c = 0; c < 3; ++c) {
            o[IMAGE_KEYS[c]] = str(base + "zips/" + RESOLUTION_DIRS[c] + "/" +
                                   std::to_string(g.id) + "_genre.zip");
        }
        genres.push_back(picojson::value(o));
        picojson::array ids;
        for (const auto& s : songs) {
            // The tutorial song is known to the catalogue but sits on no shelf.
            if (s.genreId == g.id && !s.tutorial) {
                ids.push_back(num(s.id));
            }
        }
        // Object keys are strings in JSON, hence the conversion. The ids stand in song list order.
        shelf[std::to_string(g.id)] = picojson::value(ids);
    }
    root["genres"] = picojson::value(genres);
    root["shelf"] = picojson::value(shelf);
    picojson::array instruments;
    for (int id : INSTRUMENT_IDS) {
        picojson::object o;
        o["id"] = num(id);
        o["resource_version"] = num(CONTENT_VERSION);
        for (int c = 0; c < 3; ++c) {
            o[INSTRUMENT_KEYS[c]] = str(base + "zips/" + RESOLUTION_DIRS[c] + "/instrument" +
                                        std::to_string(id) + "_data.zip");
        }
        instruments.push_back(picojson::value(o));
    }
    root["instrument"] = picojson::value(instruments);
    // picojson objects are sorted maps, so the keys come out in alphabetical order whatever the
    // order of the assignments above.
    return picojson::value(root).serialize(true);
}

std::string buildConfigsJson(const std::vector<SongInfo>& songs, const std::string& base) {
    picojson::array config;
    // Every setting has the same three fields, and a key may occur more than once: "genre_color"
    // appears for each genre, with the genre id as its value and "r,g,b" as its text.
    auto entry = [&](const std::string& key, double value, const std::string& text) {
        picojson::object o;
        o["conf_key"] = str(key);
        o["conf_value"] = num(value);
        o["conf_str"] = str(text);
        config.push_back(picojson::value(o));
    };
    // The parents' gate guards every page and app a child could open.
    entry("info_gate", 1, "");
    // Genre 0 colours the built-in sample songs.
    entry("genre_color", 0, "255,170,40");
    for (const auto& g : genresOf(songs)) {
        entry("genre_color", g.id,
              std::to_string(g.r) + "," + std::to_string(g.g) + "," + std::to_string(g.b));
    }
    // The pack version appears both as the value and in the file name, so raising it also calls
    // for an archive of the new name: version 1 is bgm_1.zip.
    entry("BGM", BGM_PACK_VERSION, base + "zips/bgm_" + std::to_string(BGM_PACK_VERSION) + ".zip");
    // Only the bare file name here, without `base`.
    entry("P", PANEL_PACK_VERSION, "Panel_Init_" + std::to_string(PANEL_PACK_VERSION) + ".zip");
    picojson::object root;
    root["status"] = picojson::value(true);
    root["config"] = picojson::value(config);
    return picojson::value(root).serialize(true);
}

int characterOfBackground(int backgroundId) {
    // Background 0 belongs to the starting character; the others bring the
    // character of the same number.
    return backgroundId == 0 ? 1 : backgroundId;
}

// Background 3 names character 3, while backgrounds 0 and 1 both name character 1.
std::string buildBackgroundConfig(int backgroundId) {
    picojson::object o;
    o["character"] = num(characterOfBackground(backgroundId));
    return picojson::value(o).serialize(true);
}

}  // namespace pack
