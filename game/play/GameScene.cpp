/*
 * Sets up the play scene: it chooses the files a game needs, preloads them and has the layer build
 * its view on entry. init calls pickupPreload, which fills the sheet, image and sound lists and
 * records its choices in GameStatus, so game type, player type, music and level must be set there
 * before create. preloadAsync hands sheets and images to the preloader, while sounds are loaded in
 * onEnter and given back in the destructor. setLoadFile picks character art by trying the names
 * built by the two name functions.
 */
#include "game/play/GameScene.h"

#include <cstdio>
#include <map>

#include "app/services/GameServices.h"
#include "app/transition/PreloadHolders.h"
#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"
#include "util/Random.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace game {

namespace {

bool exists(const std::string& name) {
    return engine::FileUtils::getInstance()->isFileExist(name);
}

const char* typeWord(GameDefine::GAME_TYPE type) {
    return type == GameDefine::GAME_TYPE_TAP ? "tap" : "play";
}

// The level-up stage of character 1 follows the story.
int levelUpStage() {
    const auto& stage = GameServices::current().levelUpStage;
    // Without a stage entry the result is 0, which the name functions treat as plain art.
    return stage ? stage() : 0;
}

using preload_holders::drop;
using preload_holders::hold;

float uniform01() {
    return util::Random::getInstance()->nextFloat();
}

}  // namespace

int GameScene::selectedPanelId() {
    const auto& panel = GameServices::current().panelInGame;
    return panel ? panel() : 0;
}

int GameScene::selectedBackgroundId() {
    const auto& background = GameServices::current().backgroundInGame;
    return background ? background() : 0;
}

GameScene* GameScene::create() {
    auto* s = new GameScene();
    return engine::finishCreate(s, s->init());
}

bool GameScene::init() {
    if (!SceneWithPreload::init()) {
        return false;
    }
    setName("GameScene");
    layer_ = GameSceneLayer::create();
    if (!layer_) {
        return false;
    }
    addChild(layer_);
    pickupPreload();
    return true;
}

GameScene::~GameScene() {
    // Sounds are held only from onEnter on, so a scene destroyed before it was entered must not
    // drop holds it never took. A file listed twice was held twice and is dropped twice, which
    // keeps the count even.
    if (entered_) {
        for (const std::string& sound : soundFiles_) {
            if (drop("sound:" + sound)) {
                util::SoundManager::getInstance()->unloadSE(sound);
            }
        }
    }
}

// Only character 1 has level-up names, and only at a stage other than 0. Stage 2, tap, side R and
// big give member_tap_1_2R_B.plist; character 3, play, side L and small give member_play_3L.plist.
std::string GameScene::characterSheetName(GameDefine::GAME_TYPE type, CHARACTER_TYPE character,
                                          char side, bool big, bool levelUp) {
    char buf[96];
    const char* suffix = big ? "_B" : "";
    const int stage = levelUpStage();
    if (levelUp && character == 1 && stage != 0) {
        std::snprintf(buf, sizeof buf, "member_%s_%d_%d%c%s.plist", typeWord(type), 1, stage, side,
                      suffix);
    } else {
        std::snprintf(buf, sizeof buf, "member_%s_%d%c%s.plist", typeWord(type), character, side,
                      suffix);
    }
    return buf;
}

EyeCatchLayer::S_GAME_KIND GameScene::curtainKind() {
    const GameStatus* status = GameStatus::getInstance();
    EyeCatchLayer::S_GAME_KIND kind;
    kind.tap = status->getGameType() == GameDefine::GAME_TYPE_TAP;
    kind.tutorial = status->tutorial;
    kind.timingSetting = status->timingSetting;
    return kind;
}

// Follows the same level-up rule as the sheet names, with the frame number after the side:
// gakki_play_1_2R_3.png for stage 2, or gakki_play_3L_1.png for plain art.
std::string GameScene::characterFrameName(GameDefine::GAME_TYPE type, CHARACTER_TYPE character,
                                          char side, int frame, bool big, bool levelUp) {
    char buf[96];
    const char* suffix = big ? "_B" : "";
    const int stage = levelUpStage();
    if (levelUp && character == 1 && stage != 0) {
        std::snprintf(buf, sizeof buf, "gakki_%s_%d_%d%c_%d%s.png", typeWord(type), 1, stage, side,
                      frame, suffix);
    } else {
        std::snprintf(buf, sizeof buf, "gakki_%s_%d%c_%d%s.png", typeWord(type), character, side,
                      frame, suffix);
    }
    return buf;
}

