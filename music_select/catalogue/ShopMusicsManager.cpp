/*
 * Keeps the song and genre catalogue in memory, in step with the local database, the bundled asset
 * list and the shop server. A list moves through a chain of queued jobs: each end callback hands
 * the parsed data to the next job, and memory is updated only after the save job has succeeded.
 * New items are observed, so their copy and image notifications come back here and drive the
 * counters for asset copies and icon refreshes. The my music list, the result counts and the
 * medals are derived from the same catalogue, and observers learn of each outcome through
 * notifications.
 */
#include "music_select/catalogue/ShopMusicsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "game/chart/GameDefine.h"
#include "music_select/catalogue/DownloadMusicListRequest.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/install/LoadMusicListRequest.h"
#include "music_select/install/SaveMusicListRequest.h"
#include "server/CreateURL.h"
#include "server/ServerReply.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace music_select {

// Empty: every song granted at first start is a sample or release song
// below. The array keeps one element so that it can be declared.
const int PREINSTALL_MUSIC_ID[] = {0};
// Code that walks these tables goes by the count and not by the array size, so the two must be
// changed together. A count of 0 means the placeholder element is not read.
const int PREINSTALL_MUSIC_ID_COUNT = 0;
const int PREINSTALL_SAMPLE_MUSIC_ID[] = {16, 52, 53, 297};
const int PREINSTALL_SAMPLE_MUSIC_COUNT = 4;
// While this table holds the same ids as the sample table, updateMyMusicList() hides nothing. An
// id found only in the sample table is kept in my music but left out of the shown list.
const int PREINSTALL_RELEASE_MUSIC_ID[] = {16, 52, 53, 297};
const int PREINSTALL_RELEASE_MUSIC_COUNT = 4;
const int TUTORIAL_MUSIC_ID = 9999;

namespace {

constexpr const char* ASSET_MUSIC_LIST = "musics.json";
constexpr const char* SHOP_LIST_TAG = "shoplist";
constexpr const char* SYNCHRO_TAG = "Synchro GameStatus";

// A count of 0 gives an empty range, so the answer is false without reading the array.
bool contains(const int* ids, int count, int id) {
    return std::find(ids, ids + count, id) != ids + count;
}

// Results are GAME_RESULT_TYPE values; anything else stored is not counted.
bool isResult(int value) {
    return value >= 0 && value < ShopMusicsManager::RESULT_TYPE_COUNT;
}

// A server status is tap result x 10 + play result, each 0..4; the split
// the server's values take only makes sense for those.
bool isServerStatus(double value) {
    // The range test comes before the cast below, so only whole numbers from 0 to 44 are converted
    // to int.
    if (!std::isfinite(value) || value < 0.0 || value > 44.0 || value != std::floor(value)) {
        return false;
    }
    // The range alone would let through a last digit above 4: 34 passes as tap 3 and play 4, while
    // 27 is refused because 7 is no play result.
    return static_cast<int>(value) % 10 < ShopMusicsManager::RESULT_TYPE_COUNT;
}

// The notification handlers take a plain int and compare it with the ShopItemInstalls constants,
// while songs and genres send values of their own enums. If these numbers drifted apart, copy and
// download ends would be missed or mistaken for each other.
static_assert(ShopItemInstalls::ITEM_COPY_ENDED == ShopMusic::NOTIFY_COPY_IMAGE_ENDED);
static_assert(ShopItemInstalls::ITEM_IMAGE_DOWNLOAD_ENDED ==
              ShopMusic::NOTIFY_IMAGE_DOWNLOAD_ENDED);
static_assert(ShopItemInstalls::ITEM_COPY_ENDED == ShopGenre::NOTIFY_COPY_IMAGE_ENDED);
static_assert(ShopItemInstalls::ITEM_IMAGE_DOWNLOAD_ENDED ==
              ShopGenre::NOTIFY_IMAGE_DOWNLOAD_ENDED);

// The items do their own installs; the instruments belong to their manager.
class OwnInstalls : public ShopItemInstalls {
public:
    void observe(ShopMusic* music, ShopMusicsManager* manager) override {
        // This registration is what leads a song's copy and download ends back to the pending
        // counters and the icon refresh. Without it an asset copy run would wait for ends that are
        // not reported.
        music->addObserver(manager, &ShopMusicsManager::onShopMusicNotify);
    }
    void observe(ShopGenre* genre, ShopMusicsManager* manager) override {
        genre->addObserver(manager, &ShopMusicsManager::onShopGenreNotify);
    }
    void copyDataFromAssets(ShopMusic* music) override { music->copyDataFromAssets(); }
    void copyDataFromAssets(ShopGenre* genre) override { genre->copyDataFromAssets(); }
    void copyMusicDataFromAssets(ShopMusic* music) override { music->copyMusicDataFromAssets(); }
    bool deleteMusicData(ShopMusic* music) override { return music->deleteMusicData(); }
    bool isInstallingMusicData(const ShopMusic* music) const override {
        return music->isInstallingMusicData();
    }
    bool downloadTexture(ShopMusic* music) override { return music->downloadTexture(); }
    bool downloadTexture(ShopGenre* genre) override { return genre->downloadTexture(); }
    bool isDownloadingTexture(const ShopMusic* music) const override {
        return music->isDownloadingTexture();
    }
    bool isDownloadingTexture(const ShopGenre* genre) const override {
        return genre->isDownloadingTexture();
    }
    void downloadTextureCancel(ShopMusic* music) override { music->downloadTextureCancel(); }
    void updateInstruments(
        const std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments) override {
        InstrumentManager::getInstance()->updateList(instruments);
    }
};

// Returns a reference to the one static pointer, so getInstance() can fill the slot and reset()
// can clear it.
ShopMusicsManager*& shopMusicsManager() {
    static ShopMusicsManager* manager = nullptr;
    return manager;
}

void queue(thread_worker::ThreadJob* job) {
    thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
}

}  // namespace

