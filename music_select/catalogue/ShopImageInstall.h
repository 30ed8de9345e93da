#pragma once
// The image archive of a song or a genre: its download, extraction and
// staged install, the cancel of that, and the copy of the packaged images at
// the first start. The item embeds one and stays the target of the jobs (a
// job retains its target, so the item outlives its jobs); the item's two job
// callbacks hand every image job on to jobEnded and jobProgress.
// Main thread only.

#include <functional>
#include <string>

#include "engine/base/ref.h"
#include "thread_worker/ThreadJob.h"

namespace music_select {

class ShopImageInstall {
public:
    // What the item hears; the values are the items' own image notifications.
    enum EVENT {
        EVENT_COPY_STARTED = 0,
        EVENT_COPY_ENDED = 1,
        EVENT_DOWNLOAD_STARTED = 2,
        EVENT_PROGRESS = 3,
        EVENT_DOWNLOAD_ENDED = 4,
    };
    // An item hands the events on as its own notifications of these values.
    template <class Item>
    static constexpr bool usesEventValues() {
        return static_cast<int>(Item::NOTIFY_COPY_IMAGE_STARTED) == EVENT_COPY_STARTED &&
               static_cast<int>(Item::NOTIFY_COPY_IMAGE_ENDED) == EVENT_COPY_ENDED &&
               static_cast<int>(Item::NOTIFY_IMAGE_DOWNLOAD_STARTED) == EVENT_DOWNLOAD_STARTED &&
               static_cast<int>(Item::NOTIFY_IMAGE_PROGRESS) == EVENT_PROGRESS &&
               static_cast<int>(Item::NOTIFY_IMAGE_DOWNLOAD_ENDED) == EVENT_DOWNLOAD_ENDED;
    }
    // installed: the download ending now has just installed a version.
    using Listener = std::function<void(EVENT event, bool installed)>;

    struct S_ITEM {
        engine::Ref* owner = nullptr;
        thread_worker::SEL_JOB_END onEnd = nullptr;
        thread_worker::SEL_JOB_PROGRESS onProgress = nullptr;
        // MusicDB::ZIP_TYPE and MusicDB::VERSION_TYPE (the database's header
        // includes the items' headers, so not this one).
        int archive = -1;
        int versionColumn = -1;
        int copyKind = 0;  // CopyInitialDataRequest::KIND
        const char* tag = "";
        int id = -1;
        // The item's installed image version; it follows the database.
        int* innerVersion = nullptr;
        // The download's file in the writable directory.
        std::string downloadName;
        Listener listener;
    };

    void setItem(S_ITEM item) { item_ = std::move(item); }

    // False while one runs or is being cancelled, or when no staging folder
    // can be made.
    bool download(const std::string& url, int newVersion);
    void cancel();
    bool isRunning() const { return running_; }
    float getProgress() const { return progress_; }
    void copyDataFromAssets(int newVersion);

    int jobEnded(thread_worker::ThreadJob* job);
    int jobProgress(thread_worker::ThreadJob* job, float progress);

private:
    std::string downloadPath() const;
    void notify(EVENT event, bool installed = false) const;
    void downloaded(thread_worker::ThreadJob* job);
    void extracted(thread_worker::ThreadJob* job);
    void copied(thread_worker::ThreadJob* job);
    void endDownload(bool installed);

    S_ITEM item_;
    bool running_ = false;
    bool cancel_ = false;
    int target_ = -1;
    float progress_ = 0.f;
    engine::RefPtr<thread_worker::ThreadJob> downloadJob_;
    engine::RefPtr<thread_worker::ThreadJob> extractJob_;
    std::string staging_;
};

}  // namespace music_select
