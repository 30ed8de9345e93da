/*
 * Shows one song with its medals, the instrument row and two pages of buttons, one for each game
 * mode, of which one is visible. Mode and player choices are written to MusicSelectStatus as they
 * are made, while instrument and difficulty stay in this layer. Tapping an instrument plays its
 * sample, and update watches for its end to bring the song's own sample back. Two flags, closing_
 * and started_, mark the ways out: once either is set, the mode, difficulty, preview and cancel
 * handlers do nothing more.
 */
#include "music_select/select/detail/MusicDetailLayer.h"

#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/label/label.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/platform/user_default.h"
#include "engine/sprites/sprite.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/detail/MusicDetailInstrumentChooser.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "music_select/select/scroll/MusicWindowCell.h"
#include "util/Random.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;
using preinstall::PreinSound;

namespace {

// Both pages take this size too, so positions on a page and on the body are the same.
const engine::Size BODY_SIZE(340.f, 500.f);
constexpr float OPEN_TIME = 0.2f;
constexpr float CLOSE_TIME = 0.2f;
constexpr float PREVIEW_FADE = 0.5f;
constexpr float SONG_SAMPLE_FADE = 0.2f;
constexpr float CANCEL_BGM_FADE = 0.2f;
// Used when the song or its genre isn't known.
const engine::Color3B DEFAULT_GENRE_COLOUR(0, 200, 250);

// The screens draw "not chosen yet" as the play mode.
int currentGameType() {
    // Narrows the stored value to 0 or 1, which showPage needs because it finds the other page as
    // 1 minus this one.
    return MusicSelectStatus::getInstance()->getGameType() == 0 ? 0 : 1;
}

}  // namespace

MusicDetailLayer* MusicDetailLayer::create(int musicId, int stamp) {
    auto* layer = new MusicDetailLayer();
    return engine::finishCreate(layer, layer->initWithMusic(musicId, stamp));
}

MusicDetailLayer::~MusicDetailLayer() = default;

