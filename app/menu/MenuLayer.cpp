/*
 * Runs a pull-down corner menu as a small state machine over open_, animating_ and cornerEnabled_.
 * showButton() slides the corner in and enables it; the touch handlers then stretch the fold line
 * after one tracked finger until openMenu() builds the cover, buttons, character, bell and medal
 * panel. A button tap goes through onTapButton(), which starts closeMenu() before it tells the
 * delegate, and a timer ends the close in cloaseMenuEnd(), which brings the corner back. The
 * layer's own children are found by tag, and the same numbers set their draw order, so changing a
 * tag can also change what covers what.
 */
#include "app/menu/MenuLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "app/transition/BaseCoverColorLayer.h"
#include "draw/RoundRectLayer.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/input/touch.h"
#include "engine/label/label.h"
#include "engine/layers/layer_rgba.h"
#include "engine/menu/menu.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

using namespace engine;

namespace {

// Half the corner size times the square root of 2: 50 / 2 * 1.4142 is about 35.4, the distance
// from the screen corner to the icon's centre, which rests 25 points in on both axes.
constexpr float FOLD_LINE_LENGTH = MenuLayer::CORNER_SIZE / 2.f * 1.4142f;
constexpr float FOLD_LINE_WIDTH = 4.f;
constexpr float FOLD_LINE_ROTATION = 135.f;
constexpr Color4B FOLD_LINE_COLOR(102, 51, 0, 255);
// Tag shared by the slide-in moves of the line and the icon, so a new slide or a finger can stop
// the running one without touching other actions on the node.
constexpr int ACTION_SLIDE = 0;
constexpr float EASE_RATE = 3.f;
constexpr Color3B COVER_COLOR(10, 0, 10);
constexpr uint8_t COVER_OPACITY = 127;
constexpr Color3B BADGE_NUMBER_COLOR(230, 0, 20);
constexpr Color3B MEDAL_DIGIT_COLOR(100, 50, 0);
constexpr const char* BADGE_PICTURE = "info_akamaru.png";
constexpr const char* BADGE_FONT = "Helvetica-Bold";
constexpr float BADGE_FONT_SIZE = 16.f;
// The character pops out below-left of the centre.
constexpr float CHARACTER_DX = -78.f;
constexpr float CHARACTER_DY = -70.f;
constexpr float FRAME_TIME = 0.1f;

// Medal types of the catalogue, in the panel's order.
constexpr int MEDAL_OF_SLOT[4] = {3, 2, 1, 0};  // gold, silver, bronze, rainbow
// Parallel to MEDAL_OF_SLOT: slot k takes this picture, the count of medal type MEDAL_OF_SLOT[k]
// and the tag TAG_MEDAL_GOLD + k. Slot 0 is gold and asks for type 3, so reorder the three
// together.
constexpr const char* MEDAL_PICTURE[4] = {"medal_gold.png", "medal_silver.png", "medal_bronze.png",
                                          "medal_rainbow.png"};

Label* badgeLabel(int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    Label* label = Label::createWithSystemFont(text, BADGE_FONT, BADGE_FONT_SIZE);
    if (label) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(15.f, 13.f);
        label->setColor(BADGE_NUMBER_COLOR);
    }
    return label;
}

// The character's frames of one set, in the order given (missing ones left out).
Animation* characterAnimation(int set, std::initializer_list<int> frames) {
    Animation* animation = Animation::create();
    for (int f : frames) {
        char name[32];
        std::snprintf(name, sizeof name, "icon_menu%d_%d.png", set, f);
        if (SpriteFrame* frame = util::UI_Macro::getSpriteFrame(name)) {
            animation->addSpriteFrame(frame);
        }
    }
    animation->setDelayPerUnit(FRAME_TIME);
    return animation;
}

}  // namespace

