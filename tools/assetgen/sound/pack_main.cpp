// tapband-pack: writes the packaged data files, zips the package's and the
// content server's archives from the rendered sounds and the drawn pictures,
// and lays out the server tree.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "effects.h"
#include "engine/platform/plist.h"
#include "pack_data.h"
#include "pack_db.h"
#include "pack_manifest.h"
#include "song.h"
#include "zip_writer.h"

namespace fs = std::filesystem;
using namespace pack;

namespace {

// Where main stores the command line values. Only songs is needed in both modes. A non-empty
// manifest selects manifest mode, which reads songs, manifest and expect; the packing mode insists
// on the other five.
struct Paths {
    std::string songs, work, package, staging, server, baseUrl;
    std::string manifest, expect;  // manifest mode: write or compare
};

// Set by fail and never cleared. Packing mostly goes on after a failure, so one run can report
// several problems, and main turns the flag into exit code 1 at the end.
bool g_failed = false;

void fail(const std::string& msg) {
    std::fprintf(stderr, "tapband-pack: %s\n", msg.c_str());
    g_failed = true;
}

// Sorted names of the regular files in `dir` that `match` accepts.
std::vector<std::string> listFiles(const std::string& dir,
                                   const std::function<bool(const std::string&)>& match) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that does not exist counts as one without files, so callers decide for themselves
    // whether finding nothing is an error.
    if (!fs::is_directory(dir, ec)) {
        return out;
    }
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        // A name with ".tmp" anywhere in it is dropped before match is asked, so even a matcher
        // that accepts everything does not see it.
        if (e.is_regular_file() && name.find(".tmp") == std::string::npos && match(name)) {
            out.push_back(name);
        }
    }
    // Directory iteration has no defined order; sorting makes runs over the same files handle them
    // in the same order.
    std::sort(out.begin(), out.end());
    return out;
}

// A sheet is only usable with its texture; take the one its metadata names.
std::string textureOfPlist(const std::vector<uint8_t>& bytes) {
    engine::Value root;
    if (!engine::plist::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), root)) {
        return "";
    }
    const auto& meta = root.asValueMap();
    auto it = meta.find("metadata");
    if (it == meta.end()) {
        return "";
    }
    // The first key with a non-empty value wins, so realTextureFileName goes before
    // textureFileName. An unparsable sheet, absent metadata and two empty names all end in "",
    // which addPictures takes as no texture to add.
    for (const char* key : {"realTextureFileName", "textureFileName"}) {
        auto t = it->second.asValueMap().find(key);
        if (t != it->second.asValueMap().end() && !t->second.asString().empty()) {
            return t->second.asString();
        }
    }
    return "";
}

// A zip in the making: entries are held in memory under their archive names, and the zipped bytes
// are built on demand and kept. Every change to the entries must clear zip_, or write would put
// out the older contents. Adding a name again replaces its bytes.
class Archive {
public:
    // The entry's bytes, or null when the file cannot be read.
    const std::vector<uint8_t>* addFile(const std::string& path, const std::string& name) {
        // The file is read into a local first, so a failed read leaves an earlier entry of that
        // name and the kept zip as they were.
        std::vector<uint8_t> data;
        if (!readFile(path, data)) {
            fail("cannot read " + path);
            return nullptr;
        }
        zip_.clear();
        // The pointer stays valid while other entries are added, because std::map does not move
        // its nodes. Adding the same name again changes the bytes behind it.
        return &(entries_[name] = std::move(data));
    }
    void addText(const std::string& name, const std::string& text) {
        entries_[name] = std::vector<uint8_t>(text.begin(), text.end());
        zip_.clear();
    }
    // Pictures matching `re` from the first of `dirs` that has any, with the
    // textures of their sheets.
    void addPictures(const std::vector<std::string>& dirs, const std::regex& re) {
        // Folders are alternatives and are not merged: once one has a match, the function returns
        // without looking at the later ones. If the first holds just M7.png and the second
        // M7.plist, only M7.png goes in.
        for (const auto& dir : dirs) {
            auto names =
                listFiles(dir, [&](const std::string& n) { return std::regex_match(n, re); });
            if (names.empty()) {
                continue;
            }
            for (const auto& n : names) {
                const std::vector<uint8_t>* data = addFile(dir + "/" + n, n);
                // The length test comes first because compare throws when its start lies past the
                // end of the string, which size() - 6 would for a shorter name.
                if (data && n.size() > 6 && n.compare(n.size() - 6, 6, ".plist") == 0) {
                    std::string tex = textureOfPlist(*data);
                    // The texture is added under the name the sheet gives, even if re does not
                    // match it. When re did match it, the same entry is simply filled again.
                    if (!tex.empty() && fs::exists(dir + "/" + tex)) {
                        addFile(dir + "/" + tex, tex);
                    }
                }
            }
            return;
        }
    }
    bool empty() const { return entries_.empty(); }
    // Archives without entries are not written: an empty archive would fail
    // to install, a missing one just installs nothing. The archive is zipped
    // once however many places it is written to.
    void write(const std::string& path) const {
        if (entries_.empty()) {
            return;
        }
        // An empty zip_ means not built yet. It is mutable so that a const archive, such as one
        // reached through a const loop reference, can still be zipped on its first write.
        if (zip_.empty()) {
            std::vector<ZipEntry> list;
            for (const auto& [name, data] : entries_) {
                list.push_back({name, data});
            }
            zip_ = buildZip(list);
        }
        if (!writeIfChanged(path, zip_)) {
            fail("cannot write " + path);
        }
        // Counts destinations, not distinct archives: one song data zip written to the package and
        // to two class folders adds three.
        ++written_;
    }
    static int written() { return written_; }

private:
    // The map order is also the order of the entries in the zip, so it does not depend on the
    // order in which files were added.
    std::map<std::string, std::vector<uint8_t>> entries_;  // sorted by name
    mutable std::vector<uint8_t> zip_;                     // built on the first write
    static inline int written_ = 0;
};

