#pragma once
// The in-memory catalogue of the process: every known song and genre, the
// order of the genre shelves, the child's my-music list, the medal tallies
// derived from the stored results, and the result synchronisation with the
// server. The start-up chain drives its loading steps (from the package at
// first start, from the database later, then the shop list from the
// server); screens read it and observe it. Every outcome is a notification;
// nothing here shows anything. A refresh that fails keeps the catalogue that
// was loaded before.
//
// Main thread only; the slow steps are jobs whose callbacks come back on the
// main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "music_select/catalogue/ParseMusicListJson.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/catalogue/ShopItemInstalls.h"
#include "music_select/catalogue/ShopMusic.h"
#include "util/ObserverManager.h"

namespace thread_worker {
class ThreadJob;
}

namespace music_select {

extern const int PREINSTALL_MUSIC_ID[];
extern const int PREINSTALL_MUSIC_ID_COUNT;
extern const int PREINSTALL_SAMPLE_MUSIC_ID[];
extern const int PREINSTALL_SAMPLE_MUSIC_COUNT;
extern const int PREINSTALL_RELEASE_MUSIC_ID[];
extern const int PREINSTALL_RELEASE_MUSIC_COUNT;
extern const int TUTORIAL_MUSIC_ID;

class ShopMusicsManager : public engine::Ref {
public:
    enum NOTIFICATION_TYPE {
        NOTIFY_ASSET_COPY_ENDED = 0,
        NOTIFY_ASSET_LIST_FAILED = 1,
        NOTIFY_DB_LOAD_ENDED = 2,
        NOTIFY_SHOP_LIST_DOWNLOADED = 3,
        NOTIFY_SHOP_LIST_DOWNLOAD_FAILED = 4,
        NOTIFY_SHOP_LIST_SAVE_ENDED = 5,
        NOTIFY_SYNCHRO_ENDED = 6,
        NOTIFY_ICON_PROGRESS = 7,
        NOTIFY_ICON_ENDED = 8,
        NOTIFY_MY_MUSIC_UPDATED = 9,
    };
    enum MEDAL_TYPE { MEDAL_RAINBOW = 0, MEDAL_BRONZE = 1, MEDAL_SILVER = 2, MEDAL_GOLD = 3 };
    static constexpr int MEDAL_TYPE_COUNT = 4;
    // GAME_RESULT_TYPE 0 none .. 4 perfect.
    static constexpr int RESULT_TYPE_COUNT = 5;

    using Callback = int (engine::Ref::*)(ShopMusicsManager*, NOTIFICATION_TYPE);

    static ShopMusicsManager* getInstance();
    // Forgets the process-wide manager (tests, between cases).
    static void reset();

    // Where the manager's items do their installs (null: the default, which
    // uses the items themselves). Set before the catalogue is loaded.
    void setItemInstalls(std::shared_ptr<ShopItemInstalls> installs);
    ShopItemInstalls* getItemInstalls() const { return installs_.get(); }

    // --- catalogue
    ShopMusic* getMusic(int id) const;
    ShopGenre* getGenre(int id) const;
    const std::map<int, ShopMusic*>& getMusicMap() const { return musics_; }
    const std::map<int, ShopGenre*>& getGenreMap() const { return genres_; }
    // Listed genres in ascending sort key, without the new-songs and
    // recommended genres.
    const std::vector<int>& getGenreOrder() const { return genreOrder_; }

    void loadMusicListFromAsset();
    void loadMusicListFromDB();
    void downloadShopList();
    void saveMusicListFromDownload();
    // Drops the downloaded list without saving it.
    void deleteDownloadedData();
    bool hasDownloadedData() const { return downloaded_ != nullptr; }
    bool isDownloadingShopList() const { return listDownloadRunning_; }
    bool isSavingShopList() const { return listSaveRunning_; }
    // Known songs take the records, new ones are created; songs and genres
    // the records no longer name stay.
    void updateMusicAndGenreData(const std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
                                 const std::vector<ShopGenre::S_GENRE_DATA*>& genres);