// Indexed by BUTTON_TYPE, so the order must follow the enum. Index 7 has no enumerator and holds
// null, which createButton() treats like an unknown type.
const char* const MenuLayer::g_ButtonSpriteFileName[BUTTON_TYPE_NUM] = {
    "menu_play.png",  "menu_home.png",  "menu_restart.png", "menu_text.png",
    "menu_web.png",   "menu_gakki.png", "menu_auto.png",    nullptr,
    "menu_end.png",   "menu_news.png",  "menu_setting.png", "menu_memory.png",
    "menu_panel.png",
};

// --- MenuButton

MenuButton* MenuButton::create(int buttonType, Node* normal, Node* selected,
                               const MenuCallback& callback) {
    auto* button = new MenuButton();
    button->buttonType_ = buttonType;
    return finishCreate(button, button->initWithImages(normal, selected, nullptr, callback));
}

// --- the game seam

void MenuLayer::OverlayDelegate::onMenuOpen(MenuLayer*) {
    if (target) {
        target->onMenuOpen();
    }
}

void MenuLayer::OverlayDelegate::onMenuClose(MenuLayer*) {
    if (target) {
        target->onMenuClose();
    }
}

void MenuLayer::OverlayDelegate::onTapMenuButton(MenuLayer*, int buttonType) {
    if (target) {
        target->onTapMenuButton(buttonType);
    }
}

// Routes the game seam through overlayDelegate_, which drops the menu argument and forwards to the
// target. It shares delegate_ with setDelegate(), so whichever is called last decides who gets the
// events.
void MenuLayer::setMenuDelegate(GameMenuOverlayDelegate* delegate) {
    overlayDelegate_.target = delegate;
    delegate_ = delegate ? &overlayDelegate_ : nullptr;
}

// --- creation

MenuLayer* MenuLayer::create() {
    auto* layer = new MenuLayer();
    return finishCreate(layer, layer->init());
}

bool MenuLayer::init() {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) {
        return false;
    }
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchPriority(TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    const Size visible = Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Centred in an owner that spans the visible area; owners may move it.
    setPosition(visible.width / 2.f, visible.height / 2.f);

    LayerColor* line = LayerColor::create(FOLD_LINE_COLOR, FOLD_LINE_LENGTH, FOLD_LINE_WIDTH);
    if (line) {
        line->ignoreAnchorPointForPosition(false);
        line->setAnchorPoint(Vec2(0.f, 0.5f));
        line->setRotation(FOLD_LINE_ROTATION);
        line->setPosition(visible.width, visible.height);
        addChild(line, TAG_FOLD_LINE, TAG_FOLD_LINE);
    }

    const GameServices& services = GameServices::current();
    // A missing entry counts as -1, and anything but 1 becomes 0. init() only draws the corner; it
    // takes no touch until showButton() has run.
    type_ = (services.selectedGameType ? services.selectedGameType() : -1) == 1 ? 1 : 0;
    char name[32];
    std::snprintf(name, sizeof name, "icon_menu%d.png", iconSet());
    if (Sprite* corner = util::UI_Macro::createSprite(name, TAG_ICON, TAG_ICON, this)) {
        corner->setPosition(visible.width - CORNER_SIZE / 2.f, visible.height - CORNER_SIZE / 2.f);
    }

    if (services.observeGameType) {
        gameTypeSubscription_ = services.observeGameType([this] {
            if (!followStatus_) {
                return;
            }
            // Read from the table current at the time of the call, not the one seen in init(). The
            // -1 for a missing entry still selects set 2, since iconSet() tests only for 1.
            const auto& entry = GameServices::current().selectedGameType;
            type_ = entry ? entry() : -1;
            updateBaseSprite();
        });
    }
    if (services.observeNotices) {
        noticeSubscription_ = services.observeNotices([this] { updateNumber(); });
    }
    return true;
}

MenuLayer::~MenuLayer() = default;

Sprite* MenuLayer::icon() const {
    return dynamic_cast<Sprite*>(getChildByTag(TAG_ICON));
}

Node* MenuLayer::foldLine() const {
    return getChildByTag(TAG_FOLD_LINE);
}

int MenuLayer::noticeCount() const {
    const auto& entry = GameServices::current().noticeBadgeCount;
    return entry ? entry() : 0;
}

