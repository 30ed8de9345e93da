/*
 * Supplies the download installs with their folders and with request objects that are filled in
 * but not started. newStagingFolder builds on writable, and an empty string means failure in both.
 */
#include "music_select/install/StagedDownload.h"

#include "engine/platform/file_utils.h"
#include "thread_worker/ArchiveWalk.h"

namespace music_select::install {

std::string writable() {
    std::string w = engine::FileUtils::getInstance()->getWritablePath();
    // An empty path stays empty: with a slash added it would name the root directory.
    if (!w.empty() && w.back() != '/') {
        w += '/';
    }
    return w;
}

std::string newStagingFolder() {
    const std::string w = writable();
    // The shared temp/ has to exist first, as the staging folder is made inside it.
    if (w.empty() || !thread_worker::ensureDirectory(w + "temp/")) {
        return std::string();
    }
    return thread_worker::makeStagingFolder(w + "temp/");
}

thread_worker::DownloadRequest* newDownload(const std::string& url, const std::string& outPath,
                                            const std::string& tag) {
    auto* job = thread_worker::DownloadRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setOutPath(outPath);
    job->setTag(tag);
    return job;
}

thread_worker::UnZipRequest* newExtraction(const std::string& zipPath, const std::string& dir) {
    auto* job = thread_worker::UnZipRequest::create();
    job->setZipFile(zipPath);
    job->outputDir = dir;
    return job;
}

// Any other code, including 0 for success, gives false, so other failures are not reported as a
// missing network.
bool isNetworkFailure(int curlResult) {
    switch (curlResult) {
        case 6:   // could not resolve
        case 7:   // could not connect
        case 18:  // the body ended before its length
        case 55:  // send error
        case 56:  // receive error
            return true;
        default:
            return false;
    }
}

}  // namespace music_select::install
