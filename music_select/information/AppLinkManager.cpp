/*
 * Fetches the recommended app link and its two pictures in chained background jobs. downloadList
 * queues the list request, its callback passes the reply to takeReply, and an accepted reply
 * queues one job per picture. The last picture to finish, or a refused reply, leads to
 * endDownload, which tells the observers. downloading_ stays true over the whole chain and keeps a
 * second one from starting.
 */
#include "music_select/information/AppLinkManager.h"

#include <sys/stat.h>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "music_select/information/InformationUrls.h"
#include "server/CreateURL.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace music_select {

namespace {

// Returns a reference to the pointer itself, so that getInstance and reset can assign it.
AppLinkManager*& instance() {
    static AppLinkManager* manager = nullptr;
    return manager;
}

// Null means the key is missing or not a string; an empty string still gives a pointer. The
// pointer refers into the JSON object and is valid only as long as that object is.
const std::string* linkString(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? &it->second.get<std::string>() : nullptr;
}

}  // namespace

AppLinkManager* AppLinkManager::getInstance() {
    if (!instance()) {
        instance() = new AppLinkManager();
    }
    return instance();
}

void AppLinkManager::reset() {
    if (AppLinkManager* m = instance()) {
        // The pointer is cleared before the release, so a getInstance call made during destruction
        // gets a new manager and not the dying one.
        instance() = nullptr;
        m->release();
    }
}

// Makes the folder on demand, so asking for a path also prepares it for writing. Id 3 with n 1
// gives applink/app_3_1.png under the writable path.
std::string AppLinkManager::getImagePath(int id, int n) {
    std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "applink/";
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        ::mkdir(dir.c_str(), 0700);
    }
    return dir + "app_" + std::to_string(id) + "_" + std::to_string(n) + ".png";
}

void AppLinkManager::downloadList() {
    if (downloading_) {
        observers_.callObserver(this, NOTIFICATION_DOWNLOADED);
        return;
    }
    std::string url;
    if (!util::CreateURL::getInstance()->createURL(url, util::CreateURL::API_INFORMATION_APP,
                                                   nullptr)) {
        // Observers are told here too, since no job will run that could tell them later.
        observers_.callObserver(this, NOTIFICATION_DOWNLOADED);
        return;
    }
    downloading_ = true;
    clearList();
    auto* job = thread_worker::DownloadJsonRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag(LIST_TAG);
    job->setEndCallback(this, &AppLinkManager::downloadedList);
    thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
}

// False means that nothing was added to the list and no picture job was queued, so the caller must
// end the download. True means that the picture callbacks will end it.
bool AppLinkManager::takeReply(const picojson::value& reply) {
    if (!reply.is<picojson::object>()) {
        return false;
    }
    const auto& o = reply.get<picojson::object>();
    auto status = o.find("status");
    // Only a JSON true passes; the number 1 or the text "true" is refused.
    if (status == o.end() || !status->second.is<bool>() || !status->second.get<bool>()) {
        return false;
    }
    auto linkIt = o.find("link");
    if (linkIt == o.end() || !linkIt->second.is<picojson::object>()) {
        return false;
    }
    const auto& link = linkIt->second.get<picojson::object>();
    const std::string* image1 = linkString(link, "image1");
    const std::string* image2 = linkString(link, "image2");
    const std::string* schema = linkString(link, "schema");
    const std::string* url = linkString(link, "url");
    const std::string* package = linkString(link, "package_name");
    const std::string* cls = linkString(link, "class_name");
    if (!image1 || !image2 || !schema || !url || !package || !cls) {
        return false;
    }
    auto record = std::make_unique<S_LINK>();
    record->image1 = InformationUrls::pictureAddress(*image1);
    record->image2 = InformationUrls::pictureAddress(*image2);
    // A tap on the button opens this address: only one of the game's servers.
    if (record->image1.empty() || record->image2.empty() ||
        !InformationUrls::isServerAddress(*url)) {
        engine::log("AppLinkManager: the link or its pictures are off the servers; refused");
        return false;
    }
    record->url = *url;
    record->schema = *schema;
    record->package_name = *package;
    record->class_name = *cls;
    list_.push_back(std::move(record));

    // Both counters are set before any job is queued, so that every finished picture counts
    // towards this round. One link expects 2 pictures.
    finished_ = 0;
    expected_ = 2 * static_cast<int>(list_.size());
    for (const auto& l : list_) {
        const std::string* images[2] = {&l->image1, &l->image2};
        for (int n = 1; n <= 2; ++n) {
            auto* job = thread_worker::DownloadRequest::create();
            job->setRequestType(thread_worker::HTTP_REQUEST_GET);
            job->setUrl(*images[n - 1]);
            // The picture is saved under the same id and number that the button later uses to load
            // it.
            job->setOutPath(getImagePath(l->id, n));
            job->setTag(IMAGE_TAG);
            job->setEndCallback(this, &AppLinkManager::downloadedImage);
            thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
        }
    }
    return true;
}

int AppLinkManager::downloadedList(thread_worker::ThreadJob* job) {
    // Stays a JSON null when the job failed or has another type; takeReply refuses that, so every
    // failure takes the same way out.
    picojson::value reply;
    if (job->isSucceed()) {
        if (auto* json = dynamic_cast<thread_worker::DownloadJsonRequest*>(job)) {
            reply = json->getJsonValue();
        }
    }
    if (!takeReply(reply)) {
        endDownload();
    }
    return 0;
}

int AppLinkManager::downloadedImage(thread_worker::ThreadJob*) {
    // The job's success is not looked at: a failed picture counts as finished too, or the download
    // would never end.
    ++finished_;
    if (finished_ >= expected_) {
        endDownload();
    }
    return 0;
}

void AppLinkManager::endDownload() {
    // Cleared before the observers are called, so that one of them can start a new download from
    // within its notification.
    downloading_ = false;
    observers_.callObserver(this, NOTIFICATION_DOWNLOADED);
}

}  // namespace music_select
