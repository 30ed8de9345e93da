/*
 * Runs the music select screen: createView builds the backdrop, song scroll, menus, characters and
 * any due story, and afterwards everything arrives as callbacks. A tap on a song is kept in
 * remembered_ and opens a dialog, whose answer is applied to that song; one popup at a time sits
 * under TAG_POPUP and holds back other taps. Each game start goes through onPlayGame, which fills
 * GameStatus, loads the chart, requests the scene from switch_ and sets starting_. onPlayGameWait
 * then polls until the curtain has finished and the switch is done.
 */
#include "music_select/select/MusicSelectLayer.h"

#include <algorithm>
#include <cstdio>

#include "app/services/GameServices.h"
#include "app/transition/BaseCoverColorLayer.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/chart/GameMusicData.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameScene.h"
#include "game/play/GameStatus.h"
#include "game/play/field/GameTutorialImage.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/information/InformationManager.h"
#include "music_select/information/InformationPages.h"
#include "music_select/information/ParentsGateLayer.h"
#include "music_select/select/MusicSelectJumpCharacter.h"
#include "music_select/select/album/MusicSelectAchieveButton.h"
#include "music_select/select/album/MusicSelectAchieveLayer.h"
#include "music_select/select/chooser/MusicSelectPanelAndBG.h"
#include "music_select/select/detail/MusicSelectModeChangeButton.h"
#include "music_select/select/scroll/MusicWindowCell.h"
#include "music_select/story/EventManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "util/PreinSound.h"
#include "util/Random.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using game::GameDefine;
using preinstall::PreinSound;

// Index 0 is game type 0 and index 1 stands for every other type, as viewGameType returns it;
// GROUND_PICTURE below is indexed the same way.
const engine::Color3B MusicSelectLayer::SKY_COLOR_TOP[2] = {engine::Color3B(100, 230, 255),
                                                            engine::Color3B(30, 157, 242)};
const engine::Color3B MusicSelectLayer::SKY_COLOR_BOTTOM[2] = {engine::Color3B(255, 255, 255),
                                                               engine::Color3B(150, 250, 255)};

namespace {

constexpr float CROSS_FADE = 0.2f;
constexpr float WHITE_FADE = 1.0f;
constexpr float GREY_COVER_TIME = 0.5f;
constexpr uint8_t GREY_COVER_OPACITY = 127;
constexpr float ARROW_BOUNCE = 6.f;
constexpr float BAND_TOP_HEIGHT = 24.f;
constexpr float BAND_BOTTOM_HEIGHT = 12.f;
constexpr float SKY_HEIGHT_RATIO = 1.5f;
constexpr float GAUGE_FROM_TOP = 24.f;

const char* const GROUND_PICTURE[2] = {"akichi.png", "gakko.png"};

// The kind of story event that is the play-mode lesson.
constexpr int STORY_EVENT_KIND_LESSON = 4;

// The sky colour d points below the top of a sky of height h.
engine::Color3B skyColorAt(int type, float d, float h) {
    const engine::Color3B& a = MusicSelectLayer::SKY_COLOR_TOP[type];
    const engine::Color3B& b = MusicSelectLayer::SKY_COLOR_BOTTOM[type];
    // Beyond either end the end colour holds, and a sky without height gives the top colour.
    const float t = h > 0.f ? std::clamp(d / h, 0.f, 1.f) : 0.f;
    auto mix = [t](uint8_t x, uint8_t y) {
        // The added 0.5 rounds to the nearest value. For type 0, 24 points down a sky of 480, t is
        // 0.05 and red becomes 100 + 155 * 0.05 + 0.5 = 108.25, stored as 108.
        return static_cast<uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - x) * t + 0.5f);
    };
    return engine::Color3B(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

engine::Color4B opaque(const engine::Color3B& c, uint8_t a = 255) {
    return engine::Color4B(c.r, c.g, c.b, a);
}

// The arrows' resting frames: the left arrow rests on frame 1, the right
// one (mirrored) on frame 4.
constexpr int ARROW_REST_FRAME[2] = {1, 4};

}  // namespace

MusicSelectLayer* MusicSelectLayer::create() {
    auto* l = new MusicSelectLayer();
    return engine::finishCreate(l, l->init());
}

// Only sizes and places the layer. No child is made and no observer registered until createView is
// called.
bool MusicSelectLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    engine::Director* director = engine::Director::getInstance();
    setContentSize(director->getVisibleSize());
    setPosition(director->getVisibleOrigin());
    return true;
}

// Repeats onExit's removal for a layer that is destroyed without having left a scene. Both
// singletons would otherwise keep a pointer to a dead object.
MusicSelectLayer::~MusicSelectLayer() {
    MusicSelectStatus::getInstance()->deleteObserver(this);
    CharacterManager::getInstance()->deleteObserver(this);
}

void MusicSelectLayer::onExit() {
    // The notice is static in ShopMusic and its callback captures this, so it must not outlive the
    // layer's time on screen.
    ShopMusic::setDisconnectionNotice(nullptr);
    // The browser observer is registered only while webViewOpen_ is true, so the flag and the
    // registration have to be dropped together.
    if (webViewOpen_) {
        webViewOpen_ = false;
        util::BrowserLauncher::getInstance()->deleteObserver(this);
    }
    MusicSelectStatus::getInstance()->deleteObserver(this);
    CharacterManager::getInstance()->deleteObserver(this);
    unschedule("music_select_wait");
    Layer::onExit();
}

// Everything but type 0, including no choice made yet, counts as 1. The result is therefore a
// valid index for the two-entry colour and picture tables.
int MusicSelectLayer::viewGameType() const {
    return MusicSelectStatus::getInstance()->getGameType() == 0 ? 0 : 1;
}

// Null when the scroll could not be made, which is why callers test the result.
MusicSelectScrollLayerImpl* MusicSelectLayer::getScroll() const {
    return dynamic_cast<MusicSelectScrollLayerImpl*>(getChildByTag(TAG_SCROLL));
}

// The sky is half again as tall as the layer and hangs from its top edge. On a layer 320 high it
// is 480 high and placed at y = -160, so the lowest 160 points are out of view and the screen's
// bottom edge shows a colour two thirds of the way down the gradient.
engine::Node* MusicSelectLayer::createSky(int type) {
    const engine::Size size = getContentSize();
    const float h = SKY_HEIGHT_RATIO * size.height;
    auto* sky =
        engine::LayerGradient::create(opaque(SKY_COLOR_TOP[type]), opaque(SKY_COLOR_BOTTOM[type]));
    if (sky) {
        sky->setContentSize(engine::Size(size.width, h));
        sky->setPosition(engine::Vec2(0.f, size.height - h));
        sky->setCascadeOpacityEnabled(true);
    }
    return sky;
}

// Runs through the same colours as the first 24 points of the sky, so the opaque band merges with
// the sky behind it and no edge shows. A change to the sky's height or colours must go through
// skyColorAt to keep the two alike.
engine::Node* MusicSelectLayer::createBandTop(int type) {
    const engine::Size size = getContentSize();
    const float h = SKY_HEIGHT_RATIO * size.height;
    auto* band = engine::LayerGradient::create(opaque(SKY_COLOR_TOP[type]),
                                               opaque(skyColorAt(type, BAND_TOP_HEIGHT, h)));
    if (band) {
        band->setContentSize(engine::Size(size.width, BAND_TOP_HEIGHT));
        band->setPosition(engine::Vec2(0.f, size.height - BAND_TOP_HEIGHT));
    }
    return band;
}

