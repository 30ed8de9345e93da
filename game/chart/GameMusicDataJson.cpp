// Chart JSON: all four charts of a song in one document, pads written in a
// small note notation. The text goes through the engine's guarded JSON parse
// (depth, UTF-8, trailing bytes, exceptions); what follows checks the model.

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include <picojson.h>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/json.h"
#include "game/chart/GameMusicData.h"

namespace game {

namespace {

using D = GameDefine;

// Typed member lookups: a member of another type counts as absent.
const picojson::value* member(const picojson::object& o, const char* key) {
    // The pointer returned leads into the parsed document, so it is valid only while that document
    // lives unchanged.
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

bool getNumber(const picojson::object& o, const char* key, double& out) {
    const picojson::value* v = member(o, key);
    if (!v || !v->is<double>()) {
        return false;
    }
    out = v->get<double>();
    return true;
}

// Truncated toward zero; a value beyond the int range is malformed.
bool getInt(const picojson::object& o, const char* key, int& out) {
    double d;
    // Both bounds are exclusive and one beyond the int range, so 2147483647.9 still passes and
    // truncates to 2147483647. The range is tested before the cast because converting a double
    // outside it is undefined. On failure out keeps its old value, which is how an optional field
    // can keep a default.
    if (!getNumber(o, key, d) || !(d > -2147483649.0 && d < 2147483648.0)) {
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

// A value beyond the float range is malformed.
bool getFloat(const picojson::object& o, const char* key, float& out) {
    double d;
    if (!getNumber(o, key, d) || std::fabs(d) > static_cast<double>(FLT_MAX)) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

const picojson::object* getObject(const picojson::object& o, const char* key) {
    const picojson::value* v = member(o, key);
    return v && v->is<picojson::object>() ? &v->get<picojson::object>() : nullptr;
}

const picojson::array* getArray(const picojson::object& o, const char* key) {
    const picojson::value* v = member(o, key);
    return v && v->is<picojson::array>() ? &v->get<picojson::array>() : nullptr;
}

bool validLevel(int level) {
    return level >= D::GAME_DATA_LEVEL_TAP && level <= D::GAME_DATA_LEVEL_4X4;
}

// Failure reasons go to the chart tool; the game only sees null.
bool fail(std::string& err, const char* what, size_t index) {
    // what is used as the format string, so callers must pass a literal with exactly one %zu.
    // Returning false lets them report and leave in one statement.
    char buf[160];
    std::snprintf(buf, sizeof buf, what, index);
    err = buf;
    return false;
}

// Relies on all four charts being in the song already: getScore's result is used without a null
// check, and validLevel alone guards the lookup.
bool applyMasterScore(GameMusicData& song, const picojson::array& list, std::string& err) {
    for (size_t i = 0; i < list.size(); ++i) {
        const picojson::value& e = list[i];
        if (!e.is<picojson::object>()) {
            return fail(err, "master_score element %zu is not an object", i);
        }
        const picojson::object& o = e.get<picojson::object>();
        int level;
        float duration, startTime;
        if (!getInt(o, "level", level) || !getFloat(o, "duration", duration) ||
            !getFloat(o, "start_time", startTime)) {
            return fail(err, "master_score element %zu needs numbers level, duration, start_time",
                        i);
        }
        if (!validLevel(level)) {
            return fail(err, "master_score element %zu: level is not 0..3", i);
        }
        // The tap chart plays over the same stretch of music as the 2 x 2 chart
        // unless the file gives it its own timing later on.
        std::vector<int> targets{level};
        // Elements apply in list order. A level 1 element with duration 90 sets charts 1 and 0; a
        // level 0 element after it with 30 changes chart 0 only. Placed before it, the level 0
        // values would be overwritten.
        if (level == D::GAME_DATA_LEVEL_2X2) {
            targets.push_back(D::GAME_DATA_LEVEL_TAP);
        }
        for (int t : targets) {
            GameMusicDataScore* score = song.getScore(t);
            score->setMusicDurationSeconds(duration);
            score->setMusicStartTimeSeconds(startTime);
        }
    }
    return true;
}

bool applyBpms(GameMusicData& song, const picojson::array& list, std::string& err) {
    for (size_t i = 0; i < list.size(); ++i) {
        const picojson::value& e = list[i];
        if (!e.is<picojson::object>()) {
            return fail(err, "bpm element %zu is not an object", i);
        }
        const picojson::object& o = e.get<picojson::object>();
        float bpm, time;
        int distance;
        if (!getFloat(o, "bpm", bpm) || !getInt(o, "distance", distance) ||
            !getFloat(o, "time", time)) {
            return fail(err, "bpm element %zu needs numbers bpm, distance, time", i);
        }
        // Both ends are allowed, and one tempo outside them refuses the whole song, not just this
        // element.
        if (!GameMusicDataBpmEvent::isPlayableBpm(bpm)) {
            return fail(err, "bpm element %zu: bpm is not between 1 and 1000", i);
        }
        // Tempo elements carry no level, so they apply to every chart. Each chart takes ownership
        // of its own event object, hence a new one per chart: three elements make twelve events.
        for (auto& [level, score] : song.scores) {
            score->pushBackBpm(std::make_unique<GameMusicDataBpmEvent>(bpm, distance, time));
        }
    }
    return true;
}

bool applyRows(GameMusicData& song, const picojson::array& list, std::string& err) {
    for (size_t i = 0; i < list.size(); ++i) {
        const picojson::value& e = list[i];
        if (!e.is<picojson::object>()) {
            return fail(err, "score row %zu is not an object", i);
        }
        const picojson::object& o = e.get<picojson::object>();
        int level, distance, pitch;
        float time;
        double line;
        // line is read as a double so that any nonzero number counts: 0.5 marks a line, where
        // getInt would have truncated it to 0.
        if (!getInt(o, "level", level) || !getInt(o, "distance", distance) ||
            !getFloat(o, "time", time) || !getNumber(o, "line", line) ||
            !getInt(o, "pitch", pitch)) {
            return fail(err, "score row %zu needs numbers level, distance, time, line, pitch", i);
        }
        if (!validLevel(level)) {
            return fail(err, "score row %zu: level is not 0..3", i);
        }
        GameMusicDataScore* score = song.getScore(level);
        // A line and notes are independent: one row can add a line, up to 16 notes, both or
        // neither.
        if (line != 0) {
            score->pushBackLine(std::make_unique<GameMusicDataLine>(distance, time, pitch));
        }
        for (int k = 1; k <= 16; ++k) {
            char key[16];
            std::snprintf(key, sizeof key, "panel_%d", k);
            const picojson::value* v = member(o, key);
            // A missing pad, or one that is not a string, is simply empty and does not refuse the
            // row.
            if (!v || !v->is<std::string>()) {
                continue;
            }
            // Set afresh for each pad, because parseNote writes side only when it meets a marker.
            // Shared across pads, a "p" in panel_1 would also move an unmarked note in panel_2 to
            // the other side.
            D::PLAY_SIDE side = D::PLAY_SIDE_C;
            D::SOUND_TYPE sound = D::SOUND_TYPE_RHYTHM;
            int number = 0;
            bool special = false;
            if (GameMusicData::parseNote(v->get<std::string>(), side, sound, number, special)) {
                // Pads are numbered from 1 in the file and from 0 in the note: panel_1 becomes 0
                // and panel_16 becomes 15.
                score->pushBackNote(std::make_unique<GameMusicDataNote>(
                    distance, time, pitch, side, k - 1, sound, number, special));
            }
        }
    }
    return true;
}

// Turns the document into a song, or returns null with the reason in err. "music" and
// "master_score" may be absent; "bpm" and "score" must be arrays with at least one element.
std::unique_ptr<GameMusicData> build(int musicId, const picojson::object& root, std::string& err) {
    auto song = std::make_unique<GameMusicData>(musicId);
    // Every level gets a chart before any section is read, since the apply functions look charts
    // up and loop over them. A level no row mentions therefore still has a chart, only without
    // notes.
    for (int level = D::GAME_DATA_LEVEL_TAP; level <= D::GAME_DATA_LEVEL_4X4; ++level) {
        song->scores[level] = std::make_unique<GameMusicDataScore>(
            musicId, static_cast<D::GAME_DATA_LEVEL_TYPE>(level));
    }
    if (const picojson::object* music = getObject(root, "music")) {
        // Without a "music" object the version stays at its default of 1; with one, a numeric
        // version is required.
        if (!getInt(*music, "version", song->version)) {
            err = "\"music\" has no numeric \"version\"";
            return nullptr;
        }
    }
    if (const picojson::array* master = getArray(root, "master_score")) {
        if (!applyMasterScore(*song, *master, err)) {
            return nullptr;
        }
    }
    const picojson::array* bpm = getArray(root, "bpm");
    if (!bpm || bpm->empty()) {
        err = "\"bpm\" is missing, not an array or empty";
        return nullptr;
    }
    if (!applyBpms(*song, *bpm, err)) {
        return nullptr;
    }
    const picojson::array* rows = getArray(root, "score");
    if (!rows || rows->empty()) {
        err = "\"score\" is missing, not an array or empty";
        return nullptr;
    }
    if (!applyRows(*song, *rows, err)) {
        return nullptr;
    }
    // Rows were appended in document order, so sorting waits until the last one is in.
    for (auto& [level, score] : song->scores) {
        score->sortScore();
    }
    return song;
}

}  // namespace

std::unique_ptr<GameMusicData> GameMusicData::loadMusicDataFromJson(int musicId,
                                                                    const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    if (!fu->isFileExist(path)) {
        engine::log("chart: %s does not exist", path.c_str());
        return nullptr;
    }
    const std::string text = fu->getStringFromFile(path);
    if (text.empty()) {
        engine::log("chart: %s cannot be read or is empty", path.c_str());
        return nullptr;
    }
    std::string reason;
    auto song = loadMusicDataFromJsonText(musicId, text, &reason);
    if (!song) {
        engine::log("chart: %s is not a valid chart: %s", path.c_str(), reason.c_str());
    }
    return song;
}

std::unique_ptr<GameMusicData> GameMusicData::loadMusicDataFromJsonText(int musicId,
                                                                        const std::string& text,
                                                                        std::string* error) {
    std::string err;
    std::unique_ptr<GameMusicData> song;
    picojson::value root;
    // When parsing fails, song stays null and the parser's own message in err is passed on below.
    if (engine::parseJson(text, root, err, static_cast<size_t>(MAX_JSON_DEPTH))) {
        if (!root.is<picojson::object>()) {
            err = "the document is not a JSON object";
        } else {
            try {
                // build may change err and fail halfway; its partly filled song is destroyed with
                // it, so callers get a complete song or null.
                song = build(musicId, root.get<picojson::object>(), err);
            } catch (const std::exception& e) {
                song.reset();
                err = std::string("unreadable chart (") + e.what() + ")";
            }
        }
    }
    if (error) {
        // One line for the chart tool.
        *error = err.substr(0, err.find('\n'));
    }
    return song;
}

// Scans one character at a time. Outside a token, "p" and "c" choose the side and other letters
// open a token; inside, letters set the sound, signs shift it and digits build the number. "pC+4"
// selects PLAY_SIDE_P, sets sound 1, raises it to 2 and ends with number 4.
bool GameMusicData::parseNote(const std::string& text, GameDefine::PLAY_SIDE& side,
                              GameDefine::SOUND_TYPE& soundType, int& number, bool& special) {
    bool made = false;
    bool inToken = false;
    bool specialSeen = false;
    // Unsigned so that long runs of digits or accidentals wrap instead of overflowing.
    unsigned sound = 0;
    unsigned num = 0;
    auto finish = [&] {
        // The sound, number and special outputs are written only here, so text without a token
        // leaves them as they were, although side may already have changed.
        soundType = static_cast<D::SOUND_TYPE>(static_cast<int>(sound));
        number = static_cast<int>(num);
        special = specialSeen;
        made = true;
        inToken = false;
    };
    for (char c : text) {
        if (!inToken) {
            if (c == 'p') {
                side = D::PLAY_SIDE_P;
                continue;
            }
            // Lowercase "c" is a side marker only outside a token; within one it means the note C.
            // So "c4" yields no note, while "cC4" yields C with number 4.
            if (c == 'c') {
                side = D::PLAY_SIDE_C;
                continue;
            }
            // Digits and signs sort below 'A' in ASCII, so they cannot open a token and are
            // skipped, as is the underscore.
            if (c == '_' || c < 'A' || c > 'z') {
                continue;
            }
            inToken = true;  // this very character is the token's first
            // Stays -1, a value that names no sample, if the token never contains a note letter:
            // "X5" gives sound -1 with number 5.
            sound = static_cast<unsigned>(-1);
            num = 0;
        }
        switch (c) {
            case 'A':
            case 'a':
                sound = D::SOUND_TYPE_A;
                break;
            case 'B':
            case 'b':
                sound = D::SOUND_TYPE_B;
                break;
            case 'C':
            case 'c':
                sound = D::SOUND_TYPE_C;
                break;
            case 'D':
            case 'd':
                sound = D::SOUND_TYPE_D;
                break;
            case 'E':
            case 'e':
                sound = D::SOUND_TYPE_E;
                break;
            case 'F':
            case 'f':
                sound = D::SOUND_TYPE_F;
                break;
            case 'G':
            case 'g':
                sound = D::SOUND_TYPE_G;
                break;
            case 'R':
            case 'r':
                sound = D::SOUND_TYPE_RHYTHM;
                break;
            case '+':
                sound += 1;
                break;
            case '-':
                // Accidentals step through the SOUND_TYPE order, so renumbering it would change
                // what charts mean: "D-" is 4 - 1 = 3, SOUND_TYPE_D_FLAT.
                sound -= 1;
                break;
            case 'S':
                specialSeen = true;
                // "S" closes the token at once, and later characters may open another whose result
                // replaces this one. specialSeen is not cleared, so after "C4SD5" the note is D
                // with number 5 and still special.
                finish();
                break;
            default:
                if (c >= '0' && c <= '9') {
                    // Digits add up from left to right: "12" gives 1, then 1 * 10 + 2 = 12.
                    num = num * 10u + static_cast<unsigned>(c - '0');
                }
                break;
        }
    }
    // A token without "S" has no closing character, so a plain "C4" is completed here.
    if (inToken) {
        finish();
    }
    return made;
}

}  // namespace game