// Only records the type; openMenu() builds the items from this list at each opening. A type added
// twice gives two buttons, and one without a picture is skipped there.
void MenuLayer::addMenuButton(int buttonType) {
    buttons_.push_back(buttonType);
}

void MenuLayer::setType(int gameType) {
    followStatus_ = false;
    type_ = gameType == 1 ? 1 : 0;
    updateBaseSprite();
}

void MenuLayer::setShowInfoNumber(bool show) {
    if (show == showInfoNumber_) {
        return;
    }
    showInfoNumber_ = show;
    updateNumber();
}

// Also restarts the slide-in through showButton(), which enables the corner. While the menu is
// open the corner stays hidden, and onTouchBegan() still refuses touches because open_ is set.
void MenuLayer::updateBaseSprite() {
    if (Sprite* corner = icon()) {
        char name[32];
        std::snprintf(name, sizeof name, "icon_menu%d.png", iconSet());
        util::UI_Macro::updateSprite(corner, name, false, 0.f);
    }
    showButton();
}

// Both parts start 50 points further out on each axis than they end: the icon goes from size + 25
// to size - 25, the line from size + 50 to size. With the same time and easing they travel in
// step.
void MenuLayer::showButton() {
    const Size size = getContentSize();
    if (Node* line = foldLine()) {
        line->stopActionByTag(ACTION_SLIDE);
        line->setContentSize(Size(FOLD_LINE_LENGTH, FOLD_LINE_WIDTH));
        line->setRotation(FOLD_LINE_ROTATION);
        line->setPosition(size.width + CORNER_SIZE, size.height + CORNER_SIZE);
        Action* slide =
            EaseOut::create(MoveTo::create(SLIDE_TIME, Vec2(size.width, size.height)), EASE_RATE);
        slide->setTag(ACTION_SLIDE);
        line->runAction(slide);
    }
    if (Sprite* corner = icon()) {
        corner->stopActionByTag(ACTION_SLIDE);
        corner->setPosition(size.width + CORNER_SIZE / 2.f, size.height + CORNER_SIZE / 2.f);
        Action* slide = EaseOut::create(
            MoveTo::create(SLIDE_TIME,
                           Vec2(size.width - CORNER_SIZE / 2.f, size.height - CORNER_SIZE / 2.f)),
            EASE_RATE);
        slide->setTag(ACTION_SLIDE);
        corner->runAction(slide);
    }
    // Enabled as the slide starts, so a finger may catch the corner on its way in; onTouchMoved()
    // then stops the slide actions.
    cornerEnabled_ = true;
}

// --- the corner

void MenuLayer::onExit() {
    // Off the stage the tracked touch never ends here; forget it.
    if (touch_) {
        endCornerTouch();
    }
    LayerColor::onExit();
}

bool MenuLayer::onTouchBegan(Touch* touch, Event*) {
    // Only a closed menu takes the corner: open or closing, the cover has the screen.
    if (!cornerEnabled_ || touch_ || open_ || animating_) {
        return false;
    }
    const Size size = getContentSize();
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    // On a 320 by 480 layer this accepts x between 270 and 320 and y between 430 and 480, edges
    // excluded. The test uses the layer's space, so it holds wherever the owner places the layer.
    const bool inCorner = p.x > size.width - CORNER_SIZE && p.x < size.width &&
                          p.y > size.height - CORNER_SIZE && p.y < size.height;
    if (!inCorner) {
        return false;
    }
    touch_ = touch;
    touchStart_ = p;
    return true;
}