// Continues the top band from 24 to 36 points below the top edge, again in the sky's own colours,
// while its alpha falls from 255 to 0. What is drawn beneath it fades out towards the top band
// instead of being cut off.
engine::Node* MusicSelectLayer::createBandBottom(int type) {
    const engine::Size size = getContentSize();
    const float h = SKY_HEIGHT_RATIO * size.height;
    const float bottom = BAND_TOP_HEIGHT + BAND_BOTTOM_HEIGHT;
    auto* band = engine::LayerGradient::create(opaque(skyColorAt(type, BAND_TOP_HEIGHT, h)),
                                               opaque(skyColorAt(type, bottom, h), 0));
    if (band) {
        band->setContentSize(engine::Size(size.width, BAND_BOTTOM_HEIGHT));
        band->setPosition(engine::Vec2(0.f, size.height - bottom));
    }
    return band;
}

// Builds the screen once; viewCreated_ turns further calls into nothing. Children use one constant
// as both z-order and tag, so a TAG value also decides what is drawn in front of what.
void MusicSelectLayer::createView() {
    if (viewCreated_) {
        return;
    }
    viewCreated_ = true;
    MusicSelectStatus* status = MusicSelectStatus::getInstance();
    status->addObserver(this, static_cast<MusicSelectStatus::Callback>(
                                  &MusicSelectLayer::onChangeMusicSelectStatus));
    CharacterManager::getInstance()->addObserver(
        this, static_cast<CharacterManager::Callback>(&MusicSelectLayer::onCharacterChanged));
    // A song download that fails for want of a connection says so here.
    ShopMusic::setDisconnectionNotice([this](ShopMusic*) { openDisconnect(); });

    const engine::Size size = getContentSize();
    const int c = viewGameType();

    if (engine::Sprite* ground = util::UI_Macro::createSprite(GROUND_PICTURE[c])) {
        ground->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        ground->setPosition(engine::Vec2(size.width / 2.f, 0.f));
        addChild(ground, TAG_GROUND, TAG_GROUND);
    }
    if (engine::Node* sky = createSky(c)) {
        addChild(sky, TAG_SKY, TAG_SKY);
    }
    if (engine::Node* band = createBandTop(c)) {
        addChild(band, TAG_BAND_TOP, TAG_BAND_TOP);
    }
    if (engine::Node* band = createBandBottom(c)) {
        addChild(band, TAG_BAND_BOTTOM, TAG_BAND_BOTTOM);
    }
    const engine::Size scrollSize(size.width, size.height - SCROLL_TOP_MARGIN - SCROLL_BOTTOM);
    if (auto* scroll = MusicSelectScrollLayerImpl::create(scrollSize, this)) {
        // Lets the bottom-centre anchor set next count for the position, so the scroll stands
        // centred on SCROLL_BOTTOM.
        scroll->ignoreAnchorPointForPosition(false);
        scroll->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        scroll->setPosition(engine::Vec2(size.width / 2.f, SCROLL_BOTTOM));
        addChild(scroll, TAG_SCROLL, TAG_SCROLL);
    }
    createArrows();
    createAppLinkButton();
    createMenu();

    // Stories that became due are told before anything else, all in one
    // layer that leaves when the last one closes (the result screen keeps
    // its layer as a backdrop; here the songs are underneath).
    engine::Node* eventLayer = nullptr;
    // A non-null eventLayer holds back the mode button, the music, the tutorial check and the
    // forced page below. eventLayerDidCloseEventLayer brings in the first two when the story ends.
    if (const auto& story = GameServices::current().story; story && story->canDoNextStory()) {
        eventLayer = story->createEventLayer(false, nullptr);
        if (auto* events = dynamic_cast<EventLayer*>(eventLayer)) {
            events->setKeepOnEnd(false);
            events->setDelegate(this);
        }
    }

    createAchieveButton();

    // The unlocked characters are listed once, here. Slot -1 and a null node are placeholders
    // until updateCharacter assigns places and makes the nodes.
    for (const S_CHARACTER& ch : CharacterManager::getInstance()->getEntries()) {
        if (ch.unlocked) {
            characters_.push_back({ch.id, -1, nullptr});
        }
    }
    // The order must not change later: updateCharacter uses the index in this list for each node's
    // tag and for the beat it hops on.
    std::sort(characters_.begin(), characters_.end(),
              [](const S_SHOWN_CHARACTER& a, const S_SHOWN_CHARACTER& b) { return a.id < b.id; });
    updateCharacter();

    if (!eventLayer) {
        addModeChangeButton();
    }

    // The screen appears out of white within one second. The cover is then hidden, not removed.
    if (auto* white = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255))) {
        white->setContentSize(size);
        addChild(white, TAG_WHITE_COVER, TAG_WHITE_COVER);
        white->runAction(
            engine::Sequence::create(engine::FadeOut::create(WHITE_FADE), engine::Hide::create()));
    }

    // With no game type chosen yet, the mode window asks for one. The tutorial check is skipped
    // for this case further down, because a change of type reaches changeGameType, which does the
    // check itself.
    const bool firstVisit = status->getGameType() == MusicSelectStatus::GAME_TYPE_NONE;
    if (firstVisit) {
        if (auto* window = MusicSelectModeChangeWindow::create()) {
            window->setDelegate(this);
            addChild(window, TAG_POPUP, TAG_POPUP);
            window->openAnimation();
        }
    }
    if (eventLayer) {
        // The layer draws around its origin.
        eventLayer->setPosition(engine::Vec2(size.width / 2.f, size.height / 2.f));
        addChild(eventLayer, DEPTH_EVENT_LAYER);
        // onCharacterNotification ignores a change of the selected character unless this is set.
        eventShown_ = true;
        showMusics();
    } else {
        showMusics();
        callBGM();
    }
    if (!firstVisit && !eventLayer) {
        checkPlayTutorial();
    }
    if (!eventLayer) {
        scheduleForcedPage();
    }
    setKeypadEnabled(true);
}

void MusicSelectLayer::eventLayerDidCloseEventLayer(EventLayer*) {
    callBGM();
    // The mode button waited for the story to end.
    if (!getChildByTag(TAG_MODE_CHANGE_BUTTON)) {
        addModeChangeButton();
    }
    // The tag belongs to the menu around the button, so the button itself has to be looked for
    // among the menu's children.
    if (engine::Node* menu = getChildByTag(TAG_ACHIEVE_BUTTON)) {
        for (engine::Node* child : menu->getChildren()) {
            if (auto* button = dynamic_cast<MusicSelectAchieveButton*>(child)) {
                button->updateFromStory();
            }
        }
    }
}

void MusicSelectLayer::createAppLinkButton() {
    auto* button = AppLinkButtonLayer::create();
    if (!button) {
        return;  // no recommended app this time
    }
    button->setDelegate(this);
    // On the ground at the left, across from the mode button.
    button->setPosition(engine::Vec2(52.f, 52.f));
    addChild(button, TAG_APP_LINK_BUTTON, TAG_APP_LINK_BUTTON);
}

void MusicSelectLayer::onAppLinkButton(AppLinkButtonLayer* layer) {
    if (!starting_) {
        InformationPages::openAppLink(this, layer);
    }
}

