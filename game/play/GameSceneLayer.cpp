/*
 * Builds the view of one game and drives it from a scheduled per-frame update. createView resets
 * the game status, starts the music clock, adds the sheet and the layers around it, then puts up
 * the curtain and, where wanted, a tutorial window. Music time is held until both curtainOpened_
 * and readyToStart_ are set, by the callbacks of those two or at once where one is absent.
 * gameUpdate moves the time first, and autoplay, sheet, hints, characters and fever then follow it
 * through GameStatus. Once the time passes the song's duration, control goes to onSongEnd.
 */
#include "game/play/GameSceneLayer.h"

#include <cmath>
#include <cstdio>

#include "app/services/GameServices.h"
#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/host_bridge.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameScene.h"
#include "game/play/GameStatus.h"
#include "game/play/PlaySceneHelpers.h"
#include "game/play/field/GameBeatSprite.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/play/field/GameReadyGoLayer.h"
#include "game/play/field/GameTutorialScrollImage.h"
#include "util/AbsoluteTime.h"
#include "util/SoundManager.h"

namespace game {

// Runs just before sheet_->update in gameUpdate, so the taps are in place when the sheet updates.
// It runs while the game is paused too, so a game held on a due note by the tutorial hint can
// still be tapped onward.
void GameSceneLayer::autoplayTap() {
    GameStatus* status = GameStatus::getInstance();
    const float t = status->getMusicTime();
    if (status->getGameType() == GameDefine::GAME_TYPE_PLAY) {
        for (int pad = 0; pad < sheet_->getPadCount(); ++pad) {
            const int record = sheet_->getPadNote(pad);
            // A negative record means there is no note to look up for this pad. Judged notes are
            // passed over so that later frames don't tap them again. The first frame at or past
            // noteTime taps: with frames at 1.99 and 2.01, a note at 2.00 is tapped at 2.01.
            GameStatus::S_NOTE_STATE* note = record >= 0 ? status->getNote(record) : nullptr;
            if (note && note->active && !note->judged && t >= note->noteTime) {
                status->onTap(pad);
                autoplayHeld_.push_back(pad);
            }
        }
        return;
    }
    // Tap mode: a tap on the next pad whenever a chart note comes due.
    GameMusicData* song = GameMusicDataManager::getInstance()->getMusicData(status->getMusicID());
    // The chart may already be deleted here: onResultTapHome drops it while gameUpdate keeps
    // running until the scene changes.
    GameMusicDataScore* score = song ? song->getScore(status->getDataLevel()) : nullptr;
    const int pads = sheet_->getPadCount();
    if (!score || pads <= 0) {
        return;
    }
    const int notes = static_cast<int>(score->notes.size());
    bool tapped = false;
    // Notes are taken in chart order, stopping at the first one not yet due. If several came due
    // since the last frame, all are counted but they give a single tap.
    while (autoplayNext_ < notes && score->getTime(score->notes[autoplayNext_]->beat) <= t) {
        ++autoplayNext_;
        tapped = true;
    }
    if (tapped) {
        // With 9 pads, the ninth note taps pad (9 - 1) % 9 = 8 and the tenth starts again at pad
        // 0.
        const int pad = (autoplayNext_ - 1) % pads;
        status->onTap(pad);
        autoplayHeld_.push_back(pad);
    }
}

// Lifts this frame's autoplay taps after the sheet has updated. Clearing the list keeps a pad from
// being lifted again in the next frame.
void GameSceneLayer::autoplayRelease() {
    GameStatus* status = GameStatus::getInstance();
    for (int pad : autoplayHeld_) {
        status->offTap(pad);
    }
    autoplayHeld_.clear();
}

namespace play_helpers {

// A frame already in the sprite frame cache wins over a picture file of the same name.
engine::Sprite* makeSprite(const std::string& name) {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        return engine::Sprite::createWithSpriteFrameName(name);
    }
    if (engine::FileUtils::getInstance()->isFileExist(name)) {
        if (engine::Sprite* s = engine::Sprite::create(name)) {
            return s;
        }
    }
    // An empty sprite keeps the layout (and the tags) when a picture is missing.
    return engine::Sprite::create();
}

engine::MenuItemSprite* makeButton(const std::string& name, int tag,
                                   const engine::MenuCallback& callback) {
    // Both looks of the button show the same picture, but they need two sprites because a node can
    // have only one parent.
    engine::MenuItemSprite* item =
        engine::MenuItemSprite::create(makeSprite(name), makeSprite(name), callback);
    item->setTag(tag);
    return item;
}

void setKeepScreenOn(bool on) {
    // (Z)V is the JNI signature of a method that takes one boolean and returns nothing, so it has
    // to match the Java side. createView switches this on; onSongEnd and the switch to the next
    // scene switch it off.
    engine::HostBridge::current()->callStaticVoidMethod("TovaloActivity",
                                                        "fromNative_setKeepScreen", "(Z)V", {on});
}

}  // namespace play_helpers