// The stored state is read first because building depends on it: updateMedals uses page_, and
// showMarkers uses playerType_.
bool MusicDetailLayer::initWithMusic(int musicId, int stamp) {
    if (!engine::Layer::init()) {
        return false;
    }
    setName("MusicDetailLayer");
    musicId_ = musicId;
    stamp_ = stamp;
    playerType_ = MusicSelectStatus::getInstance()->getPlayerType();
    page_ = currentGameType();
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(DIALOG_TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    buildBody();
    showPage(page_, false);
    showMarkers();
    addHint();
    // Drives update, the only place where the end of a preview is noticed.
    scheduleUpdate();
    return true;
}

// A song the manager doesn't know still gives a usable layer, with an empty title, the default
// colour and no medals.
void MusicDetailLayer::buildBody() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::LayerColor* body = engine::LayerColor::create(engine::Color4B(255, 250, 230, 255),
                                                          BODY_SIZE.width, BODY_SIZE.height);
    body->ignoreAnchorPointForPosition(false);
    body->setAnchorPoint(Vec2(0.5f, 0.5f));
    body->setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    // Added before the rest is built, because updateMedals looks the body up by this tag.
    addChild(body, TAG_BODY, TAG_BODY);
    const float cx = BODY_SIZE.width / 2.f;

    ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId_);
    engine::Color3B colour = DEFAULT_GENRE_COLOUR;
    if (music) {
        if (const GenreColorManager::S_GENRE* g =
                GenreColorManager::getInstance()->getGenre(music->data.genre)) {
            colour = engine::Color3B(g->r, g->g, g->b);
        }
    }
    engine::LayerColor* frame = engine::LayerColor::create(
        engine::Color4B(colour.r, colour.g, colour.b, 255), BODY_SIZE.width - 20.f, 110.f);
    frame->setPosition(Vec2(10.f, BODY_SIZE.height - 130.f));
    body->addChild(frame, 1, TAG_FRAME);
    // The collar is the left half; the right half is the same picture mirrored.
    for (int side = 0; side < 2; ++side) {
        if (engine::Sprite* collar = util::UI_Macro::createSprite("collar.png")) {
            // The two halves meet at the middle of the frame. The frame is 320 wide, so a collar
            // 100 wide is placed at 110 and at 210, the second flipped by its negative scale.
            const float w = collar->getContentSize().width;
            collar->setScaleX(side == 0 ? 1.f : -1.f);
            collar->setPosition(
                Vec2(frame->getContentSize().width / 2.f + (side == 0 ? -w / 2.f : w / 2.f),
                     frame->getContentSize().height));
            frame->addChild(collar, 1);
        }
    }
    const std::string name = music ? music->data.name : std::string();
    if (engine::Label* title = engine::Label::createWithSystemFont(name, "Helvetica-Bold", 16.f)) {
        title->setPosition(Vec2(cx, BODY_SIZE.height - 50.f));
        title->setColor(engine::Color3B(255, 255, 255));
        body->addChild(title, 2, TAG_TITLE);
    }
    updateMedals();

    chooser_ = MusicDetailInstrumentChooser::create(BODY_SIZE.width - 40.f);
    chooser_->setPosition(Vec2(cx, 320.f));
    // The lambdas keep a bare pointer to this layer, which works because the chooser is a
    // descendant of it. They are set after create, so the placing done there is not reported.
    chooser_->setOnCentered([this](int id, engine::Node* node) { centeredInstrument(id, node); });
    chooser_->setOnSelected([this](int id, engine::Node* node) { selectedInstrument(id, node); });
    body->addChild(chooser_, 2, TAG_CHOOSER);

    // Both pages are built up front in the same place; showPage then decides which is visible, so
    // a mode switch builds no buttons.
    body->addChild(buildTapPage(), 3, TAG_PAGE_TAP);
    body->addChild(buildPlayPage(), 3, TAG_PAGE_PLAY);

    engine::MenuItemSprite* close =
        util::UI_Macro::createButton("btn_close.png", TAG_CLOSE, this, &MusicDetailLayer::onCancel);
    engine::Menu* closeMenu = engine::Menu::create(close);
    closeMenu->setPosition(Vec2(0.f, 0.f));
    if (close) {
        close->setPosition(Vec2(BODY_SIZE.width - 14.f, BODY_SIZE.height - 14.f));
    }
    body->addChild(closeMenu, 5, TAG_CLOSE_MENU);
}

engine::Node* MusicDetailLayer::buildTapPage() {
    engine::Node* page = engine::Node::create();
    page->setContentSize(BODY_SIZE);
    const float cx = BODY_SIZE.width / 2.f;
    using Handler = void (MusicDetailLayer::*)(engine::Ref*);
    // The mode button leads to the other page: here to the play page, and on the play page back to
    // this one.
    engine::MenuItemSprite* mode = util::UI_Macro::createButton(
        "btn_tapmode.png", TAG_MODE, this, &MusicDetailLayer::onGameTypeSelectToGame);
    const Handler handlers[] = {&MusicDetailLayer::onDifficulty1, &MusicDetailLayer::onDifficulty2,
                                &MusicDetailLayer::onDifficulty3};
    std::vector<engine::MenuItem*> items{mode};
    // The tags are counted up from TAG_DIFFICULTY_1, so the three values must stay consecutive.
    // With cx at 170 the buttons stand at x 60, 170 and 280.
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "btn_panel%d.png", i + 1);
        engine::MenuItemSprite* button =
            util::UI_Macro::createButton(name, TAG_DIFFICULTY_1 + i, this, handlers[i]);
        if (button) {
            button->setPosition(Vec2(cx + 110.f * static_cast<float>(i - 1), 80.f));
        }
        items.push_back(button);
    }
    if (mode) {
        mode->setPosition(Vec2(cx, 240.f));
    }
    engine::Menu* menu = engine::Menu::createWithArray(items);
    menu->setPosition(Vec2(0.f, 0.f));
    page->addChild(menu, 1, TAG_PAGE_MENU);
    return page;
}

