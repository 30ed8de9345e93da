/*
 * Takes an item's image archive from download through extraction into a staging folder to a staged
 * install, and separately queues the copy of packaged images. Each job reports its end to
 * jobEnded, which picks the step by the job's type; that step queues the next job or closes the
 * run in endDownload. The steps share the running and cancel flags, the progress, the staging path
 * and the slots holding the queued jobs. setItem has to come first, because the owner, callbacks
 * and version pointer are used unchecked.
 */
#include "music_select/catalogue/ShopImageInstall.h"

#include <unistd.h>

#include "engine/platform/file_utils.h"
#include "music_select/install/CopyInitialDataRequest.h"
#include "music_select/install/InstallStep.h"
#include "music_select/install/StagedDownload.h"
#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace music_select {

namespace {

thread_worker::ThreadWorkerManager* imageJobs() {
    return thread_worker::ThreadWorkerManager::shareObject();
}

}  // namespace

std::string ShopImageInstall::downloadPath() const {
    return install::writable() + item_.downloadName;
}

void ShopImageInstall::notify(EVENT event, bool installed) const {
    if (item_.listener) {
        item_.listener(event, installed);
    }
}

bool ShopImageInstall::download(const std::string& url, int newVersion) {
    if (running_ || cancel_) {
        return false;
    }
    // Made before any state changes, so a failure here leaves the installer idle and sends no
    // notification.
    staging_ = install::newStagingFolder();
    if (staging_.empty()) {
        return false;
    }
    running_ = true;
    // Fixed for the whole run: the item's record may name a newer version by the time the archive
    // is installed.
    target_ = newVersion;
    progress_ = 0.f;
    notify(EVENT_DOWNLOAD_STARTED);
    auto* job = install::newDownload(url, downloadPath(), item_.tag);
    job->setEndCallback(item_.owner, item_.onEnd);
    job->setProgressCallback(item_.owner, item_.onProgress);
    // The slot is what cancel uses to take the job back out of the queue.
    downloadJob_ = job;
    imageJobs()->addJobRequest(job);
    return true;
}

int ShopImageInstall::jobProgress(thread_worker::ThreadJob* job, float progress) {
    // The download is the first half, the extraction the second.
    const bool extraction = dynamic_cast<thread_worker::UnZipRequest*>(job) != nullptr;
    // A download at 0.4 shows as 0.2, an extraction at 0.4 as 0.7.
    progress_ = extraction ? 0.5f + 0.5f * progress : 0.5f * progress;
    notify(EVENT_PROGRESS);
    return 0;
}

// Whatever is neither a copy nor an extraction is taken for the download, so a new kind of job
// needs its own branch before the last one.
int ShopImageInstall::jobEnded(thread_worker::ThreadJob* job) {
    if (dynamic_cast<CopyInitialDataRequest*>(job)) {
        copied(job);
    } else if (dynamic_cast<thread_worker::UnZipRequest*>(job)) {
        extracted(job);
    } else {
        downloaded(job);
    }
    return 0;
}

void ShopImageInstall::downloaded(thread_worker::ThreadJob* job) {
    downloadJob_.reset();
    // A download can still succeed after a cancel; the cancel wins and no extraction is queued.
    if (!job->isSucceed() || cancel_) {
        endDownload(false);
        return;
    }
    progress_ = 0.5f;
    notify(EVENT_PROGRESS);
    auto* unzip = install::newExtraction(downloadPath(), staging_);
    unzip->setEndCallback(item_.owner, item_.onEnd);
    unzip->setProgressCallback(item_.owner, item_.onProgress);
    extractJob_ = unzip;
    imageJobs()->addJobRequest(unzip);
}

void ShopImageInstall::extracted(thread_worker::ThreadJob* job) {
    extractJob_.reset();
    if (job->isSucceed() && !cancel_) {
        install::S_INSTALL in;
        in.archive = static_cast<MusicDB::ZIP_TYPE>(item_.archive);
        in.versionColumn = static_cast<MusicDB::VERSION_TYPE>(item_.versionColumn);
        in.id = item_.id;
        in.newVersion = target_;
        in.staging = staging_;
        in.target = install::writable();
        in.files = static_cast<thread_worker::UnZipRequest*>(job)->getExtractedNames();
        if (install::installStaged(in, *item_.innerVersion)) {
            progress_ = 1.f;
            notify(EVENT_PROGRESS);
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    endDownload(progress_ >= 1.f);
}

// The common end of a run, whether installed, failed or cancelled. The flags are cleared before
// the listener is told, so it may start the next download from inside the notification. The
// progress keeps its last value until then.
void ShopImageInstall::endDownload(bool installed) {
    ::unlink(downloadPath().c_str());
    thread_worker::removeStagingFolder(staging_);
    staging_.clear();
    running_ = false;
    cancel_ = false;
    notify(EVENT_DOWNLOAD_ENDED, installed);
}

void ShopImageInstall::cancel() {
    if (!running_ || cancel_) {
        return;
    }
    // Set before the slots are emptied, so a job that cannot be taken back finds it when it ends.
    // It also makes download refuse until endDownload clears it.
    cancel_ = true;
    for (auto* slot : {&downloadJob_, &extractJob_}) {
        if (*slot && imageJobs()->removeJobRequest(slot->get())) {
            slot->reset();
        }
    }
    // A job already running ends later, sees the cancel and ends the download.
    if (!downloadJob_ && !extractJob_) {
        endDownload(false);
    }
}

// Stands apart from the download: it does not touch the running flag and keeps its job in no slot,
// so cancel does not reach it.
void ShopImageInstall::copyDataFromAssets(int newVersion) {
    notify(EVENT_COPY_STARTED);
    auto* job = CopyInitialDataRequest::create();
    std::string zip, common;
    CopyInitialDataRequest::getArchiveNames(item_.copyKind, item_.id, zip, common);
    job->setZipFile(zip);
    job->setCommonZipFile(common);
    job->setOutputDir(install::writable());
    job->kind = item_.copyKind;
    job->id = item_.id;
    job->installedVersion = *item_.innerVersion;
    job->newVersion = newVersion;
    job->setEndCallback(item_.owner, item_.onEnd);
    imageJobs()->addJobRequest(job);
}

void ShopImageInstall::copied(thread_worker::ThreadJob* job) {
    if (job->isSucceed()) {
        *item_.innerVersion = static_cast<CopyInitialDataRequest*>(job)->getNewVersion();
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // Sent after a failed copy too, so whoever counts the copies can finish; the event itself does
    // not tell the two apart.
    notify(EVENT_COPY_ENDED);
}

}  // namespace music_select
