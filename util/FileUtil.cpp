/*
 * Copies a file by reading it whole into memory and handing the bytes to the engine's atomic
 * writer, logging which step failed.
 */
#include "util/FileUtil.h"

#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace util {

bool FileUtil::copyFile(const std::string& source, const std::string& destination) {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    if (!fu->isFileExist(source)) {
        engine::log("copyFile: %s does not exist", source.c_str());
        return false;
    }
    // The whole file is held here at once, so memory use grows with the size of the source.
    std::vector<uint8_t> data;
    if (!fu->getFileData(source, data)) {
        engine::log("copyFile: cannot read %s", source.c_str());
        return false;
    }
    if (!engine::FileUtils::writeFileAtomically(destination, data.data(), data.size())) {
        engine::log("copyFile: writing %s failed", destination.c_str());
        return false;
    }
    return true;
}

}  // namespace util
