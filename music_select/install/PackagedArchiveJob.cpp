/*
 * Frames a packaged install: previousThreadExecute gets both archives ready and notes which were
 * copied, then runStaged lends the subclass a staging folder and cleans up after it. copies_
 * carries the list from the first step to the second.
 */
#include "music_select/install/PackagedArchiveJob.h"

#include <unistd.h>

#include "music_select/install/InstallFiles.h"
#include "thread_worker/ArchiveWalk.h"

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
            // Only a path that was really copied is noted, because runStaged unlinks everything in
            // this list.
            copies_.push_back(*path);
        }
    }
    return true;
}

bool PackagedArchiveJob::runStaged(bool ready, const std::string& parent) {
    bool ok = false;
    if (ready) {
        const std::string staging = thread_worker::makeStagingFolder(parent);
        if (!staging.empty()) {
            ok = installInto(staging);
            thread_worker::removeStagingFolder(staging);
        }
    }
    // Reached even when ready is false or no folder could be made.
    for (const std::string& copy : copies_) {
        ::unlink(copy.c_str());
    }
    copies_.clear();
    return ok;
}

}  // namespace music_select::install