GameSceneLayer* GameSceneLayer::create() {
    auto* l = new GameSceneLayer();
    return engine::finishCreate(l, l->init());
}

// Leaves the layer without a view: that waits for createView, which reads the music, mode and
// difficulty from GameStatus.
bool GameSceneLayer::init() {
    return Layer::init();
}

GameSceneLayer::~GameSceneLayer() = default;

// Returns the side length of the grid. Play mode goes 2, 3, 4 and tap mode 1, 3, 5 with rising
// difficulty, so hard tap mode has 5 x 5 = 25 pads. A value other than normal or hard gets the
// smallest grid.
int GameSceneLayer::gridSize(GameDefine::GAME_TYPE type,
                             GameDefine::GAME_DIFFICULTY_TYPE difficulty) {
    const bool tap = type == GameDefine::GAME_TYPE_TAP;
    switch (difficulty) {
        case GameDefine::GAME_DIFFICULTY_HARD:
            return tap ? 5 : 4;
        case GameDefine::GAME_DIFFICULTY_NORMAL:
            return 3;
        default:
            return tap ? 1 : 2;
    }
}

// Works once per layer; a later call returns at once, so a running game is not reset and no child
// is added twice. GameStatus must hold the music, mode, difficulty and flags beforehand.
void GameSceneLayer::createView() {
    if (viewBuilt_) {
        return;
    }
    viewBuilt_ = true;
    GameStatus* status = GameStatus::getInstance();
    engine::UserDefault* ud = engine::UserDefault::getInstance();

    setKeypadEnabled(true);
    play_helpers::setKeepScreenOn(true);
    status->paused = false;
    status->initGameScore();
    status->resetMusicTime();

    playing_ = true;
    ended_ = false;
    // A setAutoplay(true) made before this call is kept: the service setting can turn autoplay on
    // but not off.
    autoplay_ = autoplay_ || GameServices::current().autoplay;
    readyToStart_ = false;
    curtainOpened_ = false;
    pauseCount_ = 0;
    tutorialPaused_ = false;
    feverLevel_ = 0.f;
    const int n = gridSize(status->getGameType(), status->difficulty);
    status->gridColumns = n;
    status->gridRows = n;

    GameMusicClock::Settings settings;
    settings.secondsPerBeat = status->getMusicSecondByBeat();
    // This is the value storeLatency saved on leaving an earlier game, or 0 when nothing is
    // stored.
    settings.latency = ud->getFloatForKey(KEY_SOUND_DEVICE_MARGIN_TIME, 0.f);
    settings.startSetting = status->startTimeSetting;
    settings.globalStartTime = ud->getDoubleForKey(KEY_START_TIME, MUSIC_START_TIME_DEFAULT);
    GameMusicData* song = GameMusicDataManager::getInstance()->getMusicData(status->getMusicID());
    if (GameMusicDataScore* score = song ? song->getScore(status->getDataLevel()) : nullptr) {
        settings.chartStartSeconds = score->musicStartTimeSeconds;
    }
    status->setMusicTime(clock_.start(settings, util::AbsoluteTime::nowSeconds()));
    // This only registers the update. Its first call comes after this method has returned, when
    // sheet_ and bgm_ have been set.
    schedule(&GameSceneLayer::gameUpdate);

    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    setContentSize(visible);
    // With the anchor in use and centred, the position is the layer's middle: a 1080 x 1920 window
    // at origin (0, 0) gives (540, 960). Children still count from the lower left corner, hence
    // their own halved width and height.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setPosition(origin.x + visible.width / 2.f, origin.y + visible.height / 2.f);

    sheet_ = GameMusicSheet::create(GameScene::selectedPanelId());
    // Holds unless a sheet supplies its own height: without one, the area counts as a square as
    // wide as the window.
    sheetHeight_ = visible.width;
    if (sheet_) {
        sheet_->setPosition(visible.width / 2.f, visible.height / 2.f);
        addChild(sheet_, 7, TAG_MUSIC_SHEET);
        sheetHeight_ = sheet_->getContentSize().height;
    }
    addBackgrounds();
    addBars();
    // Tap mode and one-player play mode get the band; two-player play mode and the timing setting
    // do without it.
    if (!status->timingSetting && !(status->getGameType() == GameDefine::GAME_TYPE_PLAY &&
                                    status->playerType == GameDefine::GAME_PLAYER_2P)) {
        addBand();
    }
    if (status->timingSetting) {
        addSettingOverlay();
    }
    addMenuOverlay();
    readyGo_ = GameReadyGoLayer::create();
    if (readyGo_) {
        readyGo_->setPosition(visible.width / 2.f, visible.height / 2.f);
        addChild(readyGo_, 9, TAG_READY_GO);
    }

    std::string bgmFile;
    if (status->getBGMFileName(bgmFile)) {
        bgm_ = std::make_unique<GameSceneBgm>(bgmFile);
        util::SoundManager::getInstance()->prepareBgm(bgmFile, true);
    } else {
        // gameUpdate dereferences bgm_ in every unpaused frame, so the object must exist even when
        // the song has no music file.
        bgm_ = std::make_unique<GameSceneBgm>(std::string());
    }
    if (status->tutorial) {
        addHintOverlay();
    }
    // Must follow addMenuOverlay, because the end of the curtain's animation shows the button of
    // menu_.
    openAnimation();
}