void MusicSelectLayer::onTapInformation() {
    if (starting_) {
        return;
    }
    // The page may report its address later. The captured reference keeps the layer alive for as
    // long as the callback exists, which the plain this would not.
    engine::RefPtr<MusicSelectLayer> self(this);
    InformationPages::openNoticePage(
        this, [this, self](const std::string& url) { openWebBrowser(url, false); });
}

void MusicSelectLayer::scheduleForcedPage() {
    InformationManager* info = InformationManager::getInstance();
    if (!info->isForceBrowser()) {
        return;
    }
    // A delay of zero or less opens the page at once. After a delay, openForcedPage looks at
    // starting_ when the time is up, since a game may have begun in the meantime.
    const float delay = info->getStartFrom();
    if (delay > 0.f) {
        scheduleOnce([this](float) { openForcedPage(); }, "music_select_forced_page", delay);
    } else {
        openForcedPage();
    }
}

void MusicSelectLayer::openForcedPage() {
    if (starting_) {
        return;  // the request stays for the next visit
    }
    engine::RefPtr<MusicSelectLayer> self(this);
    InformationPages::openForcedPage(
        this, [this, self](const std::string& url) { openWebBrowser(url, false); });
}

void MusicSelectLayer::createMenu() {
    MenuLayer* menu = MenuLayer::create();
    if (!menu) {
        return;
    }
    menu->setDelegate(this);
    menu->addMenuButton(MenuLayer::BUTTON_MEMORY);
    menu->addMenuButton(MenuLayer::BUTTON_PANEL);
    // This condition and the one for the settings button are read when the menu is built: no news
    // address means no news button, and the timing setting is offered only when its instrument and
    // songs are there.
    if (!InformationManager::getInstance()->getUrl().empty()) {
        menu->addMenuButton(MenuLayer::BUTTON_NEWS);
        menu->setShowInfoNumber(true);
    }
    menu->addMenuButton(MenuLayer::BUTTON_HOWTO_PLAY);
    if (canPlayTimingSetting()) {
        menu->addMenuButton(MenuLayer::BUTTON_SETTING);
    }
    menu->addMenuButton(MenuLayer::BUTTON_WEB);
    addChild(menu, TAG_MENU, TAG_MENU);
    menu->showButton();
}

void MusicSelectLayer::createAchieveButton() {
    // Shown only while a story is still to come, and never twice.
    if (getChildByTag(TAG_ACHIEVE_BUTTON) || !EventManager::getInstance()->hasNextStory()) {
        return;
    }
    auto* button = MusicSelectAchieveButton::create([this](engine::Ref*) { onTapAchieveButton(); });
    // Without a button no menu is created either, and the one test below covers both failures.
    auto* menu = button ? engine::Menu::create(button) : nullptr;
    if (!menu) {
        return;
    }
    menu->setPosition(engine::Vec2());
    // Below the genre gauge, over the top of the scroll.
    button->setPosition(engine::Vec2(getContentSize().width / 2.f,
                                     getContentSize().height - ACHIEVE_BUTTON_FROM_TOP));
    addChild(menu, TAG_ACHIEVE_BUTTON, TAG_ACHIEVE_BUTTON);
}

void MusicSelectLayer::onTapAchieveButton(engine::Ref*) {
    if (!starting_ && !getChildByTag(TAG_POPUP)) {
        openPopupLayer(MusicSelectAchieveLayer::create());
    }
}

// An open popup wins here and the new one is refused, whereas openPopup replaces the open one.
void MusicSelectLayer::openPopupLayer(MusicSelectPopupLayer* popup) {
    if (!popup || getChildByTag(TAG_POPUP)) {
        return;
    }
    addChild(popup, TAG_POPUP, TAG_POPUP);
    popup->openAnimation();
}

void MusicSelectLayer::memoryLayerDidFinishEvent(MusicSelectMemoryLayer*) {
    callBGM();
}

MenuLayer* MusicSelectLayer::getMenu() const {
    return dynamic_cast<MenuLayer*>(getChildByTag(TAG_MENU));
}

// Tap mode and play mode each have their own setting song, and both must be in the catalogue
// whatever the current mode. That a song is listed does not mean its chart loads; onPlayGame
// checks that when the setting starts.
bool MusicSelectLayer::canPlayTimingSetting() {
    InstrumentModel* instrument =
        InstrumentManager::getInstance()->getInstrument(SETTING_INSTRUMENT_ID);
    ShopMusicsManager* shop = ShopMusicsManager::getInstance();
    return instrument && instrument->isInstalledAnyVersion() &&
           shop->getMusic(SETTING_TAP_MUSIC_ID) && shop->getMusic(SETTING_PLAY_MUSIC_ID);
}

void MusicSelectLayer::openWebBrowser(const std::string& url, bool flag) {
    util::BrowserLauncher* browser = util::BrowserLauncher::getInstance();
    // The observer and the cover are added for the first page only. A second address while the
    // view is open just loads in it, so closeWebBrowser has one observer and one cover to take
    // away.
    if (!webViewOpen_) {
        webViewOpen_ = true;
        browser->addObserver(this, static_cast<util::BrowserLauncher::Callback>(
                                       &MusicSelectLayer::onBrowserNotification));
        if (auto* cover = BaseCoverColorLayer::create()) {
            cover->setName("WebViewCover");
            cover->setContentSize(getContentSize());
            // A tap only asks the browser to close. The cover itself goes when NOTIFICATION_CLOSED
            // leads to closeWebBrowser.
            cover->setOnTap([this] { util::BrowserLauncher::getInstance()->closeWebView(); });
            addChild(cover, TAG_WEB_COVER, TAG_WEB_COVER);
            cover->runAction(engine::FadeTo::create(GREY_COVER_TIME, GREY_COVER_OPACITY));
        }
    }
    browser->openWebView(url, flag);
}

int MusicSelectLayer::onBrowserNotification(util::BrowserLauncher* browser,
                                            util::BrowserLauncher::NOTIFICATION_TYPE type) {
    if (type == util::BrowserLauncher::NOTIFICATION_CLOSED) {
        closeWebBrowser();
    }
    return 0;
}

void MusicSelectLayer::closeWebBrowser() {
    if (!webViewOpen_) {
        return;
    }
    webViewOpen_ = false;
    util::BrowserLauncher::getInstance()->deleteObserver(this);
    if (engine::Node* cover = getChildByTag(TAG_WEB_COVER)) {
        // The old cover takes half a second to fade. Without its tag, a view opened and closed
        // again within that time finds its own cover and not this one.
        cover->setTag(-1);
        cover->runAction(engine::Sequence::create(engine::FadeTo::create(GREY_COVER_TIME, 0),
                                                  engine::RemoveSelf::create()));
    }
}

void MusicSelectLayer::addModeChangeButton() {
    if (auto* button = MusicSelectModeChangeButton::create()) {
        button->setPosition(engine::Vec2(getContentSize().width - 52.f, 52.f));
        addChild(button, TAG_MODE_CHANGE_BUTTON, TAG_MODE_CHANGE_BUTTON);
    }
}

void MusicSelectLayer::showMusics() {
    if (MusicSelectScrollLayerImpl* scroll = getScroll()) {
        scroll->restoreData();
    }
}