void MenuLayer::onTouchMoved(Touch* touch, Event*) {
    if (touch != touch_) {
        return;
    }
    const Size size = getContentSize();
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    // Measured from the screen corner, not from where the finger went down: a touch that starts at
    // the inner end of the corner square is already about 70.7 points out and needs less pull to
    // open the menu.
    const Vec2 d = p - Vec2(size.width, size.height);
    const float o = std::hypot(d.x, d.y);
    // The thickness stays at 4 up to 50 points of pull, is 3 at 75 and reaches 2 at 100, the
    // distance beyond which the menu opens.
    if (Node* line = foldLine()) {
        // The line runs from the corner to the finger and thins as it grows.
        const float t = std::clamp((1.f - o / OPEN_DISTANCE) * 4.f + 2.f, 2.f, 4.f);
        line->stopActionByTag(ACTION_SLIDE);
        line->setPosition(size.width, size.height);
        line->setContentSize(Size(o, t));
        // Node rotation runs clockwise in degrees while atan2 runs counter-clockwise in radians,
        // hence the sign. For d = (-50, -50) atan2 gives -135 degrees and the result is 135, the
        // resting rotation.
        line->setRotation(-std::atan2(d.y, d.x) * 180.f / std::numbers::pi_v<float>);
    }
    if (Sprite* corner = icon()) {
        corner->stopActionByTag(ACTION_SLIDE);
        corner->setPosition(p);
    }
    if (o > OPEN_DISTANCE) {
        // Tracking ends here without resetCorner(): openMenu() hides the stretched line and the
        // icon, and showButton() restores their places and the line's shape after the close. Later
        // events of this finger fail the comparison with touch_.
        touch_ = nullptr;
        openMenu();
    }
}

void MenuLayer::onTouchEnded(Touch* touch, Event*) {
    if (touch != touch_) {
        return;
    }
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const Vec2 moved = p - touchStart_;
    // Squares are compared to avoid a root: a move of (6, 8) gives 100 and still counts as a tap.
    // Only the end point matters, so a short pull that returns to its start also shows the hand.
    if (moved.x * moved.x + moved.y * moved.y <= TAP_DISTANCE * TAP_DISTANCE) {
        showTutorialHand();
    }
    endCornerTouch();
}

void MenuLayer::onTouchCancelled(Touch* touch, Event*) {
    if (touch != touch_) {
        return;
    }
    endCornerTouch();
}

void MenuLayer::endCornerTouch() {
    resetCorner();
    touch_ = nullptr;
}

void MenuLayer::resetCorner() {
    const Size size = getContentSize();
    if (Node* line = foldLine()) {
        line->setContentSize(Size(FOLD_LINE_LENGTH, FOLD_LINE_WIDTH));
        line->setRotation(FOLD_LINE_ROTATION);
        line->setPosition(size.width, size.height);
    }
    if (Sprite* corner = icon()) {
        corner->setPosition(size.width - CORNER_SIZE / 2.f, size.height - CORNER_SIZE / 2.f);
    }
}

void MenuLayer::showTutorialHand() {
    // One hand at a time: it removes itself after 0.2 + 0.5 + 0.2 = 0.9 seconds, and further taps
    // until then add nothing.
    if (getChildByTag(TAG_HAND)) {
        return;
    }
    Sprite* hand = util::UI_Macro::createSprite("handpoint.png", TAG_HAND, TAG_HAND, this);
    if (!hand) {
        return;
    }
    const Size size = getContentSize();
    hand->setPosition(size.width, size.height);
    hand->runAction(
        Sequence::create(DelayTime::create(0.2f),
                         EaseOut::create(MoveBy::create(0.5f, Vec2(-50.f, -50.f)), EASE_RATE),
                         FadeOut::create(0.2f), RemoveSelf::create()));
}

// --- opening

Vec2 MenuLayer::launchPoint() const {
    const Size size = getContentSize();
    return type_ == 1 ? Vec2(size.width / 2.f + 30.f, size.height / 2.f + 25.f)
                      : Vec2(size.width / 2.f, size.height / 2.f);
}

Vec2 MenuLayer::buttonTarget(int index, int count) const {
    const Size size = getContentSize();
    // On a 320 by 480 layer r is 110 and c is (160, 290). With four buttons, index 0 sits at 90
    // degrees, (160, 411), and index 1 at 180 degrees, (50, 290). The factor 1.1 makes the oval
    // taller than wide, and max() keeps a count of 0 from dividing by zero.
    const float r = std::min(size.width, size.height) * 0.34375f;
    const Vec2 c(size.width / 2.f, size.height / 2.f + 50.f);
    // The first button on top, the others counter-clockwise.
    const double theta = (90.0 + index * 360.0 / std::max(count, 1)) * std::numbers::pi / 180.0;
    return Vec2(c.x + r * static_cast<float>(std::cos(theta)),
                c.y + 1.1f * r * static_cast<float>(std::sin(theta)));
}

