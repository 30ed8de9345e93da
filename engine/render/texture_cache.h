#pragma once
// Pictures loaded once and shared. The key of a texture is the full path its
// name resolves to, so "a.png" and its resolved path find the same texture.
// Pictures are premultiplied on load. Asynchronous loads decode on one loader
// thread and upload on the main thread, where the callback runs.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace engine {

class Image;
class Texture2D;

class TextureCache {
public:
    using Callback = std::function<void(Texture2D*)>;

    static TextureCache* getInstance();

    // The cached texture, or a new one loaded now; nullptr (and a log line)
    // when the picture cannot be read or decoded.
    Texture2D* addImage(const std::string& name);
    // Caches a texture made from an image under key (replacing nothing: an
    // existing texture under key is returned instead).
    Texture2D* addImage(const Image& image, const std::string& key);
    // Calls back on the main thread during a later frame with the texture, or
    // with nullptr when it cannot be loaded. A cached picture also calls back
    // from the main-thread queue, never from inside this call.
    void addImageAsync(const std::string& name, Callback callback);

    // Lookup by name or full path; nullptr when absent.
    Texture2D* textureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    // Drops textures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();

    size_t getTextureCount() const { return textures_.size(); }
    size_t getTotalBytes() const;
    // One line per texture (key, size, format, bytes) and a total.
    std::string getCachedTextureInfo() const;

    // After a context loss: re-create every cached texture's GL storage from
    // its file, and every registered texture from its kept pixels.
    void reloadAllTextures();
    // Keeps pixels to re-create texture from after a context loss (render
    // targets whose contents exist nowhere else). Not retained; a texture
    // that dies is forgotten.
    void setReloadImage(Texture2D* texture, std::shared_ptr<const Image> image);
    void removeReloadImage(Texture2D* texture);
    // Blocks until the loader has nothing queued or decoding (tests, shutdown).
    void waitForQueue();
    // Back to the state of a fresh process (tests call this between cases).
    void reset();

private:
    struct Request {
        std::string fullPath;
        Callback callback;
    };

    TextureCache() = default;
    std::string keyFor(const std::string& name) const;
    // The entry under name as given, else under the path it resolves to.
    std::unordered_map<std::string, Texture2D*>::const_iterator find(const std::string& name) const;
    // Makes a texture from image, retains it under key; filePath is kept for reloads.
    Texture2D* insert(const std::string& key, const Image& image, const std::string& filePath);
    void loaderMain();
    void ensureLoader();

    std::unordered_map<std::string, Texture2D*> textures_;  // retained
    std::unordered_map<Texture2D*, std::shared_ptr<const Image>> reloadImages_;

    std::mutex queueMutex_;
    std::condition_variable queueCv_;
    std::condition_variable idleCv_;
    std::deque<Request> queue_;
    bool busy_ = false;
    bool loaderStarted_ = false;
};

}  // namespace engine
