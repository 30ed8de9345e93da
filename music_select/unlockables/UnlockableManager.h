#pragma once
// What the pad-set and background managers share: the entries in creation
// order, the selection kept in the key-value store with its fall-back to the
// default item, the random choice made before each game, and the download of
// an item's archive from the content server (fetched, unpacked in a staging
// folder of its own below temp/, moved flat into the writable directory,
// then unlocked, selected and stored). Each manager names its own files, key
// and tag; backgrounds also read their character from the archive.
//
// Main thread only; the transfer and the extraction run as jobs.

#include <deque>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "music_select/install/InstallFiles.h"
#include "server/ServerSettings.h"
#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "thread_worker/UnZipRequest.h"
#include "util/ContentArchive.h"
#include "util/ObserverManager.h"
#include "util/Random.h"

namespace music_select {

// Entry is a record with id, storyIndex, unlocked and resourcesPresent.
template <class Manager, class Entry>
class UnlockableManager : public engine::Ref {
public:
    enum NOTIFICATION_TYPE {
        NOTIFICATION_CHANGE_SELECT = 0,
        NOTIFICATION_DOWNLOAD_SUCCEEDED = 1,
        NOTIFICATION_DOWNLOAD_FAILED = 2,
    };
    using Callback = int (engine::Ref::*)(Manager*, NOTIFICATION_TYPE);

    // Whole archives of pictures: the transfer may take its time.
    static constexpr int DOWNLOAD_TIMEOUT = 120;

    // The existing entry, or a new locked one at the end.
    Entry* addNewID(int id) {
        if (Entry* e = find(id)) {
            return e;
        }
        Entry& e = entries_.emplace_back();
        e.id = id;
        onNewEntry(e);
        return &e;
    }
    const std::deque<Entry>& getEntries() const { return entries_; }

    // The stored ids are unlocked, every entry's files are looked for, and
    // the stored selection is taken (with its fall-back).
    void loadSetting() {
        for (const int id : loadSavedIds()) {
            addNewID(id)->unlocked = true;
        }
        for (Entry& e : entries_) {
            e.resourcesPresent = checkFile(e.id);
        }
        Entry* random = addNewID(randomId_);
        random->unlocked = true;
        random->resourcesPresent = true;
        // The settings are read before the story has handed its presents out
        // again: a stored choice that is not usable yet is shown as the
        // default meanwhile, but stays stored for the next reading.
        const int stored =
            engine::UserDefault::getInstance()->getIntegerForKey(settingKey_, defaultId_);
        if (isUsable(stored)) {
            if (stored != selectedId_) {
                select(stored);
            }
        } else if (defaultId_ != selectedId_ && isUsable(defaultId_)) {
            select(defaultId_, false);
        }
    }

    // An unusable item (unknown, locked, files missing) falls back to the
    // default; when that is unusable too the selection stays as it is.
    void setSelect(int id) {
        if (id == selectedId_) {
            return;
        }
        if (isUsable(id)) {
            select(id);
            return;
        }
        if (defaultId_ != selectedId_ && isUsable(defaultId_)) {
            select(defaultId_);
        }
    }
    int getSelectedID() const { return selectedId_; }

    // Cached once found; a missing file is looked for again on every call,
    // since a download may have brought it meanwhile.
    bool isResourceExist(int id) {
        Entry* e = find(id);
        if (!e || !e->unlocked) {
            return false;
        }
        if (!e->resourcesPresent) {
            e->resourcesPresent = checkFile(id);
        }
        return e->resourcesPresent;
    }

    // With "random" selected: a fresh pick among the usable items. With none
    // usable the previous pick stays.
    void calcRandom() {
        if (selectedId_ != randomId_) {
            return;
        }
        std::vector<int> candidates;
        for (const Entry& e : entries_) {
            if (e.id != randomId_ && e.unlocked && isResourceExist(e.id)) {
                candidates.push_back(e.id);
            }
        }
        if (candidates.empty()) {
            return;
        }
        const int n = static_cast<int>(candidates.size());
        int index = static_cast<int>(util::Random::getInstance()->nextDouble() * n);
        randomChoice_ = candidates[static_cast<size_t>(index < n ? index : n - 1)];
    }
    int getRandomChoice() const { return randomChoice_; }
    // What a game shows: the selection, or the random pick when "random" is
    // selected (never the random entry itself).
    int getSelectedInGame() const { return selectedId_ == randomId_ ? randomChoice_ : selectedId_; }

    // Starts fetching an item's archive; false (with notification 2) while
    // another download of this manager runs, for the random entry or a
    // negative id, and when there is no content server.
    bool download(int id) {
        if (downloadingId_ != -1) {
            engine::log("%s: a download is running; %d refused", tag_, id);
            callObserver(NOTIFICATION_DOWNLOAD_FAILED);
            return false;
        }
        const std::string url = getURL(id);
        if (id < 0 || id == randomId_ || url.empty()) {
            engine::log("%s: nothing to download for %d", tag_, id);
            callObserver(NOTIFICATION_DOWNLOAD_FAILED);
            return false;
        }
        downloadingId_ = id;
        thread_worker::DownloadRequest* job = thread_worker::DownloadRequest::create();
        job->setRequestType(thread_worker::HTTP_REQUEST_GET);
        job->setUrl(url);
        job->setOutPath(archivePath(id));
        job->setTag(tag_);
        job->timeout = DOWNLOAD_TIMEOUT;
        job->lowSpeedTime = DOWNLOAD_TIMEOUT;
        job->setEndCallback(this, &UnlockableManager::onDownloadEnd);
        thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
        return true;
    }
    bool isDownloading() const { return downloadingId_ != -1; }
    int getDownloadingID() const { return downloadingId_; }

