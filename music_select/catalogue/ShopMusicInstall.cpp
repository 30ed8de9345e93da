// ShopMusic's downloads and installs: images, sample accompaniment, data and
// the copies from the package.

#include <unistd.h>

#include <cstdio>

#include "engine/platform/file_utils.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/chart/GameDefine.h"
#include "game/chart/GameMusicDataScore.h"
#include "music_select/catalogue/ItemRecord.h"
#include "music_select/catalogue/ShopMusic.h"
#include "music_select/db/MusicDB.h"
#include "music_select/install/InstallFiles.h"
#include "music_select/install/InstallStep.h"
#include "music_select/install/LoadMusicFromAssetRequest.h"
#include "music_select/install/LoadScoreJsonRequest.h"
#include "music_select/install/StagedDownload.h"
#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "thread_worker/UnZipRequest.h"
#include "util/UI_Macro.h"

namespace music_select {

namespace {

// The static sits inside a function so that it is constructed on first use, whichever caller comes
// first; until it is set it is an empty function.
std::function<void(ShopMusic*)>& disconnectionNotice() {
    static std::function<void(ShopMusic*)> notice;
    return notice;
}

thread_worker::ThreadWorkerManager* musicJobs() {
    return thread_worker::ThreadWorkerManager::shareObject();
}

}  // namespace

void ShopMusic::setDisconnectionNotice(std::function<void(ShopMusic*)> notice) {
    disconnectionNotice() = std::move(notice);
}

// The observers go first, then all references at once, whoever holds them. With neither a loaded
// image nor a load under way the references are left as they are, so an image download still
// running is followed by a load when it installs.
void ShopMusic::resetObserver() {
    observers_.resetObserver();
    if (textureLoaded_ || textureLoading_) {
        textureRefs_ = 0;
        releaseTextureImpl();
    }
}

// One chart file name for each level from GAME_DATA_LEVEL_TAP to GAME_DATA_LEVEL_4X4, both
// included. Install and uninstall pass these separately because the charts are compiled on the
// device and so are missing from the archive's list of names.
std::vector<std::string> ShopMusic::chartFileNames() const {
    std::vector<std::string> names;
    for (int level = game::GameDefine::GAME_DATA_LEVEL_TAP;
         level <= game::GameDefine::GAME_DATA_LEVEL_4X4; ++level) {
        names.push_back(game::GameMusicDataScore::getFilename(data.id, level));
    }
    return names;
}

// ---- images ------------------------------------------------------------

bool ShopMusic::hasTexture() const {
    // fullPathForFilename hands back the bare name for a file it cannot find.
    return engine::FileUtils::getInstance()->isFileExist(plistFileName_);
}

// Either sign is enough: a recorded version, or a sprite sheet that is present without one.
bool ShopMusic::isDownloadedAnyVersionTexture() const {
    return data.image_inner_version >= 0 || hasTexture();
}

bool ShopMusic::loadTexture() {
    // Counted even when the call returns false, so it always needs a matching releaseTexture. The
    // count also tells onImageEvent that somebody is waiting for a download.
    ++textureRefs_;
    if (textureLoaded_) {
        return true;
    }
    // Nothing is started twice. When an image download is running, onImageEvent loads the images
    // after it has installed them.
    if (textureLoading_ || image_.isRunning()) {
        return false;
    }
    if (hasTexture()) {
        memoryloadImageTexture();
    } else {
        downloadTexture();
    }
    return false;
}

// Surplus calls are ignored. If the count reaches zero during a load, the images are left for
// onTextureArrived to unload.
void ShopMusic::releaseTexture() {
    if (textureRefs_ <= 0) {
        return;
    }
    if (--textureRefs_ == 0 && textureLoaded_) {
        releaseTextureImpl();
    }
}

// Loads the sheet's texture asynchronously and then registers its frames. It takes no reference
// itself, so its callers are expected to have one counted; without one, onTextureArrived unloads
// the images again.
void ShopMusic::memoryloadImageTexture() {
    if (textureLoading_) {
        return;
    }
    textureLoading_ = true;
    callObserver(NOTIFY_IMAGE_LOADING_STARTED);
    const std::string texture = util::UI_Macro::getUseTexture(plistFileName_);
    // With no texture name there is nothing to wait for; the load ends at once through the usual
    // path, so observers still get an end for the start they heard.
    if (texture.empty()) {
        onTextureArrived(false);
        return;
    }
    // Remembered to recognise a late arrival: a load begun at generation 5 is ignored once
    // releaseTextureImpl has made it 6.
    const int generation = textureGeneration_;
    retain();  // the load may arrive after the catalogue let go of the song
    engine::TextureCache::getInstance()->addImageAsync(texture, [this, generation,
                                                                 texture](engine::Texture2D* t) {
        if (generation == textureGeneration_ && textureLoading_) {
            const bool ok = t && engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                                     plistFileName_, t);
            onTextureArrived(ok);
        }
        // Has to stay last, since it may drop the final reference and destroy the song.
        release();
    });
}