// Uses the same tags as the tap page for the mode and difficulty buttons, so a search by tag has
// to start from the right page.
engine::Node* MusicDetailLayer::buildPlayPage() {
    engine::Node* page = engine::Node::create();
    page->setContentSize(BODY_SIZE);
    const float cx = BODY_SIZE.width / 2.f;
    using Handler = void (MusicDetailLayer::*)(engine::Ref*);
    engine::MenuItemSprite* mode = util::UI_Macro::createButton(
        "btn_ensoumode.png", TAG_MODE, this, &MusicDetailLayer::onGameTypeSelectToTap);
    if (mode) {
        mode->setPosition(Vec2(cx, 240.f));
    }
    std::vector<engine::MenuItem*> items{mode};
    const char* players[] = {"btn_1play.png", "btn_2play.png"};
    const char* markers[] = {"btn_1play_big.png", "btn_2play_big.png"};
    const Handler playerHandlers[] = {&MusicDetailLayer::onPlayerSelect1,
                                      &MusicDetailLayer::onPlayerSelect2};
    for (int i = 0; i < 2; ++i) {
        // The two player buttons stand at x 90 and 250.
        const Vec2 at(cx + (i == 0 ? -80.f : 80.f), 165.f);
        engine::MenuItemSprite* button =
            util::UI_Macro::createButton(players[i], TAG_PLAYER_1 + i, this, playerHandlers[i]);
        if (button) {
            button->setPosition(at);
        }
        items.push_back(button);
        // The marker lies on its button, above the menu, and showMarkers leaves only the chosen
        // player's one visible.
        if (engine::Sprite* marker =
                util::UI_Macro::createSprite(markers[i], 2, TAG_PLAYER_1_MARKER + i, page)) {
            marker->setPosition(at);
        }
    }
    const char* levels[] = {"btn_easy.png", "btn_nomal.png", "btn_hard.png"};
    const Handler handlers[] = {&MusicDetailLayer::onDifficulty1, &MusicDetailLayer::onDifficulty2,
                                &MusicDetailLayer::onDifficulty3};
    for (int i = 0; i < 3; ++i) {
        engine::MenuItemSprite* button =
            util::UI_Macro::createButton(levels[i], TAG_DIFFICULTY_1 + i, this, handlers[i]);
        if (button) {
            button->setPosition(Vec2(cx + 110.f * static_cast<float>(i - 1), 80.f));
        }
        items.push_back(button);
    }
    engine::Menu* menu = engine::Menu::createWithArray(items);
    menu->setPosition(Vec2(0.f, 0.f));
    page->addChild(menu, 1, TAG_PAGE_MENU);
    return page;
}

void MusicDetailLayer::addHint() {
    // A key that was never stored counts as false, so the hand appears until the flag is set; this
    // method only reads it.
    if (engine::UserDefault::getInstance()->getBoolForKey(KEY_TUTORIAL_GAME_SELECT, false)) {
        return;
    }
    engine::Node* body = getChildByTag(TAG_BODY);
    engine::Sprite* hand = util::UI_Macro::createSprite("handpoint.png", 10, TAG_HAND, body);
    if (!hand) {
        return;
    }
    hand->setRotation(90.f);
    // Starts transparent for the fade-in, which follows half a second after the layer is built.
    hand->setOpacity(0);
    hand->setPosition(Vec2(hand->getContentSize().width / 2.f + BODY_SIZE.width / 2.f, 50.f));
    // The endless movement is started from a callback because a sequence can't contain an action
    // that has no end.
    hand->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::FadeIn::create(0.3f),
        engine::CallFuncN::create([](engine::Node* node) {
            // The four moves cancel out (+15, -15, +15, -15 in x, the reverse in y), so the hand
            // doesn't drift. One round takes 1.5 seconds, including the pause.
            node->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::MoveBy::create(0.4f, Vec2(15.f, -15.f)), engine::DelayTime::create(0.5f),
                engine::MoveBy::create(0.2f, Vec2(-15.f, 15.f)),
                engine::MoveBy::create(0.2f, Vec2(15.f, -15.f)),
                engine::MoveBy::create(0.2f, Vec2(-15.f, 15.f)))));
        })));
}

