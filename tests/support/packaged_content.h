#pragma once
// Scene and pixel tests that draw the game's real pictures look them up as
// the game does: the writable folder first, then folders of the generated
// package, the 1x pictures, the settings file in the writable folder.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"

namespace tapband_test {

// False when the content was not generated; the caller then skips.
inline bool usePackagedContent(const std::string& writable,
                               const std::vector<std::string>& folders) {
    for (const char* folder : {"/images", "/musics"}) {
        if (!std::filesystem::is_directory(std::string(TAPBAND_PACKAGE_DIR) + folder)) {
            return false;
        }
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPackageRoot(TAPBAND_PACKAGE_DIR);
    files->setWritablePath(writable);
    std::vector<std::string> paths{files->getWritablePath()};
    paths.insert(paths.end(), folders.begin(), folders.end());
    files->setSearchPaths(paths);
    files->setSearchResolutionsOrder({"iPhone"});
    files->purgeCachedEntries();
    engine::UserDefault::getInstance()->setFilePath(files->getWritablePath() + "settings.txt");
    return true;
}

}  // namespace tapband_test