// Both flags are settled before the observers are called, so they see the final state. The
// reference count is read after them, because an observer may take or drop a reference in its
// callback.
void ShopMusic::onTextureArrived(bool ok) {
    textureLoaded_ = ok;
    textureLoading_ = false;
    callObserver(NOTIFY_IMAGE_LOADING_ENDED);
    if (textureLoaded_ && textureRefs_ == 0) {
        releaseTextureImpl();
    }
}

// Raising the generation and clearing the loading flag abandons a load still under way, even when
// nothing is loaded yet. The rest only applies to loaded images: the frames leave their cache
// first, then the texture they are cut from.
void ShopMusic::releaseTextureImpl() {
    ++textureGeneration_;
    textureLoading_ = false;
    if (!textureLoaded_) {
        return;
    }
    textureLoaded_ = false;
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistFileName_);
    const std::string texture = util::UI_Macro::getUseTexture(plistFileName_);
    if (!texture.empty()) {
        engine::TextureCache::getInstance()->removeTextureForKey(texture);
    }
}

bool ShopMusic::downloadTexture() {
    // A recorded version without its files (a packaged copy that had no
    // pictures to copy) still downloads them.
    if (isDownloadedLatestVersionTexture() && hasTexture()) {
        return false;
    }
    return image_.download(data.image_url, data.image_version);
}

void ShopMusic::downloadTextureCancel() {
    image_.cancel();
}

void ShopMusic::copyDataFromAssets() {
    image_.copyDataFromAssets(data.image_version);
}

int ShopMusic::onImageJobEnded(thread_worker::ThreadJob* job) {
    return image_.jobEnded(job);
}

int ShopMusic::onImageJobProgress(thread_worker::ThreadJob* job, float progress) {
    return image_.jobProgress(job, progress);
}

void ShopMusic::onImageEvent(ShopImageInstall::EVENT event, bool installed) {
    // Whether to reload is decided before the observers hear of the end.
    const bool reload =
        event == ShopImageInstall::EVENT_DOWNLOAD_ENDED && installed && textureRefs_ >= 1;
    // Sent for every installer event, including progress and the packaged copy; the values are the
    // same in both enums.
    callObserver(static_cast<NOTIFICATION_TYPE>(event));
    if (reload) {
        // The new version uses the same sheet name, so the old frames and texture are removed
        // before it is loaded.
        if (textureLoaded_) {
            releaseTextureImpl();
        }
        memoryloadImageTexture();
    }
}

// ---- sample accompaniment ------------------------------------------------

