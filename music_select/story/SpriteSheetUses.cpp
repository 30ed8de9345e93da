#include "music_select/story/SpriteSheetUses.h"

#include "app/transition/PreloadHolders.h"
#include "engine/base/log.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace music_select {

namespace {

// Scenes that preload a sheet count themselves in under this key; the uses
// here count there too, so neither side unloads a sheet the other shows.
std::string holderKey(const std::string& plist) {
    return "sheet:" + plist;
}

SpriteSheetUses*& sheetUses() {
    static SpriteSheetUses* uses = nullptr;
    return uses;
}

}  // namespace

SpriteSheetUses* SpriteSheetUses::getInstance() {
    if (!sheetUses()) {
        sheetUses() = new SpriteSheetUses();
    }
    return sheetUses();
}

void SpriteSheetUses::reset() {
    if (sheetUses()) {
        for (const auto& [plist, use] : sheetUses()->uses_) {
            for (int i = 0; i < use.count; ++i) {
                preload_holders::drop(holderKey(plist));
            }
        }
    }
    delete sheetUses();
    sheetUses() = nullptr;
}

bool SpriteSheetUses::acquire(const std::string& plist) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    S_USE& use = uses_[plist];
    if (use.count == 0) {
        if (cache->isSpriteFramesWithFileLoaded(plist)) {
            use.loadedHere = false;
        } else if (cache->addSpriteFramesWithFile(plist)) {
            use.loadedHere = true;
        } else {
            engine::log("SpriteSheetUses: %s could not be loaded", plist.c_str());
            uses_.erase(plist);
            return false;
        }
    }
    ++use.count;
    preload_holders::hold(holderKey(plist));
    return true;
}

void SpriteSheetUses::release(const std::string& plist) {
    auto it = uses_.find(plist);
    if (it == uses_.end()) {
        return;
    }
    const bool last = preload_holders::drop(holderKey(plist));
    if (--it->second.count > 0) {
        return;
    }
    // A scene that preloaded it too still shows it: it unloads it itself.
    if (it->second.loadedHere && last) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    }
    uses_.erase(it);
}

int SpriteSheetUses::getUseCount(const std::string& plist) const {
    auto it = uses_.find(plist);
    return it == uses_.end() ? 0 : it->second.count;
}

}  // namespace music_select
