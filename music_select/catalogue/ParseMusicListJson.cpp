/*
 * Turns the text of a song list into owned records, or into none. parseText() checks encoding and
 * nesting before picojson sees the text, then parseJson() reads songs, genres, shelves and
 * instruments in that order, as the shelves need both the songs and the genres. The read helpers
 * report how a member failed, and reasonOf() and where() word it. Each failure goes through
 * fail(), which frees what was built so far and keeps the reason. A record belongs to a unique_ptr
 * until its checks are passed and to the parser's lists after that.
 */
#include "music_select/catalogue/ParseMusicListJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "app/transition/ResorutionManager.h"

namespace music_select {

namespace {

// The three key tables are indexed by resolutionClass_, 0 to 2; parseJson() checks that range
// before any of them is used.
const char* const SONG_ARCHIVE_KEY[3] = {"zip@2x~ipad", "zip@2x", "zip"};
const char* const IMAGE_ARCHIVE_KEY[3] = {"resource_img@2x~ipad", "resource_img@2x",
                                          "resource_img"};
const char* const INSTRUMENT_ARCHIVE_KEY[3] = {"resource_zip@2x~ipad", "resource_zip@2x",
                                               "resource_zip"};

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The lead byte gives the number of bytes that follow, its own share of the code point and
        // the smallest value that needs this length.
        size_t extra;
        unsigned cp;
        unsigned min;
        if ((c & 0xe0) == 0xc0) {
            extra = 1, cp = c & 0x1f, min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, cp = c & 0x0f, min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The sequence takes extra + 1 bytes, so a three-byte lead with just one byte after it (2
        // <= 2) is refused before the loop could read past the end.
        if (static_cast<size_t>(end - p) <= extra) {
            return false;
        }
        for (size_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80) {
                return false;
            }
            // Each following byte adds six bits: E3 81 82 goes from 3 to 3 * 64 + 1 = 193 and then
            // to 193 * 64 + 2 = 12354, which is U+3042.
            cp = cp << 6 | (p[i] & 0x3f);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
        // have to reach.
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

// picojson recurses once per level and limits arrays only; objects and
// arrays are counted together here, outside strings.
size_t nestingDepth(std::string_view text) {
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // {"a":[1,{}]} reaches 3: the object, the array and the inner object.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closing bracket too many is ignored, as the unsigned depth would wrap below zero;
            // whether brackets match is left to picojson.
            --depth;
        }
    }
    return deepest;
}

// A member present with the expected type; a wrong type counts as missing.
const picojson::value* member(const picojson::object& o, const char* key) {
    // Looks for the key alone; the callers test the type and treat a wrong one like an absent
    // member.
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

// MISSING is an absent member or one of another type, BAD the right type with an unusable value.
// The two are kept apart so that an optional member may be absent but not wrong.
enum class Read { OK, MISSING, BAD };

// A number that is used as a 32-bit integer (truncated towards zero).
Read readInt(const picojson::object& o, const char* key, int& out) {
    const picojson::value* v = member(o, key);
    if (!v || !v->is<double>()) {
        return Read::MISSING;
    }
    const double d = v->get<double>();
    // Tested apart from the range, because NaN would pass both comparisons below.
    if (!std::isfinite(d)) {
        return Read::BAD;
    }
    // Truncated before the range test, so 2147483647.9 is accepted as 2147483647. The test has to
    // precede the cast, which is undefined for a value that int cannot hold.
    const double t = std::trunc(d);
    if (t < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return Read::BAD;
    }
    out = static_cast<int>(t);
    return Read::OK;
}

Read readString(const picojson::object& o, const char* key, std::string& out) {
    const picojson::value* v = member(o, key);
    if (!v || !v->is<std::string>()) {
        return Read::MISSING;
    }
    const std::string& s = v->get<std::string>();
    // Checked here as well because parseJson() is public and may get a value that never went
    // through parseText(). The output is written only on OK.
    if (!isValidUtf8(s)) {
        return Read::BAD;
    }
    out = s;
    return Read::OK;
}

std::string where(const char* list, size_t index, const char* key) {
    // Gives for example: musics[3] "id".
    return std::string(list) + "[" + std::to_string(index) + "] \"" + key + "\"";
}

// One failing read as a sentence for people who publish song lists.
std::string reasonOf(Read r, const std::string& place, const char* what) {
    if (r == Read::MISSING) {
        return place + " is missing or not " + what;
    }
    // The wording hangs on the text of what, so string members have to pass exactly "a string". A
    // result of OK must not come here, as it would read as a bad value.
    return place + (std::string(what) == "a string" ? " is not valid UTF-8"
                                                    : " is not a finite 32-bit integer");
}

}  // namespace

// Reads piece by piece and stops at the first id that is not my-music, so later pieces are not
// checked. An empty list is one piece with the value 0.
bool displayGenreOf(const std::string& list, int& genre) {
    size_t pos = 0;
    while (true) {
        // The leading digits of the piece, an optional sign first; anything
        // else reads as 0.
        size_t i = pos;
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t')) {
            ++i;
        }
        bool negative = false;
        if (i < list.size() && (list[i] == '+' || list[i] == '-')) {
            negative = list[i] == '-';
            ++i;
        }
        int64_t value = 0;
        for (; i < list.size() && list[i] >= '0' && list[i] <= '9'; ++i) {
            value = value * 10 + (list[i] - '0');
            // Stopping just above the limit keeps value from overflowing however many digits
            // follow. 2147483648 is let through here because it is valid with a minus sign;
            // without one the next test refuses it.
            if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) {
                return false;
            }
        }
        value = negative ? -value : value;
        if (value > std::numeric_limits<int32_t>::max() ||
            value < std::numeric_limits<int32_t>::min()) {
            return false;
        }
        if (value != GENRE_ID_MY_MUSIC) {
            genre = static_cast<int>(value);
            return true;
        }
        // Searched from the start of the piece, which skips whatever follows its digits. A comma
        // at the very end opens no further piece, so the result is -1 there too.
        const size_t comma = list.find(',', pos);
        if (comma == std::string::npos || comma + 1 >= list.size()) {
            genre = -1;
            return true;
        }
        pos = comma + 1;
    }
}