void GameSceneLayer::openAnimation() {
    GameStatus* status = GameStatus::getInstance();
    const engine::Size size = getContentSize();
    if (EyeCatchLayer* curtain = EyeCatchLayer::create(GameScene::curtainKind())) {
        curtain->setDelegate(this);
        curtain->setPosition(size.width / 2.f, size.height / 2.f);
        addChild(curtain, 23, TAG_CURTAIN);
        curtain->closeAnimation();
    } else {
        curtainOpened_ = true;
    }
    GameTutorialImage* tutorial = nullptr;
    // Play mode shows a window only in a tutorial game. Tap mode also shows one in a normal game,
    // as long as isEndOpenTutolial does not report it as done.
    if (status->getGameType() == GameDefine::GAME_TYPE_PLAY) {
        if (status->tutorial) {
            tutorial = GameTutorialScrollImage::create();
            if (tutorial) {
                tutorial->playEffect(GameTutorialImage::SHOW_TYPE_PLAY);
            }
        }
    } else if (status->tutorial ||
               !GameTutorialImage::isEndOpenTutolial(GameTutorialImage::SHOW_TYPE_TAP)) {
        tutorial = GameTutorialImage::create();
        if (tutorial) {
            tutorial->playEffect(GameTutorialImage::SHOW_TYPE_TAP);
        }
    }
    if (tutorial) {
        tutorial->setDelegate(this);
        tutorial->setPosition(size.width / 2.f, size.height / 2.f);
        addChild(tutorial, 21, TAG_TUTORIAL);
        if (autoplay_) {
            // A game that plays itself closes the window as a child would.
            scheduleOnce(
                [this](float) {
                    // Looked up again by tag, because the window may have been closed and removed
                    // within the 1.5 seconds, which would leave a captured pointer stale.
                    if (auto* t = dynamic_cast<GameTutorialImage*>(getChildByTag(TAG_TUTORIAL))) {
                        t->onClose();
                    }
                },
                "autoplay_tutorial", 1.5f);
        }
    } else {
        // No window will call onCloseTutorial in this case, so the flag is set here; otherwise the
        // music would stay on hold.
        readyToStart_ = true;
    }
}

// Runs when the curtain's animation ends. Music time starts to move from here unless a tutorial
// window is still open, in which case onCloseTutorial releases it.
void GameSceneLayer::didEndCloseAnimation() {
    if (engine::Node* curtain = getChildByTag(TAG_CURTAIN)) {
        curtain->removeFromParentAndCleanup(true);
    }
    if (menu_) {
        menu_->showButton();
    }
    curtainOpened_ = true;
}

