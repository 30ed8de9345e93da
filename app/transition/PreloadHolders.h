#pragma once
// Sheets, textures and sounds that scenes preload are shared by the scenes
// alive at once (music select preloads the game scene, a retry preloads the
// next game scene before the old one goes): each holder counts itself in
// under a key such as "sheet:menu.plist", and only the last one to leave
// unloads. Main thread only.

#include <string>

namespace preload_holders {

void hold(const std::string& key);
// True when the caller was the last holder (or nobody held the key).
bool drop(const std::string& key);

}  // namespace preload_holders
