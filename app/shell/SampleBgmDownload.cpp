#include "app/shell/SampleBgmDownload.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/base/ref.h"
#include "music_select/information/InformationUrls.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "util/SoundManager.h"

namespace {

// The end callback's target; the job retains it until the job is released.
class SampleDownloadEnd : public engine::Ref {
public:
    explicit SampleDownloadEnd(std::function<void(bool)> done) : done_(std::move(done)) {}
    int onEnd(thread_worker::ThreadJob* job) {
        if (done_) {
            done_(job->isSucceed());
        }
        return 0;
    }

private:
    std::function<void(bool)> done_;
};

}  // namespace

void installSampleBgmDownload() {
    util::SoundManager::getInstance()->setSampleDownloader(
        [](const std::string& url, const std::string& outputPath, std::function<void(bool)> done) {
            thread_worker::DownloadRequest* job = thread_worker::DownloadRequest::create();
            job->setRequestType(thread_worker::HTTP_REQUEST_GET);
            job->setUrl(url);
            job->setOutPath(outputPath);
            // A page names the sample: it may come from the game's servers only,
            // also after any redirect.
            job->setAllowedHosts(music_select::InformationUrls::serverBases());
            job->setTag(util::SoundManager::SAMPLE_DOWNLOAD_TAG);
            auto* end = new SampleDownloadEnd(std::move(done));
            job->setEndCallback(end, &SampleDownloadEnd::onEnd);
            end->release();  // the job holds it now
            thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
        });
}
