// The sample-BGM download. It belongs to the job system (an HTTP GET job to
// the sample path, tagged SAMPLE_DOWNLOAD_TAG, completing on the main thread
// into downloadedServerBgm); until that system exists, the request fails at
// once, so the current BGM simply keeps playing.

#include "engine/base/log.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"
#include "util/SoundManager.h"

namespace util {

void SoundManager::startSampleDownload(const std::string& url, const std::string& outputPath) {
    engine::log("%s: no download service for %s", SAMPLE_DOWNLOAD_TAG, url.c_str());
    // Completes like a job: later, on the main thread.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, outputPath] { downloadedServerBgm(false, outputPath); });
}

}  // namespace util
