// tapband-chart: checks, compiles and dumps charts with the game's own code.
//
//   tapband-chart check FILE                    counts per level, or why FILE is invalid
//   tapband-chart compile FILE MUSIC_ID OUTDIR  the four compiled files, as installed
//   tapband-chart dump SCOREFILE                the fields of a compiled file

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/json.h"
#include "game/chart/GameMusicData.h"

using game::GameDefine;
using game::GameMusicData;
using game::GameMusicDataScore;

namespace {

// Returns 2, the exit status for a wrong command line, so callers can write "return usage()"; a
// command that was understood but failed exits with 1.
int usage() {
    std::fprintf(stderr,
                 "usage: tapband-chart check FILE\n"
                 "       tapband-chart compile FILE MUSIC_ID OUTDIR\n"
                 "       tapband-chart dump SCOREFILE\n");
    return 2;
}

// The whole file, or false with the reason on stderr. Only regular files:
// a stream opened on a directory fails on its first read, deep in the library.
bool readFile(const std::string& path, std::string& out) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file is accepted and a dangling link is
    // reported with the reason from errno.
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "%s: cannot read the file: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "%s: cannot read the file: %s\n", path.c_str(),
                     S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the file: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // The empty braces make the end-of-stream iterator. An empty file therefore gives an empty
    // string and still counts as read.
    out.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
        return false;
    }
    return true;
}

// The game accepts a chart without "master_score" (every chart then lasts 0
// seconds); a chart written for release must give the playing times.
bool hasMasterScore(const std::string& text) {
    picojson::value root;
    std::string err;
    if (!engine::parseJson(text, root, err) || !root.is<picojson::object>()) {
        return false;
    }
    // picojson's get on an object returns a null value for a missing key, so an absent
    // "master_score" fails the array test like one of the wrong type. The object test above must
    // come first, because get is valid on objects only.
    const picojson::value& v = root.get("master_score");
    return v.is<picojson::array>() && !v.get<picojson::array>().empty();
}

// Reads the file, lets the game's loader judge it, then applies the stricter release rule. The
// loader goes first so that its precise reason is the one shown for malformed text. A null result
// means the reason is already on stderr, and callers just return 1.
std::unique_ptr<GameMusicData> loadChart(const std::string& path, int musicId) {
    std::string text;
    if (!readFile(path, text)) {
        return nullptr;
    }
    std::string reason;
    auto song = GameMusicData::loadMusicDataFromJsonText(musicId, text, &reason);
    if (!song) {
        std::fprintf(stderr, "%s: invalid chart: %s\n", path.c_str(), reason.c_str());
        return nullptr;
    }
    if (!hasMasterScore(text)) {
        std::fprintf(stderr,
                     "%s: invalid chart: \"master_score\" is missing or empty, so no level "
                     "has a playing time\n",
                     path.c_str());
        return nullptr;
    }
    return song;
}

// Loads under music id 0, since the report prints no id. Exit status 0 means the chart loaded and
// has playing times; the sound remarks below do not change it.
int check(const std::string& path) {
    auto song = loadChart(path, 0);
    if (!song) {
        return 1;
    }
    std::printf("version %d\n", song->version);
    for (const auto& [level, score] : song->scores) {
        std::printf(
            "level %d: notes %zu, tempo points %zu, lines %zu, specials %zu, sounds %zu, "
            "duration %.3f s, start %.3f s\n",
            level, score->notes.size(), score->bpms.size(), score->lines.size(),
            score->specials.size(), score->useSounds.size(),
            static_cast<double>(score->musicDurationSeconds),
            static_cast<double>(score->musicStartTimeSeconds));
        for (const auto& n : score->notes) {
            // Valid sound types run from 0 to SOUND_TYPE_NUM - 1. A note outside that range is
            // listed under its level as a remark, and the check goes on.
            if (n->soundType < 0 || n->soundType >= GameDefine::SOUND_TYPE_NUM) {
                std::printf("  note at tick %d, place %d: sound %d names no sample\n", n->length,
                            n->place, n->soundType);
            }
        }
    }
    return 0;
}

