// assetgen_art: draws the game's pictures, sprite sheets and animations.
//
//   assetgen_art --group NAME --package DIR --staging DIR --songs FILE
//                --texts FILE [--contact FILE] [--stamp FILE]
//   assetgen_art --group NAME --contact FILE --songs FILE --texts FILE
//                (the group's contact sheet only; no pictures written)
//   assetgen_art --manifest OUT --songs FILE --texts FILE   (rows of every group)
//   assetgen_art --list-groups
#include <picojson.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/platform/json.h"
#include "groups.h"
#include "manifest.h"
#include "text.h"

using namespace art;

namespace {

// Fails only when the file can't be opened. An empty file gives an empty string and true: the
// insertion then sets the fail bit on s, which doesn't matter here.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

bool loadSongs(const std::string& path, Ctx& ctx) {
    std::string text;
    if (!readFile(path, text)) {
        std::fprintf(stderr, "assetgen_art: cannot read %s\n", path.c_str());
        return false;
    }
    picojson::value v;
    std::string err;
    if (!engine::parseJson(text, v, err) || !v.is<picojson::array>()) {
        std::fprintf(stderr, "assetgen_art: %s is not a JSON array: %s\n", path.c_str(),
                     err.c_str());
        return false;
    }
    for (const auto& e : v.get<picojson::array>()) {
        if (!e.is<picojson::object>()) {
            continue;
        }
        const auto& o = e.get<picojson::object>();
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
        Song s{num("id"),    str("title"),     num("genre_id"),
               str("genre"), flag("packaged"), flag("tutorial")};
        // The lookups above give -1 for a missing number, so this one test catches both absent and
        // negative ids.
        if (s.id < 0 || s.genreId < 0) {
            std::fprintf(stderr, "assetgen_art: song without id or genre in %s\n", path.c_str());
            return false;
        }
        ctx.songs.push_back(s);
        // Songs of one genre write to the same key, so the last one in the file decides the name.
        ctx.genres[s.genreId] = s.genre;
    }
    return true;
}

// Optional instrument list next to the songs: [{"id": 1, "name": "Piano"}, ...].
void loadInstruments(const std::string& songsPath, Ctx& ctx) {
    // Without a slash, find_last_of() returns npos and adding 1 wraps to 0, so dir is empty and
    // the file is looked for in the working directory. "data/songs.json" gives "data/".
    std::string dir = songsPath.substr(0, songsPath.find_last_of('/') + 1);
    std::string text;
    picojson::value v;
    std::string err;
    // The list is optional, so a file that is missing or doesn't parse is no error and err is
    // dropped; the defaults below step in.
    if (readFile(dir + "instruments.json", text) && engine::parseJson(text, v, err) &&
        v.is<picojson::array>()) {
        for (const auto& e : v.get<picojson::array>()) {
            // The object test has to come first, because get() with a key may only be called on an
            // object.
            if (e.is<picojson::object>() && e.get("id").is<double>()) {
                int id = static_cast<int>(e.get("id").get<double>());
                ctx.instruments.push_back(id);
                ctx.instrumentNames[id] =
                    e.get("name").is<std::string>() ? e.get("name").get<std::string>() : "";
            }
        }
    }
    // Also reached when the file parsed but had no entry with a numeric id. Ids count from 1, so
    // Piano is 1 and Guitar is 5.
    if (ctx.instruments.empty()) {
        // The sound generator's instruments.
        const char* names[] = {"Piano", "Xylophone", "Music Box", "Flute", "Guitar"};
        for (int i = 0; i < 5; ++i) {
            ctx.instruments.push_back(i + 1);
            ctx.instrumentNames[i + 1] = names[i];
        }
    }
}

// texts.tsv: picture name, tab, text ("\n" in the text starts a new line).
bool loadTexts(const std::string& path, Ctx& ctx) {
    std::ifstream f(path);
    if (!f) {
        std::fprintf(stderr, "assetgen_art: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Only the first tab separates; later ones belong to the text. Lines without a tab are
        // passed over silently.
        size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        std::string t = line.substr(tab + 1), out;
        for (size_t i = 0; i < t.size(); ++i) {
            // Only a backslash followed by n is converted, and both characters are consumed. Any
            // other backslash, including one at the end of the line, is kept as it is.
            if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
                out += '\n';
                ++i;
            } else {
                out += t[i];
            }
        }
        ctx.texts[line.substr(0, tab)] = out;
    }
    return true;
}

}  // namespace

