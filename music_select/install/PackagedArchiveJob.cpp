#include "music_select/install/PackagedArchiveJob.h"

#include <unistd.h>

#include "music_select/install/InstallFiles.h"

namespace music_select::install {

bool PackagedArchiveJob::setZipFile(const std::string& name) {
    return resolvePath(name, zipPath_);
}

bool PackagedArchiveJob::setCommonZipFile(const std::string& name) {
    return resolvePath(name, commonZipPath_);
}

bool PackagedArchiveJob::previousThreadExecute() {
    for (std::string* path : {&zipPath_, &commonZipPath_}) {
        bool copied = false;
        if (!preparePackagedArchive(*path, copied)) {
            return false;
        }
        if (copied) {
            copies_.push_back(*path);
        }
    }
    return true;
}

void PackagedArchiveJob::removeCopies() {
    for (const std::string& copy : copies_) {
        ::unlink(copy.c_str());
    }
    copies_.clear();
}

}  // namespace music_select::install