ParseMusicListJson::ParseMusicListJson()
    : ParseMusicListJson(ResorutionManager::getInstance()->type) {}

// Takes any value; the range is checked by parseJson(), which can give a reason.
ParseMusicListJson::ParseMusicListJson(int resolutionClass) : resolutionClass_(resolutionClass) {}

// Frees the records still in the lists, so a caller that wants to keep one has to take its pointer
// out first.
ParseMusicListJson::~ParseMusicListJson() {
    clearData();
}

void ParseMusicListJson::clearData() {
    for (auto* m : musics) {
        delete m;
    }
    for (auto* g : genres) {
        delete g;
    }
    for (auto* i : instruments) {
        delete i;
    }
    musics.clear();
    genres.clear();
    instruments.clear();
}

// Returns false so that callers can write return fail(...). Pointers taken from the lists earlier
// are invalid afterwards, unless they were removed from them.
bool ParseMusicListJson::fail(std::string reason) {
    clearData();
    error_ = std::move(reason);
    return false;
}

bool ParseMusicListJson::parseText(std::string_view text) {
    if (text.empty()) {
        return fail("empty document");
    }
    if (!isValidUtf8(text)) {
        return fail("not valid UTF-8");
    }
    // Has to come before the parse, whose recursion uses stack for each level. A depth of exactly
    // MAX_DEPTH still passes.
    if (nestingDepth(text) > MAX_DEPTH) {
        return fail("nested too deeply");
    }
    // The handlers for bad_alloc and overflow_error stand before the one for std::exception, their
    // base class, which would otherwise take both.
    try {
        picojson::value root;
        std::string err;
        const char* end = text.data() + text.size();
        const char* stop = picojson::parse(root, text.data(), end, &err);
        if (!err.empty()) {
            // Keeps the reason to one line; without a line break find() gives npos and substr()
            // takes the whole message.
            return fail(err.substr(0, err.find('\n')));
        }
        // picojson stops after the first value, so the rest is checked here: a final line break
        // passes, a second value does not.
        for (; stop != end; ++stop) {
            if (*stop != ' ' && *stop != '\t' && *stop != '\n' && *stop != '\r') {
                return fail("data after the document");
            }
        }
        return parseJson(root);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::overflow_error&) {
        // picojson refuses to hold a number that is not finite.
        return fail("a number is not finite");
    } catch (const std::exception& e) {
        return fail(std::string("unreadable JSON (") + e.what() + ")");
    } catch (...) {
        return fail("unreadable JSON");
    }
}

