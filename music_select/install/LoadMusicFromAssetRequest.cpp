/*
 * Unpacks a song's archives and compiles its chart JSON inside a staging folder, then moves the
 * results into outputDir. ThreadExecute checks the inputs and hands over to the base's runStaged,
 * which calls back installInto with the folder. The name lists and the version are the job's
 * results, to be read after a successful run.
 */
#include "music_select/install/LoadMusicFromAssetRequest.h"

#include "music_select/install/InstallFiles.h"
#include "thread_worker/ArchiveWalk.h"

namespace music_select {

LoadMusicFromAssetRequest* LoadMusicFromAssetRequest::create() {
    auto* job = new LoadMusicFromAssetRequest();
    return engine::finishCreate(job, job->init());
}

bool LoadMusicFromAssetRequest::setJsonFile(const std::string& name) {
    return install::resolvePath(name, jsonPath_);
}

bool LoadMusicFromAssetRequest::ThreadExecute() {
    names_.clear();
    charts_.clear();
    loadedVersion_ = -1;
    // An unfit id or directory still goes through runStaged, with ready false, so that the archive
    // copies are removed either way.
    const bool ready = songId >= 0 && !outputDir.empty() && outputDir.back() == '/' &&
                       thread_worker::ensureDirectory(outputDir);
    const bool ok = runStaged(ready, outputDir);
    // The failure may have come after the lists were filled.
    if (!ok) {
        names_.clear();
        charts_.clear();
    }
    return ok;
}

bool LoadMusicFromAssetRequest::installInto(const std::string& staging) {
    // The archives take most of the time; the chart is one small file.
    if (!install::extractArchives(archivePaths(), staging, names_,
                                  [this](float p) { setProgress(0.9f * p); })) {
        return false;
    }
    int version = -1;
    if (!install::compileChart(songId, jsonPath_, staging, version, charts_)) {
        return false;
    }
    std::vector<std::string> all = names_;
    all.insert(all.end(), charts_.begin(), charts_.end());
    // An archive file named like a compiled chart would be lost under it.
    if (!install::distinctNames(all) || !install::moveFiles(staging, outputDir, all)) {
        return false;
    }
    // Set only after the move, so any earlier failure leaves -1.
    loadedVersion_ = version;
    setProgress(1.f);
    return true;
}

}  // namespace music_select