void MusicSelectLayer::createArrows() {
    const engine::Size size = getContentSize();
    auto* left = util::UI_Macro::createButton("arrow_1.png", TAG_ARROW_LEFT, this,
                                              &MusicSelectLayer::onArrowLeft);
    auto* right = util::UI_Macro::createButton("arrow_4.png", TAG_ARROW_RIGHT, this,
                                               &MusicSelectLayer::onArrowRight);
    auto* menu = engine::Menu::create();
    if (!menu) {
        return;
    }
    menu->setPosition(engine::Vec2());
    addChild(menu, TAG_ARROW_MENU, TAG_ARROW_MENU);
    // The vertical middle of the scroll area, not of the screen.
    const float y = SCROLL_BOTTOM + (size.height - SCROLL_TOP_MARGIN - SCROLL_BOTTOM) / 2.f;
    // The moves add up to zero, so the endless repeat does not let the arrow drift. With d = 6 the
    // offsets are -2.4, 3.6, -2.4, 3.6, -2.4 and 0, in 1 second, followed by a pause of 0.3. The
    // left arrow passes -6 and moves as the mirror image.
    auto bounce = [](float d) {
        using engine::MoveBy;
        return engine::RepeatForever::create(engine::Sequence::create(
            MoveBy::create(0.1f, engine::Vec2(-0.4f * d, 0.f)),
            MoveBy::create(0.2f, engine::Vec2(d, 0.f)), MoveBy::create(0.2f, engine::Vec2(-d, 0.f)),
            MoveBy::create(0.2f, engine::Vec2(d, 0.f)), MoveBy::create(0.2f, engine::Vec2(-d, 0.f)),
            MoveBy::create(0.1f, engine::Vec2(0.4f * d, 0.f)), engine::DelayTime::create(0.3f)));
    };
    if (left) {
        left->setPosition(engine::Vec2(left->getContentSize().width / 2.f, y));
        menu->addChild(left, TAG_ARROW_LEFT, TAG_ARROW_LEFT);
        left->runAction(bounce(-ARROW_BOUNCE));
    }
    if (right) {
        right->setScaleX(-1.f);
        right->setPosition(engine::Vec2(size.width - right->getContentSize().width / 2.f, y));
        menu->addChild(right, TAG_ARROW_RIGHT, TAG_ARROW_RIGHT);
        right->runAction(bounce(ARROW_BOUNCE));
    }
    schedule([this](float dt) { onRotateActionArrow(dt); }, "music_select_arrows",
             ARROW_ANIMATION_INTERVAL);
}

void MusicSelectLayer::onArrowLeft(engine::Ref*) {
    MusicSelectScrollLayerImpl* scroll = getScroll();
    // A tap during a turn or under a popup is dropped, not queued.
    if (scroll && !scroll->isRotating() && !getChildByTag(TAG_POPUP)) {
        scroll->setRotateType(0);
    }
}

void MusicSelectLayer::onArrowRight(engine::Ref*) {
    MusicSelectScrollLayerImpl* scroll = getScroll();
    if (scroll && !scroll->isRotating() && !getChildByTag(TAG_POPUP)) {
        scroll->setRotateType(1);
    }
}

// Called by the timer and also by updateCenterGange. Each call flips arrowPhase_, so the two
// arrows swap their frame order at every call, whoever made it.
void MusicSelectLayer::onRotateActionArrow(float) {
    engine::Node* menu = getChildByTag(TAG_ARROW_MENU);
    if (!menu) {
        return;
    }
    arrowPhase_ = !arrowPhase_;
    for (int side = 0; side < 2; ++side) {
        auto* arrow = dynamic_cast<engine::MenuItemSprite*>(
            menu->getChildByTag(side == 0 ? TAG_ARROW_LEFT : TAG_ARROW_RIGHT));
        auto* picture = arrow ? dynamic_cast<engine::Sprite*>(arrow->getNormalImage()) : nullptr;
        if (!picture) {
            continue;
        }
        // Frames 4 to 1 on one arrow and 1 to 4 on the other, swapping
        // direction each time.
        const bool down = (side == 0) == arrowPhase_;
        std::vector<engine::SpriteFrame*> frames;
        for (int i = 0; i < 4; ++i) {
            char name[32];
            // Counting down, i = 0 to 3 gives frames 4, 3, 2, 1; otherwise 1, 2, 3, 4. A frame
            // that is missing is skipped, and an arrow with none at all keeps its picture.
            std::snprintf(name, sizeof name, "arrow_%d.png", down ? 4 - i : i + 1);
            if (engine::SpriteFrame* f = util::UI_Macro::getSpriteFrame(name)) {
                frames.push_back(f);
            }
        }
        char rest[32];
        std::snprintf(rest, sizeof rest, "arrow_%d.png", ARROW_REST_FRAME[side]);
        // Held by reference because the callback that shows it runs only after the animation has
        // ended.
        engine::RefPtr<engine::SpriteFrame> restFrame(util::UI_Macro::getSpriteFrame(rest));
        if (frames.empty()) {
            continue;
        }
        // The last run may still be going when a genre change calls this between two timer ticks.
        // Two sequences at once would both set the picture's frame.
        picture->stopActionByTag(1);
        auto* animate =
            engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, 0.1f));
        auto* seq =
            engine::Sequence::create(animate, engine::CallFunc::create([picture, restFrame] {
                                         if (restFrame) {
                                             picture->setDisplayFrame(restFrame.get());
                                         }
                                     }));
        seq->setTag(1);
        picture->runAction(seq);
    }
}

// The first call with a usable picture creates the gauge, and later calls cross-fade it to the new
// genre's picture. Each call also plays the scroll sound and sets the arrows moving.
void MusicSelectLayer::updateCenterGange(MusicSelectScrollLayerImpl*, int genreId, float, int) {
    centerGenre_ = genreId;
    char name[32];
    std::snprintf(name, sizeof name, "genre_%d.png", genreId);
    if (auto* gauge = dynamic_cast<engine::Sprite*>(getChildByTag(TAG_GENRE_GAUGE))) {
        util::UI_Macro::updateSprite(gauge, name, true, CROSS_FADE);
    } else if (engine::Sprite* created = util::UI_Macro::createSprite(name)) {
        const engine::Size size = getContentSize();
        created->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        created->setPosition(engine::Vec2(size.width / 2.f, size.height - GAUGE_FROM_TOP));
        addChild(created, TAG_GENRE_GAUGE, TAG_GENRE_GAUGE);
    }
    util::SoundManager::getInstance()->playSE(PreinSound::SE_SCROLL_CENTER);
    onRotateActionArrow();
}

// --- music

std::string MusicSelectLayer::bgmFileName(int gameType, int character) {
    char name[32];
    // Type 1 with character 4 gives BGM3_4.mp3. Every other type, also none chosen, uses the BGM2
    // series.
    std::snprintf(name, sizeof name, "BGM%d_%d.mp3", gameType == 1 ? 3 : 2, character);
    return name;
}

// Falls back from the selected character's tune to that of character 0. When neither file exists,
// whatever is playing goes on.
void MusicSelectLayer::callBGM() {
    const int type = MusicSelectStatus::getInstance()->getGameType();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string name = bgmFileName(type, CharacterManager::getInstance()->getSelectedID());
    if (!files->isFileExist(name)) {
        name = bgmFileName(type, 0);
        if (!files->isFileExist(name)) {
            return;
        }
    }
    util::SoundManager* sound = util::SoundManager::getInstance();
    // The tune is not restarted when it is already the current one, so callers may call this after
    // every event without checking.
    if (sound->getCurrentBgm() != name) {
        sound->playBgm(name, true, 0.f, 0.f);
    }
}

