/*
 * Shows one song as a set of tagged children and keeps them in step with the objects it observes.
 * The children themselves are most of the state: each update step looks its child up by tag and
 * creates, keeps or removes it, so updateView can run any number of times without doubling
 * anything. init registers with the song, the genre and the status, takes the texture reference
 * and draws once. After that notifications drive the window: a song event goes through every step,
 * a genre event only recolours the base, and a change of play mode only redoes the medals. The
 * destructor undoes the registrations and the reference.
 */
#include "music_select/select/scroll/MusicWindowCell.h"

#include <algorithm>

#include "draw/RoundRectLayer.h"
#include "engine/actions/action_composite.h"
#include "engine/actions/action_interval.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/user_default.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Node;
using engine::Vec2;

namespace {

constexpr float ICON_X = 40.f;
constexpr float ICON_SCALE = 0.85f;
constexpr float TITLE_X = 185.f;
constexpr float TITLE_Y = 55.f;
constexpr float TITLE_SCALE = 0.6f;
// Two-thirds of a medal fits under a two-line title.
constexpr float MEDAL_SCALE = 2.f / 3.f;
constexpr float COLLAR_SCALE = 0.85f;
constexpr float BAR_WIDTH = 200.f;
constexpr float BAR_HEIGHT = 8.f;
constexpr float BAR_Y = 10.f;
// Equal to TAG_BASE without a clash, because the fill is a child of the bar and not of the window.
constexpr int BAR_FILL_TAG = 1;
constexpr float LOADING_TURN_TIME = 1.f;

// Indexed by ADDITONAL_STAMP, so the order must follow that enum. The empty first entry is not
// reached: updateStamp returns before the lookup for STAMP_NONE.
const char* const STAMP_PICTURES[] = {nullptr, "badge_new.png", "badge_osusume.png",
                                      "badge_otameshi.png"};

Vec2 centre() {
    return Vec2(MusicWindowCell::WIDTH / 2.f, MusicWindowCell::HEIGHT / 2.f);
}

}  // namespace

MusicWindowCell* MusicWindowCell::create(int musicId, int genreId, int stamp) {
    auto* cell = new MusicWindowCell();
    return engine::finishCreate(cell, cell->init(musicId, genreId, stamp));
}

bool MusicWindowCell::init(int musicId, int genreId, int stamp) {
    if (!Node::init()) {
        return false;
    }
    musicId_ = musicId;
    genreId_ = genreId;
    // The value later indexes STAMP_PICTURES without another check, so anything outside 0 to 3
    // becomes STAMP_NONE here.
    stamp_ = (stamp >= STAMP_NONE && stamp <= STAMP_OTAMESHI) ? stamp : STAMP_NONE;
    setContentSize(engine::Size(WIDTH, HEIGHT));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);

    auto* catalogue = ShopMusicsManager::getInstance();
    music_ = catalogue->getMusic(musicId);
    genre_ = catalogue->getGenre(genreId);
    status_ = MusicSelectStatus::getInstance();
    // A song the catalogue does not know leaves music_ null; the window then keeps the loading
    // picture and shows no medals, arrow or progress.
    if (music_) {
        music_->addObserver(this, &MusicWindowCell::onShopMusic);
        // The reference is what keeps the icon's sheet loaded while the row shows.
        music_->loadTexture();
        holdsTexture_ = true;
    }
    if (genre_) {
        genre_->addObserver(this, &MusicWindowCell::onShopGenre);
    }
    status_->addObserver(
        this, static_cast<MusicSelectStatus::Callback>(&MusicWindowCell::onMusicSelectStatus));
    updateView();
    return true;
}

// The null checks also cover an init that failed before anything was registered. The window
// unregisters before it releases the texture, so nothing the release may notify reaches it any
// more. The RefPtr members let go only after this body, which keeps the three objects alive
// throughout.
MusicWindowCell::~MusicWindowCell() {
    if (music_) {
        music_->deleteObserver(this);
        if (holdsTexture_) {
            music_->releaseTexture();
        }
    }
    if (genre_) {
        genre_->deleteObserver(this);
    }
    if (status_) {
        status_->deleteObserver(this);
    }
}