    // The archive of an item as it is fetched to the writable directory,
    // where the content server keeps it, and the file whose presence says
    // the item's pictures are there.
    virtual std::string getZipFileName(int id) const = 0;
    virtual std::string getURL(int id) const = 0;
    virtual std::string getCheckFilename(int id) const = 0;

    void addObserver(engine::Ref* target, Callback callback) {
        observers_.addObserver(target, callback);
    }
    bool deleteObserver(engine::Ref* target) { return observers_.deleteObserver(target); }
    void callObserver(NOTIFICATION_TYPE type) {
        observers_.callObserver(static_cast<Manager*>(this), type);
    }
    void resetObserver() { observers_.resetObserver(); }

protected:
    UnlockableManager(const char* settingKey, int defaultId, int randomId, const char* tag)
        : settingKey_(settingKey),
          defaultId_(defaultId),
          randomId_(randomId),
          tag_(tag),
          randomChoice_(defaultId) {}

    // The random entry (usable at once) and the items every child starts
    // with; called by the manager's constructor.
    void addInitialEntries(const int* ids, int count) {
        Entry* random = addNewID(randomId_);
        random->unlocked = true;
        random->resourcesPresent = true;
        for (int i = 0; i < count; ++i) {
            addNewID(ids[i])->unlocked = true;
        }
    }

    Entry* find(int id) {
        for (Entry& e : entries_) {
            if (e.id == id) {
                return &e;
            }
        }
        return nullptr;
    }

    // The content server's URL of a file below zips/<resolution class>/,
    // empty when there is no content server.
    static std::string contentUrl(const std::string& directory, const std::string& tail) {
        const std::string& base =
            server::ServerSettings::current().baseUrl(server::ServerSettings::BASE_CONTENT);
        return base.empty() ? std::string() : base + "zips/" + directory + tail;
    }

    // What a manager adds to the shared steps.
    virtual void onNewEntry(Entry&) {}
    virtual std::vector<int> loadSavedIds() = 0;
    virtual void onSelected(Entry&) {}
    // The files are in place: what the entry learns from them, before it is
    // selected and stored.
    virtual void onInstalled(Entry& e) = 0;
    virtual void saveToDB(const Entry& e) = 0;

private:
    bool checkFile(int id) const {
        return engine::FileUtils::getInstance()->isFileExist(getCheckFilename(id));
    }
    bool isUsable(int id) {
        Entry* e = find(id);
        return e && e->unlocked && isResourceExist(id);
    }
    void select(int id, bool store = true) {
        selectedId_ = id;
        if (store) {
            engine::UserDefault* settings = engine::UserDefault::getInstance();
            settings->setIntegerForKey(settingKey_, id);
            settings->flush();
        }
        callObserver(NOTIFICATION_CHANGE_SELECT);
        onSelected(*find(id));
    }
    std::string archivePath(int id) const {
        return engine::FileUtils::getInstance()->getWritablePath() + getZipFileName(id);
    }

    int onDownloadEnd(thread_worker::ThreadJob* job) {
        if (!job->isSucceed()) {
            finishDownload(false);
            return 0;
        }
        const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
        const std::string temp = writable + util::ContentArchive::STAGING_FOLDER + "/";
        staging_ = thread_worker::ensureDirectory(temp) ? thread_worker::makeStagingFolder(temp)
                                                        : std::string();
        thread_worker::UnZipRequest* unzip = thread_worker::UnZipRequest::create();
        if (staging_.empty() || !unzip->setZipFile(archivePath(downloadingId_))) {
            engine::log("%s: no place to unpack %s", tag_, getZipFileName(downloadingId_).c_str());
            finishDownload(false);
            return 0;
        }
        unzip->outputDir = staging_;
        unzip->setEndCallback(this, &UnlockableManager::onUnzipEnd);
        thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(unzip);
        return 0;
    }

    int onUnzipEnd(thread_worker::ThreadJob* job) {
        auto* unzip = static_cast<thread_worker::UnZipRequest*>(job);
        const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
        if (!unzip->isSucceed() ||
            !install::moveFiles(staging_, writable, unzip->getExtractedNames())) {
            engine::log("%s: %s could not be installed", tag_,
                        getZipFileName(downloadingId_).c_str());
            finishDownload(false);
            return 0;
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();
        const int id = downloadingId_;
        Entry* e = addNewID(id);
        e->unlocked = true;
        onInstalled(*e);
        setSelect(id);
        saveToDB(*e);
        finishDownload(true);
        return 0;
    }

    // The archive and the staging folder go in every case: a failed
    // download starts from nothing next time.
    void finishDownload(bool ok) {
        if (downloadingId_ != -1) {
            engine::FileUtils::removeFile(archivePath(downloadingId_));
        }
        if (!staging_.empty()) {
            thread_worker::removeStagingFolder(staging_);
            staging_.clear();
        }
        downloadingId_ = -1;
        callObserver(ok ? NOTIFICATION_DOWNLOAD_SUCCEEDED : NOTIFICATION_DOWNLOAD_FAILED);
    }

    const char* settingKey_;
    const int defaultId_;
    const int randomId_;
    const char* tag_;
    int selectedId_ = -1;
    int randomChoice_;
    std::deque<Entry> entries_;
    int downloadingId_ = -1;
    std::string staging_;
    util::ObserverManager<Manager, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace music_select
