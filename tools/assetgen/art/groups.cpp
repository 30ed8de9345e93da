/*
 * Holds what the asset groups share: reading the song list, settling genre colours, looking up
 * texts, joining ids, and the table that connects group names to their functions. genreColour()
 * relies on the colours parseSongList() stores in each Song. The functions keep no state between
 * calls; the table is built once and stays constant.
 */
#include "groups.h"

#include <picojson.h>

#include "engine/platform/json.h"
#include "motifs.h"

namespace art {

// Appends to out and stops at the first bad song, so after a false return out may already hold the
// songs before it. Array entries that aren't objects are skipped without an error.
bool parseSongList(const std::string& json, std::vector<Song>& out, std::string& error) {
    picojson::value v;
    if (!engine::parseJson(json, v, error) || !v.is<picojson::array>()) {
        error = "not a JSON array: " + error;
        return false;
    }
    for (const auto& e : v.get<picojson::array>()) {
        if (!e.is<picojson::object>()) {
            continue;
        }
        const auto& o = e.get<picojson::object>();
        // Missing and non-numeric values become -1, which the id check below rejects. Fractions
        // are cut off: 12.7 reads as 12.
        auto num = [&](const char* k) {
            auto it = o.find(k);
            return it != o.end() && it->second.is<double>()
                       ? static_cast<int>(it->second.get<double>())
                       : -1;
        };
        auto str = [&](const char* k) {
            auto it = o.find(k);
            return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>()
                                                                 : std::string();
        };
        auto flag = [&](const char* k) {
            auto it = o.find(k);
            return it != o.end() && it->second.is<bool>() && it->second.get<bool>();
        };
        // Initialised by position, so this must follow the field order of Song.
        Song s{num("id"),        str("title"), num("genre_id"), str("genre"), flag("packaged"),
               flag("tutorial"), Col{}};
        if (s.id < 0 || s.genreId < 0) {
            error = "a song without id or genre";
            return false;
        }
        // The colour is optional, and a value that isn't an array is ignored. An array, however,
        // must hold exactly three numbers or the whole list is refused.
        auto c = o.find("genre_color");
        if (c != o.end() && c->second.is<picojson::array>()) {
            const auto& a = c->second.get<picojson::array>();
            if (a.size() != 3 || !a[0].is<double>() || !a[1].is<double>() || !a[2].is<double>()) {
                error = "song " + std::to_string(s.id) + ": genre_color is not [r, g, b]";
                return false;
            }
            s.genreColour =
                rgb(static_cast<int>(a[0].get<double>()), static_cast<int>(a[1].get<double>()),
                    static_cast<int>(a[2].get<double>()));
        }
        out.push_back(s);
    }
    return true;
}

Col genreColour(const std::vector<Song>& songs, int genreId) {
    // Checked ahead of the songs, so a colour the list gives for one of these ids has no effect.
    switch (genreId) {
        case 0:
            return rgb(255, 170, 40);  // the samples' colour in the configuration
        case 100:
            return rgb(255, 200, 30);
        case 801:
            return rgb(40, 190, 230);
        case 888:
            return rgb(0, 185, 150);
        default:
            break;
    }
    // The first song of the genre that has a colour decides; alpha above 0 marks a colour as
    // given. A genre without one falls through to the palette.
    for (const Song& s : songs) {
        if (s.genreId == genreId && s.genreColour.a > 0) {
            return s.genreColour;
        }
    }
    return palette(genreId);
}

// An entry with empty text counts as found and returns the empty string, not the fallback.
std::string Ctx::text(const std::string& name, const std::string& fallback) const {
    auto it = texts.find(name);
    return it == texts.end() ? fallback : it->second;
}

std::string ids(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += (i ? "," : "") + std::to_string(v[i]);
    }
    return s;
}

// main() matches --group against these names and, for a manifest, runs the table from top to
// bottom, which fixes the order of the rows. A group without an entry here can't be reached either
// way.
const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {"pads", groupPads},
        {"pads_big", groupPadsBig},
        {"characters", groupCharacters},
        {"band", groupBand},
        {"ui", groupUi},
        {"select", groupSelect},
        {"play", groupPlay},
        {"result", groupResult},
        {"scenery", groupScenery},
        {"songs", groupSongs},
        {"events", groupEvents},
        {"strings", groupStrings},
        {"splash", groupSplash},
    };
    return g;
}

}  // namespace art
