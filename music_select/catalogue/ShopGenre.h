#pragma once
// One genre of the catalogue: its record, the names of its image files, the
// download and packaged copy of its images and the loading of each texture.
// Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/ref.h"
#include "music_select/catalogue/ShopImageInstall.h"
#include "thread_worker/ThreadJob.h"
#include "util/ObserverManager.h"

namespace music_select {

class ShopGenre : public engine::Ref {
public:
    enum TEXTURE_TYPE {
        TEXTURE_GROUND = 0,
        TEXTURE_HOME = 1,
        TEXTURE_WINDOW = 2,
        TEXTURE_BIRD_LEFT = 3,
        TEXTURE_BIRD_RIGHT = 4,
        TEXTURE_TERRACE = 5,
    };
    static constexpr int TEXTURE_TYPE_COUNT = 6;

    struct S_GENRE_DATA {
        int id = -1;
        std::string name;
        std::string image_url;
        int image_version = -1;
        int image_inner_version = -1;
        int sort = 0;
        std::vector<int> music_ids;  // the shelf, in order

        bool operator==(const S_GENRE_DATA&) const = default;
    };

    enum NOTIFICATION_TYPE {
        NOTIFY_COPY_IMAGE_STARTED = 0,
        NOTIFY_COPY_IMAGE_ENDED = 1,
        NOTIFY_IMAGE_DOWNLOAD_STARTED = 2,
        NOTIFY_IMAGE_PROGRESS = 3,
        NOTIFY_IMAGE_DOWNLOAD_ENDED = 4,
        // Texture type t: 5 + 2t loading started, 6 + 2t loading ended.
        NOTIFY_TEXTURE_LOADING_STARTED = 5,
        NOTIFY_TEXTURE_LOADING_ENDED = 6,
    };
    using SEL_NOTIFY = int (engine::Ref::*)(ShopGenre*, NOTIFICATION_TYPE);
    static constexpr const char* TAG_TEXTURE = "ShopGenreTextureDownload";
    static NOTIFICATION_TYPE loadingStarted(int textureType) {
        return static_cast<NOTIFICATION_TYPE>(NOTIFY_TEXTURE_LOADING_STARTED + 2 * textureType);
    }
    static NOTIFICATION_TYPE loadingEnded(int textureType) {
        return static_cast<NOTIFICATION_TYPE>(NOTIFY_TEXTURE_LOADING_ENDED + 2 * textureType);
    }

    static ShopGenre* create(const S_GENRE_DATA& record);
    ~ShopGenre() override;

    // Takes name, image location and versions and the shelf of a record of
    // the same genre (the sort key stays); false for another id, else
    // whether anything changed.
    bool update(const S_GENRE_DATA& record);

    int getID() const { return data.id; }
    std::string getZipFileName() const;
    // The file of one texture and whether it is a sprite sheet; an empty
    // name for a type outside the table.
    std::pair<std::string, bool> getTextureFileName(int textureType) const;

    bool downloadTexture();
    void downloadTextureCancel();
    bool isDownloadingTexture() const { return image_.isRunning(); }
    float getTextureProgress() const { return image_.getProgress(); }
    bool hasNewerVersionTexture() const { return data.image_inner_version != data.image_version; }
    bool isDownloadedLatestVersionTexture() const {
        return data.image_inner_version == data.image_version;
    }
    bool isDownloadedAnyVersionTexture() const { return data.image_inner_version >= 0; }
    void copyDataFromAssets();

    // One texture type: loadTexture adds a reference and is true when it is
    // loaded, else starts loading it.
    bool loadTexture(int textureType);
    void releaseTexture(int textureType);
    bool hasTexture(int textureType) const;
    bool isLoadedTexture(int textureType) const;
    bool isLoadingTexture(int textureType) const;

    void addObserver(engine::Ref* target, SEL_NOTIFY callback) {
        observers_.addObserver(target, callback);
    }
    template <typename T>
    void addObserver(T* target, int (T::*callback)(ShopGenre*, NOTIFICATION_TYPE)) {
        addObserver(static_cast<engine::Ref*>(target), static_cast<SEL_NOTIFY>(callback));
    }
    bool deleteObserver(engine::Ref* target) { return observers_.deleteObserver(target); }
    void callObserver(NOTIFICATION_TYPE type) { observers_.callObserver(this, type); }
    // Drops every observer and the loaded textures.
    void resetObserver();

    S_GENRE_DATA data;

private:
    ShopGenre() = default;
    bool init(const S_GENRE_DATA& record);

    int onImageJobEnded(thread_worker::ThreadJob* job);
    int onImageJobProgress(thread_worker::ThreadJob* job, float progress);
    void releaseTextureImpl(int textureType);

    struct S_TEXTURE_STATE {
        int refs = 0;
        bool loading = false;
        bool loaded = false;
        int generation = 0;
    };

    util::ObserverManager<ShopGenre, SEL_NOTIFY, NOTIFICATION_TYPE> observers_;
    ShopImageInstall image_;
    S_TEXTURE_STATE textures_[TEXTURE_TYPE_COUNT];
};

}  // namespace music_select