void MenuLayer::openMenu() {
    if (open_ || animating_) {
        return;
    }
    // Both flags go up before anything is built, so a nested openMenu() or closeMenu() returns at
    // once. open_ then stays set until cloaseMenuEnd().
    open_ = true;
    animating_ = true;
    setName(NODE_NAME);
    touch_ = nullptr;
    // The corner takes no touch again until it has slid back in.
    cornerEnabled_ = false;

    addCover();
    // Must precede updateNumber(), which removes the corner badge while menuShown_ is set.
    menuShown_ = true;
    updateNumber();
    if (Node* line = foldLine()) {
        line->setVisible(false);
    }
    if (Sprite* corner = icon()) {
        corner->setVisible(false);
    }

    std::vector<MenuItem*> items;
    for (int type : buttons_) {
        if (MenuButton* button = createButton(type)) {
            // Numbered by items built, not by position in buttons_, so a skipped type leaves no
            // gap. closeMenu() walks these tags and stops at the first one missing.
            button->setTag(TAG_BUTTON_FIRST + static_cast<int>(items.size()));
            items.push_back(button);
        }
    }
    const int n = static_cast<int>(items.size());
    const Vec2 s = launchPoint();
    for (int i = 0; i < n; ++i) {
        MenuItem* button = items[i];
        const Vec2 target = buttonTarget(i, n);
        button->setPosition(s);
        button->setVisible(false);
        button->setScale(0.5f);
        BezierConfig path;
        // Control points 50 above the start and the target make the button rise first and then
        // drop into place from above.
        path.controlPoint_1 = Vec2(s.x, s.y + 50.f);
        path.controlPoint_2 = Vec2(target.x, target.y + 50.f);
        path.endPosition = target;
        // The starts spread over less than 0.2 seconds however many buttons there are: four leave
        // at 0.4, 0.45, 0.5 and 0.55. An empty list skips the loop, so the division by n has no
        // zero case.
        button->runAction(Sequence::create(
            DelayTime::create(0.4f + i * 0.2f / n), Show::create(),
            Spawn::create(BezierTo::create(0.3f, path), RotateBy::create(0.3f, 720.f),
                          ScaleTo::create(0.3f, 1.f))));
    }
    Menu* menu = Menu::createWithArray(items);
    // At the origin the menu's space matches the layer's, in which launchPoint() and
    // buttonTarget() give their results.
    menu->setPosition(0.f, 0.f);
    addChild(menu, TAG_MENU, TAG_MENU);

    addCharacter();
    addBell();
    addMedalPanel();

    // The guard falls after 0.3 seconds, while buttons are still waiting or flying, so a tap on
    // the cover can close the menu early. closeMenu() therefore stops the running actions before
    // it starts its own.
    runAction(Sequence::create(DelayTime::create(OPEN_TIME),
                               CallFunc::create([this] { animating_ = false; })));
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_MENU_OPEN);
    if (delegate_) {
        delegate_->onMenuOpen(this);
    }
}

void MenuLayer::addCover() {
    BaseCoverColorLayer* cover =
        BaseCoverColorLayer::create(Color4B(COVER_COLOR.r, COVER_COLOR.g, COVER_COLOR.b, 0));
    if (!cover) {
        return;
    }
    cover->setContentSize(getContentSize());
    cover->setPosition(0.f, 0.f);
    cover->setOnTap([this] { closeMenu(); });
    cover->runAction(FadeTo::create(0.5f, COVER_OPACITY));
    addChild(cover, TAG_COVER, TAG_COVER);
}