// Plain decimal text of the number; nothing is escaped.
std::string esc(int id) {
    return std::to_string(id);
}

void copyFile(const std::string& from, const std::string& to) {
    std::vector<uint8_t> data;
    if (!readFile(from, data)) {
        fail("cannot read " + from);
        return;
    }
    if (!writeIfChanged(to, data)) {
        fail("cannot write " + to);
    }
}

// Every song goes to the server tree, but only those marked packaged go to the package as well.
// Sound data is gathered once per song, pictures once per resolution class.
void packSongs(const Paths& p, const std::vector<SongInfo>& songs) {
    for (const auto& s : songs) {
        std::string id = esc(s.id);
        std::string songDir = p.work + "/songs/";
        std::string bgm = songDir + id + ".mp3", preview = songDir + id + "T.mp3",
                    chart = songDir + id + ".json";
        // All three files are checked before anything of this song is written. The first one
        // missing ends the whole function: earlier songs are already written, later ones are not
        // looked at, and main goes on with the genres.
        for (const auto& f : {bgm, preview, chart}) {
            if (!fs::exists(f)) {
                fail("missing rendered song file " + f + " (is there a content/songs/" + id +
                     ".txt?)");
                return;
            }
        }
        Archive data;
        data.addFile(bgm, id + ".mp3");
        data.addFile(preview, id + "T.mp3");
        // For song 7 this takes M7.plist, M7.png and music7_title.png. regex_match compares whole
        // names, so M70.png stays out.
        std::regex pictures("M" + id + "\\.(plist|png)|music" + id + "_title\\.png");
        if (s.packaged) {
            copyFile(chart, p.package + "/musics/score" + id + ".json");
            data.write(p.package + "/musics/music" + id + "_common.zip");
        }
        copyFile(preview, p.server + "/musics/" + id + "_sample.mp3");
        copyFile(chart, p.server + "/musics/music" + id + "_score.json");
        for (const char* cls : RESOLUTION_DIRS) {
            std::vector<std::string> dirs = {p.staging + "/" + cls, p.package + "/images/" + cls};
            // A new archive for each class keeps pictures of different resolutions apart. With no
            // match in either folder it stays empty and its writes do nothing.
            Archive icons;
            icons.addPictures(dirs, pictures);
            if (s.packaged) {
                icons.write(p.package + "/musics/" + cls + "/musicIcon" + id + ".zip");
            }
            std::string zips = p.server + "/zips/" + cls + "/";
            // The sound data is the same for every class, yet each class folder gets its own copy,
            // so that it lies beside the matching image archive.
            data.write(zips + "music" + id + "_data.zip");
            icons.write(zips + "music" + id + "_image.zip");
        }
    }
}

void packGenres(const Paths& p, const std::vector<SongInfo>& songs) {
    for (const auto& g : genresOf(songs)) {
        std::string id = esc(g.id);
        // For genre 3, ground and terrace are taken as plain pictures only (3_ground.png), while
        // the others may also have a sheet (3_home.plist).
        std::regex textures(id + "_(ground|terrace)\\.png|" + id +
                            "_(home|window|bird_left|bird_right)\\.(plist|png)");
        for (const char* cls : RESOLUTION_DIRS) {
            Archive a;
            a.addPictures({p.staging + "/" + cls, p.package + "/images/" + cls}, textures);
            a.write(p.package + "/musics/" + cls + "/genre" + id + ".zip");
            a.write(p.server + "/zips/" + cls + "/" + id + "_genre.zip");
        }
    }
}