// Creates the manager on first use. After reset() the next call builds a new one with an empty
// catalogue, so a pointer kept from before the reset no longer refers to the current manager.
ShopMusicsManager* ShopMusicsManager::getInstance() {
    ShopMusicsManager*& m = shopMusicsManager();
    if (!m) {
        m = new ShopMusicsManager();
    }
    return m;
}

// Observers are dropped before the release, so a job that ends later on the old manager notifies
// nobody. Does nothing if no manager exists.
void ShopMusicsManager::reset() {
    ShopMusicsManager*& m = shopMusicsManager();
    if (m) {
        // Jobs still holding it keep it alive until they are released.
        m->resetObserver();
        m->release();
        m = nullptr;
    }
}

ShopMusicsManager::ShopMusicsManager() : installs_(std::make_shared<OwnInstalls>()) {}

ShopMusicsManager::~ShopMusicsManager() {
    // A job may still hold an item: it must not call back into a dead manager.
    for (auto& [id, music] : musics_) {
        // The item is told to forget this manager before the reference taken by retain() is given
        // back, because release() need not destroy an item that others still hold.
        music->deleteObserver(this);
        music->release();
    }
    for (auto& [id, genre] : genres_) {
        genre->deleteObserver(this);
        genre->release();
    }
}

// Null brings back the default installs. Items are observed through the installs object that is
// set when they are created, so a replacement belongs before the first list is loaded; items
// already in the maps are not observed again.
void ShopMusicsManager::setItemInstalls(std::shared_ptr<ShopItemInstalls> installs) {
    installs_ = installs ? std::move(installs) : std::make_shared<OwnInstalls>();
}

// --- catalogue

ShopMusic* ShopMusicsManager::getMusic(int id) const {
    auto it = musics_.find(id);
    return it == musics_.end() ? nullptr : it->second;
}

ShopGenre* ShopMusicsManager::getGenre(int id) const {
    auto it = genres_.find(id);
    return it == genres_.end() ? nullptr : it->second;
}

// First step of the asset chain: load and parse the bundled file, merge it into the database in
// onAssetListLoaded(), then fill memory and start the copies in onAssetListSaved(). A failure at
// any of these steps ends the chain with NOTIFY_ASSET_LIST_FAILED.
void ShopMusicsManager::loadMusicListFromAsset() {
    engine::RefPtr<LoadMusicListRequest> job(LoadMusicListRequest::create());
    if (!job || !job->setJsonFile(ASSET_MUSIC_LIST)) {
        callObserver(NOTIFY_ASSET_LIST_FAILED);
        return;
    }
    job->setEndCallback(this, &ShopMusicsManager::onAssetListLoaded);
    queue(job.get());
}

int ShopMusicsManager::onAssetListLoaded(thread_worker::ThreadJob* job) {
    auto* load = static_cast<LoadMusicListRequest*>(job);
    engine::RefPtr<SaveMusicListRequest> save(SaveMusicListRequest::create());
    if (!load->isSucceed() || !load->getParser() || !save) {
        callObserver(NOTIFY_ASSET_LIST_FAILED);
        return 0;
    }
    save->mode = SaveMusicListRequest::MODE_MERGE_ALL;
    // The parsed list changes owner here, so the load job no longer has it and the save job
    // carries it to the next callback.
    save->setParser(load->takeParser());
    save->setEndCallback(this, &ShopMusicsManager::onAssetListSaved);
    queue(save.get());
    return 0;
}

