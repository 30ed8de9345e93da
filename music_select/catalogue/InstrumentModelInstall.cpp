// InstrumentModel's download, install and packaged copy.

#include <unistd.h>

#include "engine/platform/file_utils.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/InstrumentModel.h"
#include "music_select/db/MusicDB.h"
#include "music_select/install/CopyInitialDataRequest.h"
#include "music_select/install/InstallStep.h"
#include "music_select/install/StagedDownload.h"
#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace music_select {

namespace {

thread_worker::ThreadWorkerManager* jobs() {
    return thread_worker::ThreadWorkerManager::shareObject();
}

}  // namespace

// The download, the extraction and the deletion in endInstall() each work the path out anew, so it
// has to stay the same while an install runs.
std::string InstrumentModel::downloadPath() const {
    return install::writable() + "temp/" + getZipFileName();
}

// True means that a job was queued and that the outcome follows through the callbacks; false means
// that nothing was started, because an install is running, the latest version is there or no
// staging folder could be made.
bool InstrumentModel::downloadAndInstallData() {
    if (running_ || isInstalledLatestVersion()) {
        return false;
    }
    staging_ = install::newStagingFolder();
    if (staging_.empty()) {
        return false;
    }
    // Fixed at the start, so the version recorded by onExtracted() is the one requested here even
    // if data takes a newer record meanwhile.
    target_ = data.version;
    networkFailure_ = false;
    cancel_ = false;
    downloadProgress_ = extractProgress_ = progress_ = 0.f;
    // Set before the observers are told, so one that calls this method again from the notification
    // gets false.
    running_ = true;
    callObserver(NOTIFY_INSTALL_STARTED);
    auto* job = install::newDownload(data.data_url, downloadPath(), TAG_DATA);
    job->timeout = DATA_TIMEOUT;
    job->lowSpeedTime = DATA_TIMEOUT;
    job->setEndCallback(this, &InstrumentModel::onDownloaded);
    job->setProgressCallback(this, &InstrumentModel::onPartProgress);
    // Stored before the job is queued, because onPartProgress() tells the two jobs apart by this
    // pointer.
    downloadJob_ = job;
    jobs()->addJobRequest(job);
    return true;
}

// Serves both jobs; one that is not the current download counts as the extraction. The download
// weighs 0.8 and the extraction 0.2: a download at 0.5 shows 0.4, and a full download with half
// the extraction shows 0.9.
int InstrumentModel::onPartProgress(thread_worker::ThreadJob* job, float progress) {
    (job == downloadJob_.get() ? downloadProgress_ : extractProgress_) = progress;
    progress_ = 0.8f * downloadProgress_ + 0.2f * extractProgress_;
    callObserver(NOTIFY_INSTALL_PROGRESS);
    return 0;
}

int InstrumentModel::onDownloaded(thread_worker::ThreadJob* job) {
    // Emptied first, so that installCancel() below finds no job left and ends the install at once.
    downloadJob_.reset();
    if (!job->isSucceed() || cancel_) {
        auto* download = static_cast<thread_worker::DownloadRequest*>(job);
        // A download that succeeded but was cancelled does not count as a network failure.
        if (!job->isSucceed() && install::isNetworkFailure(download->getCurlResult())) {
            networkFailure_ = true;
        }
        installCancel();
        return 0;
    }
    auto* unzip = install::newExtraction(downloadPath(), staging_);
    unzip->setEndCallback(this, &InstrumentModel::onExtracted);
    unzip->setProgressCallback(this, &InstrumentModel::onPartProgress);
    extractJob_ = unzip;
    jobs()->addJobRequest(unzip);
    return 0;
}

int InstrumentModel::onExtracted(thread_worker::ThreadJob* job) {
    extractJob_.reset();
    if (!job->isSucceed() || cancel_) {
        installCancel();
        return 0;
    }
    install::S_INSTALL in;
    in.archive = MusicDB::ZIP_INSTRUMENT;
    in.versionColumn = MusicDB::VERSION_INSTRUMENT;
    in.id = data.id;
    in.newVersion = target_;
    in.staging = staging_;
    in.target = install::writable();
    in.files = static_cast<thread_worker::UnZipRequest*>(job)->getExtractedNames();
    // Full progress is reported only after a successful install. The clean-up and
    // NOTIFY_INSTALL_ENDED follow in both cases.
    if (install::installStaged(in, data.inner_version)) {
        progress_ = 1.f;
        callObserver(NOTIFY_INSTALL_PROGRESS);
    }
    engine::FileUtils::getInstance()->purgeCachedEntries();
    endInstall();
    return 0;
}

