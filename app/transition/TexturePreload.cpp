/*
 * Collects picture files, loads them through the texture cache and counts the answers against the
 * requests. addSheet() and addImage() fill the list first; start() or loadNow() then walks it
 * once, and both hand each result to arrived(). That step records what was retained and held, and
 * the destructor gives back just those records, so a failed picture needs no cleanup.
 */
#include "app/transition/TexturePreload.h"

#include <memory>
#include <utility>

#include "app/transition/PreloadHolders.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "util/UI_Macro.h"

TexturePreload::TexturePreload(std::string who) : who_(std::move(who)) {}

TexturePreload::~TexturePreload() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets_) {
        if (preload_holders::drop("sheet:" + sheet)) {
            frames->removeSpriteFramesFromFile(sheet);
        }
    }
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // textures_ and textureNames_ are filled in step, so one index serves both. The release is
    // unconditional because it pairs with this object's own retain, whoever else still holds the
    // key.
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (preload_holders::drop("texture:" + textureNames_[i])) {
            cache->removeTexture(textures_[i]);
        }
        textures_[i]->release();
    }
}

bool TexturePreload::addSheet(const std::string& plist, std::string* texture) {
    if (!engine::FileUtils::getInstance()->isFileExist(plist)) {
        engine::log("%s: sheet %s not found", who_.c_str(), plist.c_str());
        return false;
    }
    std::string picture = util::UI_Macro::getUseTexture(plist);
    if (picture.empty()) {
        engine::log("%s: sheet %s names no picture", who_.c_str(), plist.c_str());
        return false;
    }
    // The picture sits beside its sheet.
    if (auto slash = plist.rfind('/'); slash != std::string::npos) {
        // For example, "ui/menu.plist" naming "menu.png" gives "ui/menu.png"; a sheet without a
        // slash keeps the bare name.
        picture = plist.substr(0, slash + 1) + picture;
    }
    sheetByTexture_[picture] = plist;
    files_.push_back(picture);
    if (texture) {
        *texture = picture;
    }
    return true;
}

void TexturePreload::addImage(const std::string& file) {
    if (!file.empty()) {
        files_.push_back(file);
    }
}

void TexturePreload::start(engine::Ref* owner, Arrival onArrival) {
    if (started_) {
        return;
    }
    // Add files before this point: one added later raises the expected count but is never
    // requested, so isLoaded() would stay false.
    started_ = true;
    // The requests share one callback object, which outlives this call for as long as a request
    // still refers to it.
    auto shared = std::make_shared<Arrival>(std::move(onArrival));
    for (const std::string& name : files_) {
        owner->retain();  // the owner lives until every request has answered
        engine::TextureCache::getInstance()->addImageAsync(
            name, [this, owner, name, shared](engine::Texture2D* texture) {
                arrived(texture, name, *shared);
                // Must come last: it may drop the final reference to the owner, and this preload
                // can go with it.
                owner->release();
            });
    }
}

void TexturePreload::loadNow(Arrival onArrival) {
    if (started_) {
        return;
    }
    started_ = true;
    for (const std::string& name : files_) {
        arrived(engine::TextureCache::getInstance()->addImage(name), name, onArrival);
    }
}

void TexturePreload::arrived(engine::Texture2D* texture, const std::string& file,
                             const Arrival& onArrival) {
    if (texture) {
        texture->retain();
        textures_.push_back(texture);
        textureNames_.push_back(file);
        preload_holders::hold("texture:" + file);
        // Loose pictures have no entry here. A sheet is recorded and held only once its frames are
        // registered, so the destructor drops no hold that was never taken.
        if (auto it = sheetByTexture_.find(file); it != sheetByTexture_.end()) {
            if (engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(it->second,
                                                                                 texture)) {
                sheets_.push_back(it->second);
                preload_holders::hold("sheet:" + it->second);
            }
        }
    } else {
        engine::log("%s: could not load %s", who_.c_str(), file.c_str());
    }
    // Counted before the callback, so a progress() call made inside it already includes this
    // picture.
    ++loadedCount_;
    if (onArrival) {
        onArrival(texture, file);
    }
}

float TexturePreload::progress() const {
    // Failed pictures count too: 3 answers out of 4 give 0.75, even if one of them failed.
    return expected() > 0 ? static_cast<float>(loadedCount_) / static_cast<float>(expected()) : 0.f;
}
