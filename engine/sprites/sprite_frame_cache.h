#pragma once
// Sprite-sheet frames by name. Sheets are XML property lists with a "frames"
// dictionary (formats 0 to 3) and an optional "metadata" dictionary naming
// the texture ("textureFileName"); without it the texture is the sheet's
// name with ".png". A frame name already cached is kept, not replaced.
//
// Two sheets may hold a frame of the same name (a close button in the menu's
// sheet and in the play screen's). The frame belongs to the sheet that brought
// it; removing another sheet leaves it alone, and removing its owner hands the
// name to a sheet still loaded that has it, so neither screen loses it.

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/platform/value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // False (and a log line) when the sheet or its texture cannot be loaded.
    // Loading the same sheet again does nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool addSpriteFramesWithDictionary(const ValueMap& dict, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);  // retained

    // nullptr when no frame has that name.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    SpriteFrame* getSpriteFrameByName(const std::string& name) const {
        return spriteFrameByName(name);
    }
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames the sheet names and forgets that it was loaded.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Drops frames nobody else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    // Back to the state of a fresh process (tests call this between cases).
    void reset() { removeSpriteFrames(); }

    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    std::string textureNameFor(const std::string& plistFullPath, const ValueMap& dict) const;
    // Reads the sheet once; without a texture, the one the sheet names is loaded.
    bool addSheet(const std::string& plist, Texture2D* texture);
    // owner: the sheet's full path, empty for frames that come from no sheet.
    bool addFrames(const ValueMap& dict, Texture2D* texture, const std::string& owner);
    void forgetSheets();

    struct S_SHEET {
        Texture2D* texture = nullptr;  // retained while the sheet is loaded
        std::vector<std::string> names;
    };

    std::unordered_map<std::string, SpriteFrame*> frames_;  // retained
    std::unordered_map<std::string, std::string> aliases_;  // alias -> frame name
    std::unordered_set<std::string> loadedFiles_;           // full paths
    std::unordered_map<std::string, std::string> owners_;   // frame name -> sheet
    std::map<std::string, S_SHEET> sheets_;                 // by full path, in order
};

}  // namespace engine