int ShopMusicsManager::onAssetListSaved(thread_worker::ThreadJob* job) {
    auto* save = static_cast<SaveMusicListRequest*>(job);
    ParseMusicListJson* list = save->getParser();
    if (!save->isSucceed() || !list) {
        callObserver(NOTIFY_ASSET_LIST_FAILED);
        return 0;
    }
    updateMusicAndGenreData(list->musics, list->genres);
    installs_->updateInstruments(list->instruments);
    // The counters cover the whole catalogue and not just the records of this list, because a copy
    // is started below for every item in the maps.
    pendingMusicCopies_ = static_cast<int>(musics_.size());
    pendingGenreCopies_ = static_cast<int>(genres_.size());
    assetCopiesRunning_ = true;
    // Copies may end inside the calls; the counters are set before any starts.
    std::vector<ShopMusic*> musics;
    std::vector<ShopGenre*> genres;
    // The copies are started from a snapshot. If a callback adds an item to the maps meanwhile, no
    // copy is started for it, and the number started still matches the counters.
    for (auto& [id, music] : musics_) {
        musics.push_back(music);
    }
    for (auto& [id, genre] : genres_) {
        genres.push_back(genre);
    }
    for (ShopMusic* music : musics) {
        installs_->copyDataFromAssets(music);
    }
    for (ShopGenre* genre : genres) {
        installs_->copyDataFromAssets(genre);
    }
    // Covers the case where there was nothing to copy and so no callback came. If all copies
    // already ended inside the loops, the flag is down and this call does nothing.
    checkAssetCopies();
    return 0;
}

// Reports the end once per run, when both counters have reached zero: with 3 songs and 2 genres
// that is after the fifth copy end, in whatever order they come. The flag is lowered before the
// observers are called, so a nested call cannot report the same run again.
void ShopMusicsManager::checkAssetCopies() {
    if (assetCopiesRunning_ && pendingMusicCopies_ <= 0 && pendingGenreCopies_ <= 0) {
        assetCopiesRunning_ = false;
        callObserver(NOTIFY_ASSET_COPY_ENDED);
    }
}

// Sends NOTIFY_DB_LOAD_ENDED on success and on failure alike, so a caller waiting for it is not
// left hanging but cannot tell from it whether anything was loaded.
void ShopMusicsManager::loadMusicListFromDB() {
    engine::RefPtr<SaveMusicListRequest> job(SaveMusicListRequest::create());
    if (!job) {
        callObserver(NOTIFY_DB_LOAD_ENDED);
        return;
    }
    job->mode = SaveMusicListRequest::MODE_LOAD;
    job->setEndCallback(this, &ShopMusicsManager::onDatabaseListLoaded);
    queue(job.get());
}

int ShopMusicsManager::onDatabaseListLoaded(thread_worker::ThreadJob* job) {
    auto* load = static_cast<SaveMusicListRequest*>(job);
    if (load->isSucceed() && load->getParser()) {
        ParseMusicListJson* list = load->getParser();
        // The catalogue is filled before the my music ids, because updateMyMusicList() notifies
        // observers at once and they may look the songs up with getMusic().
        updateMusicAndGenreData(list->musics, list->genres);
        updateMyMusicList(load->getMyMusicIds());
        installs_->updateInstruments(list->instruments);
    }
    callObserver(NOTIFY_DB_LOAD_ENDED);
    return 0;
}

void ShopMusicsManager::downloadShopList() {
    // A request made during a running download or save is dropped without a notification. The
    // caller has to rely on the notification of the operation already under way.
    if (listDownloadRunning_ || listSaveRunning_) {
        return;
    }
    // An earlier list that was downloaded but not saved is thrown away here, even if the new
    // download then fails.
    deleteDownloadedData();
    // Without a view the size is sent as 0 by 0, and the request still goes out.
    int width = 0;
    int height = 0;
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        width = static_cast<int>(view->getFrameSize().width);
        height = static_cast<int>(view->getFrameSize().height);
    }
    char w[16];
    char h[16];
    std::snprintf(w, sizeof w, "%d", width);
    std::snprintf(h, sizeof h, "%d", height);
    const std::map<std::string, std::string> params{{"screen_size_w", w}, {"screen_size_h", h}};
    std::string url;
    engine::RefPtr<DownloadMusicListRequest> job(DownloadMusicListRequest::create());
    if (!job || !util::CreateURL::getInstance()->createURL(url, util::CreateURL::API_MUSICS_LIST,
                                                           &params)) {
        callObserver(NOTIFY_SHOP_LIST_DOWNLOAD_FAILED);
        return;
    }
    // Stays set through two jobs, the download and the saving of the instruments. Each way out of
    // those two callbacks must lower it, or downloadShopList() would ignore every later call.
    listDownloadRunning_ = true;
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag(SHOP_LIST_TAG);
    job->setEndCallback(this, &ShopMusicsManager::onShopListDownloaded);
    queue(job.get());
}

