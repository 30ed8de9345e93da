/*
 * Turns JSON text into a SamAnimation and computes a track's pose at a given frame.
 * parseSamAnimation checks the size, parses the JSON under a depth limit and passes the root to
 * build, which walks it from the top down and validates values through small typed readers. A
 * reader that meets a bad value throws Failure, and parseSamAnimation turns that into a null
 * result with a reason. evaluateSamTrack relies on what build has enforced, above all that key
 * frames strictly increase.
 */
#include "engine/anim/sam_data.h"

#include <picojson.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "engine/platform/json.h"

namespace engine {

namespace {

// The deepest a valid file nests: root, tracks, track, keys, key.
constexpr size_t kMaxDepth = 5;

// Does not derive from std::exception, so parseSamAnimation needs a separate handler for it.
struct Failure {
    std::string reason;
};

[[noreturn]] void fail(const std::string& reason) {
    throw Failure{reason};
}

// An unknown field rejects the whole file, so a misspelt optional field such as "alhpa" is
// reported instead of silently leaving the default in place.
void checkKeys(const picojson::object& o, std::initializer_list<const char*> allowed,
               const std::string& where) {
    for (const auto& kv : o) {
        bool known = std::any_of(allowed.begin(), allowed.end(),
                                 [&](const char* a) { return kv.first == a; });
        if (!known) {
            fail(where + ": unknown field \"" + kv.first + "\"");
        }
    }
}

const picojson::value* field(const picojson::object& o, const char* name) {
    auto it = o.find(name);
    return it == o.end() ? nullptr : &it->second;
}

double number(const picojson::object& o, const char* name, const std::string& where) {
    const picojson::value* v = field(o, name);
    if (!v || !v->is<double>()) {
        fail(where + ": \"" + name + "\" must be a number");
    }
    double d = v->get<double>();
    if (!std::isfinite(d)) {
        fail(where + ": \"" + name + "\" is not finite");
    }
    return d;
}

// Only an absent field yields the fallback; one that is present with the wrong type still fails in
// number(). The range is checked on the double, before precision is lost in the cast to float.
float optionalFloat(const picojson::object& o, const char* name, float fallback,
                    const std::string& where) {
    if (!field(o, name)) {
        return fallback;
    }
    double d = number(o, name, where);
    if (std::fabs(d) > 1e9) {
        fail(where + ": \"" + name + "\" is out of range");
    }
    return static_cast<float>(d);
}

// The checks run on the double, so the cast to int cannot overflow or truncate: 12 passes, while
// 12.5 and -1 are refused.
int frameNumber(const picojson::object& o, const char* name, const std::string& where) {
    double d = number(o, name, where);
    if (d != std::floor(d) || d < 0 || d > SamLimits::kMaxFrame) {
        fail(where + ": \"" + name + "\" must be a whole frame number in 0.." +
             std::to_string(SamLimits::kMaxFrame));
    }
    return static_cast<int>(d);
}

// The returned reference points into the JSON tree and is valid only while that tree lives, so
// build copies the strings it keeps.
const std::string& text(const picojson::object& o, const char* name, const std::string& where) {
    const picojson::value* v = field(o, name);
    if (!v || !v->is<std::string>()) {
        fail(where + ": \"" + name + "\" must be a string");
    }
    const std::string& s = v->get<std::string>();
    if (s.empty() || s.size() > SamLimits::kMaxNameLength || s.find('\0') != std::string::npos) {
        fail(where + ": \"" + name + "\" must be a non-empty name of at most " +
             std::to_string(SamLimits::kMaxNameLength) + " bytes");
    }
    return s;
}

const picojson::array& list(const picojson::object& o, const char* name, const std::string& where) {
    const picojson::value* v = field(o, name);
    if (!v || !v->is<picojson::array>()) {
        fail(where + ": \"" + name + "\" must be an array");
    }
    return v->get<picojson::array>();
}

// Pictures are looked up by plain relative name; a path that climbs out of
// the search paths or names an absolute file is refused.
bool isSafePictureName(const std::string& name) {
    // front() needs a non-empty name, which text() has already ensured for the one caller.
    if (name.front() == '/' || name.find('\\') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second pass starts
    // at 2, equal to the size, and finds an empty part. After the last part, start becomes size +
    // 1 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

SamEase parseEase(const std::string& s, const std::string& where) {
    if (s == "linear") {
        return SamEase::Linear;
    }
    if (s == "in") {
        return SamEase::In;
    }
    if (s == "out") {
        return SamEase::Out;
    }
    if (s == "inout") {
        return SamEase::InOut;
    }
    if (s == "step") {
        return SamEase::Step;
    }
    fail(where + ": unknown ease \"" + s + "\"");
}

// Builds the model in one pass over the JSON tree. The result stays in a unique_ptr until the end,
// so a throw halfway frees the partly filled animation and the caller gets nothing of it.
std::unique_ptr<SamAnimation> build(const picojson::value& root) {
    if (!root.is<picojson::object>()) {
        fail("the document is not an object");
    }
    const picojson::object& o = root.get<picojson::object>();
    checkKeys(o, {"format", "version", "fps", "width", "height", "sections", "tracks"}, "file");
    if (text(o, "format", "file") != "tapband-sam") {
        fail("file: \"format\" is not \"tapband-sam\"");
    }
    if (number(o, "version", "file") != 1.0) {
        fail("file: unsupported version");
    }
    auto anim = std::make_unique<SamAnimation>();
    double fps = number(o, "fps", "file");
    double width = number(o, "width", "file");
    double height = number(o, "height", "file");
    if (fps <= 0 || fps > 1000 || width <= 0 || height <= 0 || width > 1e6 || height > 1e6) {
        fail("file: \"fps\", \"width\" and \"height\" must be positive and sensible");
    }
    anim->fps = static_cast<float>(fps);
    anim->width = static_cast<float>(width);
    anim->height = static_cast<float>(height);

    const picojson::array& sections = list(o, "sections", "file");
    if (sections.size() > SamLimits::kMaxSections) {
        fail("file: too many sections");
    }
    std::set<std::string> names;
    for (size_t i = 0; i < sections.size(); ++i) {
        std::string where = "section " + std::to_string(i);
        if (!sections[i].is<picojson::object>()) {
            fail(where + ": not an object");
        }
        const picojson::object& so = sections[i].get<picojson::object>();
        checkKeys(so, {"name", "from", "to"}, where);
        SamSection s;
        s.name = text(so, "name", where);
        s.from = frameNumber(so, "from", where);
        s.to = frameNumber(so, "to", where);
        if (s.from > s.to) {
            fail(where + ": \"from\" is after \"to\"");
        }
        // Names must be unique because findSection returns the first match; a second section of
        // the same name could never be played.
        if (!names.insert(s.name).second) {
            fail(where + ": duplicate name \"" + s.name + "\"");
        }
        anim->sections.push_back(std::move(s));
    }

    const picojson::array& tracks = list(o, "tracks", "file");
    if (tracks.size() > SamLimits::kMaxTracks) {
        fail("file: too many tracks");
    }
    size_t totalKeys = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::string where = "track " + std::to_string(i);
        if (!tracks[i].is<picojson::object>()) {
            fail(where + ": not an object");
        }
        const picojson::object& to = tracks[i].get<picojson::object>();
        checkKeys(to, {"image", "z", "keys"}, where);
        SamTrack t;
        t.image = text(to, "image", where);
        if (!isSafePictureName(t.image)) {
            fail(where + ": \"image\" must be a relative name without \"..\"");
        }
        // An absent "z" leaves the default 0. Negative values are allowed, and the magnitude is
        // limited before the cast to int.
        if (field(to, "z")) {
            double z = number(to, "z", where);
            if (z != std::floor(z) || std::fabs(z) > 1e6) {
                fail(where + ": \"z\" must be a whole number");
            }
            t.z = static_cast<int>(z);
        }
        const picojson::array& keys = list(to, "keys", where);
        if (keys.empty()) {
            fail(where + ": no keys");
        }
        // Counted across all tracks, and checked before the reserve below, so the limit covers the
        // file as a whole and not each track.
        totalKeys += keys.size();
        if (totalKeys > SamLimits::kMaxKeys) {
            fail("file: too many keys");
        }
        t.keys.reserve(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            std::string kw = where + " key " + std::to_string(k);
            if (!keys[k].is<picojson::object>()) {
                fail(kw + ": not an object");
            }
            const picojson::object& ko = keys[k].get<picojson::object>();
            checkKeys(ko, {"frame", "x", "y", "sx", "sy", "rot", "alpha", "ease"}, kw);
            SamKey key;
            key.frame = frameNumber(ko, "frame", kw);
            // A missing field takes a fixed default and does not carry over from the previous key.
            // On a 640 by 480 stage a key without "x" and "y" sits at 320, 240, even if the key
            // before it was elsewhere.
            key.x = optionalFloat(ko, "x", anim->width / 2.f, kw);
            key.y = optionalFloat(ko, "y", anim->height / 2.f, kw);
            key.sx = optionalFloat(ko, "sx", 1.f, kw);
            key.sy = optionalFloat(ko, "sy", 1.f, kw);
            key.rot = optionalFloat(ko, "rot", 0.f, kw);
            key.alpha = optionalFloat(ko, "alpha", 255.f, kw);
            if (key.alpha < 0.f || key.alpha > 255.f) {
                fail(kw + ": \"alpha\" must be in 0..255");
            }
            if (field(ko, "ease")) {
                key.ease = parseEase(text(ko, "ease", kw), kw);
            }
            // Equal frames are refused as well as falling ones: evaluateSamTrack searches the keys
            // by frame and divides by the distance between neighbours, which must not be zero.
            if (!t.keys.empty() && key.frame <= t.keys.back().frame) {
                fail(kw + ": frames must increase");
            }
            t.keys.push_back(key);
        }
        anim->tracks.push_back(std::move(t));
    }
    // Stability keeps file order among tracks of equal z: z values 1, 0, 1 give the second track,
    // then the first, then the third. SamNode adds its sprites in this order.
    std::stable_sort(anim->tracks.begin(), anim->tracks.end(),
                     [](const SamTrack& a, const SamTrack& b) { return a.z < b.z; });
    return anim;
}

}  // namespace

const SamSection* SamAnimation::findSection(const std::string& name) const {
    for (const SamSection& s : sections) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// The size checks come first so that empty or oversized input never reaches the JSON parser. The
// report helper lets each failure path run the same way whether or not the caller passed an error
// string.
std::unique_ptr<SamAnimation> parseSamAnimation(const char* data, size_t size, std::string* error) {
    auto report = [error](const std::string& reason) {
        if (error) {
            *error = reason;
        }
    };
    if (!data || size == 0) {
        report("empty file");
        return nullptr;
    }
    if (size > SamLimits::kMaxBytes) {
        report("file too large");
        return nullptr;
    }
    picojson::value root;
    std::string reason;
    if (!parseJson(std::string_view(data, size), root, reason, kMaxDepth)) {
        report(reason);
        return nullptr;
    }
    // Failures inside build leave it as exceptions and stop here, which keeps the promise that
    // parsing never throws them at the caller. Standard exceptions are caught as well as Failure.
    try {
        return build(root);
    } catch (const Failure& f) {
        report(f.reason);
    } catch (const std::exception& e) {
        report(std::string("malformed document: ") + e.what());
    } catch (...) {
        report("malformed document");
    }
    return nullptr;
}

// For u = 0.25, In gives 0.0625, Out 0.4375 and InOut 0.125. Step gives 0 even at u = 1, so a
// track holds its key's values until evaluateSamTrack moves on to the next key.
float samEase(SamEase ease, float u) {
    u = std::clamp(u, 0.f, 1.f);
    switch (ease) {
        case SamEase::Linear:
            return u;
        case SamEase::In:
            return u * u;
        case SamEase::Out:
            return 1.f - (1.f - u) * (1.f - u);
        case SamEase::InOut:
            return u < 0.5f ? 2.f * u * u : 1.f - 2.f * (1.f - u) * (1.f - u);
        case SamEase::Step:
            return 0.f;
    }
    return u;
}

// Outside the span from first to last key the default state is returned, which is not visible.
// Both ends are inclusive, so a track with a single key shows on exactly that frame.
SamTrackState evaluateSamTrack(const SamTrack& track, float frame) {
    SamTrackState s;
    if (track.keys.empty() || frame < static_cast<float>(track.firstFrame()) ||
        frame > static_cast<float>(track.lastFrame())) {
        return s;
    }
    // The last key at or before the frame.
    auto next = std::upper_bound(track.keys.begin(), track.keys.end(), frame,
                                 [](float f, const SamKey& k) { return f < k.frame; });
    // Stepping back is valid because the frame is not before the first key, so upper_bound cannot
    // return begin(). With keys at 0, 10 and 20, frame 10 finds the key at 20 and steps back to
    // the one at 10.
    const SamKey& a = *(next - 1);
    s.visible = true;
    // Reached only when the frame equals the last key's frame; there is no key to blend towards,
    // so its values are copied.
    if (next == track.keys.end()) {
        s.x = a.x;
        s.y = a.y;
        s.sx = a.sx;
        s.sy = a.sy;
        s.rot = a.rot;
        s.alpha = a.alpha;
        return s;
    }
    const SamKey& b = *next;
    // The ease belongs to the earlier key. With keys at 10 and 20, frame 15 gives u = 0.5; under
    // In, e is 0.25, so an x going from 100 to 200 becomes 125. Rotation is blended as a plain
    // number, so 350 to 10 turns back through 180.
    float u = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
    float e = samEase(a.ease, u);
    auto mix = [e](float from, float to) { return from + (to - from) * e; };
    s.x = mix(a.x, b.x);
    s.y = mix(a.y, b.y);
    s.sx = mix(a.sx, b.sx);
    s.sy = mix(a.sy, b.sy);
    s.rot = mix(a.rot, b.rot);
    s.alpha = mix(a.alpha, b.alpha);
    return s;
}

}  // namespace engine