bool ShopMusic::downloadSampleBGM() {
    if (sampleRunning_ || isDownloadedLatestVersionSampleBGM()) {
        return false;
    }
    sampleRunning_ = true;
    // Fixed at the start because update may change data.version meanwhile. If a download of
    // version 3 ends after the record moved to 4, 3 is recorded and hasNewerVersionSampleBGM stays
    // true.
    sampleTarget_ = data.version;
    callObserver(NOTIFY_SAMPLE_DOWNLOAD_STARTED);
    auto* job = install::newDownload(data.sample_url,
                                     install::writable() + sampleBgmFileName_ + "temp", TAG_SAMPLE);
    job->setEndCallback(this, &ShopMusic::onSampleDownloaded);
    sampleJob_ = job;
    musicJobs()->addJobRequest(job);
    return true;
}

// The download lands under a temp name, so an earlier sample stays in place until the rename
// replaces it. The version in memory changes only if both the rename and the database write
// succeed; otherwise the next downloadSampleBGM tries again. The final unlink clears what a failed
// download or rename left, and finds nothing after a good one. The end is announced in either
// case.
int ShopMusic::onSampleDownloaded(thread_worker::ThreadJob* job) {
    sampleJob_.reset();
    const std::string file = install::writable() + sampleBgmFileName_;
    if (job->isSucceed()) {
        // The file goes in before the version that names it is written.
        if (::rename((file + "temp").c_str(), file.c_str()) == 0 &&
            MusicDB::getInstance()->updateVersion(MusicDB::VERSION_MUSIC_SAMPLE, data.id,
                                                  sampleTarget_)) {
            data.sample_inner_version = sampleTarget_;
        }
    }
    ::unlink((file + "temp").c_str());
    sampleRunning_ = false;
    callObserver(NOTIFY_SAMPLE_DOWNLOAD_ENDED);
    return 0;
}

