#pragma once
// One song of the catalogue: its record as the song list and the database
// give it, the names of the files derived from its id, and the downloads and
// installs of its images, its sample accompaniment and its data. Every
// method runs on the main thread; the transfers and extractions are jobs.
// Observers hear about every step (NOTIFICATION_TYPE).

#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "music_select/catalogue/ShopImageInstall.h"
#include "thread_worker/ThreadJob.h"
#include "util/ObserverManager.h"

namespace music_select {

// The synthetic my-music shelf, the new-songs genre and the recommended genre.
extern const int GENRE_ID_MY_MUSIC;
extern const int GENRE_ID_NEWER;
extern const int GENRE_ID_RECOMEND;

class ShopMusic : public engine::Ref {
public:
    // Difficulties 0 easy, 1 normal, 2 hard.
    static constexpr int DIFFICULTY_COUNT = 3;

    struct S_MUSIC_DATA {
        int id = -1;
        int genre = -1;  // display genre
        std::string name;
        int version = -1;  // of the song data and the sample accompaniment
        bool is_new = false;
        bool preinstall = false;
        bool is_sample_music = false;
        std::string sample_url;
        int sample_inner_version = -1;  // -1: not installed
        std::string zip_url;
        std::string scores_url;
        int data_inner_version = -1;
        std::string image_url;
        int image_version = -1;
        int image_inner_version = -1;
        int game_result[DIFFICULTY_COUNT] = {0, 0, 0};  // performance mode
        int tap_result[DIFFICULTY_COUNT] = {0, 0, 0};
        int hi_score[DIFFICULTY_COUNT] = {-1, -1, -1};

        bool operator==(const S_MUSIC_DATA&) const = default;
    };

    enum NOTIFICATION_TYPE {
        NOTIFY_COPY_IMAGE_STARTED = 0,
        NOTIFY_COPY_IMAGE_ENDED = 1,
        NOTIFY_IMAGE_DOWNLOAD_STARTED = 2,
        NOTIFY_IMAGE_PROGRESS = 3,
        NOTIFY_IMAGE_DOWNLOAD_ENDED = 4,
        NOTIFY_IMAGE_LOADING_STARTED = 5,
        NOTIFY_IMAGE_LOADING_ENDED = 6,
        NOTIFY_SAMPLE_DOWNLOAD_STARTED = 7,
        NOTIFY_SAMPLE_DOWNLOAD_ENDED = 8,
        NOTIFY_DATA_INSTALL_STARTED = 9,
        NOTIFY_DATA_INSTALL_PROGRESS = 10,
        NOTIFY_DATA_INSTALL_ENDED = 11,
        NOTIFY_DATA_DELETED = 12,
        NOTIFY_COPY_DATA_STARTED = 13,
        NOTIFY_COPY_DATA_PROGRESS = 14,
        NOTIFY_COPY_DATA_ENDED = 15,
    };
    using SEL_NOTIFY = int (engine::Ref::*)(ShopMusic*, NOTIFICATION_TYPE);

    // Download tags, as the request log shows them.
    static constexpr const char* TAG_TEXTURE = "ShopMusicTextureDownload";
    static constexpr const char* TAG_SAMPLE = "ShopMusicSampleDownload";
    static constexpr const char* TAG_DATA = "ShopMusicJobMusicData";
    static constexpr const char* TAG_SCORES = "ShopMusicJobMusicScoresJson";
    // Seconds: the song archives are large.
    static constexpr int DATA_TIMEOUT = 120;

    static ShopMusic* create(const S_MUSIC_DATA& record);
    ~ShopMusic() override;

    // Takes every field of a record of the same song; false (and nothing
    // taken) for another id, else whether anything changed.
    bool update(const S_MUSIC_DATA& record);

    int getID() const { return data.id; }
    const std::string& getPlistFileName() const { return plistFileName_; }
    const std::string& getIconFileName() const { return iconFileName_; }
    const std::string& getTitleFileName() const { return titleFileName_; }
    const std::string& getSampleBgmFileName() const { return sampleBgmFileName_; }
    const std::string& getSampleBgmInZipFileName() const { return sampleBgmInZipFileName_; }
    std::string getZipFileName() const;
    std::string getScoresJsonName() const;

    // Images. loadTexture adds a reference and is true when the images are
    // loaded; otherwise it starts loading them, or downloading them when the
    // sprite sheet is nowhere to be found.
    bool loadTexture();
    void releaseTexture();
    bool isLoadedTexture() const { return textureLoaded_; }
    bool isLoadingTexture() const { return textureLoading_; }
    bool hasTexture() const;
    int getTextureReferenceCount() const { return textureRefs_; }
    bool downloadTexture();
    void downloadTextureCancel();
    bool isDownloadingTexture() const { return image_.isRunning(); }
    float getTextureProgress() const { return image_.getProgress(); }
    bool hasNewerVersionTexture() const { return data.image_inner_version != data.image_version; }
    bool isDownloadedLatestVersionTexture() const {
        return data.image_inner_version == data.image_version;
    }
    bool isDownloadedAnyVersionTexture() const;
    void copyDataFromAssets();
    void memoryloadImageTexture();
    void releaseTextureImpl();