// A job that the manager removes frees its slot here. One that it does not remove keeps its slot,
// and cancel_ makes its end callback come back here with the slot emptied, which then ends the
// install.
void InstrumentModel::installCancel() {
    if (!running_) {
        return;
    }
    cancel_ = true;
    for (auto* slot : {&downloadJob_, &extractJob_}) {
        if (*slot && jobs()->removeJobRequest(slot->get())) {
            slot->reset();
        }
    }
    if (!downloadJob_ && !extractJob_) {
        endInstall();
    }
}

// The common end of success, failure and cancel. The flags are reset before the notification, so
// an observer may start the next install from it.
void InstrumentModel::endInstall() {
    ::unlink(downloadPath().c_str());
    thread_worker::removeStagingFolder(staging_);
    staging_.clear();
    running_ = false;
    cancel_ = false;
    callObserver(NOTIFY_INSTALL_ENDED);
}

// Runs apart from the download: it uses neither running_ nor cancel_, so installCancel() does not
// stop it.
void InstrumentModel::copyDataFromAssets() {
    copyProgress_ = 0.f;
    callObserver(NOTIFY_COPY_STARTED);
    auto* job = CopyInitialDataRequest::create();
    std::string zip, common;
    CopyInitialDataRequest::getArchiveNames(CopyInitialDataRequest::KIND_INSTRUMENT, data.id, zip,
                                            common);
    job->setZipFile(zip);
    job->setCommonZipFile(common);
    job->setOutputDir(install::writable());
    job->kind = CopyInitialDataRequest::KIND_INSTRUMENT;
    job->id = data.id;
    job->installedVersion = data.inner_version;
    job->newVersion = data.version;
    job->setEndCallback(this, &InstrumentModel::onCopyEnded);
    job->setProgressCallback(this, &InstrumentModel::onCopyProgress);
    jobs()->addJobRequest(job);
}

int InstrumentModel::onCopyProgress(thread_worker::ThreadJob*, float progress) {
    copyProgress_ = progress;
    callObserver(NOTIFY_COPY_PROGRESS);
    return 0;
}

int InstrumentModel::onCopyEnded(thread_worker::ThreadJob* job) {
    if (job->isSucceed()) {
        copyProgress_ = 1.f;
        callObserver(NOTIFY_COPY_PROGRESS);
        // The version comes from the job, since data.version may have changed while the copy ran.
        // After a failure inner_version stays as it was.
        data.inner_version = static_cast<CopyInitialDataRequest*>(job)->getNewVersion();
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    callObserver(NOTIFY_COPY_ENDED);
    return 0;
}

bool InstrumentModel::hasTexture() const {
    // fullPathForFilename hands back the bare name for a file it cannot find.
    return engine::FileUtils::getInstance()->isFileExist(plistFileName_);
}

// Asks the shared cache instead of keeping a flag, so frames that were loaded or dropped elsewhere
// are noticed.
bool InstrumentModel::isLoadedTexture() const {
    return engine::SpriteFrameCache::getInstance()->spriteFrameByName(imageFileName_) != nullptr;
}

// The reference is counted even when loading fails, so each call needs its own releaseTexture().
bool InstrumentModel::loadTexture() {
    ++textureRefs_;
    if (isLoadedTexture()) {
        return true;
    }
    callObserver(NOTIFY_IMAGE_LOADING_STARTED);
    const bool ok =
        hasTexture() &&
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistFileName_);
    callObserver(NOTIFY_IMAGE_LOADING_ENDED);
    return ok && isLoadedTexture();
}

void InstrumentModel::releaseTexture() {
    // After two loads the first release goes from 2 to 1 and keeps the frames, the second reaches
    // 0 and removes them. Surplus calls do nothing.
    if (textureRefs_ > 0 && --textureRefs_ == 0) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistFileName_);
    }
}

}  // namespace music_select