void packInstruments(const Paths& p) {
    for (int inst : INSTRUMENT_IDS) {
        std::string id = esc(inst);
        std::string dir = p.work + "/instruments/" + id;
        Archive samples;
        for (const auto& n : listFiles(dir, [&](const std::string& f) {
                 // rfind from position 0 is a starts-with test. For instrument 1 it accepts the
                 // note samples, such as I1_C5.mp3, and the demonstration I1T.mp3.
                 return f.rfind("I" + id, 0) == 0 && f.size() > 4 &&
                        f.compare(f.size() - 4, 4, ".mp3") == 0;
             })) {
            samples.addFile(dir + "/" + n, n);
        }
        // Missing samples are an error, unlike missing pictures, which merely leave an archive
        // unwritten. The loop continues, so every instrument without samples is reported.
        if (samples.empty()) {
            fail("no samples rendered for instrument " + id);
            continue;
        }
        samples.write(p.package + "/musics/instrument" + id + "_common.zip");
        std::regex pictures("I" + id + "\\.(plist|png)|instrument_" + id + "\\.png");
        for (const char* cls : RESOLUTION_DIRS) {
            std::vector<std::string> dirs = {p.staging + "/" + cls, p.package + "/images/" + cls};
            Archive pics;
            pics.addPictures(dirs, pictures);
            pics.write(p.package + "/musics/" + cls + "/instrument" + id + ".zip");
            // The package keeps samples and pictures apart, the server joins them. Working on a
            // copy leaves samples free of this class's pictures for the next round; the copied zip
            // is dropped as soon as a picture is added.
            Archive all = samples;
            all.addPictures(dirs, pictures);
            all.write(p.server + "/zips/" + cls + "/instrument" + id + "_data.zip");
        }
    }
}

// Pad sets and backgrounds exist as far as the art drew them for the server.
void packUnlockables(const Paths& p) {
    static const std::regex padFile("panel_([0-9]+)_.*");
    static const std::regex bgFile("BG[BF]_([0-9]+)\\.png");
    for (const char* cls : RESOLUTION_DIRS) {
        std::string dir = p.staging + "/" + cls;
        std::string zips = p.server + "/zips/" + cls + "/";
        // Keyed by the number in the file name, and created by the first file that carries it. A
        // set or background without a picture in this class therefore gets no archive.
        std::map<int, Archive> pads, bgs;
        Archive initialPads;
        for (const auto& n : listFiles(dir, [](const std::string&) { return true; })) {
            std::smatch m;
            if (std::regex_match(n, m, padFile)) {
                int set = std::stoi(m[1].str());
                pads[set].addFile(dir + "/" + n, n);
                // A set listed in PANEL_PACK_SETS goes into two archives, its own and the initial
                // pack.
                if (std::count(PANEL_PACK_SETS.begin(), PANEL_PACK_SETS.end(), set)) {
                    initialPads.addFile(dir + "/" + n, n);
                }
            } else if (std::regex_match(n, m, bgFile)) {
                int bg = std::stoi(m[1].str());
                bgs[bg].addFile(dir + "/" + n, n);
                // BGB_4.png and BGF_4.png both lead here, so the second one writes the same
                // configuration entry again; either picture alone is enough to get it.
                bgs[bg].addText("BG_Config_" + esc(bg) + ".json", buildBackgroundConfig(bg));
            }
        }
        for (const auto& [set, a] : pads) {
            a.write(zips + "P" + esc(set) + ".zip");
        }
        for (const auto& [bg, a] : bgs) {
            a.write(zips + "BG" + esc(bg) + ".zip");
        }
        initialPads.write(zips + "Panel_Init_" + esc(PANEL_PACK_VERSION) + ".zip");
        // Notice and app-link pictures are served loose.
        for (const auto& n : listFiles(dir, [](const std::string& f) {
                 return f.rfind("info_", 0) == 0 || f.rfind("app_", 0) == 0;
             })) {
            copyFile(dir + "/" + n, p.server + "/img/" + cls + "/" + n);
        }
    }
}

void packBgm(const Paths& p) {
    std::string dir = p.work + "/bgm";
    Archive a;
    // These tunes do not depend on the resolution class, so a single archive lies directly under
    // zips. Without rendered tunes nothing is written and nothing fails.
    for (const auto& n : listFiles(dir, [](const std::string& f) {
             return f.size() > 4 && f.compare(f.size() - 4, 4, ".mp3") == 0;
         })) {
        a.addFile(dir + "/" + n, n);
    }
    a.write(p.server + "/zips/bgm_" + esc(BGM_PACK_VERSION) + ".zip");
}

int usage() {
    std::fprintf(stderr,
                 "usage: tapband-pack --songs songs.json --work DIR --package DIR "
                 "--staging DIR --server DIR --base-url URL\n"
                 "       tapband-pack --songs songs.json --manifest OUT.tsv [--expect FILE]\n");
    // Exit code for a wrong command line, distinct from the 1 of a failed run.
    return 2;
}