// Medals depend on the mode as well as the song, so showPage calls this again after changing
// page_.
void MusicDetailLayer::updateMedals() {
    engine::Node* body = getChildByTag(TAG_BODY);
    const ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId_);
    for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
        // The old medal goes first, because the other mode may have none for this difficulty and
        // nothing would then replace it.
        body->removeChildByTag(TAG_MEDAL + d);
        const char* picture =
            music ? MusicWindowCell::medalPicture(page_, music->data, d) : nullptr;
        if (!picture) {
            continue;
        }
        if (engine::Sprite* medal = util::UI_Macro::createSprite(picture, 4, TAG_MEDAL + d, body)) {
            // Spaced 37 apart around the middle: difficulty 0 at x 133, 1 at 170 and 2 at 207.
            medal->setPosition(Vec2(BODY_SIZE.width / 2.f + 37.f * static_cast<float>(d - 1),
                                    BODY_SIZE.height - 100.f));
        }
    }
}

// Anything but 0 gives the play page.
engine::Node* MusicDetailLayer::getPage(int gameType) const {
    return getChildByTag(TAG_BODY)->getChildByTag(gameType == 0 ? TAG_PAGE_TAP : TAG_PAGE_PLAY);
}

// Takes 0 or 1 only. A 2 would make the hidden page -1, which getPage also maps to the play page,
// and the same page would be both shown and hidden.
void MusicDetailLayer::showPage(int gameType, bool animated) {
    page_ = gameType;
    engine::Node* shown = getPage(gameType);
    engine::Node* hidden = getPage(1 - gameType);
    // A switch may come while the last one is still running. Its leftover Hide or Show must not
    // act on a page that now has the opposite part.
    shown->stopAllActions();
    hidden->stopAllActions();
    if (!animated) {
        shown->setVisible(true);
        // A page that folded away keeps a width of 0, so the scale is put back and not just the
        // visibility.
        shown->setScaleX(1.f);
        hidden->setVisible(false);
    } else {
        // The leaving page folds away, then the other unfolds in its place.
        const float half = PAGE_SWITCH_TIME / 2.f;
        hidden->runAction(engine::Sequence::create(engine::ScaleTo::create(half, 0.f, 1.f),
                                                   engine::Hide::create()));
        // Stays hidden at zero width for the first half, while the other page folds; the delay and
        // the fold take the same time.
        shown->setVisible(false);
        shown->setScaleX(0.f);
        shown->runAction(engine::Sequence::create(engine::DelayTime::create(half),
                                                  engine::Show::create(),
                                                  engine::ScaleTo::create(half, 1.f, 1.f)));
    }
    updateMedals();
}

void MusicDetailLayer::openToTap() {
    // The mode is stored at once, so it holds even if the layer is then closed without a game.
    MusicSelectStatus::getInstance()->setGameType(0);
    showPage(0, true);
}

void MusicDetailLayer::openToGame() {
    MusicSelectStatus::getInstance()->setGameType(1);
    showPage(1, true);
}

void MusicDetailLayer::onGameTypeSelectToTap(engine::Ref*) {
    // Compares the stored mode and not page_. A mode not chosen yet is drawn as the play page, and
    // from there this button still switches to tap.
    if (closing_ || started_ || MusicSelectStatus::getInstance()->getGameType() == 0) {
        return;
    }
    openToTap();
}

void MusicDetailLayer::onGameTypeSelectToGame(engine::Ref*) {
    if (closing_ || started_ || MusicSelectStatus::getInstance()->getGameType() == 1) {
        return;
    }
    openToGame();
}