void MenuLayer::addCharacter() {
    char name[32];
    std::snprintf(name, sizeof name, "icon_menu%d_1.png", iconSet());
    Sprite* character = util::UI_Macro::createSprite(name, TAG_CHARACTER, TAG_CHARACTER, this);
    if (!character) {
        return;
    }
    const Size size = getContentSize();
    character->setAnchorPoint(Vec2(0.f, 0.f));
    character->setPosition(size.width / 2.f + CHARACTER_DX, size.height / 2.f + CHARACTER_DY);
    character->setScale(1.25f);
    character->runAction(Animate::create(characterAnimation(iconSet(), {1, 2, 3})));
}

void MenuLayer::addBell() {
    Sprite* bell = util::UI_Macro::createSprite("title_bell.png", TAG_BELL, TAG_BELL, this);
    if (!bell) {
        return;
    }
    const Size size = getContentSize();
    const float h = bell->getContentSize().height;
    // Starts just below the bottom edge and stops with its lower edge at 100, 5 points above the
    // medal panel's top at 95. A bell 40 high moves from y -20 to y 120.
    bell->setPosition(size.width / 2.f, -h / 2.f);
    bell->runAction(
        Sequence::create(DelayTime::create(0.5f),
                         MoveTo::create(0.2f, Vec2(size.width / 2.f, 80.f + 20.f + h / 2.f))));
}

void MenuLayer::addMedalPanel() {
    draw::RoundRectLayer* panel = draw::RoundRectLayer::create();
    if (!panel) {
        return;
    }
    const Size size = getContentSize();
    panel->setCornerSize(15.f);
    panel->setContentSize(Size(PANEL_WIDTH, PANEL_HEIGHT));
    panel->setAnchorPoint(Vec2(0.5f, 1.f));
    panel->setOpacity(229);
    panel->setScale(0.9f, 1.1f);
    // The anchor is at the top, so y 0 hides the panel under the bottom edge and y 95 shows it
    // from 15 to 95. The scales go from narrow and tall to wide and flat, then to 1, for a bounce
    // on landing.
    panel->setPosition(size.width / 2.f, 0.f);
    panel->runAction(Sequence::create(
        DelayTime::create(0.6f), MoveTo::create(0.2f, Vec2(size.width / 2.f, 95.f)),
        ScaleTo::create(0.1f, 1.1f, 0.9f), ScaleTo::create(0.1f, 1.f, 1.f)));
    addChild(panel, TAG_MEDAL_PANEL, TAG_MEDAL_PANEL);

    GameCatalogue* catalogue = GameServices::current().catalogue.get();
    for (int k = 0; k < 4; ++k) {
        Sprite* medal = util::UI_Macro::createSprite(MEDAL_PICTURE[k], TAG_MEDAL_GOLD + k,
                                                     TAG_MEDAL_GOLD + k, panel);
        if (!medal) {
            continue;
        }
        // Dividing by 5 leaves equal gaps and margins for four medals: 60, 120, 180 and 240 on the
        // 300-wide panel.
        medal->setPosition(PANEL_WIDTH * (k + 1) / 5.f, PANEL_HEIGHT * 2.f / 3.f);
        const int count = catalogue ? catalogue->getMedalNum(MEDAL_OF_SLOT[k]) : 0;
        if (Node* number = createMedalNumber(count, medal)) {
            number->setPosition(medal->getContentSize().width / 2.f,
                                -number->getContentSize().height / 2.f - 5.f);
        }
    }
}

// --- buttons and numbers

MenuButton* MenuLayer::createButton(int buttonType) {
    if (buttonType < 0 || buttonType >= BUTTON_TYPE_NUM || !g_ButtonSpriteFileName[buttonType]) {
        return nullptr;
    }
    const std::string picture = g_ButtonSpriteFileName[buttonType];
    Sprite* normal = util::UI_Macro::createSprite(picture);
    Sprite* pressed = util::UI_Macro::createSprite(picture);
    if (!normal || !pressed) {
        return nullptr;
    }
    if (buttonType == BUTTON_NEWS) {
        const int count = noticeCount();
        // A node has one parent, so the normal and the pressed sprite each need a disc of their
        // own.
        for (Sprite* sprite : {normal, pressed}) {
            if (Sprite* number = createNumber(count)) {
                number->setPosition(0.f, sprite->getContentSize().height - 14.f);
                sprite->addChild(number);
            }
        }
    }
    pressed->setColor(util::UI_Macro::BUTTON_PRESSED_TINT);
    return MenuButton::create(buttonType, normal, pressed,
                              menuCallback(this, &MenuLayer::onTapButton));
}

