#pragma once
// Sprite sheets shared between screens, counted per sheet. The engine's
// sprite-frame cache holds one copy of a sheet whoever loaded it, so a screen
// that removed "its" sheet on closing would take the frames from under
// another screen still showing them (music select keeps the thumbnails,
// faces and medals loaded while a story plays over it). A sheet acquired
// here is loaded on its first use and removed on its last release, and only
// when it was this counter that loaded it: a sheet some screen loaded on its
// own stays. The uses count among the scenes' preload holders too, so a
// sheet a scene preloaded stays while a story uses it, and the other way
// round. Main thread only.

#include <map>
#include <string>

namespace music_select {

class SpriteSheetUses {
public:
    static SpriteSheetUses* getInstance();
    // Forgets every count (tests call this between cases).
    static void reset();

    // Counts one use, loading the sheet when it is not loaded; false (and
    // nothing counted) when it cannot be loaded.
    bool acquire(const std::string& plist);
    // Ends one use; the last one removes the sheet if it was loaded here.
    // A sheet that was never acquired is left alone.
    void release(const std::string& plist);
    int getUseCount(const std::string& plist) const;

private:
    struct S_USE {
        int count = 0;
        bool loadedHere = false;
    };
    std::map<std::string, S_USE> uses_;
};

}  // namespace music_select
