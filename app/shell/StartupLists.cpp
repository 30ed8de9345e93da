#include "app/shell/StartupLists.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app/services/GameServices.h"
#include "engine/base/ref.h"
#include "server/CreateURL.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

// Holds the chain's done callback until the job ends.
class ListFetch : public engine::Ref {
public:
    explicit ListFetch(std::function<void()> done) : done_(std::move(done)) {}
    int onEnd(thread_worker::ThreadJob*) {
        if (done_) {
            auto done = std::move(done_);
            done_ = nullptr;
            done();
        }
        return 0;
    }

private:
    std::function<void()> done_;
};

void fetch(int api, const std::map<std::string, std::string>& values, const char* tag,
           std::function<void()> done) {
    std::string url;
    if (!util::CreateURL::getInstance()->createURL(url, api, &values)) {
        done();
        return;
    }
    auto* receiver = new ListFetch(std::move(done));
    receiver->autorelease();
    thread_worker::DownloadJsonRequest* job = thread_worker::DownloadJsonRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag(tag);
    job->setEndCallback(receiver, &ListFetch::onEnd);
    if (!thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job)) {
        receiver->onEnd(job);
    }
}

}  // namespace

void installStartupLists(GameServices& services) {
    services.downloadInformation = [](std::function<void()> done) {
        fetch(util::CreateURL::API_HANDLER, {{"location", "2"}}, "AppLink Download",
              std::move(done));
    };
    services.downloadAppLinks = [](std::function<void()> done) {
        fetch(util::CreateURL::API_INFORMATION_APP, {}, "AppLink Download", std::move(done));
    };
}