Sprite* MenuLayer::createNumber(int count) {
    if (count <= 0) {
        return nullptr;
    }
    Sprite* disc = util::UI_Macro::createSprite(BADGE_PICTURE);
    if (!disc) {
        return nullptr;
    }
    // The disc is mirrored vertically and the label inside it is mirrored again, so the digits
    // read upright.
    disc->setScaleY(-1.f);
    if (Label* label = badgeLabel(count)) {
        label->setScaleY(-1.f);
        disc->addChild(label, TAG_BADGE_NUMBER, TAG_BADGE_NUMBER);
    }
    return disc;
}

Node* MenuLayer::createMedalNumber(int count, Node* parent) {
    int digits[3];
    int shown = 1;
    for (int i = 0; i < 3; ++i) {
        int place = 1;
        for (int j = 0; j < i; ++j) {
            place *= 10;
        }
        // Digit i, units first: 1205 gives 5, 0, 2 and shows 205, while 40 gives 0, 4, 0 and shows
        // 40. shown starts at 1, so 0 and 1000 both show a single 0. abs() handles the negative
        // remainder of a negative count.
        digits[i] = std::abs(count / place % 10);
        if (digits[i] != 0) {
            shown = i + 1;
        }
    }
    std::vector<Sprite*> sprites;
    Size box;
    for (int i = 0; i < shown; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "number_w_%d.png", digits[i]);
        Sprite* digit = util::UI_Macro::createSprite(name);
        if (!digit) {
            continue;
        }
        digit->setTag(TAG_DIGIT_FIRST + i);
        digit->setColor(MEDAL_DIGIT_COLOR);
        digit->setScale(0.5f);
        digit->setAnchorPoint(Vec2(1.f, 0.f));
        box.width += digit->getContentSize().width * 0.5f;
        box.height = std::max(box.height, digit->getContentSize().height * 0.5f);
        sprites.push_back(digit);
    }
    if (sprites.empty() || !parent) {
        return nullptr;
    }
    LayerRGBA* container = LayerRGBA::create();
    container->setContentSize(box);
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Units at the right edge, each higher digit to the left of the last.
    float right = box.width;
    for (Sprite* digit : sprites) {
        digit->setPosition(right, 0.f);
        right -= digit->getContentSize().width * 0.5f;
        container->addChild(digit);
    }
    parent->addChild(container);
    return container;
}