// Looks for a big sheet first, then for loose frame images, then falls back to plainer art.
// levelUp goes in as a wish and comes out as whether level-up art was chosen; big is purely a
// result.
void GameScene::setLoadFile(CHARACTER_TYPE character, GameDefine::GAME_TYPE type, bool flag,
                            bool& big, bool& levelUp) {
    // The partner of a one-player game faces the player from the right.
    const char side = flag ? 'L' : 'R';
    bool usedPlainSheet = false;
    // Runs at most twice: the first pass either finds something or clears levelUp, and without
    // levelUp each path through the body breaks.
    for (;;) {
        const std::string bigSheet = characterSheetName(type, character, side, true, levelUp);
        if (exists(bigSheet)) {
            sheetFiles_.push_back(bigSheet);
            big = true;
            break;
        }
        bool any = false;
        for (int frame = 1; frame <= 4; ++frame) {
            const std::string image =
                characterFrameName(type, character, side, frame, false, levelUp);
            // One existing frame out of the four is enough to settle on loose images; missing ones
            // are left out of the list.
            if (exists(image)) {
                imageFiles_.push_back(image);
                any = true;
            }
        }
        if (any) {
            big = false;
            break;
        }
        if (!levelUp) {
            // The last resort is listed without checking that it exists.
            sheetFiles_.push_back(characterSheetName(type, character, side, false, false));
            big = false;
            break;
        }
        if (character == 1) {
            const std::string plain = characterSheetName(type, 1, side, true, false);
            if (exists(plain)) {
                sheetFiles_.push_back(plain);
                big = false;
                usedPlainSheet = true;
                break;
            }
        }
        // Starts over with the plain art of character 1, whichever character was asked for.
        levelUp = false;
        character = 1;
    }
    // From here on levelUp says whether level-up art was actually loaded: the
    // names above fall back to the plain art while character 1 has no stage.
    levelUp = levelUp && character == 1 && levelUpStage() != 0 && !usedPlainSheet;
    engine::log("LoadFile Character[%d] isBig[%d] WithLevelup[%d]", character, big ? 1 : 0,
                levelUp ? 1 : 0);
}