// Returns string literals or null. updateMedals keeps the pointer on the medal node and later
// compares by address, so a name built at run time would neither live long enough nor compare
// equal.
const char* MusicWindowCell::medalPicture(int gameType, const ShopMusic::S_MUSIC_DATA& data,
                                          int difficulty) {
    if (difficulty < 0 || difficulty >= ShopMusic::DIFFICULTY_COUNT) {
        return nullptr;
    }
    if (gameType == 0) {
        // In game type 0 there is a single medal picture: results 1 to 4 share it, and any other
        // value shows none.
        const int tap = data.tap_result[difficulty];
        return (tap >= 1 && tap <= 4) ? "medal_rainbow.png" : nullptr;
    }
    // The play mode, also before any mode was chosen (the screen shows that one).
    int result = data.game_result[difficulty];
    if (result > 4) {
        result = 0;
    }
    switch (result) {
        case 2:
            return "medal_bronze.png";
        case 3:
            return "medal_silver.png";
        case 4:
            return "medal_gold.png";
        default:
            return nullptr;
    }
}

// Finds or creates the child with this tag. An existing child is returned as it is and the name is
// ignored, so a caller that wants another picture must remove the old child first. Null comes back
// when there is no child and no name, or when the picture cannot be made.
Node* MusicWindowCell::sprite(int tag, const char* name, Node* parent) {
    Node* into = parent ? parent : this;
    if (Node* existing = into->getChildByTag(tag)) {
        return existing;
    }
    return name ? util::UI_Macro::createSprite(name, tag, tag, into) : nullptr;
}

void MusicWindowCell::updateView() {
    ShopMusic* music = music_.get();
    updateBase();
    updatePictures(music);
    updateStamp();
    updateDownload(music);
    updateMedals(music);
    updateHand();
}

void MusicWindowCell::updateBase() {
    Node* base = getChildByTag(TAG_BASE);
    // The card is built once; later calls only set its colour again and add the collar if it is
    // still absent.
    if (!base) {
        base = draw::RoundRectLayer::create();
        if (base) {
            static_cast<draw::RoundRectLayer*>(base)->setCornerSize(12.f);
        } else {
            base = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255));
            // The base is placed by its middle, so its anchor point has to count for the plain
            // layer too.
            base->ignoreAnchorPointForPosition(false);
        }
        base->setContentSize(getContentSize());
        base->setAnchorPoint(Vec2(0.5f, 0.5f));
        base->setPosition(centre());
        addChild(base, TAG_BASE, TAG_BASE);
    }
    engine::Color3B color = DEFAULT_COLOR;
    if (const GenreColorManager::S_GENRE* g =
            GenreColorManager::getInstance()->getGenre(genreId_)) {
        color = engine::Color3B(g->r, g->g, g->b);
    }
    base->setColor(color);
    if (!base->getChildByTag(TAG_COLLAR)) {
        // The picture is the left half; its mirror image completes it.
        if (auto* collar = util::UI_Macro::createSprite("collar.png")) {
            collar->setAnchorPoint(Vec2(1.f, 0.5f));
            collar->setScale(COLLAR_SCALE);
            collar->setPosition(Vec2(WIDTH / 2.f, HEIGHT));
            base->addChild(collar, TAG_COLLAR, TAG_COLLAR);
            if (auto* mirror = util::UI_Macro::createSprite("collar.png")) {
                mirror->setAnchorPoint(Vec2(0.f, 0.f));
                mirror->setScaleX(-1.f);
                // Flipped about its left edge, the mirror extends leftwards from its position, in
                // the collar's own unscaled coordinates. For a picture 100 wide it sits at 200 and
                // covers 200 down to 100, right beside the collar's 0 to 100. The collar's right
                // edge lies at WIDTH / 2, which puts the seam in the middle of the card.
                mirror->setPosition(Vec2(2.f * collar->getContentSize().width, 0.f));
                collar->addChild(mirror);
            }
        }
    }
}