void GameSceneLayer::addMenuOverlay() {
    GameStatus* status = GameStatus::getInstance();
    const auto& factory = GameServices::current().createMenuOverlay;
    if (status->timingSetting || status->menuHidden || !factory) {
        return;
    }
    menu_ = factory();
    engine::Node* node = menu_ ? menu_->getNode() : nullptr;
    if (!node) {
        // keyBackClicked and didEndCloseAnimation test just menu_ before using it, so an overlay
        // without a node must not stay there.
        menu_ = nullptr;
        return;
    }
    menu_->setMenuDelegate(this);
    menu_->setType(status->getGameType());
    menu_->addMenuButton(GameMenuOverlay::BUTTON_HOME);
    menu_->addMenuButton(GameMenuOverlay::BUTTON_RESTART);
    // The menu spans the window from its centre.
    node->setPosition(getContentSize().width / 2.f, getContentSize().height / 2.f);
    addChild(node, 10, TAG_MENU);
}

void GameSceneLayer::onCloseTutorial() {
    if (engine::Node* tutorial = getChildByTag(TAG_TUTORIAL)) {
        tutorial->removeFromParentAndCleanup(true);
    }
    readyToStart_ = true;
}

void GameSceneLayer::gameUpdate(float dt) {
    GameStatus* status = GameStatus::getInstance();
    // The beat flag lasts one frame. It is cleared even when paused and set again below if the
    // clock reports a beat, before the sheet and characters update.
    status->setMusicUpdateBeat(false);
    const float m = status->getMusicTime();
    if (!status->paused) {
        GameMusicClock::Frame frame;
        frame.paused = false;
        frame.holding = !readyToStart_ || !curtainOpened_;
        frame.playing = playing_;
        frame.previousTime = m;
        bool beat = false;
        status->setMusicTime(clock_.update(util::AbsoluteTime::nowSeconds(), frame, *bgm_, &beat));
        if (beat) {
            status->setMusicUpdateBeat(true);
        }
    }
    if (sheet_) {
        if (autoplay_) {
            autoplayTap();
        }
        sheet_->update(dt);
        if (autoplay_) {
            autoplayRelease();
        }
    }
    if (status->tutorial) {
        updateTutorialHint();
    }
    for (GameBeatSprite* character : beatSprites_) {
        character->update();
    }
    if (readyGo_) {
        readyGo_->update();
    }
    if (!status->timingSetting) {
        // Fever follows music time rather than dt: a step from 10.0 to 10.5 gives 0.5, and a
        // paused game gives 0.
        const float advance = status->getMusicTime() - m;
        updateFeverEffect(advance);
        updateFeverCharacter(advance);
    }
    // onSongEnd clears playing_, so the end is handled once. The menu's home and restart clear it
    // too, which keeps the song from ending while the next scene loads.
    if (playing_ && status->getMusicTime() > status->getMusicDuration()) {
        onSongEnd();
    }
}

void GameSceneLayer::updateTutorialHint() {
    if (!sheet_) {
        return;
    }
    engine::Node* hint = getChildByTag(TAG_HINT_TEXTURE);
    engine::Node* hintSprite = getChildByTag(TAG_HINT_SPRITE);
    if (sheet_->isNoteDue()) {
        // The flag keeps the pause from being repeated while the note stays due, and stops
        // onMenuClose from resuming early. Opening the menu meanwhile leaves the pause count at 1,
        // so the single onResume below is enough.
        if (!tutorialPaused_) {
            onPause();
            tutorialPaused_ = true;
        }
        if (hint) {
            hint->setVisible(true);
            // Refreshed in every frame of the hold, so the marks follow the pads that are still
            // due.
            for (int pad = 0; pad < GameStatus::PAD_MAX; ++pad) {
                if (engine::Node* h = hint->getChildByTag(play_helpers::TAG_HINT_PAD_0 + pad)) {
                    h->setVisible(sheet_->isPadDue(pad));
                }
            }
        }
        if (hintSprite) {
            hintSprite->setVisible(true);
        }
    } else if (tutorialPaused_) {
        onResume();
        tutorialPaused_ = false;
        if (hint) {
            hint->setVisible(false);
        }
        if (hintSprite) {
            hintSprite->setVisible(false);
        }
    }
}

}  // namespace game
