#pragma once
// The notices: once per start the information server tells the address of
// the notice page, how many notices are unread (the menu's badge), up to five
// notice pictures, and maybe a page that must open by itself after a delay.
//
// A reply is taken only in the parts that pass: an address off the game's
// servers, a count or delay outside its range, a picture off the servers is
// dropped and the value from before stays.
//
// Main thread only.

#include <picojson.h>

#include <string>

#include "engine/base/ref.h"
#include "util/ObserverManager.h"

namespace thread_worker {
class ThreadJob;
}

namespace music_select {

class InformationManager : public engine::Ref {
public:
    enum NOTIFICATION_TYPE { NOTIFICATION_DOWNLOADED = 0, NOTIFICATION_BADGE = 1 };
    using Callback = int (engine::Ref::*)(InformationManager*, NOTIFICATION_TYPE);

    static constexpr int IMAGE_NUM = 5;
    static constexpr int MAX_BADGE = 999;
    // The longest delay of the forced page, seconds.
    static constexpr double MAX_START_FROM = 3600.0;
    static constexpr const char* LIST_TAG = "AppLink Download";
    static constexpr const char* IMAGE_TAG = "Information Image Download";

    static InformationManager* getInstance();
    static void reset();

    void downloadList();
    // W + "info/info_%d_%d.png"; makes "info/" when missing.
    std::string getImagePath(int first, int second);
    void updateBadgeCount(int n);

    // The reply of a list download (also the test's way in); returns the
    // number of picture downloads it queued.
    int takeReply(const picojson::value& reply);

    bool isForceBrowser() const { return forceBrowser_; }
    void setForceBrowser(bool force) { forceBrowser_ = force; }
    float getStartFrom() const { return startFrom_; }
    const std::string& getBrowserUrl() const { return browserUrl_; }
    int getBadge() const { return badge_; }
    const std::string& getUrl() const { return url_; }
    const std::string& getImageUrl(int i) const { return imageUrls_[i]; }
    bool isDownloading() const { return downloading_; }

    void addObserver(engine::Ref* target, Callback callback) {
        observers_.addObserver(target, callback);
    }
    void deleteObserver(engine::Ref* target) { observers_.deleteObserver(target); }
    void resetObserver() { observers_.resetObserver(); }

    int downloadedList(thread_worker::ThreadJob* job);
    int downloadedImage(thread_worker::ThreadJob* job);

private:
    InformationManager() = default;
    void endDownload();

    bool forceBrowser_ = false;
    float startFrom_ = 0.f;
    std::string browserUrl_;
    int badge_ = 0;
    std::string url_;
    std::string imageUrls_[IMAGE_NUM];
    bool downloading_ = false;
    int finished_ = 0;
    int expected_ = 0;
    util::ObserverManager<InformationManager, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace music_select
