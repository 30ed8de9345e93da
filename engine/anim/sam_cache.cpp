/*
 * Maps file names to parsed animations and fills the map on demand. A load of a name already in
 * the map returns early; otherwise the text is read and handed to addFromString, which parses it
 * and stores the result. Lookups answer from the map alone and never touch the file system.
 */
#include "engine/anim/sam_cache.h"

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

SamCache* SamCache::getInstance() {
    static SamCache* instance = new SamCache();
    return instance;
}

bool SamCache::load(const std::string& file) {
    if (get(file)) {
        return true;
    }
    std::string text = FileUtils::getInstance()->getStringFromFile(file);
    if (text.empty()) {
        log("SamCache: cannot read %s", file.c_str());
        return false;
    }
    return addFromString(file, text);
}

bool SamCache::addFromString(const std::string& file, const std::string& text) {
    std::string error;
    auto anim = parseSamAnimation(text, &error);
    if (!anim) {
        log("SamCache: %s is not a valid animation: %s", file.c_str(), error.c_str());
        return false;
    }
    // Replaces an entry already held under this name; holders of the earlier animation keep it
    // alive through their own shared_ptr.
    animations_[file] = std::move(anim);
    return true;
}

std::shared_ptr<const SamAnimation> SamCache::get(const std::string& file) const {
    auto it = animations_.find(file);
    return it == animations_.end() ? nullptr : it->second;
}

void SamCache::unload(const std::string& file) {
    animations_.erase(file);
}

void SamCache::unloadAll() {
    animations_.clear();
}

}  // namespace engine