int ShopMusicsManager::onShopListDownloaded(thread_worker::ThreadJob* job) {
    auto* download = static_cast<DownloadMusicListRequest*>(job);
    engine::RefPtr<SaveMusicListRequest> save(SaveMusicListRequest::create());
    if (!download->isSucceed() || !download->getParser() || !save) {
        listDownloadRunning_ = false;
        callObserver(NOTIFY_SHOP_LIST_DOWNLOAD_FAILED);
        return 0;
    }
    // Only the instruments are merged at this stage. Songs and genres travel along in the parser
    // and wait in downloaded_ until saveMusicListFromDownload() is called.
    save->mode = SaveMusicListRequest::MODE_MERGE_INSTRUMENT;
    save->setParser(download->takeParser());
    save->setEndCallback(this, &ShopMusicsManager::onShopListInstrumentsSaved);
    queue(save.get());
    return 0;
}

int ShopMusicsManager::onShopListInstrumentsSaved(thread_worker::ThreadJob* job) {
    auto* save = static_cast<SaveMusicListRequest*>(job);
    // Lowered before the observers are called, so one of them can start a new download from the
    // failure notification.
    listDownloadRunning_ = false;
    if (!save->isSucceed() || !save->getParser()) {
        callObserver(NOTIFY_SHOP_LIST_DOWNLOAD_FAILED);
        return 0;
    }
    downloaded_ = save->takeParser();
    installs_->updateInstruments(downloaded_->instruments);
    callObserver(NOTIFY_SHOP_LIST_DOWNLOADED);
    return 0;
}

// Second half of the shop update, to be called after NOTIFY_SHOP_LIST_DOWNLOADED. With no list
// waiting it reports the end at once; while a save is running it returns without a notification.
void ShopMusicsManager::saveMusicListFromDownload() {
    if (listSaveRunning_) {
        return;
    }
    engine::RefPtr<SaveMusicListRequest> job;
    if (downloaded_) {
        job = SaveMusicListRequest::create();
    }
    if (!job) {
        callObserver(NOTIFY_SHOP_LIST_SAVE_ENDED);
        return;
    }
    listSaveRunning_ = true;
    job->mode = SaveMusicListRequest::MODE_MERGE_MUSIC_GENRE;
    // The waiting list is handed over to the job and is not put back if the save fails, so another
    // attempt needs a new download.
    job->setParser(std::move(downloaded_));
    job->setEndCallback(this, &ShopMusicsManager::onShopListSaved);
    queue(job.get());
}

int ShopMusicsManager::onShopListSaved(thread_worker::ThreadJob* job) {
    auto* save = static_cast<SaveMusicListRequest*>(job);
    listSaveRunning_ = false;
    // Memory takes the songs and genres only once they are stored. After a failed save the
    // catalogue stays as it was, yet NOTIFY_SHOP_LIST_SAVE_ENDED is still sent.
    if (save->isSucceed() && save->getParser()) {
        updateMusicAndGenreData(save->getParser()->musics, save->getParser()->genres);
    }
    callObserver(NOTIFY_SHOP_LIST_SAVE_ENDED);
    return 0;
}

void ShopMusicsManager::deleteDownloadedData() {
    downloaded_.reset();
}

void ShopMusicsManager::updateMusicAndGenreData(
    const std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
    const std::vector<ShopGenre::S_GENRE_DATA*>& genres) {
    for (const ShopMusic::S_MUSIC_DATA* record : musics) {
        if (!record) {
            continue;
        }
        // A known song is updated in place, so pointers to it held elsewhere remain valid. Songs
        // that are not in the list stay in the catalogue.
        if (ShopMusic* known = getMusic(record->id)) {
            known->update(*record);
        } else if (ShopMusic* music = ShopMusic::create(*record)) {
            // The map's own reference, given back in the destructor.
            music->retain();
            musics_[record->id] = music;
            installs_->observe(music, this);
        }
    }
    // Records may bring new songs or changed results, so the totals are counted again from
    // scratch.
    calcGameResult();

    // The order follows the records of the latest list, without the two special genres tested
    // below. Genres missing from that list remain in genres_ but lose their place in the order.
    genreOrder_.clear();
    for (const ShopGenre::S_GENRE_DATA* record : genres) {
        if (!record) {
            continue;
        }
        if (ShopGenre* known = getGenre(record->id)) {
            known->update(*record);
        } else if (ShopGenre* genre = ShopGenre::create(*record)) {
            genre->retain();
            genres_[record->id] = genre;
            installs_->observe(genre, this);
        }
        if (record->id != GENRE_ID_NEWER && record->id != GENRE_ID_RECOMEND) {
            genreOrder_.push_back(record->id);
        }
    }
    if (!getGenre(GENRE_ID_MY_MUSIC)) {
        // Its pictures ship with the program: listed and installed at 1, so
        // no refresh ever downloads them.
        ShopGenre::S_GENRE_DATA my;
        my.id = GENRE_ID_MY_MUSIC;
        my.name = "my Musics";
        my.sort = -1;
        my.image_version = 1;
        my.image_inner_version = 1;
        if (ShopGenre* genre = ShopGenre::create(my)) {
            genre->retain();
            genres_[my.id] = genre;
            installs_->observe(genre, this);
        }
    }
}