void MusicDetailLayer::onPlayerSelect1(engine::Ref*) {
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DECIDE);
    updatePlayerType(0);
}

void MusicDetailLayer::onPlayerSelect2(engine::Ref*) {
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DECIDE);
    updatePlayerType(1);
}

// Choosing the current player again, or a value other than 0 and 1, changes nothing and leaves the
// stored choice alone.
void MusicDetailLayer::updatePlayerType(int playerType) {
    if (playerType == playerType_ || (playerType != 0 && playerType != 1)) {
        return;
    }
    playerType_ = playerType;
    MusicSelectStatus::getInstance()->setPlayerType(playerType);
    showMarkers();
}

void MusicDetailLayer::showMarkers() {
    // The markers exist only on the play page, so that page is asked for whichever one is showing.
    engine::Node* page = getPage(1);
    for (int i = 0; i < 2; ++i) {
        if (engine::Node* marker = page->getChildByTag(TAG_PLAYER_1_MARKER + i)) {
            marker->setVisible(i == playerType_);
        }
    }
}

void MusicDetailLayer::onDifficulty1(engine::Ref*) {
    chooseDifficulty(0);
}

void MusicDetailLayer::onDifficulty2(engine::Ref*) {
    chooseDifficulty(1);
}

void MusicDetailLayer::onDifficulty3(engine::Ref*) {
    chooseDifficulty(2);
}

void MusicDetailLayer::chooseDifficulty(int difficulty) {
    if (closing_ || started_) {
        return;
    }
    // Set before the delegate is told, so a second tap can't start another game; the difficulty, 0
    // to 2, is in place by then too.
    started_ = true;
    difficulty_ = difficulty;
    // The game takes the music over from here; a preview ending now must
    // not bring the song's sample back.
    previewing_ = false;
    songSampleWasPlaying_ = false;
    if (delegate_) {
        delegate_->musicDetailLayerOnPlayGame(this);
    }
}

// Serves the close button and the Back key.
void MusicDetailLayer::onCancel(engine::Ref*) {
    if (closing_ || started_) {
        return;
    }
    util::SoundManager* sound = util::SoundManager::getInstance();
    sound->playBgm(PreinSound::BGM_FILENAME[1], true, CANCEL_BGM_FADE, 0.f);
    sound->playSE(PreinSound::SE_CANCEL);
    // Stops update from taking the change of music for a finished preview and putting the song's
    // sample over the music just started.
    previewing_ = false;
    closeAnimation();
    // Told while the layer is still shrinking, not after it has been removed.
    if (delegate_) {
        delegate_->musicDetailLayerTapClose(this);
    }
}

void MusicDetailLayer::centeredInstrument(int instrumentId, engine::Node*) {
    // Kept as reported, so -1 stays for random until resolveInstrument picks a real one.
    instrumentId_ = instrumentId;
}

// The random slot has no sample, so tapping it leaves the music as it is.
void MusicDetailLayer::selectedInstrument(int instrumentId, engine::Node*) {
    if (closing_ || started_ || instrumentId < 0) {
        return;
    }
    // Tapping the instrument that is already playing lets it run on; another one replaces it.
    if (previewing_ && instrumentId == previewId_) {
        return;
    }
    InstrumentModel* model = InstrumentManager::getInstance()->getInstrument(instrumentId);
    if (!model) {
        return;
    }
    util::SoundManager* sound = util::SoundManager::getInstance();
    // Noted only at the first preview of a run. At the second one the current music is already an
    // instrument's sample, and the comparison would forget the song.
    if (!previewing_) {
        const ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId_);
        songSampleWasPlaying_ = music && !sound->getCurrentBgm().empty() &&
                                sound->getCurrentBgm() == music->getSampleBgmInZipFileName();
    }
    // The first preview passes a fade of 0.5 for the music it replaces; going from one preview to
    // the next passes 0.
    sound->playBgm(model->getSampleSeFileName(), false, previewing_ ? 0.f : PREVIEW_FADE, 0.f);
    previewing_ = true;
    previewId_ = instrumentId;
}

