#pragma once
// The recommended-app link: once per start the web API names one app (an
// address, its package and class, two button pictures). The link is kept only
// when its address and pictures are on the game's servers; starting it is a
// child's tap and goes through the parents' gate (the music select layer's
// answer to the button).
//
// Main thread only.

#include <picojson.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "util/ObserverManager.h"

namespace thread_worker {
class ThreadJob;
}

namespace music_select {

class AppLinkManager : public engine::Ref {
public:
    enum NOTIFICATION_TYPE { NOTIFICATION_DOWNLOADED = 0 };
    using Callback = int (engine::Ref::*)(AppLinkManager*, NOTIFICATION_TYPE);

    struct S_LINK {
        int id = 0;
        std::string image1;
        std::string image2;
        std::string url;
        std::string schema;
        std::string package_name;
        std::string class_name;
    };

    static constexpr const char* LIST_TAG = "AppLink Download";
    static constexpr const char* IMAGE_TAG = "AppLink Image Download";

    static AppLinkManager* getInstance();
    static void reset();

    void downloadList();
    void clearList() { list_.clear(); }
    // W + "applink/app_%d_%d.png"; makes "applink/" when missing.
    std::string getImagePath(int id, int n);
    const std::vector<std::unique_ptr<S_LINK>>& getList() const { return list_; }

    // The reply of a list download (also the test's way in); true when a
    // link was taken (its pictures are then being fetched).
    bool takeReply(const picojson::value& reply);

    void addObserver(engine::Ref* target, Callback callback) {
        observers_.addObserver(target, callback);
    }
    void deleteObserver(engine::Ref* target) { observers_.deleteObserver(target); }
    void resetObserver() { observers_.resetObserver(); }

    int downloadedList(thread_worker::ThreadJob* job);
    int downloadedImage(thread_worker::ThreadJob* job);

private:
    AppLinkManager() = default;
    void endDownload();

    std::vector<std::unique_ptr<S_LINK>> list_;
    bool downloading_ = false;
    int finished_ = 0;
    int expected_ = 0;
    util::ObserverManager<AppLinkManager, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace music_select
