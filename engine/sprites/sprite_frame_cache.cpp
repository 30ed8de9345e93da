/*
 * Keeps sprite frames by name, filled from sheet dictionaries or added one at a time, and finds
 * them directly or through an alias. Loading a sheet resolves its path, reads it, settles its
 * texture and turns its entries into frames; only then is it marked as loaded. Beside the frames,
 * the cache records which sheet supplied a frame, and for each loaded sheet a retained texture and
 * the names it lists. The first sheet to supply a name keeps it, and when that sheet is removed
 * another loaded one listing the name can supply it again.
 */
#include "engine/sprites/sprite_frame_cache.h"

#include <cstdlib>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/types.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame.h"

namespace engine {

namespace {

// Pulls every number out of strings such as "{{1,2},{3,4}}" or "{-1.5,2}".
bool parseNumbers(const std::string& s, size_t count, float* out) {
    size_t found = 0;
    const char* p = s.c_str();
    while (*p && found < count) {
        // Only a character that can begin a number reaches strtof, which then moves p past it. In
        // "{-1.5,2}" the brace is skipped, -1.5 is read, the comma is skipped and 2 completes a
        // count of two.
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot starts like a number but converts to nothing; without this exit p
            // would never advance.
            if (end == p) {
                return false;
            }
            out[found++] = v;
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
        } else {
            return false;
        }
    }
    // Too few numbers is a failure, though out may already be partly written. Text after the last
    // wanted number is not looked at.
    return found == count;
}

// Order is x, y, width, height. The result is assigned only after a full parse, so r keeps its
// value on failure.
bool rectFromString(const std::string& s, Rect& r) {
    float v[4];
    if (!parseNumbers(s, 4, v)) {
        return false;
    }
    r = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

bool pointFromString(const std::string& s, Vec2& p) {
    float v[2];
    if (!parseNumbers(s, 2, v)) {
        return false;
    }
    p = Vec2(v[0], v[1]);
    return true;
}

bool sizeFromString(const std::string& s, Size& size) {
    float v[2];
    if (!parseNumbers(s, 2, v)) {
        return false;
    }
    size = Size(v[0], v[1]);
    return true;
}

const Value* find(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

// A missing key gives an empty string, which parseNumbers rejects, so a required field that is
// absent makes the frame malformed.
std::string str(const ValueMap& m, const char* key) {
    const Value* v = find(m, key);
    return v ? v->asString() : std::string();
}

// A missing key counts as 0, so format 0 entries, read through this, are never reported as
// malformed.
float num(const ValueMap& m, const char* key) {
    const Value* v = find(m, key);
    return v ? v->asFloat() : 0.f;
}

bool flag(const ValueMap& m, const char* key) {
    const Value* v = find(m, key);
    return v && v->asBool();
}

// Keeps the trailing slash so a file name can be appended directly: "ui/hud.plist" gives "ui/". A
// path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// One frame entry; false when it is malformed.
bool readFrame(const ValueMap& f, int format, Rect& rect, bool& rotated, Vec2& offset, Size& source,
               std::vector<std::string>& aliases) {
    rotated = false;
    switch (format) {
        case 0:
            rect = Rect(num(f, "x"), num(f, "y"), num(f, "width"), num(f, "height"));
            offset = Vec2(num(f, "offsetX"), num(f, "offsetY"));
            // Negative original sizes are accepted and their sign dropped, so -64 is read as 64.
            source = Size(std::abs(num(f, "originalWidth")), std::abs(num(f, "originalHeight")));
            return true;
        case 1:
        case 2:
            if (!rectFromString(str(f, "frame"), rect) ||
                !pointFromString(str(f, "offset"), offset) ||
                !sizeFromString(str(f, "sourceSize"), source)) {
                return false;
            }
            // Format 1 shares this parsing but ignores any rotated flag.
            rotated = format == 2 && flag(f, "rotated");
            return true;
        case 3: {
            Size spriteSize;
            if (!sizeFromString(str(f, "spriteSize"), spriteSize) ||
                !pointFromString(str(f, "spriteOffset"), offset) ||
                !sizeFromString(str(f, "spriteSourceSize"), source) ||
                !rectFromString(str(f, "textureRect"), rect)) {
                return false;
            }
            // The position comes from textureRect but the size from spriteSize, so this must
            // follow the parsing above, which sets both. A textureRect of {{10,20},{30,40}} with a
            // spriteSize of {40,30} gives 10,20,40,30.
            rect.size = spriteSize;
            rotated = flag(f, "textureRotated");
            if (const Value* a = find(f, "aliases")) {
                for (const Value& alias : a->asValueVector()) {
                    aliases.push_back(alias.asString());
                }
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Created on first use and never deleted, so the pointer stays valid until the process ends.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

std::string SpriteFrameCache::textureNameFor(const std::string& plistFullPath,
                                             const ValueMap& dict) const {
    std::string name;
    if (const Value* meta = find(dict, "metadata")) {
        name = str(meta->asValueMap(), "textureFileName");
    }
    if (name.empty()) {
        name = plistFullPath;
        size_t dot = name.rfind('.');
        size_t slash = name.rfind('/');
        // Only a dot in the last path component is an extension. "ui/hud.plist" becomes
        // "ui/hud.png", while "ui.v2/hud" keeps its folder name and becomes "ui.v2/hud.png".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            name.erase(dot);
        }
        return name + ".png";
    }
    // Sheets name their texture relative to themselves; fall back to the search paths.
    if (!FileUtils::isAbsolutePath(name)) {
        std::string beside = directoryOf(plistFullPath) + name;
        if (FileUtils::getInstance()->isFileExist(beside)) {
            return beside;
        }
    }
    return name;
}

// A null texture means the sheet's own data decides which one to load. The full path is the key
// everywhere, so different spellings that resolve to the same file count as one sheet.
bool SpriteFrameCache::addSheet(const std::string& plist, Texture2D* texture) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (loadedFiles_.count(full)) {
        return true;
    }
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(full);
    if (dict.empty()) {
        engine::log("SpriteFrameCache: cannot read sheet %s", plist.c_str());
        return false;
    }
    if (!texture) {
        std::string textureName = textureNameFor(full, dict);
        texture = TextureCache::getInstance()->addImage(textureName);
        if (!texture) {
            engine::log("SpriteFrameCache: cannot load texture %s of %s", textureName.c_str(),
                        plist.c_str());
            return false;
        }
    }
    if (!addFrames(dict, texture, full)) {
        return false;
    }
    // Reached only after addFrames succeeded, so a failed load can be tried again.
    loadedFiles_.insert(full);
    S_SHEET& sheet = sheets_[full];
    // The sheet holds its own reference, apart from those of its frames, so the texture is still
    // there if frames have to be rebuilt from this sheet later.
    if (sheet.texture != texture) {
        texture->retain();
        if (sheet.texture) {
            sheet.texture->release();
        }
        sheet.texture = texture;
    }
    // Lists every name in the sheet, including those addFrames passed over because the name was
    // taken. removeSpriteFramesFromFile relies on this to find a sheet that can take a name over.
    sheet.names.clear();
    if (const Value* framesValue = find(dict, "frames")) {
        for (const auto& [name, entry] : framesValue->asValueMap()) {
            sheet.names.push_back(name);
        }
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSheet(plist, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        engine::log("SpriteFrameCache: cannot load texture %s of %s", textureFile.c_str(),
                    plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // Null is refused here because addSheet would read it as a request to find the texture itself.
    return texture && addSheet(plist, texture);
}

// Frames added this way leave no trace in loadedFiles_ or sheets_, so they cannot be restored from
// a sheet later.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture) {
    return addFrames(dict, texture, "");
}

bool SpriteFrameCache::addFrames(const ValueMap& dict, Texture2D* texture,
                                 const std::string& owner) {
    const Value* framesValue = find(dict, "frames");
    if (!framesValue || framesValue->getType() != Value::Type::MAP || !texture) {
        engine::log("SpriteFrameCache: sheet has no frames dictionary");
        return false;
    }
    int format = 0;
    if (const Value* meta = find(dict, "metadata")) {
        if (const Value* f = find(meta->asValueMap(), "format")) {
            format = f->asInt();
        }
    }
    // The range must match the cases of readFrame. A sheet without a format entry is read as
    // format 0.
    if (format < 0 || format > 3) {
        engine::log("SpriteFrameCache: unsupported sheet format %d", format);
        return false;
    }
    for (const auto& [name, entry] : framesValue->asValueMap()) {
        // An existing frame wins, and the aliases of the skipped entry are not registered either.
        // This also lets a sheet be run through again to fill in only the names that are missing.
        if (frames_.count(name)) {
            continue;
        }
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size source;
        std::vector<std::string> aliases;
        if (entry.getType() != Value::Type::MAP ||
            !readFrame(entry.asValueMap(), format, rect, rotated, offset, source, aliases)) {
            // One bad entry does not fail the sheet; the rest are still added and the result is
            // true.
            engine::log("SpriteFrameCache: skipping malformed frame %s", name.c_str());
            continue;
        }
        SpriteFrame* frame =
            SpriteFrame::createWithTextureInPixels(texture, rect, rotated, offset, source);
        if (!frame) {
            continue;
        }
        addSpriteFrame(frame, name);
        // Must come after addSpriteFrame, which erases the owner of the name. An empty owner
        // records nothing.
        if (!owner.empty()) {
            owners_[name] = owner;
        }
        for (const std::string& alias : aliases) {
            aliases_[alias] = name;
        }
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        return;
    }
    // Retaining before the old frame is released keeps a frame alive when it is added again under
    // the name it already has.
    frame->retain();
    owners_.erase(name);  // a frame set by hand belongs to no sheet
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
}

// A real frame name takes precedence over an alias, and an alias is followed one step only. The
// cache keeps its reference, so a caller that stores the frame must retain it.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        return it->second;
    }
    auto alias = aliases_.find(name);
    if (alias != aliases_.end()) {
        it = frames_.find(alias->second);
        if (it != frames_.end()) {
            return it->second;
        }
    }
    return nullptr;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFiles_.count(FileUtils::getInstance()->fullPathForFilename(plist)) != 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        auto alias = aliases_.find(name);
        if (alias == aliases_.end()) {
            return;
        }
        // The target is looked up before the alias is erased, since the name is stored in that
        // entry. Removing by alias removes the frame itself, not just the alias.
        it = frames_.find(alias->second);
        aliases_.erase(alias);
        if (it == frames_.end()) {
            return;
        }
    }
    // The owner goes first because the key is read from the entry that frames_.erase destroys.
    owners_.erase(it->first);
    it->second->release();
    frames_.erase(it);
    // Removing a frame breaks any sheet's claim to be fully loaded.
    loadedFiles_.clear();
    // With these records gone, the next addSheet reads the file again and restores what is
    // missing, while frames still present are kept.
    forgetSheets();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(full);
    loadedFiles_.erase(full);
    // Dropped before the takeover loop below, so the sheet being removed cannot supply its own
    // names again.
    if (auto sheet = sheets_.find(full); sheet != sheets_.end()) {
        sheet->second.texture->release();
        sheets_.erase(sheet);
    }
    const Value* framesValue = find(dict, "frames");
    if (!framesValue) {
        return;
    }
    std::unordered_set<std::string> gone;
    for (const auto& [name, entry] : framesValue->asValueMap()) {
        auto owner = owners_.find(name);
        if (owner != owners_.end() && owner->second != full) {
            continue;  // another sheet's frame of the same name
        }
        auto it = frames_.find(name);
        if (it != frames_.end()) {
            it->second->release();
            frames_.erase(it);
            gone.insert(name);
        }
        if (owner != owners_.end()) {
            owners_.erase(owner);
        }
    }
    // A sheet still loaded that has one of those names takes it over.
    for (auto& [path, sheet] : sheets_) {
        // If sheets A and B both list "ok" and A supplied it, removing A puts "ok" in gone, and B,
        // which lists it, is read again and becomes its owner. addFrames does not touch sheets_,
        // so calling it inside this loop is fine.
        bool shares = false;
        for (const std::string& name : sheet.names) {
            if (gone.count(name)) {
                shares = true;
                break;
            }
        }
        if (shares) {
            addFrames(FileUtils::getInstance()->getValueMapFromFile(path), sheet.texture, path);
        }
    }
    // Runs after the takeover, because a frame supplied again by another sheet keeps its aliases
    // useful.
    for (auto it = aliases_.begin(); it != aliases_.end();) {
        if (!frames_.count(it->second)) {
            it = aliases_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = sheets_.begin(); it != sheets_.end();) {
        if (it->second.texture == texture) {
            // Each sheet record has its own reference, so two sheets on one texture mean two
            // releases.
            texture->release();
            it = sheets_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Matching is by the texture's address, whether the frame came from a sheet or was added
        // by hand.
        if (it->second->getTexture() == texture) {
            owners_.erase(it->first);
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of one means the cache holds the last reference.
        if (it->second->getReferenceCount() == 1) {
            owners_.erase(it->first);
            it->second->release();
            it = frames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // If nothing was removed, the loaded sheets are still complete and their records stay.
    if (removed) {
        loadedFiles_.clear();
        forgetSheets();
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& [name, frame] : frames_) {
        frame->release();
    }
    frames_.clear();
    aliases_.clear();
    loadedFiles_.clear();
    owners_.clear();
    forgetSheets();
}

// Gives back the references taken in addSheet. Frames hold their own, so those still cached keep
// their texture. loadedFiles_ is left to the callers, which clear it first.
void SpriteFrameCache::forgetSheets() {
    for (auto& [path, sheet] : sheets_) {
        sheet.texture->release();
    }
    sheets_.clear();
}

}  // namespace engine