    int countDownloadingMusicData() const;
    void cancelDownloadMusicTexture();

    // Starts the image download of every song and genre whose installed
    // images are not the listed version.
    void donwloadIcons();
    // After each image download: progress, and the end of the refresh.
    void checkDownloadIcon();
    float getDownloadIconProgress() const;

    // --- my music (most recently used first)
    bool isMyMusic(int id) const;
    const std::vector<int>& getMyMusic() const { return myMusic_; }
    const std::vector<int>& getMyMusicShown() const { return myMusicShown_; }
    bool pushFrontMyMusic(int id);
    bool updateMyMusic(int id);
    bool deleteMyMusic(int id);
    void updateMyMusicList();
    void updateMyMusicList(const std::vector<int>& ids);

    // --- songs granted at first start
    void addDefaultMusic(int id);
    bool addPreinstallMusic(int id);
    bool addPreinstallSampleMusic(int id);
    void addTutorialMusic(int id);
    void chekAddPreinstallNeedDownloadMusic();

    // --- results
    void calcGameResult();
    int getMedalNum(int medalType) const;
    int getGameResult(int resultType) const;
    int getTapResult(int resultType) const;
    void synchroGameStatus();
    // Applies a game-status reply: raises stored results only, ignores
    // values outside the valid range, writes the songs that changed. False
    // when the reply is not an accepted one or the write failed (nothing
    // then changes).
    bool applyGameStatus(const picojson::value& reply);

    // --- observers
    void addObserver(engine::Ref* target, Callback callback);
    bool deleteObserver(engine::Ref* target);
    void callObserver(NOTIFICATION_TYPE type);
    void resetObserver();

    // The items' own notifications.
    void onMusicNotification(ShopMusic* music, int type);
    void onGenreNotification(ShopGenre* genre, int type);
    int onShopMusicNotify(ShopMusic* music, ShopMusic::NOTIFICATION_TYPE type);
    int onShopGenreNotify(ShopGenre* genre, ShopGenre::NOTIFICATION_TYPE type);

    ~ShopMusicsManager() override;

private:
    ShopMusicsManager();

    int onAssetListLoaded(thread_worker::ThreadJob* job);
    int onAssetListSaved(thread_worker::ThreadJob* job);
    int onDatabaseListLoaded(thread_worker::ThreadJob* job);
    int onShopListDownloaded(thread_worker::ThreadJob* job);
    int onShopListInstrumentsSaved(thread_worker::ThreadJob* job);
    int onShopListSaved(thread_worker::ThreadJob* job);
    int onGameStatusSynchronised(thread_worker::ThreadJob* job);
    void checkAssetCopies();
    bool markPreinstall(int id, bool sample);

    std::shared_ptr<ShopItemInstalls> installs_;
    std::map<int, ShopMusic*> musics_;
    std::map<int, ShopGenre*> genres_;
    std::vector<int> genreOrder_;
    std::vector<int> myMusic_;
    std::vector<int> myMusicShown_;
    std::unique_ptr<ParseMusicListJson> downloaded_;
    bool listDownloadRunning_ = false;
    bool listSaveRunning_ = false;
    int pendingMusicCopies_ = 0;
    int pendingGenreCopies_ = 0;
    bool assetCopiesRunning_ = false;
    bool iconRefreshRunning_ = false;
    int iconsStarted_ = 0;
    int iconsDownloading_ = 0;
    int medals_[MEDAL_TYPE_COUNT] = {0, 0, 0, 0};
    int gameResults_[RESULT_TYPE_COUNT] = {0, 0, 0, 0, 0};
    int tapResults_[RESULT_TYPE_COUNT] = {0, 0, 0, 0, 0};
    util::ObserverManager<ShopMusicsManager, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace music_select
