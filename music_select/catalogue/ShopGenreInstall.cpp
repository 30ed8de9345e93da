// ShopGenre's image download, packaged copy and texture loading.

#include "engine/platform/file_utils.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/ShopGenre.h"
#include "util/UI_Macro.h"

namespace music_select {

namespace {

// Keeps an out-of-range type from indexing textures_; the public texture calls below that index it
// test this first.
bool validType(int t) {
    return t >= 0 && t < ShopGenre::TEXTURE_TYPE_COUNT;
}

}  // namespace

bool ShopGenre::downloadTexture() {
    if (isDownloadedLatestVersionTexture()) {
        return false;
    }
    return image_.download(data.image_url, data.image_version);
}

void ShopGenre::downloadTextureCancel() {
    image_.cancel();
}

void ShopGenre::copyDataFromAssets() {
    image_.copyDataFromAssets(data.image_version);
}

int ShopGenre::onImageJobEnded(thread_worker::ThreadJob* job) {
    return image_.jobEnded(job);
}

int ShopGenre::onImageJobProgress(thread_worker::ThreadJob* job, float progress) {
    return image_.jobProgress(job, progress);
}

bool ShopGenre::hasTexture(int t) const {
    const auto [name, sheet] = getTextureFileName(t);
    // fullPathForFilename hands back the bare name for a file it cannot find.
    return !name.empty() && engine::FileUtils::getInstance()->isFileExist(name);
}

bool ShopGenre::isLoadedTexture(int t) const {
    return validType(t) && textures_[t].loaded;
}

bool ShopGenre::isLoadingTexture(int t) const {
    return validType(t) && textures_[t].loading;
}

// The reference is counted before the outcome is known, so a call that returns false must still be
// matched by releaseTexture. Unlike ShopMusic::loadTexture, a missing file starts no download
// here.
bool ShopGenre::loadTexture(int t) {
    if (!validType(t)) {
        return false;
    }
    S_TEXTURE_STATE& state = textures_[t];
    ++state.refs;
    if (state.loaded) {
        return true;
    }
    if (state.loading || !hasTexture(t)) {
        return false;
    }
    const auto [name, sheet] = getTextureFileName(t);
    // For a sprite sheet the name is the plist, and the texture to load is the one it uses; a
    // plain image is its own texture.
    const std::string texture = sheet ? util::UI_Macro::getUseTexture(name) : name;
    state.loading = true;
    callObserver(loadingStarted(t));
    const int generation = state.generation;
    // Keeps the genre alive until the callback has run; the release at the callback's end balances
    // it whether or not the result was used.
    retain();
    engine::TextureCache::getInstance()->addImageAsync(
        texture,
        [this, t, generation, plist = sheet ? name : std::string()](engine::Texture2D* tex) {
            S_TEXTURE_STATE& s = textures_[t];
            // A load begun at generation 3 is dropped if a release has since made it 4. The
            // loading flag covers a reset made by an observer of the start notification, before
            // the generation was read.
            if (generation == s.generation && s.loading) {
                // A sheet counts as loaded only once its frames are registered too. A null texture
                // leaves loaded false, and the end is still announced.
                s.loaded = tex && (plist.empty() ||
                                   engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                                       plist, tex));
                s.loading = false;
                callObserver(loadingEnded(t));
                // The last reference may have gone while the load ran; releaseTexture leaves such
                // a load alone, so the unloading falls to this line.
                if (s.loaded && s.refs == 0) {
                    releaseTextureImpl(t);
                }
            }
            release();
        });
    return false;
}

void ShopGenre::releaseTexture(int t) {
    if (!validType(t) || textures_[t].refs <= 0) {
        return;
    }
    if (--textures_[t].refs == 0 && textures_[t].loaded) {
        releaseTextureImpl(t);
    }
}

// The generation moves on even when nothing is loaded, which is what makes a load still under way
// arrive to no effect.
void ShopGenre::releaseTextureImpl(int t) {
    S_TEXTURE_STATE& state = textures_[t];
    ++state.generation;
    state.loading = false;
    if (!state.loaded) {
        return;
    }
    state.loaded = false;
    const auto [name, sheet] = getTextureFileName(t);
    const std::string texture = sheet ? util::UI_Macro::getUseTexture(name) : name;
    if (sheet) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(name);
    }
    if (!texture.empty()) {
        engine::TextureCache::getInstance()->removeTextureForKey(texture);
    }
}

// References are zeroed whoever holds them; a late releaseTexture then stops at its refs check
// instead of driving the count below zero.
void ShopGenre::resetObserver() {
    observers_.resetObserver();
    for (int t = 0; t < TEXTURE_TYPE_COUNT; ++t) {
        textures_[t].refs = 0;
        releaseTextureImpl(t);
    }
}

}  // namespace music_select
