/*
 * Fetches the notice record, keeps the parts that pass the checks and downloads the pictures it
 * names. downloadList queues the JSON job, downloadedList gives its result to takeReply, and
 * takeReply stores the values and queues one job per picture. The download ends when
 * downloadedImage has counted them all, or at once when none was queued; endDownload then tells
 * the observers. downloading_, finished_ and expected_ tie these callbacks together, so one list
 * download runs at a time.
 */
#include "music_select/information/InformationManager.h"

#include <sys/stat.h>

#include <cmath>
#include <map>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "music_select/information/InformationUrls.h"
#include "server/CreateURL.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace music_select {

namespace {

// Returns the pointer by reference, so getInstance and reset read and write the same slot.
InformationManager*& informationManager() {
    static InformationManager* manager = nullptr;
    return manager;
}

// Ties a key of the reply to the two numbers in the picture's file name: "animation_image1_2" is
// saved as info_1_2.png. The position in the table is also the index into imageUrls_, so
// reordering it changes what getImageUrl(i) returns.
struct ImageKey {
    const char* key;
    int first;
    int second;
};
constexpr ImageKey IMAGE_KEYS[InformationManager::IMAGE_NUM] = {
    {"button_image", 0, 0},       {"animation_image1_1", 1, 1}, {"animation_image1_2", 1, 2},
    {"animation_image2_1", 2, 1}, {"animation_image2_2", 2, 2},
};

// The type is tested before each get, because picojson does not allow reading a value as a type it
// does not hold. A missing "status", or one that is not a boolean, counts as false.
bool statusTrue(const picojson::value& reply) {
    if (!reply.is<picojson::object>()) {
        return false;
    }
    const auto& o = reply.get<picojson::object>();
    auto it = o.find("status");
    return it != o.end() && it->second.is<bool>() && it->second.get<bool>();
}

// This and the two helpers below return null for a missing key or a wrong type. The pointers lead
// into the reply itself and are good only while it lives.
const picojson::object* objectAt(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::object>() ? &it->second.get<picojson::object>()
                                                              : nullptr;
}

const std::string* stringAt(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? &it->second.get<std::string>() : nullptr;
}

const double* numberAt(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<double>() ? &it->second.get<double>() : nullptr;
}

}  // namespace

InformationManager* InformationManager::getInstance() {
    if (!informationManager()) {
        informationManager() = new InformationManager();
    }
    return informationManager();
}

void InformationManager::reset() {
    if (InformationManager* m = informationManager()) {
        // The slot is emptied before the release, so a getInstance call made during the release
        // gets a new manager and not the one going away.
        informationManager() = nullptr;
        m->release();
    }
}

std::string InformationManager::getImagePath(int first, int second) {
    std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "info/";
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        ::mkdir(dir.c_str(), 0700);
    }
    return dir + "info_" + std::to_string(first) + "_" + std::to_string(second) + ".png";
}

// A count outside the range changes nothing and tells nobody. A count within it is announced even
// when it equals the old one.
void InformationManager::updateBadgeCount(int n) {
    if (n < 0 || n > MAX_BADGE) {
        return;
    }
    badge_ = n;
    observers_.callObserver(this, NOTIFICATION_BADGE);
}

void InformationManager::downloadList() {
    // A second call starts no second job, but the observers are still told at once, so a caller
    // waiting for the notification is not left without one. They hear it again when the running
    // download ends.
    if (downloading_) {
        observers_.callObserver(this, NOTIFICATION_DOWNLOADED);
        return;
    }
    std::string url;
    std::map<std::string, std::string> values{{"location", "2"}};
    // Without an address there is no job and no callback, so the notification is sent here.
    // downloading_ is still false, and a later call can try again.
    if (!util::CreateURL::getInstance()->createURL(url, util::CreateURL::API_HANDLER, &values)) {
        observers_.callObserver(this, NOTIFICATION_DOWNLOADED);
        return;
    }
    // Set before the job is handed over, because the job's callbacks are what clear it. A forced
    // page from an earlier reply is dropped here and comes back only if the new reply names it.
    downloading_ = true;
    forceBrowser_ = false;
    auto* job = thread_worker::DownloadJsonRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag(LIST_TAG);
    job->setEndCallback(this, &InformationManager::downloadedList);
    thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
}