// Each list is checked for its type here, since the parse methods call get<>() on it without a
// test.
bool ParseMusicListJson::parseJson(const picojson::value& root) {
    error_.clear();
    // Parsing again needs clearData() first, or lists whose pointers were taken out. Otherwise the
    // parse fails and the earlier records are freed as well.
    if (!musics.empty() || !genres.empty() || !instruments.empty()) {
        return fail("the lists were not empty before the parse");
    }
    if (resolutionClass_ < 0 || resolutionClass_ > 2) {
        return fail("resolution class " + std::to_string(resolutionClass_) + " is not 0, 1 or 2");
    }
    try {
        if (!root.is<picojson::object>()) {
            return fail("the document is not an object");
        }
        const picojson::object& doc = root.get<picojson::object>();
        const picojson::value* list = member(doc, "musics");
        if (!list || !list->is<picojson::array>()) {
            return fail("\"musics\" is missing or not an array");
        }
        // The method has already called fail(), so a plain false keeps its more exact reason.
        if (!parseMusics(*list)) {
            return false;
        }
        list = member(doc, "genres");
        if (!list || !list->is<picojson::array>()) {
            return fail("\"genres\" is missing or not an array");
        }
        if (!parseGenres(*list)) {
            return false;
        }
        list = member(doc, "shelf");
        if (!list || !list->is<picojson::object>()) {
            return fail("\"shelf\" is missing or not an object");
        }
        if (!parseShelves(*list)) {
            return false;
        }
        list = member(doc, "instrument");
        if (!list || !list->is<picojson::array>()) {
            return fail("\"instrument\" is missing or not an array");
        }
        return parseInstruments(*list);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(std::string("unreadable song list (") + e.what() + ")");
    } catch (...) {
        return fail("unreadable song list");
    }
}

bool ParseMusicListJson::parseMusics(const picojson::value& list) {
    const auto& items = list.get<picojson::array>();
    std::unordered_set<int> seen;
    // With room for all items reserved, push_back() below does not allocate. It therefore cannot
    // throw after release() has given up the pointer, which would leak the record.
    musics.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is<picojson::object>()) {
            return fail("musics[" + std::to_string(i) + "] is not an object");
        }
        const picojson::object& o = items[i].get<picojson::object>();
        auto record = std::make_unique<ShopMusic::S_MUSIC_DATA>();
        std::string genreList;
        // Each of these strings has to be present, though it may be empty. The genre list goes to
        // a local because the record holds just the one id chosen from it.
        const struct {
            const char* key;
            std::string* field;
        } strings[] = {{"name", &record->name},
                       {"sample", &record->sample_url},
                       {"scores", &record->scores_url},
                       {"genre", &genreList},
                       {SONG_ARCHIVE_KEY[resolutionClass_], &record->zip_url},
                       {IMAGE_ARCHIVE_KEY[resolutionClass_], &record->image_url}};
        Read r = readInt(o, "id", record->id);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("musics", i, "id"), "a number"));
        }
        r = readInt(o, "version", record->version);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("musics", i, "version"), "a number"));
        }
        const picojson::value* isNew = member(o, "new");
        if (!isNew || !isNew->is<double>()) {
            return fail(where("musics", i, "new") + " is missing or not a number");
        }
        if (!std::isfinite(isNew->get<double>())) {
            return fail(where("musics", i, "new") + " is not finite");
        }
        // Read as a double and not through readInt(), so any value other than zero counts: 0.5 is
        // true here but would truncate to 0 there.
        record->is_new = isNew->get<double>() != 0.0;
        for (const auto& s : strings) {
            r = readString(o, s.key, *s.field);
            if (r != Read::OK) {
                return fail(reasonOf(r, where("musics", i, s.key), "a string"));
            }
        }
        r = readInt(o, "resource_version", record->image_version);
        // Optional: when it is missing the record keeps its default, and only a number that does
        // not fit fails the parse.
        if (r == Read::BAD) {
            return fail(reasonOf(r, where("musics", i, "resource_version"), "a number"));
        }
        if (!displayGenreOf(genreList, record->genre)) {
            return fail(where("musics", i, "genre") + " holds an id outside the 32-bit range");
        }
        // insert() reports false for an id already in the set; ids have to be unique within their
        // list.
        if (!seen.insert(record->id).second) {
            return fail("song id " + std::to_string(record->id) + " is listed twice");
        }
        musics.push_back(record.release());
    }
    return true;
}