void MusicDetailLayer::update(float) {
    if (!previewing_) {
        return;
    }
    util::SoundManager* sound = util::SoundManager::getInstance();
    // During a fade the sample may not be playing yet, so fading also counts as not finished;
    // otherwise the preview would be given up before it was heard.
    if (sound->isFading() || sound->isPlayingBgm()) {
        return;
    }
    // Cleared before anything is started, so one preview brings the song back once at most.
    previewing_ = false;
    previewId_ = -1;
    if (!songSampleWasPlaying_) {
        return;
    }
    songSampleWasPlaying_ = false;
    if (const ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId_)) {
        sound->playBgm(music->getSampleBgmInZipFileName(), true, SONG_SAMPLE_FADE, 0.f);
    }
}

// Turns the random choice into an id. It draws among instruments installed in their latest
// version, falls back to the first one installed in any version, and gives -1 when there is none.
// An id of 0 or more is returned unchecked.
int MusicDetailLayer::resolveInstrument(int instrumentId) {
    if (instrumentId >= 0) {
        return instrumentId;
    }
    InstrumentManager* instruments = InstrumentManager::getInstance();
    std::vector<int> latest;
    int firstInstalled = -1;
    for (const int id : instruments->getIDList()) {
        const InstrumentModel* model = instruments->getInstrument(id);
        if (!model || !model->isInstalledAnyVersion()) {
            continue;
        }
        if (firstInstalled < 0) {
            firstInstalled = id;
        }
        if (model->isInstalledLatestVersion()) {
            latest.push_back(id);
        }
    }
    if (latest.empty()) {
        return firstInstalled;
    }
    const int n = static_cast<int>(latest.size());
    // Scales the draw to the list: with 4 candidates, 0.6 gives 2.4 and so index 2. The limit in
    // the next line covers a draw that comes out as n itself.
    const int index = static_cast<int>(util::Random::getInstance()->nextDouble() * n);
    return latest[static_cast<size_t>(index < n ? index : n - 1)];
}

void MusicDetailLayer::openAnimation(const Vec2& from, bool animated) {
    // Kept even without the animation, because closeAnimation shrinks the body towards this point.
    from_ = from;
    engine::Node* body = getChildByTag(TAG_BODY);
    if (!animated) {
        return;
    }
    // Must be read before the body is moved to the start point, or the place to return to would be
    // lost.
    const Vec2 rest = body->getPosition();
    body->setPosition(from);
    body->setScale(0.f);
    body->runAction(
        engine::Spawn::create(engine::EaseBackOut::create(engine::ScaleTo::create(OPEN_TIME, 1.f)),
                              engine::MoveTo::create(OPEN_TIME, rest)));
}

// Shrinks the body to the point it was opened from, then removes the layer.
void MusicDetailLayer::closeAnimation() {
    if (closing_) {
        return;
    }
    closing_ = true;
    engine::Node* body = getChildByTag(TAG_BODY);
    // The opening may still be running, and its move and scale would work against the closing
    // ones.
    body->stopAllActions();
    body->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::ScaleTo::create(CLOSE_TIME, 0.f),
                                                       engine::MoveTo::create(CLOSE_TIME, from_)),
                                 engine::CallFunc::create(this, &MusicDetailLayer::didClose)));
}

void MusicDetailLayer::didClose() {
    // Called from an action on the body, a child of this layer. Without the extra reference, the
    // removal could destroy both while that action is still being run; autorelease lets it go
    // afterwards.
    retain();
    removeFromParent();
    autorelease();
}

// Takes every touch that gets this far; with swallowing on, the screen below can't be used while
// the detail is open.
bool MusicDetailLayer::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void MusicDetailLayer::keyBackClicked() {
    // Goes the same way as the close button, so its checks for closing and started apply here too.
    onCancel();
}

}  // namespace music_select
