#include "music_select/install/LoadMusicListRequest.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "app/transition/ResorutionManager.h"
#include "engine/platform/file_utils.h"
#include "music_select/install/InstallFiles.h"

namespace music_select {

LoadMusicListRequest* LoadMusicListRequest::create() {
    return create(ResorutionManager::getInstance()->type);
}

LoadMusicListRequest* LoadMusicListRequest::create(int resolutionClass) {
    auto* job = new LoadMusicListRequest();
    return engine::finishCreate(job, job->init(resolutionClass));
}

bool LoadMusicListRequest::init(int resolutionClass) {
    parser_ = std::make_unique<ParseMusicListJson>(resolutionClass);
    return true;
}

bool LoadMusicListRequest::setJsonFile(const std::string& name) {
    return install::resolvePath(name, jsonPath_);
}

bool LoadMusicListRequest::ThreadExecute() {
    if (!parser_ || jsonPath_.empty()) {
        return false;
    }
    parser_->clearData();
    // Checked before the whole file is read into memory.
    struct stat st {};
    if (engine::FileUtils::isAbsolutePath(jsonPath_) && ::stat(jsonPath_.c_str(), &st) == 0 &&
        static_cast<unsigned long long>(st.st_size) > MAX_FILE_SIZE) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!engine::FileUtils::getInstance()->getFileData(jsonPath_, bytes) || bytes.empty() ||
        bytes.size() > MAX_FILE_SIZE) {
        return false;
    }
    // The parser refuses a document that is not JSON before looking at it,
    // and empties its lists on any failure.
    return parser_->parseText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace music_select
