/*
 * Compiles one chart JSON in a staging folder made below outputDir and moves the finished files up
 * into it. A compile that fails therefore leaves no half-written chart beside the installed ones.
 */
#include "music_select/install/LoadScoreJsonRequest.h"

#include <vector>

#include "music_select/install/InstallFiles.h"
#include "thread_worker/ArchiveWalk.h"

namespace music_select {

LoadScoreJsonRequest* LoadScoreJsonRequest::create() {
    auto* job = new LoadScoreJsonRequest();
    return engine::finishCreate(job, job->init());
}

bool LoadScoreJsonRequest::setJsonFile(const std::string& name) {
    return install::resolvePath(name, jsonPath_);
}

bool LoadScoreJsonRequest::ThreadExecute() {
    if (jsonPath_.empty() || songId < 0 || outputDir.empty() || outputDir.back() != '/' ||
        !thread_worker::ensureDirectory(outputDir)) {
        return false;
    }
    const std::string staging = thread_worker::makeStagingFolder(outputDir);
    if (staging.empty()) {
        return false;
    }
    int version = -1;
    std::vector<std::string> files;
    const bool ok = install::compileChart(songId, jsonPath_, staging, version, files) &&
                    install::moveFiles(staging, outputDir, files);
    // Runs after a failure too, or the leftovers of each failed run would pile up below outputDir.
    thread_worker::removeStagingFolder(staging);
    if (ok) {
        // Progress reaches 1 only on success.
        setProgress(1.f);
    }
    return ok;
}

}  // namespace music_select
