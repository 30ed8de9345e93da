#pragma once
// The base of the jobs that install packaged data: a data archive and a
// common archive, resolved when named, copied out of the package on the main
// thread before the run (as install::preparePackagedArchive), and the copies
// removed once the run is over.

#include <string>
#include <vector>

#include "thread_worker/ThreadJob.h"

namespace music_select::install {

class PackagedArchiveJob : public thread_worker::ThreadJob {
public:
    // Resolved through the search paths (an absolute path stays as it is);
    // false, and the path left empty, for an empty name.
    bool setZipFile(const std::string& name);
    bool setCommonZipFile(const std::string& name);
    const std::string& getZipFile() const { return zipPath_; }
    const std::string& getCommonZipFile() const { return commonZipPath_; }

    bool previousThreadExecute() override;

protected:
    PackagedArchiveJob() = default;

    // Both, in extraction order.
    std::vector<std::string> archivePaths() const { return {zipPath_, commonZipPath_}; }
    // On the worker: installInto a new staging folder below parent, which is
    // removed again afterwards (false when it cannot be made), then the
    // packaged copies are removed. ready false skips the install.
    bool runStaged(bool ready, const std::string& parent);
    // The job's own work into the staging folder.
    virtual bool installInto(const std::string& staging) = 0;

private:
    std::string zipPath_;
    std::string commonZipPath_;
    std::vector<std::string> copies_;  // made on the main thread, removed after the run
};

}  // namespace music_select::install