// --- game type

int MusicSelectLayer::onChangeMusicSelectStatus(MusicSelectStatus*,
                                                MusicSelectStatus::NOTIFICATION_TYPE type) {
    if (type == MusicSelectStatus::NOTIFICATION_CHANGE_GAME_TYPE) {
        changeGameType();
    }
    return 0;
}

void MusicSelectLayer::changeGameType() {
    const int c = viewGameType();
    if (auto* ground = dynamic_cast<engine::Sprite*>(getChildByTag(TAG_GROUND))) {
        util::UI_Macro::updateSprite(ground, GROUND_PICTURE[c], true, CROSS_FADE);
    }
    // The new sky and bands fade in over the old ones, which fade away.
    const struct {
        int tag;
        engine::Node* (MusicSelectLayer::*make)(int);
    } parts[] = {{TAG_SKY, &MusicSelectLayer::createSky},
                 {TAG_BAND_TOP, &MusicSelectLayer::createBandTop},
                 {TAG_BAND_BOTTOM, &MusicSelectLayer::createBandBottom}};
    for (const auto& part : parts) {
        engine::Node* old = getChildByTag(part.tag);
        engine::Node* fresh = (this->*part.make)(c);
        // A part that cannot be made leaves the old one in place under its tag.
        if (!fresh) {
            continue;
        }
        if (old) {
            // Gives the tag up at once, so that another change of type during the fade finds the
            // new part and not the one that is leaving.
            old->setTag(-1);
            old->runAction(engine::Sequence::create(engine::FadeOut::create(CROSS_FADE),
                                                    engine::DelayTime::create(0.1f),
                                                    engine::RemoveSelf::create()));
        }
        // Starts invisible for the fade-in. It has the same z-order as the old part but is added
        // later, and so lies over it.
        fresh->setOpacity(0);
        addChild(fresh, part.tag, part.tag);
        fresh->runAction(engine::FadeIn::create(CROSS_FADE));
    }
    callBGM();
    updateCharacter();
    // Comes last because it may start a game. That stops the music, which callBGM would start
    // again if it ran afterwards.
    checkPlayTutorial();
}

// --- characters

int MusicSelectLayer::characterSlot(int characterId) {
    // Indexed by character id, giving the usual slot: ids 1 to 8 take the slots 0 to 7, each once.
    // Id 0 and ids outside the table get -1 and are not shown.
    static constexpr int SLOT[9] = {-1, 0, 6, 1, 3, 5, 4, 2, 7};
    return characterId >= 0 && characterId < 9 ? SLOT[characterId] : -1;
}

// Puts the current character into slot 1, the nearest place right of the centre, which is
// character 3's by default. With 1, 3 and 5 shown and 5 current, the slots 0, 1, 5 become 0, 5, 1
// after the swap and 0, 2, 1 after the renumbering. Slots are worked out afresh on each call, so
// earlier swaps do not add up.
void MusicSelectLayer::assignSlots(std::vector<S_SHOWN_CHARACTER>& shown, int current) {
    for (S_SHOWN_CHARACTER& s : shown) {
        s.slot = characterSlot(s.id);
    }
    // Ids 0 and 1 count as 3, which leaves the default order: character 1 already has slot 0, the
    // nearest place on the left.
    const int c = current < 2 ? 3 : current;
    auto find = [&shown](int id) -> S_SHOWN_CHARACTER* {
        for (S_SHOWN_CHARACTER& s : shown) {
            if (s.id == id) {
                return &s;
            }
        }
        return nullptr;
    };
    S_SHOWN_CHARACTER* three = find(3);
    S_SHOWN_CHARACTER* cur = find(c);
    if (three && cur && three != cur) {
        std::swap(three->slot, cur->slot);
    } else if (cur && !three) {
        // Without character 3 nobody holds slot 1, so it can be taken without a swap.
        cur->slot = 1;
    }
    // Renumber without gaps, keeping the order (characters without a slot
    // stay off the ground).
    std::vector<S_SHOWN_CHARACTER*> order;
    for (S_SHOWN_CHARACTER& s : shown) {
        if (s.slot >= 0) {
            order.push_back(&s);
        }
    }
    std::stable_sort(
        order.begin(), order.end(),
        [](const S_SHOWN_CHARACTER* a, const S_SHOWN_CHARACTER* b) { return a->slot < b->slot; });
    // Closes the gaps left by characters that are not unlocked, so the row fills from the centre
    // outwards.
    for (size_t i = 0; i < order.size(); ++i) {
        order[i]->slot = static_cast<int>(i);
    }
}

// Even slots stand left of the centre and odd ones right, two to a row. Slot 0 lies 0.625 sizes to
// the left at y 41 with depth 112; slot 3 lies 1.625 sizes to the right at y 46 with depth 109.
// Places further out are thus a little higher and drawn behind. slot must not be negative.
MusicSelectLayer::S_SLOT_PLACE MusicSelectLayer::slotPlace(int slot, float width) {
    S_SLOT_PLACE p;
    p.right = slot % 2 == 1;
    const int row = slot / 2;
    const float dx = (static_cast<float>(row) + 0.625f) * CHARACTER_SIZE;
    p.x = width / 2.f + (p.right ? dx : -dx);
    p.y = 41.f + 5.f * static_cast<float>(row);
    p.depth = 112 - slot;
    return p;
}

// Can be called as often as needed: a node is made the first time and only moved after that. One
// that could not be made is tried again at the next call.
void MusicSelectLayer::updateCharacter() {
    assignSlots(characters_, CharacterManager::getInstance()->getSelectedID());
    const float width = getContentSize().width;
    for (size_t i = 0; i < characters_.size(); ++i) {
        S_SHOWN_CHARACTER& s = characters_[i];
        if (!s.node) {
            s.node = MusicSelectJumpCharacter::create(s.id, CHARACTER_SIZE, static_cast<int>(i));
            if (!s.node) {
                continue;
            }
            addChild(s.node, 0, TAG_JUMP_CHARACTER + static_cast<int>(i));
        }
        // A character without a slot is hidden, not removed, and slotPlace is never asked about
        // -1.
        if (s.slot < 0) {
            s.node->setVisible(false);
            continue;
        }
        const S_SLOT_PLACE p = slotPlace(s.slot, width);
        s.node->setVisible(true);
        s.node->setPosition(engine::Vec2(p.x, p.y));
        s.node->setRightSide(p.right);
        reorderChild(s.node, p.depth);
    }
}

int MusicSelectLayer::onCharacterNotification(CharacterManager*, int type) {
    if (type == CharacterManager::NOTIFICATION_CHANGE_SELECT && eventShown_) {
        callBGM();
        updateCharacter();
    }
    return 0;
}

// --- tutorial

void MusicSelectLayer::checkPlayTutorial() {
    // Any type but 0 and 1 leaves due false, so no lesson starts before a mode has been chosen.
    const int type = MusicSelectStatus::getInstance()->getGameType();
    bool due = false;
    if (type == 0) {
        due = !game::GameTutorialImage::isEndOpenTutolial(game::GameTutorialImage::SHOW_TYPE_TAP);
    } else if (type == 1) {
        // The story's own lesson step also sends the child to the lesson.
        const EventManager* events = EventManager::getInstance();
        const EventManager::S_STORY_DATA* next = events->getNextStory();
        const EventManager::S_EVENT_DATA* event =
            next ? events->getEventData(next->eventId) : nullptr;
        due = (event && event->eventType == STORY_EVENT_KIND_LESSON) ||
              !game::GameTutorialImage::isEndOpenTutolial(game::GameTutorialImage::SHOW_TYPE_PLAY);
    }
    if (due) {
        startTutorial(type);
    }
}

