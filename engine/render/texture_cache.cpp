/*
 * Shares textures by resolved file path or caller-chosen key, each map entry holding one
 * reference. A synchronous load decodes and inserts on the calling thread. An asynchronous one
 * queues a request for a single loader thread, which only decodes; the lookup, the texture
 * creation and the callback run in a function handed to the scheduler for the main thread.
 * queueMutex_ guards the queue and the loader flags but not textures_, so the map must stay on the
 * main thread. A second map keeps pictures for textures that have no file to be rebuilt from after
 * a context loss.
 */
#include "engine/render/texture_cache.h"

#include <cstdio>
#include <new>
#include <thread>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/render/gl_state.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    // Never destroyed: the loader thread may still be waiting at exit.
    static TextureCache* instance = new TextureCache();
    return instance;
}

std::string TextureCache::keyFor(const std::string& name) const {
    if (name.empty()) {
        return {};
    }
    return FileUtils::getInstance()->fullPathForFilename(name);
}

// Tries the name as given first, which finds pictures added under a caller's own key, and only
// then resolves it as a file name.
std::unordered_map<std::string, Texture2D*>::const_iterator TextureCache::find(
    const std::string& name) const {
    auto it = textures_.find(name);
    return it != textures_.end() ? it : textures_.find(keyFor(name));
}

// The retain is the map's own reference. Callers check that key is absent first: emplace leaves an
// existing entry alone, and the extra reference would then never be released.
Texture2D* TextureCache::insert(const std::string& key, const Image& image,
                                const std::string& filePath) {
    Texture2D* texture = Texture2D::createWithImage(image);
    if (!texture) {
        return nullptr;
    }
    texture->setFilePath(filePath);
    texture->retain();
    textures_.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    std::string key = keyFor(name);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        return it->second;
    }
    Image image;
    if (!image.initWithFile(key, true)) {
        engine::log("TextureCache: cannot load %s", name.c_str());
        return nullptr;
    }
    Texture2D* texture = insert(key, image, key);
    if (!texture) {
        engine::log("TextureCache: cannot create a texture for %s", name.c_str());
    }
    return texture;
}

// An existing entry wins and image is ignored, so new pixels under a used key need
// removeTextureForKey first. The file path stays empty, which makes reloadAllTextures fall back to
// the key.
Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    if (key.empty()) {
        return nullptr;
    }
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        return it->second;
    }
    return insert(key, image, std::string());
}

// Call with queueMutex_ held; it keeps two callers from both starting a thread.
void TextureCache::ensureLoader() {
    if (!loaderStarted_) {
        std::thread([this] { loaderMain(); }).detach();
        loaderStarted_ = true;
    }
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::string key = keyFor(name);
    if (!key.empty()) {
        auto it = textures_.find(key);
        if (it != textures_.end()) {
            Texture2D* texture = it->second;
            // Holds the texture until the callback has run, as the cache may drop its own
            // reference in the meantime.
            texture->retain();
            scheduler->performFunctionInMainThread([texture, callback = std::move(callback)] {
                if (callback) {
                    callback(texture);
                }
                texture->release();
            });
            return;
        }
    }
    std::lock_guard<std::mutex> lock(queueMutex_);
    ensureLoader();
    // An empty key is queued as well: the loader marks it failed, so the callback still comes,
    // with nullptr.
    queue_.push_back(Request{key, std::move(callback)});
    queueCv_.notify_one();
}

void TextureCache::loaderMain() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueCv_.wait(lock, [this] { return !queue_.empty(); });
            request = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop, so waitForQueue cannot see an empty queue while
            // a request is still in hand.
            busy_ = true;
        }
        // Out of memory on this thread would end the program; it only skips the picture.
        std::shared_ptr<Image> image;
        bool ok = false;
        try {
            image = std::make_shared<Image>();
            // If initWithFile throws, this assignment never completes and ok stays false, so the
            // posted function does not touch the image that was reset.
            ok = !request.fullPath.empty() && image->initWithFile(request.fullPath, true);
        } catch (const std::bad_alloc&) {
            engine::log("TextureCache: out of memory loading %s, skipped",
                        request.fullPath.c_str());
            image.reset();
        }
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [this, ok, image, request = std::move(request)] {
                Texture2D* texture = nullptr;
                if (ok) {
                    // Another load of the same picture may have finished first.
                    auto it = textures_.find(request.fullPath);
                    texture = it != textures_.end()
                                  ? it->second
                                  : insert(request.fullPath, *image, request.fullPath);
                }
                if (!texture) {
                    engine::log("TextureCache: async load of %s failed", request.fullPath.c_str());
                }
                if (request.callback) {
                    request.callback(texture);
                }
            });
        {
            // Cleared only after the result is posted, so a waiter that wakes knows each finished
            // decode has reached the scheduler.
            std::lock_guard<std::mutex> lock(queueMutex_);
            busy_ = false;
            if (queue_.empty()) {
                idleCv_.notify_all();
            }
        }
    }
}

