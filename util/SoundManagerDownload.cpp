// The sample-BGM download goes through whatever the application installed
// (the job system's HTTP download); its completion always arrives on the main
// thread, later than the request, as a job's would.

#include "engine/base/log.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"
#include "util/SoundManager.h"

namespace util {

void SoundManager::startSampleDownload(const std::string& url, const std::string& outputPath) {
    if (sampleDownloader_) {
        sampleDownloader_(url, outputPath, [this, outputPath](bool succeeded) {
            downloadedServerBgm(succeeded, outputPath);
        });
        return;
    }
    engine::log("%s: no download service", SAMPLE_DOWNLOAD_TAG);
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this, outputPath] { downloadedServerBgm(false, outputPath); });
}

}  // namespace util