int ShopMusicsManager::countDownloadingMusicData() const {
    int n = 0;
    for (const auto& [id, music] : musics_) {
        n += installs_->isInstallingMusicData(music) ? 1 : 0;
    }
    return n;
}

void ShopMusicsManager::cancelDownloadMusicTexture() {
    for (auto& [id, music] : musics_) {
        installs_->downloadTextureCancel(music);
    }
}

// --- icon refresh

void ShopMusicsManager::donwloadIcons() {
    // The flag stays down while downloads are being started, so an end reported from inside a
    // start is ignored by checkDownloadIcon(). The single check at the bottom then counts what is
    // really still running: if 5 were started and 2 have already ended, it finds 3.
    iconRefreshRunning_ = false;
    iconsStarted_ = 0;
    iconsDownloading_ = 0;
    // A download that ends inside its own start is counted by checkDownloadIcon.
    std::vector<ShopMusic*> musics;
    std::vector<ShopGenre*> genres;
    for (auto& [id, music] : musics_) {
        // Any difference counts, not just a higher listed version, so a picture is also fetched
        // again when the listed version goes down.
        if (music->data.image_inner_version != music->data.image_version) {
            musics.push_back(music);
        }
    }
    for (auto& [id, genre] : genres_) {
        if (genre->data.image_inner_version != genre->data.image_version) {
            genres.push_back(genre);
        }
    }
    for (ShopMusic* music : musics) {
        // A start that is refused is not counted, so the progress covers only downloads that
        // really began.
        iconsStarted_ += installs_->downloadTexture(music) ? 1 : 0;
    }
    for (ShopGenre* genre : genres) {
        iconsStarted_ += installs_->downloadTexture(genre) ? 1 : 0;
    }
    if (iconsStarted_ == 0) {
        callObserver(NOTIFY_ICON_ENDED);
        return;
    }
    iconRefreshRunning_ = true;
    checkDownloadIcon();
}

void ShopMusicsManager::checkDownloadIcon() {
    // Image downloads outside a refresh (a cell's own) report nothing here.
    if (!iconRefreshRunning_) {
        return;
    }
    int downloading = 0;
    for (const auto& [id, music] : musics_) {
        downloading += installs_->isDownloadingTexture(music) ? 1 : 0;
    }
    for (const auto& [id, genre] : genres_) {
        downloading += installs_->isDownloadingTexture(genre) ? 1 : 0;
    }
    // The count takes in downloads that cells started themselves, so it can exceed the number
    // started by the refresh. With 4 started and 6 running the clamp gives 4 and a progress of 0
    // instead of a negative value.
    iconsDownloading_ = std::min(downloading, iconsStarted_);
    callObserver(NOTIFY_ICON_PROGRESS);
    if (iconsDownloading_ == 0) {
        // The flag goes down before the last notification, so an observer may start the next
        // refresh from it without having its flag cleared afterwards. Observers have by then seen
        // a progress notification at 1.0.
        iconRefreshRunning_ = false;
        callObserver(NOTIFY_ICON_ENDED);
    }
}

// Share of started downloads that have ended: 5 started and 3 running gives 0.4. It is 0 and not 1
// when the last refresh had nothing to download, which also avoids a division by zero.
float ShopMusicsManager::getDownloadIconProgress() const {
    if (iconsStarted_ == 0) {
        return 0.f;
    }
    return static_cast<float>(iconsStarted_ - iconsDownloading_) /
           static_cast<float>(iconsStarted_);
}

// --- my music

bool ShopMusicsManager::isMyMusic(int id) const {
    // Looks in the full list and not in the shown one, so a hidden sample song still counts as my
    // music.
    return std::find(myMusic_.begin(), myMusic_.end(), id) != myMusic_.end();
}

// Changes the list in memory only; callers that want the song back after a restart must also add
// the database row, as addPreinstallMusic() does. Refuses songs already listed or not in the
// catalogue, and then sends no notification.
bool ShopMusicsManager::pushFrontMyMusic(int id) {
    if (isMyMusic(id) || !getMusic(id)) {
        return false;
    }
    myMusic_.insert(myMusic_.begin(), id);
    updateMyMusicList();
    return true;
}

// Moves a listed song to the front, in memory and in the database: 5, 7, 9 becomes 9, 5, 7 for id
// 9. An unknown id changes nothing and returns false, but observers are still notified.
bool ShopMusicsManager::updateMyMusic(int id) {
    auto it = std::find(myMusic_.begin(), myMusic_.end(), id);
    const bool found = it != myMusic_.end();
    if (found) {
        myMusic_.erase(it);
        myMusic_.insert(myMusic_.begin(), id);
        MusicDB::getInstance()->updateMyMusic(id);
    }
    updateMyMusicList();
    return found;
}