    // Sample accompaniment.
    bool downloadSampleBGM();
    bool isDownloadingSampleBGM() const { return sampleRunning_; }
    bool hasNewerVersionSampleBGM() const { return data.sample_inner_version != data.version; }
    bool isDownloadedLatestVersionSampleBGM() const {
        return data.sample_inner_version == data.version;
    }
    bool isDownloadedAnyVersionSampleBGM() const { return data.sample_inner_version >= 0; }
    void deleteSampleBGM();

    // Data: the archive and the chart download side by side; the song is
    // installed only when both arrived and nobody cancelled. With
    // reportDisconnection, an install that failed for want of a connection
    // raises the disconnection notice.
    bool downloadMusicData(bool reportDisconnection = false);
    bool isInstallingMusicData() const { return dataRunning_; }
    bool hasNewerVersionMusicData() const { return data.data_inner_version != data.version; }
    bool isInstalledLatestVersionMusicData() const {
        return data.data_inner_version == data.version;
    }
    bool isInstalledAnyVersionMusicData() const { return data.data_inner_version >= 0; }
    float getMusicDataProgress() const { return dataProgress_; }
    bool hasNetworkFailure() const { return dataNetworkFailure_; }
    void installCancel();
    bool deleteMusicData();
    void copyMusicDataFromAssets();
    float getCopyMusicDataProgress() const { return copyDataProgress_; }
    // After NOTIFY_COPY_DATA_ENDED: the packaged data was installed, or what
    // is installed is at least as new.
    bool isCopyMusicDataSucceeded() const { return copyDataSucceeded_; }

    void addObserver(engine::Ref* target, SEL_NOTIFY callback) {
        observers_.addObserver(target, callback);
    }
    template <typename T>
    void addObserver(T* target, int (T::*callback)(ShopMusic*, NOTIFICATION_TYPE)) {
        addObserver(static_cast<engine::Ref*>(target), static_cast<SEL_NOTIFY>(callback));
    }
    bool deleteObserver(engine::Ref* target) { return observers_.deleteObserver(target); }
    void callObserver(NOTIFICATION_TYPE type) { observers_.callObserver(this, type); }
    // Drops every observer and the loaded images.
    void resetObserver();

    // The music select screen shows its disconnection notice through this
    // (the song that failed is passed); nothing is shown while it is unset.
    static void setDisconnectionNotice(std::function<void(ShopMusic*)> notice);

    S_MUSIC_DATA data;

private:
    ShopMusic() = default;
    bool init(const S_MUSIC_DATA& record);

    int onImageJobEnded(thread_worker::ThreadJob* job);
    int onImageJobProgress(thread_worker::ThreadJob* job, float progress);
    void onImageEvent(ShopImageInstall::EVENT event, bool installed);
    void onTextureArrived(bool ok);

    int onSampleDownloaded(thread_worker::ThreadJob* job);

    int onDataDownloaded(thread_worker::ThreadJob* job);
    int onDataExtracted(thread_worker::ThreadJob* job);
    int onScoresDownloaded(thread_worker::ThreadJob* job);
    int onScoresCompiled(thread_worker::ThreadJob* job);
    int onDataPartProgress(thread_worker::ThreadJob* job, float progress);
    void jobFailed(thread_worker::ThreadJob* job);
    void installMusicData();
    bool anyDataJob() const;
    void endDataInstall();
    void updateDataProgress();

    int onCopyDataProgress(thread_worker::ThreadJob* job, float progress);
    int onCopyDataEnded(thread_worker::ThreadJob* job);

    std::vector<std::string> chartFileNames() const;

    std::string plistFileName_;
    std::string iconFileName_;
    std::string titleFileName_;
    std::string sampleBgmFileName_;
    std::string sampleBgmInZipFileName_;

    util::ObserverManager<ShopMusic, SEL_NOTIFY, NOTIFICATION_TYPE> observers_;

    // Images.
    ShopImageInstall image_;
    int textureRefs_ = 0;
    bool textureLoading_ = false;
    bool textureLoaded_ = false;
    // Bumped by every release, so a load that arrives after one is dropped.
    int textureGeneration_ = 0;

    // Sample accompaniment.
    bool sampleRunning_ = false;
    int sampleTarget_ = -1;
    engine::RefPtr<thread_worker::ThreadJob> sampleJob_;

    // Data.
    enum DATA_PART { PART_ZIP_DOWNLOAD, PART_UNZIP, PART_SCORES_DOWNLOAD, PART_SCORES_COMPILE };
    static constexpr int DATA_PART_COUNT = 4;
    bool dataRunning_ = false;
    int dataTarget_ = -1;
    bool reportDisconnection_ = false;
    bool dataNetworkFailure_ = false;
    bool dataCancel_ = false;
    bool archiveReady_ = false;
    bool chartReady_ = false;
    float dataParts_[DATA_PART_COUNT] = {0.f, 0.f, 0.f, 0.f};
    float dataProgress_ = 0.f;
    engine::RefPtr<thread_worker::ThreadJob> dataJobs_[DATA_PART_COUNT];
    std::vector<std::string> extractedNames_;
    std::string dataStaging_;

    float copyDataProgress_ = 0.f;
    bool copyDataSucceeded_ = false;
};

}  // namespace music_select
