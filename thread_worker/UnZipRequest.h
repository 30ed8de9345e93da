#pragma once
// Extracts one archive flat into a directory (see ArchiveWalk.h for the
// rule every entry name has to pass and how failures clean up).

#include <string>
#include <vector>

#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/ThreadJob.h"

namespace thread_worker {

class UnZipRequest : public ThreadJob {
public:
    static UnZipRequest* create();
    bool init() { return true; }

    // Resolves name through the search paths (an absolute path stays as it
    // is); false, and the path left empty, when nothing comes of it.
    bool setZipFile(const std::string& name);
    const std::string& getZipFile() const { return zipPath_; }
    // Must end with '/'; made (one level, mode 0700) when missing.
    std::string outputDir;
    const std::vector<std::string>& getExtractedNames() const { return names_; }
    const S_WALK_REPORT& getReport() const { return report_; }
    void setLimits(const S_WALK_LIMITS& limits) { limits_ = limits; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    bool previousThreadExecute() override;
    bool ThreadExecute() override;

protected:
    UnZipRequest() = default;

private:
    std::string zipPath_;
    std::vector<std::string> names_;
    S_WALK_REPORT report_;
    S_WALK_LIMITS limits_;
    void* userData_ = nullptr;
};

}  // namespace thread_worker