bool ShopMusicsManager::deleteMyMusic(int id) {
    auto it = std::find(myMusic_.begin(), myMusic_.end(), id);
    if (it == myMusic_.end()) {
        updateMyMusicList();
        return false;
    }
    myMusic_.erase(it);
    // The shown list is rebuilt and announced before the song's data is deleted, so observers have
    // already been told that the song left the list.
    updateMyMusicList();
    if (ShopMusic* music = getMusic(id)) {
        installs_->deleteMusicData(music);
    }
    // The row goes whether or not the song had data: otherwise a song
    // without data came back into my music at the next start.
    return MusicDB::getInstance()->deleteMyMusic(id);
}

void ShopMusicsManager::updateMyMusicList() {
    // Rebuilt whole from myMusic_ and keeping its order, so every change to myMusic_ must be
    // followed by this call before observers read the shown list.
    myMusicShown_.clear();
    for (int id : myMusic_) {
        const bool sampleOnly =
            contains(PREINSTALL_SAMPLE_MUSIC_ID, PREINSTALL_SAMPLE_MUSIC_COUNT, id) &&
            !contains(PREINSTALL_RELEASE_MUSIC_ID, PREINSTALL_RELEASE_MUSIC_COUNT, id);
        if (!sampleOnly) {
            myMusicShown_.push_back(id);
        }
    }
    callObserver(NOTIFY_MY_MUSIC_UPDATED);
}

// Replaces the list in memory without writing to the database. Repeated ids keep their first
// place, so 5, 7, 5 becomes 5, 7. Ids without a song in the catalogue are kept, unlike in
// pushFrontMyMusic().
void ShopMusicsManager::updateMyMusicList(const std::vector<int>& ids) {
    myMusic_.clear();
    for (int id : ids) {
        if (!isMyMusic(id)) {
            myMusic_.push_back(id);
        }
    }
    updateMyMusicList();
}

// --- songs granted at first start

void ShopMusicsManager::addDefaultMusic(int id) {
    // A song already in the catalogue is left alone, so its data is not overwritten by the nearly
    // empty record built below.
    if (getMusic(id)) {
        return;
    }
    ShopMusic::S_MUSIC_DATA record;
    record.id = id;
    ShopMusic* music = ShopMusic::create(record);
    if (!music) {
        return;
    }
    music->retain();
    musics_[id] = music;
    installs_->observe(music, this);
    MusicDB::getInstance()->addMusic(id);
    calcGameResult();
}

// Sets the flags in memory and in the database together, so they agree after a restart. Returns
// false for an unknown id without touching either; callers use that to skip the asset copy, which
// needs a song pointer.
bool ShopMusicsManager::markPreinstall(int id, bool sample) {
    ShopMusic* music = getMusic(id);
    if (!music) {
        return false;
    }
    music->data.preinstall = true;
    music->data.is_sample_music = sample;
    MusicDB::getInstance()->updatePreinstallState(id, true, sample);
    return true;
}

bool ShopMusicsManager::addPreinstallMusic(int id) {
    if (markPreinstall(id, false)) {
        installs_->copyMusicDataFromAssets(getMusic(id));
    }
    // The row is written only if the list in memory took the song, so a second call for the same
    // song adds no row and returns false. The flags and the asset copy above are repeated all the
    // same.
    return pushFrontMyMusic(id) && MusicDB::getInstance()->addMyMusic(id);
}

bool ShopMusicsManager::addPreinstallSampleMusic(int id) {
    if (markPreinstall(id, true)) {
        installs_->copyMusicDataFromAssets(getMusic(id));
    }
    return pushFrontMyMusic(id) && MusicDB::getInstance()->addMyMusic(id);
}

// Flags the song as a sample and copies its data, but does not put it into my music.
void ShopMusicsManager::addTutorialMusic(int id) {
    if (markPreinstall(id, true)) {
        installs_->copyMusicDataFromAssets(getMusic(id));
    }
}

void ShopMusicsManager::chekAddPreinstallNeedDownloadMusic() {
    bool added = false;
    for (int i = 0; i < PREINSTALL_RELEASE_MUSIC_COUNT; ++i) {
        const int id = PREINSTALL_RELEASE_MUSIC_ID[i];
        // The order of the two tests matters: a song already in my music is skipped before
        // markPreinstall() could change its flags. Songs missing from the catalogue are skipped
        // too, and a later call can still add them.
        if (isMyMusic(id) || !markPreinstall(id, false)) {
            continue;
        }
        // Each song goes to the front, so the table ends up reversed: 16, 52, 53, 297 added to an
        // empty list gives 297, 53, 52, 16. No data is copied from the assets here.
        myMusic_.insert(myMusic_.begin(), id);
        MusicDB::getInstance()->addMyMusic(id);
        added = true;
    }
    // One notification for the whole batch, which is why the loop inserts directly and does not go
    // through pushFrontMyMusic().
    if (added) {
        updateMyMusicList();
    }
}