// Waits for decoding, not for delivery: the posted functions that insert textures and run
// callbacks may still be pending on return. The loader needs queueMutex_ to finish, so do not call
// this while holding it.
void TextureCache::waitForQueue() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    idleCv_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void TextureCache::reset() {
    waitForQueue();
    removeAllTextures();
}

Texture2D* TextureCache::textureForKey(const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    auto it = find(name);
    return it != textures_.end() ? it->second : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) {
        return;
    }
    // Walks the whole map because one texture can sit under several keys, each entry with its own
    // reference to release.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    auto it = find(name);
    if (it != textures_.end()) {
        it->second->release();
        textures_.erase(it);
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means the map's reference is the last one, so the release destroys the
        // texture. Borrowed pointers that were not retained do not count as use.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [key, texture] : textures_) {
        texture->release();
    }
    textures_.clear();
}

// Computed from sizes and formats, so it gives the same figure without GL; a texture stored under
// two keys is counted twice.
size_t TextureCache::getTotalBytes() const {
    size_t total = 0;
    for (const auto& [key, texture] : textures_) {
        total += texture->getByteSize();
    }
    return total;
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string out;
    char line[512];
    for (const auto& [key, texture] : textures_) {
        std::snprintf(line, sizeof(line), "\"%s\" rc=%u %dx%d %d bpp %zu bytes\n", key.c_str(),
                      texture->getReferenceCount(), texture->getPixelsWide(),
                      texture->getPixelsHigh(), Texture2D::bitsPerPixel(texture->getPixelFormat()),
                      texture->getByteSize());
        out += line;
    }
    std::snprintf(line, sizeof(line), "%zu textures, %zu bytes\n", textures_.size(),
                  getTotalBytes());
    out += line;
    return out;
}

// The picture is kept but the texture is not retained; the registered flag makes its destructor
// remove the entry. A null image withdraws the registration.
void TextureCache::setReloadImage(Texture2D* texture, std::shared_ptr<const Image> image) {
    if (!texture) {
        return;
    }
    if (!image) {
        removeReloadImage(texture);
        return;
    }
    reloadImages_[texture] = std::move(image);
    texture->setReloadRegistered(true);
}

void TextureCache::removeReloadImage(Texture2D* texture) {
    if (reloadImages_.erase(texture)) {
        texture->setReloadRegistered(false);
    }
}

// Call with the new context current. Cached GL state describes the lost context and is dropped
// before anything is bound. Each name is then forgotten, not deleted, because the new context may
// give the same number to another texture.
void TextureCache::reloadAllTextures() {
    gl::invalidateStateCache();
    for (auto& [texture, image] : reloadImages_) {
        texture->dropGLName();
        if (!texture->reloadWithImage(*image)) {
            engine::log("TextureCache: cannot re-create a %dx%d render texture", image->getWidth(),
                        image->getHeight());
        }
    }
    for (auto& [key, texture] : textures_) {
        texture->dropGLName();
        // A texture made from an Image has no path, so its key is tried as one; it comes back only
        // if that key names a loadable file. A failure is logged and the loop goes on, leaving
        // that texture without a GL name.
        const std::string& path = texture->getFilePath().empty() ? key : texture->getFilePath();
        Image image;
        if (!image.initWithFile(path, true) || !texture->reloadWithImage(image)) {
            engine::log("TextureCache: cannot reload %s", path.c_str());
        }
    }
}

}  // namespace engine