// Note names ("C2", "F+7") the song sources next to the song list use outside
// the octaves every instrument samples.
std::vector<std::string> usedNotes(const std::string& songList) {
    // Ordered by pitch, with repeated notes merged. The name is part of the key because two
    // spellings of one pitch need separate files: F+7 and G-7 are both 102 but stay two entries.
    std::set<std::pair<int, std::string>> notes;
    std::string dir = fs::path(songList).parent_path().string();
    for (const auto& f : listFiles(dir, [](const std::string& n) {
             return n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0;
         })) {
        soundgen::Song song;
        std::string error;
        if (!soundgen::loadSongFile(dir + "/" + f, song, error)) {
            // Recorded and skipped, so all unreadable songs are reported in one run; manifestMode
            // then sees g_failed and writes nothing.
            fail(error);
            continue;
        }
        for (const auto& n : song.melody) {
            // Notes inside the range are left out because the manifest already lists them in its
            // row for the sampled octaves.
            if (n.octave < soundgen::SAMPLE_OCTAVE_LOW || n.octave > soundgen::SAMPLE_OCTAVE_HIGH) {
                notes.insert({n.midi, n.name + std::to_string(n.octave)});
            }
        }
    }
    std::vector<std::string> out;
    for (const auto& [midi, name] : notes) {
        out.push_back(name);
    }
    return out;
}

int manifestMode(const Paths& p, const std::vector<SongInfo>& songs) {
    // usedNotes has to run before g_failed is tested, since a song source that does not load is
    // reported only through that flag.
    std::string text = buildSoundManifest(songs, usedNotes(p.songs));
    if (g_failed || !writeIfChanged(p.manifest, text)) {
        return 1;
    }
    // The comparison is byte for byte and comes after the new manifest has been written, so on a
    // mismatch the current text is already at the manifest path. An expected file that cannot be
    // read counts as out of date.
    if (!p.expect.empty()) {
        std::vector<uint8_t> committed;
        if (!readFile(p.expect, committed) ||
            std::string(committed.begin(), committed.end()) != text) {
            fail(p.expect + " is out of date; rebuild the target sound_manifest");
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Paths p;
    std::map<std::string, std::string*> opts = {
        {"--songs", &p.songs},       {"--work", &p.work},     {"--package", &p.package},
        {"--staging", &p.staging},   {"--server", &p.server}, {"--base-url", &p.baseUrl},
        {"--manifest", &p.manifest}, {"--expect", &p.expect}};
    // Arguments are read as name and value pairs. An unknown name stops the run, and a repeated
    // one keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        auto it = opts.find(argv[i]);
        if (it == opts.end()) {
            return usage();
        }
        *it->second = argv[i + 1];
    }
    std::vector<SongInfo> songs;
    std::string error;
    if (p.songs.empty()) {
        return usage();
    }
    if (!loadSongList(p.songs, songs, error)) {
        fail(error);
        return 1;
    }
    // Must come before the check of the other paths, because manifest mode is run without them.
    if (!p.manifest.empty()) {
        return manifestMode(p, songs);
    }
    for (const auto* v : {&p.work, &p.package, &p.staging, &p.server, &p.baseUrl}) {
        if (v->empty()) {
            return usage();
        }
    }
    // Both JSON builders get a base that ends in a slash, whether or not it was given with one.
    // back() needs a non-empty string, which the loop above has ensured.
    if (p.baseUrl.back() != '/') {
        p.baseUrl += '/';
    }
    std::string musics = buildMusicsJson(songs, p.baseUrl);
    if (!writeIfChanged(p.package + "/musics/musics.json", musics) ||
        !writeIfChanged(p.server + "/musics.json", musics) ||
        !writeIfChanged(p.package + "/musics/configs.json", buildConfigsJson(songs, p.baseUrl))) {
        fail("cannot write the data files");
    }
    // The database is built as a file in the work folder and its bytes are then written like any
    // other output, so a failed build does not touch the packaged one.
    std::string dbTmp = p.work + "/musics.db.build";
    std::vector<uint8_t> db;
    if (!buildInitialDatabase(dbTmp, songs, error) || !readFile(dbTmp, db) ||
        !writeIfChanged(p.package + "/musics/musics.db", db)) {
        fail("musics.db: " + error);
    }
    // Runs after success and failure alike, so no build file stays in the work folder.
    std::remove(dbTmp.c_str());
    // The packers report only through fail, so trouble in one does not keep the next from running.
    packSongs(p, songs);
    packGenres(p, songs);
    packInstruments(p);
    packUnlockables(p);
    packBgm(p);
    std::printf("tapband-pack: %zu songs, %d archives\n", songs.size(), Archive::written());
    return g_failed ? 1 : 0;
}
