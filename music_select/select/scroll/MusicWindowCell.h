#pragma once
// One song window of the scroll: the genre-coloured card with the song's
// icon and title, its stamp, the download arrow or the install progress, the
// medals of the current play mode and a loading picture until the song's
// pictures are there. The window holds a reference to the song's textures
// for as long as it lives, and follows its song, its genre and the play mode.

#include "engine/base/ref.h"
#include "engine/scene/node.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/catalogue/ShopMusic.h"
#include "music_select/select/MusicSelectStatus.h"

namespace music_select {

class MusicWindowCell : public engine::Node {
public:
    enum ADDITONAL_STAMP { STAMP_NONE = 0, STAMP_NEW = 1, STAMP_OSUSUME = 2, STAMP_OTAMESHI = 3 };

    // Children by tag.
    enum TAG {
        TAG_BASE = 1,
        TAG_COLLAR = 2,
        TAG_ICON = 3,
        TAG_TITLE = 4,
        TAG_MEDAL_0 = 5,  // 5, 6, 7: difficulties 0, 1, 2
        TAG_PROGRESS = 8,
        TAG_LOADING = 9,
        TAG_DOWNLOAD = 11,
        TAG_STAMP = 12,
        TAG_HAND = 13,
    };

    static constexpr float WIDTH = 300.f;
    static constexpr float HEIGHT = 70.f;
    static constexpr float MEDAL_STEP = 37.f;
    static constexpr float MEDAL_DOWN = 3.f;
    static constexpr engine::Color3B DEFAULT_COLOR{0, 200, 250};
    static constexpr const char* TUTORIAL_KEY = "kUD_TUTORIAL_MUSIC_SELECT";

    static MusicWindowCell* create(int musicId, int genreId, int stamp);
    ~MusicWindowCell() override;

    // Brings every child in line with the song, the genre and the mode.
    void updateView();

    int getMusicId() const { return musicId_; }
    int getGenreId() const { return genreId_; }
    int getStamp() const { return stamp_; }
    int getStampShown() const { return stampShown_; }
    // Whether the window holds a reference to its song's textures.
    bool holdsTexture() const { return holdsTexture_; }

    // The picture a medal slot shows for a result in a mode; empty for none.
    static const char* medalPicture(int gameType, const ShopMusic::S_MUSIC_DATA& data,
                                    int difficulty);

    int onShopMusic(ShopMusic* music, ShopMusic::NOTIFICATION_TYPE type);
    int onShopGenre(ShopGenre* genre, ShopGenre::NOTIFICATION_TYPE type);
    int onMusicSelectStatus(MusicSelectStatus* status, MusicSelectStatus::NOTIFICATION_TYPE type);

private:
    MusicWindowCell() = default;
    bool init(int musicId, int genreId, int stamp);

    void updateBase();
    void updatePictures(ShopMusic* music);
    void updateStamp();
    void updateDownload(ShopMusic* music);
    void updateMedals(ShopMusic* music);
    void updateHand();
    engine::Node* sprite(int tag, const char* name, engine::Node* parent = nullptr);

    int musicId_ = -1;
    int genreId_ = -1;
    int stamp_ = STAMP_NONE;
    int stampShown_ = STAMP_NONE;
    bool refreshIcon_ = true;
    bool refreshTitle_ = true;
    bool holdsTexture_ = false;
    // Kept while registered with them, so the window can always unregister.
    engine::RefPtr<ShopMusic> music_;
    engine::RefPtr<ShopGenre> genre_;
    engine::RefPtr<MusicSelectStatus> status_;
};

}  // namespace music_select