// --- results

void ShopMusicsManager::calcGameResult() {
    // The totals start from zero on each call, so calling it twice does not count twice. Each
    // difficulty counts by itself, so one song can add up to DIFFICULTY_COUNT results to each
    // table.
    std::fill(std::begin(gameResults_), std::end(gameResults_), 0);
    std::fill(std::begin(tapResults_), std::end(tapResults_), 0);
    for (const auto& [id, music] : musics_) {
        for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
            if (isResult(music->data.game_result[d])) {
                ++gameResults_[music->data.game_result[d]];
            }
            if (isResult(music->data.tap_result[d])) {
                ++tapResults_[music->data.tap_result[d]];
            }
        }
    }
    // The play medals build on each other: a result of 4 counts for bronze, silver and gold. With
    // three results of 2, two of 3 and one of 4 that makes 6 bronze, 3 silver and 1 gold. Rainbow
    // depends on the tap results alone and counts any above 0.
    medals_[MEDAL_RAINBOW] = tapResults_[1] + tapResults_[2] + tapResults_[3] + tapResults_[4];
    medals_[MEDAL_BRONZE] = gameResults_[2] + gameResults_[3] + gameResults_[4];
    medals_[MEDAL_SILVER] = gameResults_[3] + gameResults_[4];
    medals_[MEDAL_GOLD] = gameResults_[4];
}

int ShopMusicsManager::getMedalNum(int medalType) const {
    return medalType >= 0 && medalType < MEDAL_TYPE_COUNT ? medals_[medalType] : 0;
}

int ShopMusicsManager::getGameResult(int resultType) const {
    return isResult(resultType) ? gameResults_[resultType] : 0;
}

int ShopMusicsManager::getTapResult(int resultType) const {
    return isResult(resultType) ? tapResults_[resultType] : 0;
}

// Sends the local results if there are any, and otherwise only asks for those on the server. Both
// replies go through onGameStatusSynchronised(), and NOTIFY_SYNCHRO_ENDED is sent even if no
// request could be made.
void ShopMusicsManager::synchroGameStatus() {
    std::string status;
    for (const auto& [id, music] : musics_) {
        const ShopMusic::S_MUSIC_DATA& d = music->data;
        bool played = false;
        for (int i = 0; i < ShopMusic::DIFFICULTY_COUNT; ++i) {
            played = played || d.game_result[i] > 0 || d.tap_result[i] > 0;
        }
        if (!played) {
            continue;
        }
        // A stored value that is no result goes as none: the server refuses
        // the whole call for one bad number.
        int value[ShopMusic::DIFFICULTY_COUNT];
        for (int i = 0; i < ShopMusic::DIFFICULTY_COUNT; ++i) {
            value[i] = game::GameDefine::getGameResultValue(
                isResult(d.tap_result[i]) ? d.tap_result[i] : 0,
                isResult(d.game_result[i]) ? d.game_result[i] : 0);
        }
        char item[64];
        // Song 16 with tap 1 and play 3 on the first difficulty and nothing else becomes
        // "16,13,0,0,". Four ints with signs, commas and the final zero need at most 49
        // characters, so 64 are enough. The format names three values and must change along with
        // DIFFICULTY_COUNT.
        std::snprintf(item, sizeof item, "%d,%d,%d,%d,", id, value[0], value[1], value[2]);
        status += item;
    }
    std::string url;
    bool built = false;
    if (!status.empty()) {
        // Removes the comma after the last item; the others separate the songs.
        status.pop_back();
        const std::map<std::string, std::string> params{{"status", status}};
        built = util::CreateURL::getInstance()->createURL(
            url, util::CreateURL::API_UPDATE_GAME_STATUS, &params);
    } else {
        built = util::CreateURL::getInstance()->createURL(
            url, util::CreateURL::API_FETCH_GAME_STATUS, nullptr);
    }
    engine::RefPtr<thread_worker::DownloadJsonRequest> job;
    if (built) {
        job = thread_worker::DownloadJsonRequest::create();
    }
    if (!job) {
        callObserver(NOTIFY_SYNCHRO_ENDED);
        return;
    }
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag(SYNCHRO_TAG);
    job->setEndCallback(this, &ShopMusicsManager::onGameStatusSynchronised);
    queue(job.get());
}

int ShopMusicsManager::onGameStatusSynchronised(thread_worker::ThreadJob* job) {
    auto* reply = static_cast<thread_worker::DownloadJsonRequest*>(job);
    if (reply->isSucceed()) {
        applyGameStatus(reply->getJsonValue());
    }
    callObserver(NOTIFY_SYNCHRO_ENDED);
    return 0;
}

