#pragma once
// Compiles a downloaded chart JSON into the song's four chart files.

#include <string>

#include "thread_worker/ThreadJob.h"

namespace music_select {

class LoadScoreJsonRequest : public thread_worker::ThreadJob {
public:
    static LoadScoreJsonRequest* create();
    bool init() { return true; }

    // Resolved through the search paths (an absolute path stays as it is);
    // false, and the path left empty, for an empty name.
    bool setJsonFile(const std::string& name);
    const std::string& getJsonFile() const { return jsonPath_; }

    // Must end with '/'; made (one level, mode 0700) when missing. The four
    // files appear there together or not at all.
    std::string outputDir;
    int songId = -1;

    bool ThreadExecute() override;

protected:
    LoadScoreJsonRequest() = default;

private:
    std::string jsonPath_;
};

}  // namespace music_select
