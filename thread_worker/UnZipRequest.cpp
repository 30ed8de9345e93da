/*
 * Runs one archive extraction as a background job: the main thread resolves and prepares the path,
 * then the worker checks the directory and walks the archive.
 */
#include "thread_worker/UnZipRequest.h"

#include "engine/platform/file_utils.h"

namespace thread_worker {

UnZipRequest* UnZipRequest::create() {
    auto* job = new UnZipRequest();
    return engine::finishCreate(job, job->init());
}

bool UnZipRequest::setZipFile(const std::string& name) {
    return resolveFilePath(name, zipPath_);
}

bool UnZipRequest::previousThreadExecute() {
    // An empty path is let through; ThreadExecute then fails it on the worker.
    return zipPath_.empty() || copyPackagedArchive(zipPath_);
}

bool UnZipRequest::ThreadExecute() {
    names_.clear();
    if (zipPath_.empty() || outputDir.empty() || outputDir.back() != '/') {
        return false;
    }
    if (!ensureDirectory(outputDir)) {
        report_.result = WALK_RESULT::WRITE_FAILED;
        report_.detail = outputDir;
        return false;
    }
    return walkArchive(
        zipPath_, outputDir, names_, &report_, [this](float p) { setProgress(p); }, limits_);
}

}  // namespace thread_worker
