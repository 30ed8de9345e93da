// ShopGenre's image download, packaged copy and texture loading.

#include <unistd.h>

#include "engine/platform/file_utils.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/db/MusicDB.h"
#include "music_select/install/CopyInitialDataRequest.h"
#include "music_select/install/InstallStep.h"
#include "music_select/install/StagedDownload.h"
#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "util/UI_Macro.h"

namespace music_select {

namespace {

thread_worker::ThreadWorkerManager* jobs() {
    return thread_worker::ThreadWorkerManager::shareObject();
}

bool validType(int t) {
    return t >= 0 && t < ShopGenre::TEXTURE_TYPE_COUNT;
}

}  // namespace

std::string ShopGenre::downloadPath() const {
    return install::writable() + getZipFileName() + "temp";
}

bool ShopGenre::downloadTexture() {
    if (imageRunning_ || imageCancel_ || isDownloadedLatestVersionTexture()) {
        return false;
    }
    staging_ = install::newStagingFolder();
    if (staging_.empty()) {
        return false;
    }
    imageRunning_ = true;
    imageTarget_ = data.image_version;
    imageProgress_ = 0.f;
    callObserver(NOTIFY_IMAGE_DOWNLOAD_STARTED);
    auto* job = install::newDownload(data.image_url, downloadPath(), TAG_TEXTURE);
    job->setEndCallback(this, &ShopGenre::onDownloaded);
    job->setProgressCallback(this, &ShopGenre::onDownloadProgress);
    downloadJob_ = job;
    jobs()->addJobRequest(job);
    return true;
}

int ShopGenre::onDownloadProgress(thread_worker::ThreadJob*, float progress) {
    imageProgress_ = 0.5f * progress;
    callObserver(NOTIFY_IMAGE_PROGRESS);
    return 0;
}

int ShopGenre::onExtractProgress(thread_worker::ThreadJob*, float progress) {
    imageProgress_ = 0.5f + 0.5f * progress;
    callObserver(NOTIFY_IMAGE_PROGRESS);
    return 0;
}

int ShopGenre::onDownloaded(thread_worker::ThreadJob* job) {
    downloadJob_.reset();
    if (!job->isSucceed() || imageCancel_) {
        endDownload();
        return 0;
    }
    imageProgress_ = 0.5f;
    callObserver(NOTIFY_IMAGE_PROGRESS);
    auto* unzip = install::newExtraction(downloadPath(), staging_);
    unzip->setEndCallback(this, &ShopGenre::onExtracted);
    unzip->setProgressCallback(this, &ShopGenre::onExtractProgress);
    extractJob_ = unzip;
    jobs()->addJobRequest(unzip);
    return 0;
}

int ShopGenre::onExtracted(thread_worker::ThreadJob* job) {
    extractJob_.reset();
    if (job->isSucceed() && !imageCancel_) {
        install::S_INSTALL in;
        in.archive = MusicDB::ZIP_GENRE_IMAGE;
        in.versionColumn = MusicDB::VERSION_GENRE_IMAGE;
        in.id = data.id;
        in.newVersion = imageTarget_;
        in.staging = staging_;
        in.target = install::writable();
        in.files = static_cast<thread_worker::UnZipRequest*>(job)->getExtractedNames();
        if (install::installStaged(in, data.image_inner_version)) {
            imageProgress_ = 1.f;
            callObserver(NOTIFY_IMAGE_PROGRESS);
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    endDownload();
    return 0;
}

void ShopGenre::endDownload() {
    ::unlink(downloadPath().c_str());
    thread_worker::removeStagingFolder(staging_);
    staging_.clear();
    imageRunning_ = false;
    imageCancel_ = false;
    callObserver(NOTIFY_IMAGE_DOWNLOAD_ENDED);
}

void ShopGenre::downloadTextureCancel() {
    if (!imageRunning_ || imageCancel_) {
        return;
    }
    imageCancel_ = true;
    for (auto* slot : {&downloadJob_, &extractJob_}) {
        if (*slot && jobs()->removeJobRequest(slot->get())) {
            slot->reset();
        }
    }
    if (!downloadJob_ && !extractJob_) {
        endDownload();
    }
}

void ShopGenre::copyDataFromAssets() {
    callObserver(NOTIFY_COPY_IMAGE_STARTED);
    auto* job = CopyInitialDataRequest::create();
    std::string zip, common;
    CopyInitialDataRequest::getArchiveNames(CopyInitialDataRequest::KIND_GENRE_IMAGE, data.id, zip,
                                            common);
    job->setZipFile(zip);
    job->setCommonZipFile(common);
    job->setOutputDir(install::writable());
    job->kind = CopyInitialDataRequest::KIND_GENRE_IMAGE;
    job->id = data.id;
    job->installedVersion = data.image_inner_version;
    job->newVersion = data.image_version;
    job->setEndCallback(this, &ShopGenre::onCopyEnded);
    jobs()->addJobRequest(job);
}

int ShopGenre::onCopyEnded(thread_worker::ThreadJob* job) {
    if (job->isSucceed()) {
        data.image_inner_version = static_cast<CopyInitialDataRequest*>(job)->getNewVersion();
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    callObserver(NOTIFY_COPY_IMAGE_ENDED);
    return 0;
}

bool ShopGenre::hasTexture(int t) const {
    const auto [name, sheet] = getTextureFileName(t);
    return !name.empty() && !engine::FileUtils::getInstance()->fullPathForFilename(name).empty();
}

bool ShopGenre::isLoadedTexture(int t) const {
    return validType(t) && textures_[t].loaded;
}

bool ShopGenre::isLoadingTexture(int t) const {
    return validType(t) && textures_[t].loading;
}

bool ShopGenre::loadTexture(int t) {
    if (!validType(t)) {
        return false;
    }
    S_TEXTURE_STATE& state = textures_[t];
    ++state.refs;
    if (state.loaded) {
        return true;
    }
    if (state.loading || !hasTexture(t)) {
        return false;
    }
    const auto [name, sheet] = getTextureFileName(t);
    const std::string texture = sheet ? util::UI_Macro::getUseTexture(name) : name;
    state.loading = true;
    callObserver(loadingStarted(t));
    const int generation = state.generation;
    retain();
    engine::TextureCache::getInstance()->addImageAsync(
        texture,
        [this, t, generation, plist = sheet ? name : std::string()](engine::Texture2D* tex) {
            S_TEXTURE_STATE& s = textures_[t];
            if (generation == s.generation && s.loading) {
                s.loaded = tex && (plist.empty() ||
                                   engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                                       plist, tex));
                s.loading = false;
                callObserver(loadingEnded(t));
                if (s.loaded && s.refs == 0) {
                    releaseTextureImpl(t);
                }
            }
            release();
        });
    return false;
}

void ShopGenre::releaseTexture(int t) {
    if (!validType(t) || textures_[t].refs <= 0) {
        return;
    }
    if (--textures_[t].refs == 0 && textures_[t].loaded) {
        releaseTextureImpl(t);
    }
}

void ShopGenre::releaseTextureImpl(int t) {
    S_TEXTURE_STATE& state = textures_[t];
    ++state.generation;
    state.loading = false;
    if (!state.loaded) {
        return;
    }
    state.loaded = false;
    const auto [name, sheet] = getTextureFileName(t);
    const std::string texture = sheet ? util::UI_Macro::getUseTexture(name) : name;
    if (sheet) {
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(name);
    }
    if (!texture.empty()) {
        engine::TextureCache::getInstance()->removeTextureForKey(texture);
    }
}

void ShopGenre::resetObserver() {
    observers_.resetObserver();
    for (int t = 0; t < TEXTURE_TYPE_COUNT; ++t) {
        textures_[t].refs = 0;
        releaseTextureImpl(t);
    }
}

}  // namespace music_select