void MusicWindowCell::updatePictures(ShopMusic* music) {
    const bool loaded = music && music->isLoadedTexture();
    if (!loaded) {
        removeChildByTag(TAG_ICON);
        removeChildByTag(TAG_TITLE);
        // Both pictures are gone now, so both must be made anew once the textures are loaded.
        refreshIcon_ = refreshTitle_ = true;
        // sprite() would return the running picture, and a second endless rotation on top of the
        // first would make it spin faster; hence the check.
        if (!getChildByTag(TAG_LOADING)) {
            if (Node* loading = sprite(TAG_LOADING, "song_loading.png")) {
                loading->setPosition(Vec2(ICON_X, HEIGHT / 2.f));
                loading->runAction(engine::RepeatForever::create(
                    engine::RotateBy::create(LOADING_TURN_TIME, 360.f)));
            }
        }
        return;
    }
    removeChildByTag(TAG_LOADING);
    // The flag is cleared only after the sprite was made, so a picture that could not be created
    // is tried again at the next updateView. The title below follows the same rule.
    if (refreshIcon_) {
        removeChildByTag(TAG_ICON);
        if (Node* icon = sprite(TAG_ICON, music->getIconFileName().c_str())) {
            icon->setPosition(Vec2(ICON_X, HEIGHT / 2.f));
            icon->setScale(ICON_SCALE);
            refreshIcon_ = false;
        }
    }
    if (refreshTitle_) {
        removeChildByTag(TAG_TITLE);
        if (Node* title = sprite(TAG_TITLE, music->getTitleFileName().c_str())) {
            title->setPosition(Vec2(TITLE_X, TITLE_Y));
            title->setScale(TITLE_SCALE);
            refreshTitle_ = false;
        }
    }
}

void MusicWindowCell::updateStamp() {
    if (stampShown_ == stamp_) {
        return;
    }
    removeChildByTag(TAG_STAMP);
    // stampShown_ names the badge really on display. It becomes stamp_ only once the sprite
    // exists, so a failed badge is tried again instead of being taken as shown.
    stampShown_ = STAMP_NONE;
    if (stamp_ == STAMP_NONE) {
        return;
    }
    if (Node* badge = sprite(TAG_STAMP, STAMP_PICTURES[stamp_])) {
        badge->setPosition(Vec2(WIDTH - 18.f, HEIGHT - 10.f));
        badge->setScale(0.6f);
        stampShown_ = stamp_;
    }
}

void MusicWindowCell::updateDownload(ShopMusic* music) {
    // Three outcomes: a running install shows the bar and no arrow, even if some version is
    // already installed; a song with no installed version and no install running shows the arrow;
    // otherwise neither is shown.
    const bool installing = music && music->isInstallingMusicData();
    const bool missing = music && !music->isInstalledAnyVersionMusicData();
    if (missing && !installing) {
        if (Node* arrow = sprite(TAG_DOWNLOAD, "download_arrow.png")) {
            arrow->setScale(0.8f);
            arrow->setPosition(Vec2(WIDTH - 28.f, 24.f));
        }
    } else {
        removeChildByTag(TAG_DOWNLOAD);
    }
    if (!installing) {
        removeChildByTag(TAG_PROGRESS);
        return;
    }
    Node* bar = getChildByTag(TAG_PROGRESS);
    if (!bar) {
        bar = engine::LayerColor::create(engine::Color4B(60, 60, 80, 200), BAR_WIDTH, BAR_HEIGHT);
        bar->setPosition(Vec2((WIDTH - BAR_WIDTH) / 2.f, BAR_Y));
        addChild(bar, TAG_PROGRESS, TAG_PROGRESS);
        auto* fill =
            engine::LayerColor::create(engine::Color4B(255, 160, 40, 255), 0.f, BAR_HEIGHT);
        bar->addChild(fill, BAR_FILL_TAG, BAR_FILL_TAG);
    }
    // Kept within 0 to 1 so the fill stays inside the bar: 0.25 gives 50 of the 200 points, and
    // 1.2 still gives 200. The song is not null here, because installing requires one.
    const float progress = std::clamp(music->getMusicDataProgress(), 0.f, 1.f);
    bar->getChildByTag(BAR_FILL_TAG)
        ->setContentSize(engine::Size(BAR_WIDTH * progress, BAR_HEIGHT));
}

