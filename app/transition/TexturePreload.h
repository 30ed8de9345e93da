#pragma once
// The preload every switchable scene runs before it is shown: the picture of
// each sprite sheet (named in the sheet's metadata, beside the sheet) and a
// few loose pictures, loaded on the texture loader's thread. Each arrival is
// retained and registers its sheet's frames; a picture that fails counts as
// an arrival all the same, so a missing file never holds a screen up. The
// owner (the scene) stays alive until every request has answered.
//
// Scenes alive at once share what they preload (music select preloads the
// game, a retry the next game): everything is counted in through
// `preload_holders`, and destroying the preload unloads a sheet or a picture
// only when it was the last holder. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Ref;
class Texture2D;
}  // namespace engine

class TexturePreload {
public:
    // Called after each arrival, with null when the picture failed.
    using Arrival = std::function<void(engine::Texture2D* texture, const std::string& file)>;

    // who names the scene in log lines.
    explicit TexturePreload(std::string who);
    ~TexturePreload();
    TexturePreload(const TexturePreload&) = delete;
    TexturePreload& operator=(const TexturePreload&) = delete;

    // The sheet's picture is loaded and its frames registered when it
    // arrives; false (with a log line) when the sheet is missing or names no
    // picture. Returns the picture's file through texture when asked.
    bool addSheet(const std::string& plist, std::string* texture = nullptr);
    void addImage(const std::string& file);

    // Asks for every picture once; later calls do nothing.
    void start(engine::Ref* owner, Arrival onArrival = {});
    // The same, loading on this thread before it returns.
    void loadNow(Arrival onArrival = {});

    bool isStarted() const { return started_; }
    // Every request has answered (at once when nothing was asked for).
    bool isLoaded() const { return started_ && loadedCount_ >= expected(); }
    int getExpectedCount() const { return expected(); }
    int getLoadedCount() const { return loadedCount_; }
    // Arrivals over requests; 0 when nothing is expected.
    float progress() const;

private:
    int expected() const { return static_cast<int>(files_.size()); }
    void arrived(engine::Texture2D* texture, const std::string& file, const Arrival& onArrival);

    std::string who_;
    std::vector<std::string> files_;
    std::map<std::string, std::string> sheetByTexture_;
    std::vector<engine::Texture2D*> textures_;  // retained
    std::vector<std::string> textureNames_;
    std::vector<std::string> sheets_;  // registered
    int loadedCount_ = 0;
    bool started_ = false;
};