void ShopMusic::deleteSampleBGM() {
    if (sampleRunning_ || data.sample_inner_version < 0) {
        return;
    }
    // The version is cleared before the file is deleted: an interruption between the two leaves a
    // stray file rather than a record of a sample that is gone. If the database write fails, both
    // stay.
    if (MusicDB::getInstance()->updateVersion(MusicDB::VERSION_MUSIC_SAMPLE, data.id, -1)) {
        data.sample_inner_version = -1;
        ::unlink((install::writable() + sampleBgmFileName_).c_str());
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
}

// ---- data ----------------------------------------------------------------

bool ShopMusic::downloadMusicData(bool reportDisconnection) {
    if (dataRunning_ || isInstalledLatestVersionMusicData()) {
        return false;
    }
    // Comes before any other state is touched, so failing here leaves the previous results
    // readable and sends no notification.
    dataStaging_ = install::newStagingFolder();
    if (dataStaging_.empty()) {
        return false;
    }
    // The version the finished install will record, even if the catalogue moves on during the
    // download.
    dataTarget_ = data.version;
    reportDisconnection_ = reportDisconnection;
    for (float& p : dataParts_) {
        p = 0.f;
    }
    dataProgress_ = 0.f;
    dataNetworkFailure_ = false;
    dataCancel_ = false;
    archiveReady_ = false;
    chartReady_ = false;
    extractedNames_.clear();
    // Set only after everything from the previous run is reset, and before the observers hear of
    // the start, so they already see an install in progress.
    dataRunning_ = true;
    callObserver(NOTIFY_DATA_INSTALL_STARTED);

    auto* zip =
        install::newDownload(data.zip_url, install::writable() + getZipFileName(), TAG_DATA);
    // Only the archive gets the longer limits; the chart download keeps the defaults.
    zip->timeout = DATA_TIMEOUT;
    zip->lowSpeedTime = DATA_TIMEOUT;
    zip->setEndCallback(this, &ShopMusic::onDataDownloaded);
    zip->setProgressCallback(this, &ShopMusic::onDataPartProgress);
    dataJobs_[PART_ZIP_DOWNLOAD] = zip;
    auto* scores = install::newDownload(data.scores_url, install::writable() + getScoresJsonName(),
                                        TAG_SCORES);
    scores->setEndCallback(this, &ShopMusic::onScoresDownloaded);
    scores->setProgressCallback(this, &ShopMusic::onDataPartProgress);
    dataJobs_[PART_SCORES_DOWNLOAD] = scores;
    // Both slots are filled before either job is queued, so the branch that ends first finds the
    // other still pending in anyDataJob.
    musicJobs()->addJobRequest(zip);
    musicJobs()->addJobRequest(scores);
    return true;
}

// The part is found by comparing the job with the slots. A job whose slot has been emptied matches
// none, and its report changes nothing.
int ShopMusic::onDataPartProgress(thread_worker::ThreadJob* job, float progress) {
    for (int i = 0; i < DATA_PART_COUNT; ++i) {
        if (dataJobs_[i].get() == job) {
            dataParts_[i] = progress;
        }
    }
    updateDataProgress();
    return 0;
}

void ShopMusic::updateDataProgress() {
    // The weights add up to 1. With the archive fully downloaded and the chart half downloaded,
    // the total is 0.5 + 0.15 = 0.65. The compile job has no progress callback, so its 0.1 arrives
    // in one step at its end.
    const float total = 0.5f * dataParts_[PART_ZIP_DOWNLOAD] + 0.1f * dataParts_[PART_UNZIP] +
                        0.3f * dataParts_[PART_SCORES_DOWNLOAD] +
                        0.1f * dataParts_[PART_SCORES_COMPILE];
    // Observers are spared reports that leave the total unchanged.
    if (total != dataProgress_) {
        dataProgress_ = total;
        callObserver(NOTIFY_DATA_INSTALL_PROGRESS);
    }
}

// Where both branches go when a job failed or ended after a cancel. One lost branch makes the
// other useless, so the whole install is cancelled. Only a download that itself failed can mark a
// network failure; extraction and compile jobs are excluded by the cast, and a download that
// succeeded after a cancel by the isSucceed test.
void ShopMusic::jobFailed(thread_worker::ThreadJob* job) {
    if (auto* download = dynamic_cast<thread_worker::DownloadRequest*>(job)) {
        const int curl = download->getCurlResult();
        if (!download->isSucceed() && install::isNetworkFailure(curl)) {
            dataNetworkFailure_ = true;
        }
    }
    installCancel();
}

int ShopMusic::onDataDownloaded(thread_worker::ThreadJob* job) {
    // Emptied first: on failure installCancel asks anyDataJob whether something is left to wait
    // for, and this finished job must not count.
    dataJobs_[PART_ZIP_DOWNLOAD].reset();
    const std::string archive = install::writable() + getZipFileName();
    if (!job->isSucceed() || dataCancel_) {
        ::unlink(archive.c_str());
        jobFailed(job);
        return 0;
    }
    dataParts_[PART_ZIP_DOWNLOAD] = 1.f;
    updateDataProgress();
    // Extracted into the staging folder, so the installed files are not touched until both
    // branches have arrived.
    auto* unzip = install::newExtraction(archive, dataStaging_);
    unzip->setEndCallback(this, &ShopMusic::onDataExtracted);
    unzip->setProgressCallback(this, &ShopMusic::onDataPartProgress);
    dataJobs_[PART_UNZIP] = unzip;
    musicJobs()->addJobRequest(unzip);
    return 0;
}

int ShopMusic::onDataExtracted(thread_worker::ThreadJob* job) {
    dataJobs_[PART_UNZIP].reset();
    ::unlink((install::writable() + getZipFileName()).c_str());
    if (!job->isSucceed() || dataCancel_) {
        jobFailed(job);
        return 0;
    }
    const auto& names = static_cast<thread_worker::UnZipRequest*>(job)->getExtractedNames();
    // Copied out of the job because the install may have to wait for the chart, long after this
    // callback has returned.
    extractedNames_.insert(extractedNames_.end(), names.begin(), names.end());
    dataParts_[PART_UNZIP] = 1.f;
    updateDataProgress();
    // Set before installMusicData, which does nothing but clean up unless both ready flags are up.
    archiveReady_ = true;
    installMusicData();
    return 0;
}

int ShopMusic::onScoresDownloaded(thread_worker::ThreadJob* job) {
    dataJobs_[PART_SCORES_DOWNLOAD].reset();
    const std::string json = install::writable() + getScoresJsonName();
    if (!job->isSucceed() || dataCancel_) {
        ::unlink(json.c_str());
        jobFailed(job);
        return 0;
    }
    dataParts_[PART_SCORES_DOWNLOAD] = 1.f;
    updateDataProgress();
    // The compiler reads the downloaded JSON, which is therefore kept until onScoresCompiled. It
    // writes into the same staging folder as the extraction, so a single install takes archive and
    // charts together.
    auto* compile = LoadScoreJsonRequest::create();
    compile->setJsonFile(json);
    compile->outputDir = dataStaging_;
    compile->songId = data.id;
    compile->setEndCallback(this, &ShopMusic::onScoresCompiled);
    dataJobs_[PART_SCORES_COMPILE] = compile;
    musicJobs()->addJobRequest(compile);
    return 0;
}

// Ends the chart branch as onDataExtracted ends the archive branch; whichever of them comes second
// performs the install.
int ShopMusic::onScoresCompiled(thread_worker::ThreadJob* job) {
    dataJobs_[PART_SCORES_COMPILE].reset();
    ::unlink((install::writable() + getScoresJsonName()).c_str());
    if (!job->isSucceed() || dataCancel_) {
        jobFailed(job);
        return 0;
    }
    dataParts_[PART_SCORES_COMPILE] = 1.f;
    updateDataProgress();
    chartReady_ = true;
    installMusicData();
    return 0;
}

bool ShopMusic::anyDataJob() const {
    for (const auto& job : dataJobs_) {
        if (job) {
            return true;
        }
    }
    return false;
}

// Both branches call this when they finish. If the archive is extracted while the chart is still
// downloading, the filled chart slot makes the first call return; the compile's end then finds
// every slot empty and goes on to install.
void ShopMusic::installMusicData() {
    if (anyDataJob()) {
        return;  // the other branch is still on its way
    }
    // Both branches must have arrived: one alone is half a song.
    if (!dataCancel_ && archiveReady_ && chartReady_) {
        install::S_INSTALL in;
        in.archive = MusicDB::ZIP_MUSIC_DATA;
        in.versionColumn = MusicDB::VERSION_MUSIC_DATA;
        in.id = data.id;
        // The version asked for at the start, not data.version, which may have changed since.
        in.newVersion = dataTarget_;
        in.staging = dataStaging_;
        in.target = install::writable();
        in.files = extractedNames_;
        in.unrecorded = chartFileNames();
        if (install::installStaged(in, data.data_inner_version)) {
            // The data brings its own accompaniment.
            deleteSampleBGM();
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // Reached whether or not the install succeeded. The end notification carries no result, so
    // observers have to look at the installed version.
    endDataInstall();
}

// Serves callers who cancel as well as jobFailed. Jobs the worker gives back empty their slots at
// once; one that is already running keeps its slot, and its end leads through jobFailed back here,
// where no slot is left and the install is closed. Repeated calls are therefore expected.
void ShopMusic::installCancel() {
    if (!dataRunning_) {
        return;
    }
    dataCancel_ = true;
    for (auto& slot : dataJobs_) {
        if (slot && musicJobs()->removeJobRequest(slot.get())) {
            slot.reset();
        }
    }
    if (!anyDataJob()) {
        endDataInstall();
    }
}

// Cleans up after success, failure and cancel alike: the staging folder and both downloaded files
// go, whatever stage was reached.
void ShopMusic::endDataInstall() {
    if (!dataRunning_) {
        return;
    }
    thread_worker::removeStagingFolder(dataStaging_);
    dataStaging_.clear();
    ::unlink((install::writable() + getZipFileName()).c_str());
    ::unlink((install::writable() + getScoresJsonName()).c_str());
    extractedNames_.clear();
    // Worked out before the flags are cleared. A failed job sets dataCancel_ too, so the network
    // failure is what separates a lost connection from a plain cancel.
    const bool notice = dataCancel_ && reportDisconnection_ && dataNetworkFailure_;
    // Cleared before the observers are called, so one of them may start the install again at once.
    dataRunning_ = false;
    dataCancel_ = false;
    callObserver(NOTIFY_DATA_INSTALL_ENDED);
    if (notice && disconnectionNotice()) {
        disconnectionNotice()(this);
    }
}

// False, without a notification, while an install runs, when nothing is installed, or when the
// uninstall fails. The chart names are passed along so that these files are covered as well as the
// archive's.
bool ShopMusic::deleteMusicData() {
    if (dataRunning_ || data.data_inner_version < 0) {
        return false;
    }
    if (!install::uninstall(MusicDB::ZIP_MUSIC_DATA, MusicDB::VERSION_MUSIC_DATA, data.id,
                            install::writable(), chartFileNames(), data.data_inner_version)) {
        return false;
    }
    engine::FileUtils::getInstance()->purgeCachedEntries();
    callObserver(NOTIFY_DATA_DELETED);
    return true;
}

// Independent of the download: it sets no running flag and fills no slot, so isInstallingMusicData
// stays unaffected and installCancel does not reach this job.
void ShopMusic::copyMusicDataFromAssets() {
    copyDataProgress_ = 0.f;
    copyDataSucceeded_ = false;
    callObserver(NOTIFY_COPY_DATA_STARTED);
    // Kept only in the job's outputDir, where onCopyDataEnded finds it again; dataStaging_ belongs
    // to the download.
    const std::string staging = install::newStagingFolder();
    auto* job = LoadMusicFromAssetRequest::create();
    job->songId = data.id;
    job->setJsonFile(itemFileName("score%d.json", data.id));
    job->setZipFile(itemFileName("music%d.zip", data.id));
    job->setCommonZipFile(itemFileName("music%d_common.zip", data.id));
    job->outputDir = staging;
    job->setEndCallback(this, &ShopMusic::onCopyDataEnded);
    job->setProgressCallback(this, &ShopMusic::onCopyDataProgress);
    musicJobs()->addJobRequest(job);
}

int ShopMusic::onCopyDataProgress(thread_worker::ThreadJob*, float progress) {
    copyDataProgress_ = progress;
    callObserver(NOTIFY_COPY_DATA_PROGRESS);
    return 0;
}

// With version 5 installed and 3 in the package, nothing is installed and the copy still succeeds.
// With 3 installed and 5 packaged, or with nothing installed (-1) and 0 or higher packaged, the
// staged files go in and success depends on installStaged.
int ShopMusic::onCopyDataEnded(thread_worker::ThreadJob* job) {
    auto* copy = static_cast<LoadMusicFromAssetRequest*>(job);
    const int packaged = copy->getLoadedVersion();
    // After an app update: a download at least as new as the package stays
    // (and the copy counts as done).
    copyDataSucceeded_ = job->isSucceed() && packaged <= data.data_inner_version;
    if (job->isSucceed() && packaged > data.data_inner_version) {
        install::S_INSTALL in;
        in.archive = MusicDB::ZIP_MUSIC_DATA;
        in.versionColumn = MusicDB::VERSION_MUSIC_DATA;
        in.id = data.id;
        in.newVersion = packaged;
        in.staging = copy->outputDir;
        in.target = install::writable();
        in.files = copy->getExtractedNames();
        // The job names the charts it wrote, so chartFileNames is not used here.
        in.unrecorded = copy->getChartFileNames();
        if (install::installStaged(in, data.data_inner_version)) {
            copyDataSucceeded_ = true;
            copyDataProgress_ = 1.f;
            callObserver(NOTIFY_COPY_DATA_PROGRESS);
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    // Removed whether the files were installed, not needed or failed to load, and before the
    // observers hear of the end.
    thread_worker::removeStagingFolder(copy->outputDir);
    callObserver(NOTIFY_COPY_DATA_ENDED);
    return 0;
}

}  // namespace music_select
