#include "util/FileUtil.h"

#include <cstdio>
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
    std::vector<uint8_t> data;
    if (!fu->getFileData(source, data)) {
        engine::log("copyFile: cannot read %s", source.c_str());
        return false;
    }
    FILE* f = std::fopen(destination.c_str(), "wb");
    if (!f) {
        engine::log("copyFile: cannot open %s", destination.c_str());
        return false;
    }
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        engine::log("copyFile: writing %s failed", destination.c_str());
    }
    return ok;
}

}  // namespace util
