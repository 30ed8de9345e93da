#pragma once
// What the catalogue manager asks of its songs, genres and instruments
// beyond their records: the packaged copies of the first start, the image
// downloads of the icon refresh, deleting a song's data, and handing the
// instrument list on. The manager reaches the items only through this, so
// its bookkeeping (counters, notifications, my music) can be exercised with
// items that end their work when a test says so.
//
// Main thread only. An implementation reports the end of a packaged-image
// copy and of an image download to the manager's onMusicNotification and
// onGenreNotification, with the items' own notification values.

#include <vector>

#include "music_select/catalogue/InstrumentModel.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/catalogue/ShopMusic.h"

namespace music_select {

class ShopMusicsManager;

class ShopItemInstalls {
public:
    // The item notifications the manager listens for (songs and genres use
    // the same values).
    static constexpr int ITEM_COPY_ENDED = 1;
    static constexpr int ITEM_IMAGE_DOWNLOAD_ENDED = 4;

    virtual ~ShopItemInstalls() = default;

    // The manager starts listening to a new item.
    virtual void observe(ShopMusic* music, ShopMusicsManager* manager) = 0;
    virtual void observe(ShopGenre* genre, ShopMusicsManager* manager) = 0;

    // Packaged images (first start); each ends with ITEM_COPY_ENDED.
    virtual void copyDataFromAssets(ShopMusic* music) = 0;
    virtual void copyDataFromAssets(ShopGenre* genre) = 0;
    // Packaged song data of a preinstalled song.
    virtual void copyMusicDataFromAssets(ShopMusic* music) = 0;
    // True when a data version was installed and is now removed.
    virtual bool deleteMusicData(ShopMusic* music) = 0;
    virtual bool isInstallingMusicData(const ShopMusic* music) const = 0;

    // Image downloads; a started one ends with ITEM_IMAGE_DOWNLOAD_ENDED.
    virtual bool downloadTexture(ShopMusic* music) = 0;
    virtual bool downloadTexture(ShopGenre* genre) = 0;
    virtual bool isDownloadingTexture(const ShopMusic* music) const = 0;
    virtual bool isDownloadingTexture(const ShopGenre* genre) const = 0;
    virtual void downloadTextureCancel(ShopMusic* music) = 0;

    // The instruments of a loaded or downloaded list.
    virtual void updateInstruments(
        const std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments) = 0;
};

}  // namespace music_select