void MusicSelectLayer::startTutorial(int gameType) {
    if (onPlayGame(TUTORIAL_MUSIC_ID, gameType, 0, TUTORIAL_MUSIC_DIFFICULTY,
                   TUTORIAL_INSTRUMENT_ID, false, true)) {
        // Has to follow onPlayGame, which resets this flag to false while it fills in the status.
        game::GameStatus::getInstance()->tutorialFromSelect = true;
        onPlayGameAnimationEnd();
    }
}

// --- songs

engine::Vec2 MusicSelectLayer::cellCentre(MusicWindowCell* cell) const {
    // A cell that is in no parent has no place on the screen, so the middle of the layer serves
    // instead. Otherwise the point goes through world coordinates, as the cell lies inside the
    // scroll and not directly in this layer.
    if (!cell || !cell->getParent()) {
        return engine::Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f);
    }
    const engine::Size s = cell->getContentSize();
    return convertToNodeSpace(
        cell->convertToWorldSpace(engine::Vec2(s.width / 2.f, s.height / 2.f)));
}

// Replaces an open popup at once, without its closing animation. A null popup changes nothing, and
// the open one stays.
void MusicSelectLayer::openPopup(engine::Node* popup, const engine::Vec2&) {
    if (popup) {
        removeChildByTag(TAG_POPUP);
        addChild(popup, TAG_POPUP, TAG_POPUP);
    }
}

// Takes one of three ways: a song that is not installed leads to the download question, one with
// newer data to the re-download question, and an up-to-date one straight to its detail.
void MusicSelectLayer::musicSelectScrollSelectedMusicIndex(MusicSelectScrollLayerImpl* scroll,
                                                           MusicWindowCell* cell, int row,
                                                           int column, int musicId, int stamp) {
    ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId);
    // Besides an unknown song, a song still being installed, a game about to start and an open
    // popup all make the tap count for nothing.
    if (!music || music->isInstallingMusicData() || starting_ || getChildByTag(TAG_POPUP)) {
        return;
    }
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DECIDE);
    const engine::Vec2 at = cellCentre(cell);
    // The dialogs hand back only themselves, so the handlers of their answers read the song and
    // its place in the scroll from here. It must be stored before a dialog opens.
    remembered_ = S_REMEMBERED{row, column, stamp, musicId, at};
    if (!music->isInstalledAnyVersionMusicData()) {
        // Checked before the question is asked, so the child is not offered a download that would
        // be turned down.
        if (ShopMusicsManager::getInstance()->countDownloadingMusicData() >= MAX_DOWNLOADS) {
            openNotice(InformationTooManyDownload::create(), at);
            return;
        }
        if (auto* confirm = ConfirmDownloadView::create(musicId)) {
            confirm->setDelegate(this);
            openPopup(confirm, at);
            confirm->openAnimation(at);
        }
        return;
    }
    // Data of an older version is installed and playable, so answering no still opens the detail,
    // by way of onReDownloadNo.
    if (music->hasNewerVersionMusicData()) {
        if (auto* confirm = ConfirmReDownload::create()) {
            confirm->setDelegate(this);
            openPopup(confirm, at);
            confirm->openAnimation(at);
        }
        return;
    }
    if (scroll) {
        scroll->selectMusicIndex(row, column);
    }
    openDetail(musicId, stamp, at);
}

void MusicSelectLayer::openDetail(int musicId, int stamp, const engine::Vec2& from) {
    if (auto* detail = MusicDetailLayer::create(musicId, stamp)) {
        detail->setDelegate(this);
        openPopup(detail, from);
        detail->openAnimation(from, true);
    }
}

void MusicSelectLayer::openNotice(CloudDialog* notice, const engine::Vec2& at) {
    // Null is accepted, so callers can pass the result of create() directly.
    if (notice) {
        notice->setDelegate(this);
        openPopup(notice, at);
        notice->openAnimation(at);
    }
}

void MusicSelectLayer::musicSelectScrollDeleteRequestMusicIndex(MusicSelectScrollLayerImpl*, int,
                                                                int musicId,
                                                                MusicWindowCell* cell) {
    selectedDeleteMyMusic(musicId, cell);
}

void MusicSelectLayer::selectedDeleteMyMusic(int musicId, MusicWindowCell* cell) {
    ShopMusicsManager* shop = ShopMusicsManager::getInstance();
    ShopMusic* music = shop->getMusic(musicId);
    // Songs that came preinstalled and songs outside the my-music list cannot be deleted, nor can
    // one that is being installed.
    if (!music || music->isInstallingMusicData() || music->data.preinstall ||
        !shop->isMyMusic(musicId) || starting_ || getChildByTag(TAG_POPUP)) {
        return;
    }
    auto* confirm = ConfirmDelete::create(musicId);
    if (!confirm) {
        return;
    }
    const engine::Vec2 at = cellCentre(cell);
    // The row and column are -1 because the answers to this question use only the song id.
    remembered_ = S_REMEMBERED{-1, -1, 0, musicId, at};
    confirm->setDelegate(this);
    openPopup(confirm, at);
    // Starts at the cell's place and scale, so the dialog seems to grow out of the cell. The cell
    // is hidden next and shown again by either answer.
    confirm->openAnimation(at, cell ? cell->getScale() : 1.f);
    deleteCell_ = cell;
    showCell(false);
}

void MusicSelectLayer::showCell(bool visible) {
    if (deleteCell_) {
        deleteCell_->setVisible(visible);
    }
}

void MusicSelectLayer::downloadMusic(int musicId, bool) {
    ShopMusicsManager* shop = ShopMusicsManager::getInstance();
    ShopMusic* music = shop->getMusic(musicId);
    if (!music) {
        return;
    }
    // The song joins the my-music list, in the database and in memory, before its download begins.
    // One already listed is not entered a second time.
    if (!shop->isMyMusic(musicId)) {
        MusicDB::getInstance()->addMyMusic(musicId);
        shop->pushFrontMyMusic(musicId);
    }
    music->downloadMusicData(true);
}

// One delegate serves all the questions, so the dialog's class tells which one was answered. The
// song comes from remembered_.
void MusicSelectLayer::confirmDialogYes(engine::Node* dialog) {
    if (dynamic_cast<ConfirmDownloadView*>(dialog)) {
        onDownloadYes();
    } else if (dynamic_cast<ConfirmReDownload*>(dialog)) {
        onReDownloadYes();
    } else if (dynamic_cast<ConfirmDelete*>(dialog)) {
        onDeleteYes();
    } else if (dynamic_cast<ConfirmExit*>(dialog)) {
        onExitYes();
    }
}

void MusicSelectLayer::confirmDialogCancel(engine::Node* dialog) {
    if (dynamic_cast<ConfirmDownloadView*>(dialog)) {
        onDownloadNo();
    } else if (dynamic_cast<ConfirmReDownload*>(dialog)) {
        onReDownloadNo();
    } else if (dynamic_cast<ConfirmDelete*>(dialog)) {
        onDeleteCancel();
    } else if (dynamic_cast<ConfirmExit*>(dialog)) {
        onExitCancel();
    }
}