void MenuLayer::updateNumber() {
    Sprite* corner = icon();
    if (!corner) {
        return;
    }
    // The badge is removed, not just hidden, while the option is off or the menu is shown;
    // cloaseMenuEnd() calls this again after clearing menuShown_, which builds it anew.
    if (!showInfoNumber_ || menuShown_) {
        corner->removeChildByTag(TAG_BADGE);
        return;
    }
    const int count = noticeCount();
    Node* badge = corner->getChildByTag(TAG_BADGE);
    if (!badge) {
        badge = util::UI_Macro::createSprite(BADGE_PICTURE, TAG_BADGE, TAG_BADGE, corner);
        if (!badge) {
            return;
        }
        badge->setPosition(0.f, 5.f);
    }
    badge->setVisible(count >= 1);
    if (count < 1) {
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    if (auto* label = dynamic_cast<Label*>(badge->getChildByTag(TAG_BADGE_NUMBER))) {
        label->setString(text);
    } else if (Label* created = badgeLabel(count)) {
        badge->addChild(created, TAG_BADGE_NUMBER, TAG_BADGE_NUMBER);
    }
}

void MenuLayer::onTapButton(Ref* sender) {
    auto* button = dynamic_cast<MenuButton*>(sender);
    if (!button || !open_ || animating_) {
        return;
    }
    // Closing first: an owner that leaves the screen from its handler is
    // already resumed, and its own closeMenu() then finds the close running.
    const int type = button->getButtonType();
    closeMenu();
    if (delegate_) {
        delegate_->onTapMenuButton(this, type);
    }
}

// --- closing

void MenuLayer::closeMenu() {
    if (!open_ || animating_) {
        return;
    }
    // open_ stays true through the close, so openMenu() and the corner refuse to start until
    // cloaseMenuEnd(). The delegate hears onMenuClose() now, as the animation starts, and before
    // onTapMenuButton() when a button caused it.
    animating_ = true;
    if (delegate_) {
        delegate_->onMenuClose(this);
    }
    if (Node* cover = getChildByTag(TAG_COVER)) {
        cover->stopAllActions();
        cover->runAction(Sequence::create(FadeTo::create(0.5f, 0), RemoveSelf::create()));
    }

    const Vec2 s = launchPoint();
    if (Node* menu = getChildByTag(TAG_MENU)) {
        for (int tag = TAG_BUTTON_FIRST;; ++tag) {
            Node* button = menu->getChildByTag(tag);
            if (!button) {
                break;
            }
            button->stopAllActions();
            // Taken from where the button is now, which may be mid-flight. The two moves, -0.2 v
            // and 1.2 v, sum to v: for v = (100, 0) the button backs off 20, then runs 120 and
            // lands on the launch point.
            const Vec2 v = s - button->getPosition();
            button->runAction(
                Spawn::create(Sequence::create(MoveBy::create(0.105f, v * -0.2f),
                                               MoveBy::create(0.195f, v * 1.2f), Hide::create()),
                              RotateBy::create(0.3f, 720.f), ScaleTo::create(0.3f, 0.5f)));
        }
    }

    const Size size = getContentSize();
    if (Node* character = getChildByTag(TAG_CHARACTER)) {
        character->stopAllActions();
        character->setPosition(size.width / 2.f + CHARACTER_DX, size.height / 2.f + CHARACTER_DY);
        character->runAction(Sequence::create(
            DelayTime::create(0.3f), Animate::create(characterAnimation(iconSet(), {3, 2, 1})),
            RemoveSelf::create()));
    }
    if (Node* bell = getChildByTag(TAG_BELL)) {
        bell->stopAllActions();
        const float h = bell->getContentSize().height;
        bell->runAction(Sequence::create(DelayTime::create(0.2f),
                                         MoveTo::create(0.2f, Vec2(size.width / 2.f, -h / 2.f)),
                                         RemoveSelf::create()));
    }
    if (Node* panel = getChildByTag(TAG_MEDAL_PANEL)) {
        panel->stopAllActions();
        panel->runAction(Sequence::create(
            DelayTime::create(0.1f),
            MoveTo::create(0.2f, Vec2(size.width / 2.f, -panel->getContentSize().height)),
            RemoveSelf::create()));
    }

    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_MENU_CLOSE);
    // CLOSE_TIME must outlast the closing animations, as cloaseMenuEnd() removes the nodes. The
    // longest is the character's: 0.3 of delay plus three frames of 0.1 make 0.6 of the 0.8
    // seconds.
    runAction(Sequence::create(DelayTime::create(CLOSE_TIME),
                               CallFunc::create([this] { cloaseMenuEnd(); })));
}

void MenuLayer::cloaseMenuEnd() {
    menuShown_ = false;
    open_ = false;
    animating_ = false;
    setName("");
    updateNumber();
    // The buttons hide themselves but stay children until here; the next openMenu() builds a fresh
    // menu under the same tag.
    removeChildByTag(TAG_MENU);
    // Whatever a cut-short animation left behind goes too.
    for (int tag : {TAG_COVER, TAG_CHARACTER, TAG_BELL, TAG_MEDAL_PANEL}) {
        removeChildByTag(tag);
    }
    if (Node* line = foldLine()) {
        line->setVisible(true);
    }
    if (Sprite* corner = icon()) {
        corner->setVisible(true);
    }
    showButton();
}
