// The compiled chart file: a flat stream of little-endian int32 fields (and
// one byte per note for the special flag), written and read field by field
// so the bytes do not depend on the host.

#include <sys/stat.h>

#include <cerrno>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "game/chart/GameMusicDataScore.h"

namespace game {

namespace {

// Seven int32 fields and the flag byte: 7 * 4 + 1. It must change together with the note loop in
// serialize and the offsets in loadFromBytes.
constexpr size_t NOTE_RECORD_SIZE = 29;

// 1.5 seconds becomes 2880 units. Tempos go through the same scaling, so 120 bpm is stored as
// 230400.
int toFixed(float v) {
    return GameDefine::truncToInt(static_cast<double>(v * GameMusicDataScore::FLOAT_TO_INT));
}

// The factor is a rounded 1/1920, so a value comes back close to the saved one but not necessarily
// bit for bit equal.
float fromFixed(int v) {
    return static_cast<float>(v) * GameMusicDataScore::INT_TO_FLOAT;
}

class Writer {
public:
    void i32(int v) {
        // Shifting the unsigned form keeps negative values well defined. The low byte goes first,
        // so 258 is written as 2, 1, 0, 0.
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(u >> shift));
        }
    }
    void u8(uint8_t v) { bytes.push_back(v); }
    std::vector<uint8_t> bytes;
};

// The bytes are widened to unsigned before shifting, because a top byte of 128 or more shifted by
// 24 would not fit a signed int. The caller guarantees four readable bytes.
inline int le32(const uint8_t* p) {
    const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int>(u);
}