void MusicWindowCell::updateMedals(ShopMusic* music) {
    const int gameType = status_ ? status_->getGameType() : MusicSelectStatus::GAME_TYPE_NONE;
    for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
        const int tag = TAG_MEDAL_0 + d;
        const char* picture = music ? medalPicture(gameType, music->data, d) : nullptr;
        Node* medal = getChildByTag(tag);
        const char* shown = medal ? static_cast<const char*>(medal->getUserData()) : nullptr;
        // Compares addresses, not text. The medal is left alone when its picture is unchanged, and
        // an empty slot that stays empty passes too, as null equals null.
        if (shown == picture) {
            continue;
        }
        removeChildByTag(tag);
        if (!picture) {
            continue;
        }
        if (Node* m = sprite(tag, picture)) {
            // User data is not const, hence the cast; the text is only ever read back as const.
            m->setUserData(const_cast<char*>(picture));
            m->setScale(MEDAL_SCALE);
            // The middle medal sits on the card's centre line: difficulties 0, 1 and 2 land at x
            // 113, 150 and 187, all at y 32.
            m->setPosition(Vec2(WIDTH / 2.f + (d - 1) * MEDAL_STEP, HEIGHT / 2.f - MEDAL_DOWN));
        }
    }
}

void MusicWindowCell::updateHand() {
    // The hand points at one song only, the last of the preinstalled samples, and only until the
    // tutorial flag is stored as true. The flag is read on each updateView, so the hand goes away
    // with the next one after it is set.
    const int sample = PREINSTALL_SAMPLE_MUSIC_ID[PREINSTALL_SAMPLE_MUSIC_COUNT - 1];
    const bool show = stamp_ == STAMP_OTAMESHI && musicId_ == sample &&
                      !engine::UserDefault::getInstance()->getBoolForKey(TUTORIAL_KEY, false);
    if (!show) {
        removeChildByTag(TAG_HAND);
        return;
    }
    if (getChildByTag(TAG_HAND)) {
        return;
    }
    if (Node* hand = sprite(TAG_HAND, "handpoint.png")) {
        hand->setOpacity(255);
        hand->setRotation(90.f);
        hand->setPosition(
            Vec2(WIDTH / 2.f + 50.f + hand->getContentSize().width / 2.f, HEIGHT / 2.f));
    }
}

int MusicWindowCell::onShopMusic(ShopMusic*, ShopMusic::NOTIFICATION_TYPE type) {
    // These events can bring new pictures while the textures already count as loaded. Without the
    // flags updatePictures would keep the old sprites; for other events, keeping them avoids
    // needless rebuilding.
    if (type == ShopMusic::NOTIFY_IMAGE_LOADING_ENDED ||
        type == ShopMusic::NOTIFY_COPY_IMAGE_ENDED ||
        type == ShopMusic::NOTIFY_IMAGE_DOWNLOAD_ENDED) {
        refreshIcon_ = refreshTitle_ = true;
    }
    updateView();
    return 0;
}

int MusicWindowCell::onShopGenre(ShopGenre*, ShopGenre::NOTIFICATION_TYPE) {
    updateBase();
    return 0;
}

int MusicWindowCell::onMusicSelectStatus(MusicSelectStatus*,
                                         MusicSelectStatus::NOTIFICATION_TYPE type) {
    if (type == MusicSelectStatus::NOTIFICATION_CHANGE_GAME_TYPE) {
        updateMedals(music_.get());
    }
    return 0;
}

}  // namespace music_select