void MusicSelectLayer::confirmDialogClosed(engine::Node* dialog) {
    if (dynamic_cast<InformationDisconnect*>(dialog)) {
        onInformationDisconnectEnd();
    }
}

void MusicSelectLayer::onDownloadYes() {
    downloadMusic(remembered_.musicId, true);
}

void MusicSelectLayer::onDownloadNo() {}

void MusicSelectLayer::onReDownloadYes() {
    // Unlike downloadMusic, this leaves the my-music list as it is.
    if (ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(remembered_.musicId)) {
        music->downloadMusicData(true);
    }
}

void MusicSelectLayer::onReDownloadNo() {
    // The older data still plays: the detail opens as for any installed song.
    const S_REMEMBERED r = remembered_;
    // The same steps as for an up-to-date song in musicSelectScrollSelectedMusicIndex, with the
    // row, column and stamp kept from the tap.
    if (MusicSelectScrollLayerImpl* scroll = getScroll()) {
        scroll->selectMusicIndex(r.row, r.column);
    }
    // The re-download question is still leaving; the detail takes its place.
    removeChildByTag(TAG_POPUP);
    openDetail(r.musicId, r.stamp, r.point);
}

void MusicSelectLayer::onDeleteYes() {
    ShopMusicsManager::getInstance()->deleteMyMusic(remembered_.musicId);
    // showCell works on deleteCell_, so the pointer is cleared only afterwards.
    showCell(true);
    deleteCell_ = nullptr;
}

void MusicSelectLayer::onDeleteCancel() {
    showCell(true);
    deleteCell_ = nullptr;
}

void MusicSelectLayer::onExitYes() {
    engine::Director::getInstance()->end();
}

void MusicSelectLayer::onExitCancel() {}

// Called when a song download fails for want of a connection. Several failures in a row show one
// notice, because one that is already open is kept; any other popup is replaced through
// openNotice.
void MusicSelectLayer::openDisconnect() {
    if (starting_) {
        return;
    }
    const engine::Vec2 centre(getContentSize().width / 2.f, getContentSize().height / 2.f);
    if (getChildByTag(TAG_POPUP)) {
        // A question still open gives way: the child learns why nothing came.
        if (dynamic_cast<InformationDisconnect*>(getChildByTag(TAG_POPUP))) {
            return;
        }
    }
    openNotice(InformationDisconnect::create(), centre);
}

void MusicSelectLayer::onInformationDisconnectEnd() {}

void MusicSelectLayer::restoreScrollView() {
    if (MusicSelectScrollLayerImpl* scroll = getScroll()) {
        scroll->restoreData();
        scroll->showGenre(GENRE_ID_MY_MUSIC);
    }
}

void MusicSelectLayer::downloadShopList() {
    ShopMusicsManager::getInstance()->downloadShopList();
}

// --- detail and mode window

void MusicSelectLayer::musicDetailLayerTapClose(MusicDetailLayer*) {
    if (MusicSelectScrollLayerImpl* scroll = getScroll()) {
        scroll->closeMusic();
    }
    callBGM();
}

int MusicSelectLayer::randomInstalledInstrument() {
    InstrumentManager* instruments = InstrumentManager::getInstance();
    std::vector<int> installed;
    for (int id : instruments->getIDList()) {
        InstrumentModel* model = instruments->getInstrument(id);
        if (model && model->isInstalledAnyVersion()) {
            installed.push_back(id);
        }
    }
    // -1 tells the caller that there is nothing to choose from; it also keeps the size below from
    // being 0.
    if (installed.empty()) {
        return -1;
    }
    const double r = util::Random::getInstance()->nextDouble();
    // With three instruments, 0.5 gives 1.5 and so index 1. The minimum holds the index at 2
    // should the random value ever reach 1.
    const size_t index = std::min(installed.size() - 1,
                                  static_cast<size_t>(r * static_cast<double>(installed.size())));
    return installed[index];
}

void MusicSelectLayer::musicDetailLayerOnPlayGame(MusicDetailLayer* layer) {
    if (!layer || starting_) {
        return;
    }
    int instrument = layer->getInstrumentId();
    // A negative id means that the detail has no particular instrument set, and a random installed
    // one is played.
    if (instrument < 0) {
        instrument = randomInstalledInstrument();
        if (instrument < 0) {
            engine::log("MusicSelectLayer: no instrument is installed; no game starts");
            return;
        }
    }
    MusicSelectStatus* status = MusicSelectStatus::getInstance();
    if (MusicSelectScrollLayerImpl* scroll = getScroll()) {
        scroll->removeCellLR();
    }
    if (onPlayGame(layer->getMusicId(), status->getGameType() == 0 ? 0 : 1, status->getPlayerType(),
                   layer->getDifficulty(), instrument, false, false)) {
        onPlayGameAnimationEnd();
    }
}

void MusicSelectLayer::modeChangeWindowDidClose(MusicSelectModeChangeWindow*) {}

void MusicSelectLayer::modeChangeWindowExitYes(MusicSelectModeChangeWindow*) {
    onExitYes();
}

void MusicSelectLayer::howtoWindowOnTap(MusicSelectHowtoWindow*) {
    startTutorial(0);
}

void MusicSelectLayer::howtoWindowOnGame(MusicSelectHowtoWindow*) {
    startTutorial(1);
}

void MusicSelectLayer::howtoWindowDidClose(MusicSelectHowtoWindow*) {}

// --- starting a game

bool MusicSelectLayer::onPlayGame(int musicId, int gameType, int playerType, int difficulty,
                                  int instrumentId, bool timingSetting, bool tutorial) {
    // True means that the scene switch was requested. The caller must then call
    // onPlayGameAnimationEnd, or nothing polls switch_ and the game does not appear.
    if (starting_ || switch_.pending()) {
        return false;
    }
    game::GameStatus* status = game::GameStatus::getInstance();
    status->setGameType(gameType == 0 ? GameDefine::GAME_TYPE_TAP : GameDefine::GAME_TYPE_PLAY);
    status->setMusicID(musicId);
    const ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId);
    status->genreId = music ? music->data.genre : 0;
    // Only play mode knows a second player; in tap mode the status says 1P whatever was passed in.
    status->playerType =
        gameType == 1 && playerType == 1 ? GameDefine::GAME_PLAYER_2P : GameDefine::GAME_PLAYER_1P;
    // Out-of-range values are pulled to the nearest end, so anything above hard becomes hard and a
    // negative value becomes 0.
    status->difficulty = static_cast<GameDefine::GAME_DIFFICULTY_TYPE>(
        std::clamp(difficulty, 0, static_cast<int>(GameDefine::GAME_DIFFICULTY_HARD)));
    status->instrumentId = instrumentId;
    status->timingSetting = timingSetting;
    status->tutorial = tutorial;
    status->tutorialFromSelect = false;
    status->menuHidden = false;
    status->readStartTimeSetting();

    // A chart that does not load starts no game (the tutorial would
    // otherwise come back at every visit): the child is told to download.
    game::GameMusicDataManager* charts = game::GameMusicDataManager::getInstance();
    // Runs after the status is filled in, because the data level asked for here comes from it.
    charts->loadMusicData(musicId, status->getDataLevel());
    const game::GameMusicData* chart = charts->getMusicData(musicId);
    if (!chart || !chart->getScore(status->getDataLevel())) {
        engine::log("MusicSelectLayer: the chart of song %d did not load; no game starts", musicId);
        openNotice(InformationNotDownloaded::create(),
                   engine::Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f));
        return false;
    }

    if (const auto& choose = GameServices::current().chooseRandomLooks) {
        choose();
    }
    // Placed after the chart check, so a song that cannot start leaves the music playing.
    util::SoundManager::getInstance()->stopBgm(0.5f, false);
    ShopMusicsManager::getInstance()->updateMyMusic(musicId);
    if (!switch_.request(game::GameScene::create())) {
        return false;
    }
    // From here on taps, the Back key and further starts are refused.
    starting_ = true;
    openGreyCover(TAG_GAME_COVER);
    saveToServerPlayLog();

    if (EyeCatchLayer* curtain = EyeCatchLayer::create(game::GameScene::curtainKind())) {
        curtain->setDelegate(this);
        curtain->setPosition(
            engine::Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f));
        addChild(curtain, DEPTH_CURTAIN, DEPTH_CURTAIN);
        // Cleared before the animation starts, as didEndOpenAnimation sets it at the end. The
        // other way round, an animation that ended at once would have its signal wiped out and the
        // wait would not finish.
        curtainOpened_ = false;
        curtain->openAnimation();
    } else {
        curtainOpened_ = true;  // nothing to wait for
    }
    return true;
}