// A bounds-checked cursor over bytes it does not own, so the buffer must outlive it. pos_ stays at
// or below size_, which keeps size_ - pos_ from wrapping, and a read that fails for lack of bytes
// leaves pos_ where it was.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : data_(d), size_(n) {}
    bool i32(int& out) {
        if (size_ - pos_ < 4) {
            return false;
        }
        out = le32(data_ + pos_);
        pos_ += 4;
        return true;
    }
    // The next n bytes, or null when fewer are left.
    const uint8_t* take(size_t n) {
        if (size_ - pos_ < n) {
            return nullptr;
        }
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    // A record count that cannot be satisfied by the bytes left is corrupt;
    // checking it first keeps a hostile count from reserving memory.
    bool count(int& out, size_t recordSize) {
        if (!i32(out) || out < 0) {
            return false;
        }
        // Dividing the bytes left avoids the overflow that multiplying the count could cause. With
        // 100 bytes left and 29-byte records, a count of 3 passes and 4 fails.
        return static_cast<size_t>(out) <= (size_ - pos_) / recordSize;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Creates the missing directories of dir with mode 0700.
bool ensureDirectory(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    std::string path;
    for (size_t i = 0; i < dir.size(); ++i) {
        path += dir[i];
        // Makes a directory at each separator and at the end of the string, so "/a/b" tries "/a/"
        // and then "/a/b". The root is skipped, and parents that already exist are accepted
        // through EEXIST.
        if ((dir[i] == '/' || i + 1 == dir.size()) && path != "/") {
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    // EEXIST is also reported for a plain file of that name, so the result is checked once more.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The sections have no tags: header, notes, specials, tempo points, lines and used sounds follow
// one another, each list after its count, and loadFromBytes must read them in the same order. The
// beats of notes, specials and lines are not stored, because their constructors derive them from
// length.
std::vector<uint8_t> GameMusicDataScore::serialize() const {
    if (bpms.empty()) {
        return {};
    }
    Writer w;
    // The exact size, so the buffer does not grow while writing: 24 covers five header fields and
    // the note count, 16 the other four counts. Two notes and one tempo point take 24 + 58 + 16 +
    // 12 = 110 bytes.
    w.bytes.reserve(24 + notes.size() * NOTE_RECORD_SIZE + 16 + specials.size() * 8 +
                    bpms.size() * 12 + lines.size() * 12 + useSounds.size() * 8);
    w.i32(FILE_FORMAT_VERSION);
    w.i32(musicId);
    w.i32(level);
    w.i32(toFixed(musicDurationSeconds));
    w.i32(toFixed(musicStartTimeSeconds));
    w.i32(static_cast<int>(notes.size()));
    for (const auto& n : notes) {
        w.i32(n->length);
        w.i32(toFixed(n->time));
        w.i32(n->pitch);
        w.i32(n->side);
        w.i32(n->place);
        w.i32(n->soundType);
        w.i32(n->soundNumber);
        w.u8(n->special ? 1 : 0);
    }
    w.i32(static_cast<int>(specials.size()));
    for (const auto& s : specials) {
        w.i32(s->length);
        w.i32(s->count);
    }
    w.i32(static_cast<int>(bpms.size()));
    for (const auto& b : bpms) {
        w.i32(toFixed(b->bpm));
        w.i32(b->length);
        w.i32(toFixed(b->time));
    }
    w.i32(static_cast<int>(lines.size()));
    for (const auto& l : lines) {
        w.i32(l->length);
        w.i32(toFixed(l->time));
        w.i32(l->pitch);
    }
    w.i32(static_cast<int>(useSounds.size()));
    for (const auto& s : useSounds) {
        w.i32(s->soundType);
        w.i32(s->soundNumber);
    }
    // bytes is a member of w, not a local variable, so a plain return would copy it.
    return std::move(w.bytes);
}

bool GameMusicDataScore::saveToFile(const std::string& directory) const {
    // serialize would return no bytes for such a chart; stopping here avoids creating directories
    // or replacing an older file with an empty one.
    if (bpms.empty()) {
        return false;
    }
    std::string target;
    if (directory.empty()) {
        target = engine::FileUtils::getInstance()->getWritablePath();
    } else {
        if (!ensureDirectory(directory)) {
            engine::log("chart: cannot create directory %s", directory.c_str());
            return false;
        }
        target = directory;
    }
    target += getFilename(musicId, level);
    const std::vector<uint8_t> bytes = serialize();
    if (!engine::FileUtils::writeFileAtomically(target, bytes.data(), bytes.size())) {
        engine::log("chart: writing %s failed", target.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<GameMusicDataScore> GameMusicDataScore::loadMusicData(int musicId, int level) {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    const std::string path = fu->getWritablePath() + getFilename(musicId, level);
    std::vector<uint8_t> bytes;
    if (!fu->getFileData(path, bytes)) {
        // Not compiled yet: the song simply has no chart for the level.
        if (fu->isFileExist(path)) {
            engine::log("chart: cannot read %s", path.c_str());
        }
        return nullptr;
    }
    auto score = loadFromBytes(bytes.data(), bytes.size(), musicId, level);
    if (!score) {
        engine::log("chart: %s is not a valid chart for music %d level %d", path.c_str(), musicId,
                    level);
    }
    return score;
}

// Checks lengths, not values. On false, the fields read so far are already set: 8 bytes fill
// formatVersion and musicId and leave level untouched.
bool GameMusicDataScore::readHeader(const uint8_t* data, size_t size, int& formatVersion,
                                    int& musicId, int& level) {
    Reader r(data, size);
    return r.i32(formatVersion) && r.i32(musicId) && r.i32(level);
}

std::unique_ptr<GameMusicDataScore> GameMusicDataScore::loadFromBytes(const uint8_t* data,
                                                                      size_t size, int musicId,
                                                                      int level, bool forPlay) {
    Reader r(data, size);
    int version, fileMusicId, fileLevel, duration, startTime;
    // The ids inside the data must match the request, so a chart stored under another chart's name
    // is refused.
    if (!r.i32(version) || !r.i32(fileMusicId) || !r.i32(fileLevel) || fileMusicId != musicId ||
        fileLevel != level || !r.i32(duration) || !r.i32(startTime)) {
        return nullptr;
    }
    auto score = std::make_unique<GameMusicDataScore>(
        musicId, static_cast<GameDefine::GAME_DATA_LEVEL_TYPE>(level));
    score->setMusicDurationSeconds(fromFixed(duration));
    score->setMusicStartTimeSeconds(fromFixed(startTime));

    int count;
    if (!r.count(count, NOTE_RECORD_SIZE)) {
        return nullptr;
    }
    // Bounded by the count check above, so the reservation cannot exceed what the data could hold.
    score->notes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = r.take(NOTE_RECORD_SIZE);
        if (!p) {
            return nullptr;
        }
        // The offsets follow the order in which serialize writes a note, four bytes per field,
        // with the flag last at 28.
        const int length = le32(p), time = le32(p + 4), pitch = le32(p + 8), side = le32(p + 12);
        int place = le32(p + 16);
        const int soundType = le32(p + 20), soundNumber = le32(p + 24);
        const uint8_t special = p[28];
        auto noteSide = static_cast<GameDefine::PLAY_SIDE>(side);
        if (forPlay) {
            // Rewrites place from master to level numbering. On a 3x3 level, master place 8
            // becomes 6, which checkPlace then puts on side P; the side stored in the file is not
            // used for play.
            if (!checkNote(level, place)) {
                continue;  // the level does not use this pad
            }
            noteSide = GameDefine::PLAY_SIDE_C;
            // The result can be ignored: a place that passed checkNote lies within the range
            // checkPlace accepts for the same level.
            checkPlace(level, place, noteSide);
        }
        score->pushBackNote(std::make_unique<GameMusicDataNote>(
            length, fromFixed(time), pitch, noteSide, place,
            static_cast<GameDefine::SOUND_TYPE>(soundType), soundNumber, special != 0));
        // With forPlay false the side comes straight from the file, so it is tested before it
        // indexes noteCount. Notes skipped above are not counted.
        if (noteSide == GameDefine::PLAY_SIDE_C || noteSide == GameDefine::PLAY_SIDE_P) {
            score->noteCount[noteSide] += 1;
        }
    }
    if (!r.count(count, 8)) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = r.take(8);
        if (!p) {
            return nullptr;
        }
        // Counts are taken as saved and not recomputed from the notes kept for this level.
        score->pushBackSpecial(std::make_unique<GameMusicDataSpecialCount>(le32(p), le32(p + 4)));
    }
    if (!r.count(count, 12)) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = r.take(12);
        if (!p) {
            return nullptr;
        }
        // Compared in file units, so a tempo at the very limit survives the round trip.
        const int bpm = le32(p);
        // One tempo outside the limits rejects the whole chart, not just that point.
        if (bpm < toFixed(GameMusicDataBpmEvent::MIN_BPM) ||
            bpm > toFixed(GameMusicDataBpmEvent::MAX_BPM)) {
            return nullptr;
        }
        // Points keep their order in the file, as nothing is sorted on loading. getTime depends on
        // that order, so a chart has to be sorted before it is saved.
        score->pushBackBpm(std::make_unique<GameMusicDataBpmEvent>(fromFixed(bpm), le32(p + 4),
                                                                   fromFixed(le32(p + 8))));
    }
    if (!r.count(count, 12)) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = r.take(12);
        if (!p) {
            return nullptr;
        }
        score->pushBackLine(
            std::make_unique<GameMusicDataLine>(le32(p), fromFixed(le32(p + 4)), le32(p + 8)));
    }
    if (!r.count(count, 8)) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = r.take(8);
        if (!p) {
            return nullptr;
        }
        // Going through the push method also rebuilds rhythmSounds, which has no section of its
        // own in the file.
        score->pushBackUseSoundData(std::make_unique<GameMusicDataSound>(
            static_cast<GameDefine::SOUND_TYPE>(le32(p)), le32(p + 4)));
    }
    return score;
}

}  // namespace game