// Merges server results into memory and then stores them in one call. Returns false if the reply
// is not usable or the storing fails, and true also when nothing changed.
bool ShopMusicsManager::applyGameStatus(const picojson::value& document) {
    const picojson::object* reply = server::acceptedReply(document);
    const picojson::array* update = reply ? server::readArray(*reply, "update") : nullptr;
    if (!update) {
        return false;
    }
    static const char* const STATUS_KEYS[ShopMusic::DIFFICULTY_COUNT] = {
        "easy_status", "normal_status", "hard_status"};
    std::vector<ShopMusic*> changed;
    std::vector<ShopMusic::S_MUSIC_DATA> before;
    for (const picojson::value& element : *update) {
        if (!element.is<picojson::object>()) {
            // A malformed element ends the reading, but the elements before it are still applied
            // and stored. An unknown song further down only skips its own element.
            break;
        }
        const picojson::object& o = element.get<picojson::object>();
        int musicId = 0;
        double values[ShopMusic::DIFFICULTY_COUNT] = {0, 0, 0};
        bool complete = server::readInt(o, "music_id", musicId);
        for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
            complete = complete && server::readNumber(o, STATUS_KEYS[d], values[d]);
        }
        if (!complete) {
            break;
        }
        ShopMusic* music = getMusic(musicId);
        if (!music) {
            continue;
        }
        const ShopMusic::S_MUSIC_DATA old = music->data;
        for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
            if (!isServerStatus(values[d])) {
                continue;
            }
            int tap = 0;
            int play = 0;
            game::GameDefine::getGameResultTypeFromServerValue(static_cast<int>(values[d]), tap,
                                                               play);
            // Tap and play results are merged separately and never lowered: stored tap 2 and play
            // 4 with a server status of 31 gives tap 3 and play 4.
            music->data.tap_result[d] = std::max(music->data.tap_result[d], tap);
            music->data.game_result[d] = std::max(music->data.game_result[d], play);
        }
        // A song may appear twice in the reply. Only its first copy is kept, because the rollback
        // below must return to the state before the first change and not to the one between the
        // two.
        const bool alreadyListed =
            std::find(changed.begin(), changed.end(), music) != changed.end();
        if (!(music->data == old) && !alreadyListed) {
            changed.push_back(music);
            before.push_back(old);
        }
    }
    if (!changed.empty() && !MusicDB::getInstance()->updateGameStateList(changed)) {
        // What memory believes is what is stored.
        for (size_t i = 0; i < changed.size(); ++i) {
            changed[i]->data = before[i];
        }
        engine::log("ShopMusicsManager: the synchronised results could not be stored");
        return false;
    }
    // Runs only after the storing has succeeded; after a rollback the old totals still fit the
    // restored data.
    calcGameResult();
    return true;
}

// --- observers

void ShopMusicsManager::addObserver(engine::Ref* target, Callback callback) {
    observers_.addObserver(target, callback);
}

bool ShopMusicsManager::deleteObserver(engine::Ref* target) {
    return observers_.deleteObserver(target);
}

void ShopMusicsManager::callObserver(NOTIFICATION_TYPE type) {
    observers_.callObserver(this, type);
}

void ShopMusicsManager::resetObserver() {
    observers_.resetObserver();
}

void ShopMusicsManager::onMusicNotification(ShopMusic*, int type) {
    // Copies that end outside an asset run, such as those of a single preinstalled song, are
    // ignored, so they cannot push the counters below zero.
    if (type == ShopItemInstalls::ITEM_COPY_ENDED && assetCopiesRunning_) {
        --pendingMusicCopies_;
        checkAssetCopies();
    } else if (type == ShopItemInstalls::ITEM_IMAGE_DOWNLOAD_ENDED) {
        checkDownloadIcon();
    }
}

int ShopMusicsManager::onShopMusicNotify(ShopMusic* music, ShopMusic::NOTIFICATION_TYPE type) {
    onMusicNotification(music, type);
    return 0;
}

int ShopMusicsManager::onShopGenreNotify(ShopGenre* genre, ShopGenre::NOTIFICATION_TYPE type) {
    onGenreNotification(genre, type);
    return 0;
}

void ShopMusicsManager::onGenreNotification(ShopGenre*, int type) {
    // Genres have a counter of their own, but checkAssetCopies() looks at both, so whichever kind
    // finishes last ends the run.
    if (type == ShopItemInstalls::ITEM_COPY_ENDED && assetCopiesRunning_) {
        --pendingGenreCopies_;
        checkAssetCopies();
    } else if (type == ShopItemInstalls::ITEM_IMAGE_DOWNLOAD_ENDED) {
        checkDownloadIcon();
    }
}

}  // namespace music_select