// Accepts a decimal number that fills the whole string; out is written on success alone. "12x"
// fails because parsing stops at the x, and "" fails because no digit was consumed (end == s).
bool parseInt(const char* s, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // Where long is 64 bits wide, strtol takes 3000000000 without an error, so the int limits are
    // tested separately before the cast. errno is cleared beforehand because strtol sets it on
    // overflow but never resets it.
    if (errno != 0 || end == s || *end != '\0' || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// Checks the id and the folder before touching the chart, so a bad command line returns 2 without
// reading or writing a file. Failures in loading or saving return 1.
int compile(const std::string& path, const char* musicIdText, std::string outDir) {
    int musicId;
    if (!parseInt(musicIdText, musicId)) {
        std::fprintf(stderr, "%s: not a music id\n", musicIdText);
        return 2;
    }
    if (outDir.empty()) {
        // Appending the separator would make it the filesystem root.
        std::fprintf(stderr, "tapband-chart: the output folder is empty\n");
        return usage();
    }
    auto song = loadChart(path, musicId);
    if (!song) {
        return 1;
    }
    // The folder is joined to file names by plain appending, so "out" has to become "out/".
    // Calling back() relies on the empty string having been turned away above.
    if (outDir.back() != '/') {
        outDir += '/';
    }
    if (!song->saveToFile(outDir)) {
        std::fprintf(stderr, "%s: cannot write the compiled charts\n", outDir.c_str());
        return 1;
    }
    // These paths are built from the naming function for levels 0 to GAME_DATA_LEVEL_NUM - 1 once
    // saving has succeeded; they are not reported back by saveToFile.
    for (int level = 0; level < GameDefine::GAME_DATA_LEVEL_NUM; ++level) {
        std::printf("%s%s\n", outDir.c_str(),
                    GameMusicDataScore::getFilename(musicId, level).c_str());
    }
    return 0;
}

// Loads the same bytes twice: first with an explicit false to list the fields, then with the
// default last argument to count the notes as played. Comparing the two note counts shows what
// that argument changes.
int dump(const std::string& path) {
    std::string text;
    if (!readFile(path, text)) {
        return 1;
    }
    // A view into text, not a copy. Both loads below read through it, so text must stay alive and
    // unchanged until the function ends.
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    int version, musicId, level;
    // The header supplies the music id and level that loadFromBytes is then given, so a dump needs
    // no arguments besides the file.
    if (!GameMusicDataScore::readHeader(data, text.size(), version, musicId, level)) {
        std::fprintf(stderr, "%s: invalid compiled chart: too short\n", path.c_str());
        return 1;
    }
    auto score = GameMusicDataScore::loadFromBytes(data, text.size(), musicId, level, false);
    if (!score) {
        std::fprintf(stderr, "%s: invalid compiled chart: truncated or corrupt\n", path.c_str());
        return 1;
    }
    std::printf("format %d, music %d, level %d, duration %.6f s, start %.6f s\n", version, musicId,
                level, static_cast<double>(score->musicDurationSeconds),
                static_cast<double>(score->musicStartTimeSeconds));
    std::printf("notes %zu (length time pitch side place sound number special)\n",
                score->notes.size());
    for (const auto& n : score->notes) {
        std::printf("  %d %.6f %d %d %d %d %d %d\n", n->length, static_cast<double>(n->time),
                    n->pitch, n->side, n->place, n->soundType, n->soundNumber, n->special ? 1 : 0);
    }
    std::printf("specials %zu (length count)\n", score->specials.size());
    for (const auto& s : score->specials) {
        std::printf("  %d %d\n", s->length, s->count);
    }
    std::printf("tempo points %zu (bpm length time)\n", score->bpms.size());
    for (const auto& b : score->bpms) {
        std::printf("  %.6f %d %.6f\n", static_cast<double>(b->bpm), b->length,
                    static_cast<double>(b->time));
    }
    std::printf("lines %zu (length time pitch)\n", score->lines.size());
    for (const auto& l : score->lines) {
        std::printf("  %d %.6f %d\n", l->length, static_cast<double>(l->time), l->pitch);
    }
    std::printf("sounds %zu (type number)\n", score->useSounds.size());
    for (const auto& s : score->useSounds) {
        std::printf("  %d %d\n", s->soundType, s->soundNumber);
    }
    // By now the listing is on stdout, so a file that decodes but fails here leaves a full dump,
    // one line on stderr and exit status 1.
    auto played = GameMusicDataScore::loadFromBytes(data, text.size(), musicId, level);
    if (!played) {
        std::fprintf(stderr, "%s: invalid compiled chart: unplayable\n", path.c_str());
        return 1;
    }
    std::printf("as played: %zu notes, side C %d, side P %d\n", played->notes.size(),
                played->getNoteCount(0), played->getNoteCount(1));
    return 0;
}

// The counts include the program name and the command, so "check FILE" is 3 and "compile FILE
// MUSIC_ID OUTDIR" is 5. A known command with too few or too many arguments falls through to the
// usage text.
int run(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string cmd = argv[1];
    if (cmd == "check" && argc == 3) {
        return check(argv[2]);
    }
    if (cmd == "compile" && argc == 5) {
        return compile(argv[2], argv[3], argv[4]);
    }
    if (cmd == "dump" && argc == 3) {
        return dump(argv[2]);
    }
    return usage();
}

}  // namespace

// Whatever the library throws (an I/O error, memory) ends the run with one
// line and exit 1, never an abort.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tapband-chart: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tapband-chart: unexpected failure\n");
    }
    return 1;
}