void MusicSelectLayer::openGreyCover(int tag) {
    if (getChildByTag(tag)) {
        return;
    }
    if (auto* cover = BaseCoverColorLayer::create()) {
        cover->setContentSize(getContentSize());
        addChild(cover, tag, tag);
        cover->runAction(engine::FadeTo::create(GREY_COVER_TIME, GREY_COVER_OPACITY));
    }
}

void MusicSelectLayer::saveToServerPlayLog() {
    game::GameStatus* status = game::GameStatus::getInstance();
    const int musicId = status->getMusicID();
    const int difficulty = status->difficulty;
    auto num = [](int v) { return std::to_string(v); };
    GameServerCall call{
        GameServerCall::API_LOG_PLAY,
        "save to server Play Log",
        {{"content_id", num(musicId)},
         {"is_start", "1"},
         {"type", status->getGameType() == GameDefine::GAME_TYPE_PLAY ? "2" : "1"}}};
    // The difficulty is an index into the song's result lists, so both values are sent only when
    // it is in range. It goes out one higher than it is stored, and the result is left out for a
    // song that is not in the catalogue.
    if (difficulty >= GameDefine::GAME_DIFFICULTY_EASY &&
        difficulty <= GameDefine::GAME_DIFFICULTY_HARD) {
        call.params.push_back({"extra_val_01", num(difficulty + 1)});
        if (const ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId)) {
            call.params.push_back({"extra_val_02", num(GameDefine::getGameResultValue(
                                                       music->data.tap_result[difficulty],
                                                       music->data.game_result[difficulty]))});
        }
    }
    // Without a server service nothing is logged, and the game starts all the same.
    if (const auto& server = GameServices::current().server) {
        server->send(call);
    }
}

void MusicSelectLayer::didEndOpenAnimation(EyeCatchLayer*) {
    curtainOpened_ = true;
}

void MusicSelectLayer::onPlayGameAnimationEnd() {
    schedule([this](float dt) { onPlayGameWait(dt); }, "music_select_wait");
}

void MusicSelectLayer::onPlayGameWait(float) {
    // Asked again at every tick: the scene must not change before the curtain's animation has
    // ended, and there must be a switch to carry out.
    if (!curtainOpened_ || !switch_.pending()) {
        return;
    }
    // A false result means that the switch is not done yet, so the timer stays and the next tick
    // tries again.
    if (switch_.poll()) {
        unschedule("music_select_wait");
    }
}

// --- keys and menu

void MusicSelectLayer::onTapMenuButton(MenuLayer*, int buttonType) {
    onTapMenuButton(buttonType);
}

void MusicSelectLayer::onTapMenuButton(int buttonType) {
    // The menu folds up before any button's work, so it does not stay open beside a popup.
    if (MenuLayer* menu = getMenu()) {
        menu->closeMenu();
    }
    switch (buttonType) {
        case MenuLayer::BUTTON_WEB: {
            // A grown-up answers the gate before the page opens.
            engine::RefPtr<MusicSelectLayer> self(this);
            InformationPages::openParentsPage(
                this, [this, self](const std::string& url) { openWebBrowser(url, false); });
            break;
        }
        case MenuLayer::BUTTON_NEWS:
            onTapInformation();
            break;
        case MenuLayer::BUTTON_MEMORY:
            // Tested before the album is created, although openPopupLayer would refuse it as well.
            if (!getChildByTag(TAG_POPUP)) {
                if (MusicSelectMemoryLayer* album = MusicSelectMemoryLayer::create()) {
                    album->setDelegate(this);
                    openPopupLayer(album);
                }
            }
            break;
        case MenuLayer::BUTTON_PANEL:
            openPopupLayer(MusicSelectPanelAndBG::create());
            break;
        case MenuLayer::BUTTON_SETTING: {
            // Each mode has a setting song and difficulty of its own. Type 1 stands for any choice
            // but tap, and the setting is always played by player type 0.
            const bool tap = MusicSelectStatus::getInstance()->getGameType() == 0;
            if (onPlayGame(tap ? SETTING_TAP_MUSIC_ID : SETTING_PLAY_MUSIC_ID, tap ? 0 : 1, 0,
                           tap ? SETTING_TAP_MUSIC_DIFFICULTY : SETTING_PLAY_MUSIC_DIFFICULTY,
                           SETTING_INSTRUMENT_ID, true, false)) {
                onPlayGameAnimationEnd();
            }
            break;
        }
        case MenuLayer::BUTTON_HOWTO_PLAY:
            if (!getChildByTag(TAG_POPUP)) {
                if (auto* howto = MusicSelectHowtoWindow::create()) {
                    howto->setDelegate(this);
                    addChild(howto, TAG_POPUP, TAG_POPUP);
                    howto->openAnimation();
                }
            }
            break;
        case MenuLayer::BUTTON_END:
            // The exit question has its own tag, so opening it does not replace a popup and a
            // second request does not stack another one.
            if (!getChildByTag(TAG_EXIT)) {
                if (auto* exit = ConfirmExit::create()) {
                    exit->setDelegate(this);
                    addChild(exit, TAG_EXIT, TAG_EXIT);
                    exit->openAnimation(
                        engine::Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f));
                }
            }
            break;
        default:
            break;
    }
}

void MusicSelectLayer::keyBackClicked() {
    // While something else is in front or a game is starting, Back does nothing here. A popup can
    // answer the key itself, as the how-to-play window does.
    if (starting_ || switch_.pending() || getChildByTag(TAG_POPUP) ||
        getChildByTag(DEPTH_CURTAIN) || getChildByTag(TAG_EXIT)) {
        return;
    }
    // An open parents' gate takes the Back key itself (it closes).
    for (engine::Node* child : getChildren()) {
        if (dynamic_cast<ParentsGateLayer*>(child)) {
            return;
        }
    }
    // The first press only closes an open menu, and the next one asks about leaving.
    if (MenuLayer* menu = getMenu(); menu && menu->isOpen()) {
        menu->closeMenu();
        return;
    }
    onTapMenuButton(MenuLayer::BUTTON_END);
}

}  // namespace music_select