bool ParseMusicListJson::parseGenres(const picojson::value& list) {
    const auto& items = list.get<picojson::array>();
    std::unordered_set<int> seen;
    genres.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is<picojson::object>()) {
            return fail("genres[" + std::to_string(i) + "] is not an object");
        }
        const picojson::object& o = items[i].get<picojson::object>();
        auto record = std::make_unique<ShopGenre::S_GENRE_DATA>();
        Read r = readInt(o, "id", record->id);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("genres", i, "id"), "a number"));
        }
        r = readString(o, "name", record->name);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("genres", i, "name"), "a string"));
        }
        r = readInt(o, "sort", record->sort);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("genres", i, "sort"), "a number"));
        }
        const char* imageKey = IMAGE_ARCHIVE_KEY[resolutionClass_];
        r = readString(o, imageKey, record->image_url);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("genres", i, imageKey), "a string"));
        }
        r = readInt(o, "resource_version", record->image_version);
        // Optional as for songs; a missing one leaves image_version at -1.
        if (r == Read::BAD) {
            return fail(reasonOf(r, where("genres", i, "resource_version"), "a number"));
        }
        if (!seen.insert(record->id).second) {
            return fail("genre id " + std::to_string(record->id) + " is listed twice");
        }
        // Towards the front past every strictly greater key: ascending order,
        // equal keys in document order.
        size_t at = genres.size();
        // With keys 10 and 30 in the list, a new 20 starts at 2, passes 30 and goes in at 1; a
        // second 30 stays at 2, behind the first.
        while (at > 0 && genres[at - 1]->sort > record->sort) {
            --at;
        }
        genres.insert(genres.begin() + static_cast<std::ptrdiff_t>(at), record.release());
    }
    return true;
}

// Goes by the genres, not by the shelf's members: each genre needs an array under its id, and
// arrays for other ids are ignored.
bool ParseMusicListJson::parseShelves(const picojson::value& shelf) {
    const picojson::object& o = shelf.get<picojson::object>();
    std::unordered_set<int> songs;
    songs.reserve(musics.size());
    for (const auto* m : musics) {
        songs.insert(m->id);
    }
    for (auto* genre : genres) {
        const std::string key = std::to_string(genre->id);
        const picojson::value* ids = member(o, key.c_str());
        if (!ids || !ids->is<picojson::array>()) {
            return fail("shelf \"" + key + "\" is missing or not an array");
        }
        const auto& items = ids->get<picojson::array>();
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].is<double>()) {
                return fail("shelf \"" + key + "\"[" + std::to_string(i) + "] is not a number");
            }
            const double d = items[i].get<double>();
            const double t = std::trunc(d);
            // The finite test is needed for NaN, which the range comparisons let through, and all
            // of it has to precede the cast.
            if (!std::isfinite(d) || t < std::numeric_limits<int32_t>::min() ||
                t > std::numeric_limits<int32_t>::max()) {
                return fail("shelf \"" + key + "\"[" + std::to_string(i) +
                            "] is not a finite 32-bit integer");
            }
            const int id = static_cast<int>(t);
            // An id without a song is dropped and does not fail the parse. Order and repeats stay:
            // [5, 9, 5] with only song 5 known gives 5, 5.
            if (songs.count(id) > 0) {
                genre->music_ids.push_back(id);
            }
        }
    }
    return true;
}

bool ParseMusicListJson::parseInstruments(const picojson::value& list) {
    const auto& items = list.get<picojson::array>();
    std::unordered_set<int> seen;
    instruments.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].is<picojson::object>()) {
            return fail("instrument[" + std::to_string(i) + "] is not an object");
        }
        const picojson::object& o = items[i].get<picojson::object>();
        auto record = std::make_unique<InstrumentModel::S_INSTRUMENT_DATA>();
        Read r = readInt(o, "id", record->id);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("instrument", i, "id"), "a number"));
        }
        // Required here, unlike the resource_version of songs and genres.
        r = readInt(o, "resource_version", record->version);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("instrument", i, "resource_version"), "a number"));
        }
        const char* key = INSTRUMENT_ARCHIVE_KEY[resolutionClass_];
        r = readString(o, key, record->data_url);
        if (r != Read::OK) {
            return fail(reasonOf(r, where("instrument", i, key), "a string"));
        }
        if (!seen.insert(record->id).second) {
            return fail("instrument id " + std::to_string(record->id) + " is listed twice");
        }
        instruments.push_back(record.release());
    }
    return true;
}

}  // namespace music_select
