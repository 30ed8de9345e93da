/*
 * Fetches a versioned zip pack and unpacks it into the writable directory, for two packs that
 * differ in key, tag, file pattern and URL. download() queues a download job, whose end callback
 * queues an extraction, whose end callback moves the files and stores the version. job_ holds the
 * job now running and doubles as the busy flag. setServerVersion has to come before download(),
 * which does nothing while the URL is empty.
 */
#include "music_select/install/AdditionalPacks.h"

#include <unistd.h>

#include <cstdio>

#include "app/transition/ResorutionManager.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "music_select/install/InstallFiles.h"
#include "music_select/install/StagedDownload.h"
#include "server/ServerSettings.h"
#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace common {

namespace ms = music_select::install;

AdditionalPack::AdditionalPack(const char* versionKey, const char* tag, const char* filePattern)
    : versionKey_(versionKey), tag_(tag), filePattern_(filePattern) {
    // A key that was never stored reads as -1, so a server version of 0 or more counts as newer.
    installedVersion_ = engine::UserDefault::getInstance()->getIntegerForKey(versionKey_, -1);
}

void AdditionalPack::setServerVersion(int version, const std::string& text) {
    serverVersion_ = version;
    url_ = urlFor(text);
}

// The name follows downloadingVersion_: with "bgm_%d.zip" and version 7 it is bgm_7.zip in the
// writable directory.
std::string AdditionalPack::archivePath() const {
    char name[64];
    std::snprintf(name, sizeof name, filePattern_, downloadingVersion_);
    return ms::writable() + name;
}

void AdditionalPack::download() {
    // Installed 3 against server 3 stops here, while installed 3 against server 4 goes on.
    if (installedVersion_ >= serverVersion_ || job_ || url_.empty()) {
        return;
    }
    staging_ = ms::newStagingFolder();
    if (staging_.empty()) {
        return;
    }
    // Fixed for the whole run: setServerVersion may change serverVersion_ while the job works, but
    // the archive's name and the version stored at the end must belong to what was requested.
    downloadingVersion_ = serverVersion_;
    auto* job = ms::newDownload(url_, archivePath(), tag_);
    job->setEndCallback(this, &AdditionalPack::onDownloaded);
    job_ = job;
    thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
}

int AdditionalPack::onDownloaded(thread_worker::ThreadJob* job) {
    // Cleared before the result is looked at, so a failed download leaves the pack idle and
    // download() can start again.
    job_.reset();
    if (!job->isSucceed()) {
        end();
        return 0;
    }
    auto* unzip = ms::newExtraction(archivePath(), staging_);
    unzip->setEndCallback(this, &AdditionalPack::onExtracted);
    job_ = unzip;
    thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(unzip);
    return 0;
}

int AdditionalPack::onExtracted(thread_worker::ThreadJob* job) {
    job_.reset();
    if (job->isSucceed()) {
        // The cast relies on this callback being set only on the job that newExtraction made.
        const auto& names = static_cast<thread_worker::UnZipRequest*>(job)->getExtractedNames();
        // The version is written only once every file is in place.
        if (ms::moveFiles(staging_, ms::writable(), names)) {
            engine::FileUtils::getInstance()->purgeCachedEntries();
            installedVersion_ = downloadingVersion_;
            auto* store = engine::UserDefault::getInstance();
            store->setIntegerForKey(versionKey_, installedVersion_);
            store->flush();
        }
    }
    end();
    return 0;
}

// Ends a run on success and on failure alike. downloadingVersion_ must still be that of the run,
// since archivePath() builds the name to delete from it.
void AdditionalPack::end() {
    ::unlink(archivePath().c_str());
    thread_worker::removeStagingFolder(staging_);
    staging_.clear();
}

namespace {

// Returns a reference to the static pointer, so getInstance() and reset() can assign through it.
AdditionalBGM*& bgm() {
    static AdditionalBGM* pack = nullptr;
    return pack;
}

AdditionalPanel*& panel() {
    static AdditionalPanel* pack = nullptr;
    return pack;
}

}  // namespace

AdditionalBGM::AdditionalBGM() : AdditionalPack(VERSION_KEY, TAG, "bgm_%d.zip") {}

AdditionalBGM* AdditionalBGM::getInstance() {
    if (!bgm()) {
        bgm() = new AdditionalBGM();
    }
    return bgm();
}

// The next getInstance() builds a new object, which reads the installed version from the store
// again.
void AdditionalBGM::reset() {
    if (bgm()) {
        bgm()->release();
        bgm() = nullptr;
    }
}

AdditionalPanel::AdditionalPanel() : AdditionalPack(VERSION_KEY, TAG, "Panel_Init_%d.zip") {}

AdditionalPanel* AdditionalPanel::getInstance() {
    if (!panel()) {
        panel() = new AdditionalPanel();
    }
    return panel();
}

void AdditionalPanel::reset() {
    if (panel()) {
        panel()->release();
        panel() = nullptr;
    }
}

// The base URL has to end in a slash, because "zips/" is appended directly. An empty result makes
// download() return without starting a job.
std::string AdditionalPanel::urlFor(const std::string& text) const {
    const std::string& base =
        server::ServerSettings::current().baseUrl(server::ServerSettings::BASE_CONTENT);
    if (base.empty() || text.empty()) {
        return std::string();
    }
    return base + "zips/" + ResorutionManager::getInstance()->directory + "/" + text;
}

}  // namespace common