// The notice part and the forced page are judged apart, so one can be refused and the other taken.
// The result counts pictures only: a reply with just a forced page stores it and returns 0.
int InformationManager::takeReply(const picojson::value& reply) {
    finished_ = 0;
    expected_ = 0;
    if (!statusTrue(reply)) {
        return 0;
    }
    const auto& o = reply.get<picojson::object>();
    bool noticesTaken = false;
    if (const picojson::object* info = objectAt(o, "information")) {
        const std::string* url = stringAt(*info, "url");
        const double* badge = numberAt(*info, "badge");
        // The fraction is cut off before the range test, so the tested number is the stored one:
        // 999.5 passes as 999, 1000 is refused. Address and count are taken together or not at
        // all.
        if (url && badge && InformationUrls::isNumberInRange(std::trunc(*badge), 0, MAX_BADGE) &&
            InformationUrls::isServerAddress(*url)) {
            badge_ = static_cast<int>(std::trunc(*badge));
            url_ = *url;
            noticesTaken = true;
            for (int i = 0; i < IMAGE_NUM; ++i) {
                const std::string* v = stringAt(*info, IMAGE_KEYS[i].key);
                // A picture that is absent, empty or refused leaves the address stored for it
                // before.
                if (!v || (i > 0 && v->empty())) {
                    continue;
                }
                std::string address = InformationUrls::pictureAddress(*v);
                if (address.empty()) {
                    engine::log("InformationManager: picture %s is off the servers; skipped",
                                IMAGE_KEYS[i].key);
                    continue;
                }
                imageUrls_[i] = address;
                ++expected_;
            }
        } else if (url || badge) {
            engine::log("InformationManager: notice record refused (address or count)");
        }
    }
    if (const picojson::object* browser = objectAt(o, "browser")) {
        const std::string* url = stringAt(*browser, "url");
        const double* from = numberAt(*browser, "start_from");
        if (url && from &&
            InformationUrls::isNumberInRange(*from, -MAX_START_FROM, MAX_START_FROM) &&
            InformationUrls::isServerAddress(*url)) {
            forceBrowser_ = true;
            startFrom_ = static_cast<float>(*from);
            browserUrl_ = *url;
        } else if (url || from) {
            engine::log("InformationManager: forced page refused (address or delay)");
        }
    }
    int queued = 0;
    // Every stored picture is fetched again with taken notices (those kept
    // from an earlier reply too), and counted.
    if (noticesTaken) {
        for (int i = 0; i < IMAGE_NUM; ++i) {
            if (imageUrls_[i].empty()) {
                continue;
            }
            auto* job = thread_worker::DownloadRequest::create();
            job->setRequestType(thread_worker::HTTP_REQUEST_GET);
            job->setUrl(imageUrls_[i]);
            job->setOutPath(getImagePath(IMAGE_KEYS[i].first, IMAGE_KEYS[i].second));
            job->setTag(IMAGE_TAG);
            job->setEndCallback(this, &InformationManager::downloadedImage);
            thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
            ++queued;
        }
        // The number downloadedImage counts up to. If this reply names one new picture and two
        // others are still stored, three jobs are queued and all three must end.
        expected_ = queued;
    }
    return queued;
}

// A failed job, or one that is not a JSON request, leaves reply null; takeReply refuses that and
// returns 0, so failure ends the download by the same path as a reply without pictures.
int InformationManager::downloadedList(thread_worker::ThreadJob* job) {
    picojson::value reply;
    if (job->isSucceed()) {
        if (auto* json = dynamic_cast<thread_worker::DownloadJsonRequest*>(job)) {
            reply = json->getJsonValue();
        }
    }
    if (takeReply(reply) == 0) {
        endDownload();
    }
    return 0;
}

int InformationManager::downloadedImage(thread_worker::ThreadJob*) {
    // Failed pictures count as well; otherwise a single failure would leave downloading_ set and
    // block the next list.
    ++finished_;
    if (finished_ >= expected_) {
        endDownload();
    }
    return 0;
}

void InformationManager::endDownload() {
    // Cleared before the observers are called, so one of them may start a new download from its
    // callback.
    downloading_ = false;
    observers_.callObserver(this, NOTIFICATION_DOWNLOADED);
}

}  // namespace music_select