// Nothing is loaded here; the lists are only collected. What is drawn or detected on the way goes
// into the status, so that it agrees with the files listed.
void GameScene::pickupPreload() {
    GameStatus* status = GameStatus::getInstance();
    const bool tap = status->getGameType() == GameDefine::GAME_TYPE_TAP;
    for (const char* sheet :
         {"menu.plist", "play_loading.plist", "play_common.plist", "play_start.plist",
          "number_w.plist", "mood.plist", "medal.plist", "level_select.plist"}) {
        sheetFiles_.push_back(sheet);
    }
    char buf[64];
    const int background = selectedBackgroundId();
    imageFiles_.push_back("round.png");
    std::snprintf(buf, sizeof buf, "BGB_%d.png", background);
    imageFiles_.push_back(buf);
    std::snprintf(buf, sizeof buf, "BGF_%d.png", background);
    imageFiles_.push_back(buf);
    imageFiles_.push_back("bg_effect_1.png");

    const int panel = selectedPanelId();
    for (const char* kind : {"OK", "GOOD", "VGOOD"}) {
        std::snprintf(buf, sizeof buf, "panel_%d_%s.plist", panel, kind);
        sheetFiles_.push_back(buf);
    }
    char backC[64];
    char backP[64];
    std::snprintf(backC, sizeof backC, "panel_%d_C_B.plist", panel);
    std::snprintf(backP, sizeof backP, "panel_%d_P_B.plist", panel);
    // Both back sheets must exist, and only in a tap game; if one is missing, the plain C and P
    // sheets are used and hasBackPanels is false.
    if (tap && exists(backC) && exists(backP)) {
        sheetFiles_.push_back(backC);
        sheetFiles_.push_back(backP);
        status->hasBackPanels = true;
    } else {
        for (char side : {'C', 'P'}) {
            std::snprintf(buf, sizeof buf, "panel_%d_%c.plist", panel, side);
            sheetFiles_.push_back(buf);
        }
        status->hasBackPanels = false;
    }

    bool playerBig = false;
    // Starts as true to ask for level-up art; setLoadFile overwrites it with what it found.
    bool playerLevelUp = true;
    if (!tap) {
        setLoadFile(1, GameDefine::GAME_TYPE_PLAY, false, playerBig, playerLevelUp);
        // The partner comes from the story or the chosen character; the
        // player's own character and the unset ones become 3.
        const auto& partnerEntry = GameServices::current().partnerCharacter;
        CHARACTER_TYPE partner = partnerEntry ? partnerEntry() : 3;
        if (partner < 2) {
            partner = 3;
        }
        bool partnerBig = false;
        bool partnerLevelUp = true;
        setLoadFile(partner, GameDefine::GAME_TYPE_PLAY,
                    status->playerType != GameDefine::GAME_PLAYER_2P, partnerBig, partnerLevelUp);
        status->partnerCharacter = partner;
        status->partnerCharacterBig = partnerBig;
        status->partnerCharacterLevelUp = partnerLevelUp;
    } else {
        setLoadFile(1, GameDefine::GAME_TYPE_TAP, false, playerBig, playerLevelUp);
        // A tap game has no partner, so the number is -1 and the two art flags simply repeat the
        // player's.
        status->partnerCharacter = -1;
        status->partnerCharacterBig = playerBig;
        status->partnerCharacterLevelUp = playerLevelUp;
    }
    status->playerCharacter = 1;
    status->playerCharacterBig = playerBig;
    status->playerCharacterLevelUp = playerLevelUp;

    // Gives 0, 1 or 2: 0.7 becomes 2.1 and is cut to 2. The remainder would turn a 3, from a draw
    // of exactly 1, into 0.
    status->readyGoVariant = static_cast<int>(uniform01() * 3.f) % 3;
    status->resultVariant = static_cast<int>(uniform01() * 3.f) % 3;

    sheetFiles_.push_back("result_play_common.plist");
    if (tap) {
        // Uses the variant drawn just above, so the drawing has to come first: 2 loads
        // result_tap_c.plist.
        std::snprintf(buf, sizeof buf, "result_tap_%c.plist", 'a' + status->resultVariant);
        sheetFiles_.push_back(buf);
    }

    GameMusicData* song = GameMusicDataManager::getInstance()->getMusicData(status->getMusicID());
    // An unknown song or a level without a score leaves this null; the scene then gets neither a
    // song sheet nor instrument sounds.
    GameMusicDataScore* score = song ? song->getScore(status->getDataLevel()) : nullptr;
    if (score) {
        std::snprintf(buf, sizeof buf, "M%d.plist", status->getMusicID());
        if (exists(buf)) {
            sheetFiles_.push_back(buf);
        }
        for (const auto& sound : score->useSounds) {
            std::string file;
            // A sound for which the status finds no file name is skipped.
            if (status->getInstrumentFileName(file, sound->soundType, sound->soundNumber)) {
                soundFiles_.push_back(file);
            }
        }
    }
    if (status->timingSetting) {
        sheetFiles_.push_back("timing.plist");
    }
}

void GameScene::preloadAsync() {
    // Asking again after the start has no effect, so the lists are handed over once.
    if (preload_.isStarted()) {
        return;
    }
    for (const std::string& sheet : sheetFiles_) {
        preload_.addSheet(sheet);
    }
    for (const std::string& image : imageFiles_) {
        preload_.addImage(image);
    }
    preload_.start(this);
}

float GameScene::progressPreload() {
    return preload_.progress();
}

void GameScene::onEnter() {
    SceneWithPreload::onEnter();
    // A scene can be entered more than once. Without this check each entry would take further
    // holds, which the destructor drops only once, and build the view again.
    if (entered_) {
        return;
    }
    entered_ = true;
    for (const std::string& sound : soundFiles_) {
        hold("sound:" + sound);
        util::SoundManager::getInstance()->preloadSE(sound);
    }
    // The view is created here and not in init, because init has only listed the files and
    // preloading comes in between.
    layer_->createView();
}

void GameScene::onPauseDevice() {
    // layer_ needs no null check, as init fails when the layer cannot be created.
    layer_->onPauseDevice();
}

}  // namespace game