// Exits with 2 for a bad command line or unknown group, 1 when loading, checking or writing fails,
// and 0 otherwise. One run either draws a single group or checks and writes the manifest for all
// of them.
int main(int argc, char** argv) {
    std::map<std::string, std::string> a;
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        // Answered before fonts or input files are touched, so the names can be listed without
        // either.
        if (k == "--list-groups") {
            for (const auto& g : groups()) {
                std::printf("%s\n", g.name);
            }
            return 0;
        }
        // Each remaining option takes the next word as its value, whatever it looks like. Option
        // names aren't checked here, so an unknown one is simply stored.
        if (k.rfind("--", 0) == 0 && i + 1 < argc) {
            a[k.substr(2)] = argv[++i];
        } else {
            std::fprintf(stderr, "assetgen_art: unexpected argument %s\n", k.c_str());
            return 2;
        }
    }
    std::string err;
    if (!fontsAvailable(err)) {
        std::fprintf(stderr, "assetgen_art: %s (install fonts-comic-neue and fonts-dejavu-core)\n",
                     err.c_str());
        return 1;
    }
    Options opt;
    // Reading with [] inserts an empty string for an absent option, so from here on these three
    // must be tested with empty(). Options tested with count() must not be read this way
    // beforehand.
    opt.packageDir = a["package"];
    opt.stagingDir = a["staging"];
    opt.contactPath = a["contact"];
    bool manifestMode = a.count("manifest") > 0;
    opt.dryRun = manifestMode;
    opt.writeTrees = !opt.packageDir.empty() || !opt.stagingDir.empty();
    // A group run needs both trees, or neither and a contact sheet. Giving only one of the two
    // directories is refused.
    if (!manifestMode &&
        (!a.count("group") || (opt.writeTrees ? opt.packageDir.empty() || opt.stagingDir.empty()
                                              : opt.contactPath.empty()))) {
        std::fprintf(stderr,
                     "assetgen_art: --group with --package and --staging, or with --contact, "
                     "is needed\n");
        return 2;
    }
    Gen gen(opt);
    // ctx refers to gen rather than copying it, so what the groups record can be read from gen
    // afterwards.
    Ctx ctx{gen, {}, {}, {}, {}, {}};
    if (!loadSongs(a["songs"], ctx) || !loadTexts(a["texts"], ctx)) {
        return 1;
    }
    loadInstruments(a["songs"], ctx);
    bool found = false;
    for (const auto& g : groups()) {
        // For a manifest every group runs, but with dryRun set the generator only collects names
        // and rows and draws nothing through its own methods.
        if (manifestMode || a["group"] == g.name) {
            found = true;
            g.run(ctx);
        }
    }
    if (!found) {
        std::fprintf(stderr, "assetgen_art: no group %s\n", a["group"].c_str());
        return 2;
    }
    if (manifestMode) {
        // Every row must expand to names the groups make, and every name made
        // must be listed, so the manifest cannot drift from the art.
        std::vector<ManifestEntry> rows;
        std::set<std::string> listed;
        bool ok = true;
        // Problems are printed and remembered in ok rather than ending the loop, so one run shows
        // all of them.
        for (const auto& r : gen.rows()) {
            ManifestEntry e{r.pattern, r.ids, r.folder, r.size, r.holder, r.description};
            std::vector<std::string> names;
            if (!expandRow(e, names, err)) {
                std::fprintf(stderr, "assetgen_art: %s\n", err.c_str());
                ok = false;
            }
            for (const auto& n : names) {
                if (!gen.names().count(n)) {
                    std::fprintf(stderr, "assetgen_art: manifest names %s, which is not made\n",
                                 n.c_str());
                    ok = false;
                }
                listed.insert(n);
            }
            rows.push_back(e);
        }
        // The reverse direction: listed holds what all rows expanded to, so this must wait until
        // the loop above is done.
        for (const auto& n : gen.names()) {
            if (!listed.count(n)) {
                std::fprintf(stderr, "assetgen_art: %s is made but not in the manifest\n",
                             n.c_str());
                ok = false;
            }
        }
        std::string text = manifestText(rows);
        // Opened in binary, as readFile() does, so that line endings stay untouched and the
        // comparison below is byte for byte.
        std::ofstream f(a["manifest"], std::ios::binary);
        f << text;
        f.close();
        if (a.count("expect")) {
            std::string committed;
            // An expected file that can't be read counts as different.
            if (!readFile(a["expect"], committed) || committed != text) {
                std::fprintf(stderr,
                             "assetgen_art: %s differs from what the groups make (%s); build "
                             "the target art_manifest and commit the result\n",
                             a["expect"].c_str(), a["manifest"].c_str());
                ok = false;
            }
        }
        // Testing f after close() turns a failed write of the manifest into exit code 1 too.
        return ok && f ? 0 : 1;
    }
    // Returning here leaves the old stamp in place after a failed run, so its list is still there
    // for the next run to clean up from.
    if (!gen.finish()) {
        return 1;
    }
    if (a.count("stamp")) {
        // The stamp lists the group's files; files an earlier run made and this
        // one did not are removed, so an incremental build ends up with the same
        // trees as a clean one.
        std::set<std::string> now(gen.written().begin(), gen.written().end());
        std::ifstream old(a["stamp"]);
        for (std::string line; std::getline(old, line);) {
            // Only absolute paths are removed; a relative one would depend on the directory of the
            // current run. On a first run there is no stamp, so the loop does nothing.
            if (!line.empty() && line[0] == '/' && !now.count(line)) {
                std::remove(line.c_str());
            }
        }
        // The old list must be read to its end before this point, since opening the same path for
        // writing empties it.
        old.close();
        std::ofstream f(a["stamp"]);
        for (const auto& p : gen.written()) {
            f << p << "\n";
        }
    }
    return 0;
}
