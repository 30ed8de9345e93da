// The result screen's medal panel, story events and button panel.

#include <algorithm>
#include <cstdio>

#include "app/services/GameServices.h"
#include "draw/MirrorSprite.h"
#include "draw/RoundRectLayer.h"
#include "engine/actions/actions.h"
#include "engine/menu/menu.h"
#include "engine/sprites/sprite.h"
#include "game/result/GameResultLayer.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;
using D = GameDefine;

namespace {

// Distance between medal centres in panel points. The start offsets in openMedal are tuned to it,
// so change them together.
constexpr float MEDAL_SPACING = 62.f;
constexpr float MEDAL_SCALE = 2.f;

// Returns null when the layer can't be created, so callers test the result before using it.
draw::RoundRectLayer* roundRect(float width, float height, float corner, const Color3B& color) {
    draw::RoundRectLayer* rect = draw::RoundRectLayer::create();
    if (!rect) {
        return nullptr;
    }
    rect->setContentSize(Size(width, height));
    rect->setCornerSize(corner);
    rect->setColor(color);
    return rect;
}

}  // namespace

// --- medals

void GameResultLayer::openMedal() {
    // Builds the medal panel and queues openMedalEnd for when the bells have rung. medalCount_ is
    // kept because openMedalEnd finds the medals again by tag and count.
    const std::vector<int> levels =
        medalLevels(input_.gameType, input_.previousBest, input_.resultState);
    medalCount_ = static_cast<int>(levels.size());
    // A panel left from an earlier call would share the tag and could be found in place of the new
    // one.
    removeChildByTag(TAG_MEDAL_PANEL);
    const Size size = getContentSize();
    float t = 1.0f;
    draw::RoundRectLayer* panel = roundRect(265.f, 160.f, 25.f, Color3B(255, 56, 25));
    if (panel) {
        panel->setCascadeOpacityEnabled(true);
        const bool middle =
            input_.gameType == D::GAME_TYPE_PLAY && input_.playerType == D::GAME_PLAYER_2P;
        panel->setPosition(middle ? Vec2(size.width / 2.f, size.height / 2.f)
                                  : Vec2(size.width / 2.f, 110.f));
        addChild(panel, TAG_MEDAL_PANEL, TAG_MEDAL_PANEL);
        const Size ps = panel->getContentSize();
        if (draw::RoundRectLayer* inner = roundRect(240.f, 135.f, 15.f, Color3B(255, 255, 255))) {
            inner->setPosition(ps.width / 2.f, ps.height / 2.f);
            panel->addChild(inner, TAG_MEDAL_INNER, TAG_MEDAL_INNER);
        }
        if (Sprite* caption =
                util::UI_Macro::createSprite("text_get.png", TAG_MEDAL_CAPTION, panel)) {
            caption->setPosition(RESULT_GET_BELL_TEXT_POS);
            caption->setOpacity(0);
            Action* fade = Sequence::create(DelayTime::create(0.5f), FadeIn::create(0.2f));
            fade->setTag(ACTION_FADE);
            caption->runAction(fade);
        }
        // Medals are laid out from right to left, index 0 rightmost. On the 265-wide panel three
        // medals stand at x 194.5, 132.5 and 70.5; a single one stays at 132.5.
        float x = ps.width / 2.f;
        if (medalCount_ == 2) {
            x += 26.f;
        } else if (medalCount_ >= 3) {
            x += 62.f;
        }
        for (int i = 0; i < medalCount_; ++i) {
            if (Sprite* medal =
                    util::UI_Macro::createSprite(medalFileName(levels[static_cast<size_t>(i)]),
                                                 TAG_MEDAL + i, TAG_MEDAL + i, panel)) {
                medal->setScale(MEDAL_SCALE);
                // The anchor at the top centre makes the rotation below swing the medal from its
                // top edge, like a hanging bell.
                medal->setAnchorPoint(Vec2(0.5f, 1.f));
                medal->setPosition(x, RESULT_GET_BELL_POS_Y);
                medal->setOpacity(0);
            }
            x -= MEDAL_SPACING;
        }
        // Counts down because the highest index stands leftmost, so the bells appear and ring from
        // left to right, each 0.5 s after the one before.
        for (int i = medalCount_ - 1; i >= 0; --i) {
            if (Node* medal = panel->getChildByTag(TAG_MEDAL + i)) {
                // The medal is invisible through its delay, and the bell sound follows the short
                // fade. Fade and swings take 0.8 s in all.
                std::vector<FiniteTimeAction*> steps{
                    DelayTime::create(t), FadeIn::create(0.1f),
                    CallFunc::create(this, &GameResultLayer::onCallBellSE)};
                for (int swing = 0; swing < 3; ++swing) {
                    steps.push_back(RotateTo::create(0.1f, 10.f));
                    steps.push_back(RotateTo::create(0.1f, -10.f));
                }
                steps.push_back(RotateTo::create(0.1f, 0.f));
                Action* ring = Sequence::create(steps);
                ring->setTag(ACTION_FADE);
                medal->runAction(ring);
            }
            t += 0.5f;
        }
        // Opacity cascades, so this one fade brings in the white inner panel as well. It must
        // start from 0 or the panel would show at once.
        panel->setOpacity(0);
        Action* fade = FadeIn::create(0.2f);
        fade->setTag(ACTION_FADE);
        panel->runAction(fade);
    } else {
        // Without a panel the step still waits as long as the ringing would have taken.
        t += 0.5f * static_cast<float>(medalCount_);
    }
    // With three medals the delays are 1.0, 1.5 and 2.0 s, t ends at 2.5 and the step fires at 2.7
    // s. The last ring would need until 2.8 s, so openMedalEnd does the final straightening.
    t += 0.2f;
    setNextAnimation(&GameResultLayer::openMedalEnd, true, t);
}

// Puts panel, medals and caption in their final state, whether the step came by time or by a tap.
// The actions are stopped first, since a running fade or swing would overwrite the values set
// here. Stopping a medal's sequence also drops a bell sound it hasn't reached.
void GameResultLayer::openMedalEnd() {
    if (Node* panel = getChildByTag(TAG_MEDAL_PANEL)) {
        panel->stopAllActions();
        panel->setOpacity(255);
        for (int i = 0; i < medalCount_; ++i) {
            if (Node* medal = panel->getChildByTag(TAG_MEDAL + i)) {
                medal->stopAllActions();
                medal->setOpacity(255);
                medal->setRotation(0.f);
            }
        }
        if (Node* caption = panel->getChildByTag(TAG_MEDAL_CAPTION)) {
            caption->stopAllActions();
            caption->setOpacity(255);
        }
    }
    setNextAnimation(&GameResultLayer::closeMedal, true, 1.0f);
}

void GameResultLayer::closeMedal() {
    if (Node* panel = getChildByTag(TAG_MEDAL_PANEL)) {
        panel->stopAllActions();
        Action* out = Sequence::create(FadeOut::create(0.2f), RemoveSelf::create());
        out->setTag(ACTION_FADE);
        panel->runAction(out);
    }
    // Longer than the 0.2 s fade, leaving a short pause before the next stage.
    setNextAnimation(&GameResultLayer::closeMedalEnd, true, 0.5f);
}

void GameResultLayer::closeMedalEnd() {
    // When the step runs by time the panel has already removed itself; after an early tap it is
    // still here and has to go now.
    removeChildByTag(TAG_MEDAL_PANEL);
    if (storyPending_) {
        openStory();
    } else {
        openButton();
    }
}

// --- stories

void GameResultLayer::openStory() {
    // Once close() has run, no new stage may open over the scene change.
    if (closing_) {
        return;
    }
    GameStoryEvents* stories = GameServices::current().story.get();
    Node* eventLayer = nullptr;
    auto onClosed = [this](Node* closed) { eventLayerDidCloseEventLayer(closed); };
    // A story that is due comes first. The tutorial's own event layer is asked for only if that
    // gave none.
    if (stories && stories->canDoNextStory()) {
        eventLayer = stories->createEventLayer(false, onClosed);
    }
    if (!eventLayer && input_.tutorial && stories) {
        eventLayer = stories->createEventLayer(true, onClosed);
    }
    if (eventLayer) {
        removeChildByTag(TAG_STORY);
        eventLayer->setPosition(getContentSize().width / 2.f, getContentSize().height / 2.f);
        addChild(eventLayer, TAG_STORY, TAG_STORY);
        // No step is set on this path: the flow waits until the event layer calls onClosed, which
        // leads to openStoryEnd. The flag makes openButton use the low panel place afterwards.
        storyShown_ = true;
        return;
    }
    // With no event to show, the flow goes on as if one had closed: the tutorial leaves for home,
    // other games get the buttons.
    if (input_.tutorial) {
        onTapHome(nullptr);
    } else {
        openButton();
    }
}

void GameResultLayer::eventLayerDidCloseEventLayer(Node* /*eventLayer*/) {
    openStoryEnd();
}

// Clears the pending flag before going on. storyShown_ stays set, so the button panel still takes
// its low place.
void GameResultLayer::openStoryEnd() {
    storyPending_ = false;
    if (input_.tutorial) {
        onTapHome(nullptr);
    } else {
        openButton();
    }
}

// --- buttons

void GameResultLayer::createMenu() {
    // The panel is built once; a second openButton reuses it and only replays the entrance.
    if (getChildByTag(TAG_BUTTON_PANEL)) {
        return;
    }
    Color3B color = DEFAULT_PANEL_COLOR;
    Color3B found;
    // Until the catalogue colours genres the panel takes DEFAULT_PANEL_COLOR.
    const auto& genreColor = GameServices::current().genreColor;
    // genreColor may be unset, and found counts only when the call returns true.
    if (genreColor && genreColor(input_.genreId, found)) {
        color = found;
    }
    draw::RoundRectLayer* panel = roundRect(325.f, 142.f, 25.f, color);
    if (!panel) {
        return;
    }
    panel->setCascadeOpacityEnabled(true);
    panel->setAnchorPoint(Vec2(0.5f, 0.f));
    addChild(panel, TAG_BUTTON_PANEL, TAG_BUTTON_PANEL);
    const Size ps = panel->getContentSize();

    Node* strip = Node::create();
    strip->setContentSize(Size(ps.width, 50.f));
    strip->setPosition(0.f, ps.height - 50.f);
    panel->addChild(strip, 1, TAG_BUTTON_STRIP);
    char name[48];
    std::snprintf(name, sizeof name, "M%d.png", input_.musicId);
    // The collar covers the strip's lowest 12 points.
    constexpr float STRIP_ROOM = 36.f;
    // Middle of the part left free by the collar, from 12 to 50: (12 + 50) / 2 = 31. A picture 36
    // high then spans 13 to 49.
    constexpr float STRIP_MIDDLE = 31.f;
    float x = 14.f;
    if (Sprite* icon = util::UI_Macro::createSprite(name, TAG_BUTTON_ICON, strip)) {
        // Shrinks only, never enlarges: a 72-high icon gets 0.5, a 30-high one stays at 1. The
        // inner max keeps a zero height from dividing by zero.
        const float scale =
            std::min(1.f, STRIP_ROOM / std::max(1.f, icon->getContentSize().height));
        icon->setScale(scale);
        icon->setPosition(x + icon->getContentSize().width * scale / 2.f, STRIP_MIDDLE);
        // Moves the title's left edge past the icon plus a gap of 8. Without an icon the title
        // starts at 14.
        x += icon->getContentSize().width * scale + 8.f;
    }
    std::snprintf(name, sizeof name, "music%d_title.png", input_.musicId);
    if (Sprite* title = util::UI_Macro::createSprite(name, TAG_BUTTON_TITLE, strip)) {
        const Size ts = title->getContentSize();
        // The title must also fit the width that is left, with a margin of 14. With no icon that
        // is 325 - 14 - 14 = 297, so a title 594 wide is at least halved.
        const float scale = std::min({1.f, STRIP_ROOM / std::max(1.f, ts.height),
                                      (ps.width - x - 14.f) / std::max(1.f, ts.width)});
        title->setScale(scale);
        title->setPosition(x + ts.width * scale / 2.f, STRIP_MIDDLE);
    }
    if (draw::MirrorSprite* collar = draw::MirrorSprite::create("collar.png")) {
        collar->setPosition(ps.width / 2.f, ps.height - 50.f);
        panel->addChild(collar, 2, TAG_BUTTON_COLLAR);
    }

    draw::RoundRectLayer* inner = roundRect(300.f, 82.f, 16.f, Color3B(255, 255, 255));
    if (!inner) {
        return;
    }
    inner->setAnchorPoint(Vec2(0.5f, 0.f));
    inner->setPosition(ps.width / 2.f, 12.f);
    panel->addChild(inner, 3, TAG_BUTTON_INNER);
    const Size is = inner->getContentSize();
    const bool tap = input_.gameType == D::GAME_TYPE_TAP;
    // The label reuses the strip's tag, but under inner instead of panel, so look it up through
    // the right parent.
    if (Sprite* label = util::UI_Macro::createSprite(tap ? "btn_tapmode.png" : "btn_ensoumode.png",
                                                     TAG_BUTTON_STRIP, inner)) {
        label->setScale(0.5f);
        label->setPosition(is.width / 2.f, is.height);
    }
    static const char* const tapLevels[] = {"btn_panel1.png", "btn_panel2.png", "btn_panel3.png"};
    static const char* const playLevels[] = {"btn_easy.png", "btn_nomal.png", "btn_hard.png"};
    using Tap = void (GameResultLayer::*)(Ref*);
    // Same order as the two picture lists above; index i picks picture, tag and handler together.
    const Tap taps[] = {&GameResultLayer::onTapNextGame1, &GameResultLayer::onTapNextGame2,
                        &GameResultLayer::onTapNextGame3};
    std::vector<MenuItem*> items;
    for (int i = 0; i < 4; ++i) {
        MenuItemSprite* button =
            i < 3 ? util::UI_Macro::createButton(tap ? tapLevels[i] : playLevels[i],
                                                 TAG_BUTTON_LEVEL + i, this, taps[i])
                  : util::UI_Macro::createButton("btn_home.png", TAG_BUTTON_HOME, this,
                                                 &GameResultLayer::onTapHome);
        if (!button) {
            continue;
        }
        button->setScale(0.5f);
        // Four places at fifths of the 300-wide inner panel: x 60, 120, 180 and 240. The place
        // follows i, so a button that fails to load leaves a gap and the others don't move.
        button->setPosition(is.width * static_cast<float>(i + 1) / 5.f, is.height / 2.f - 4.f);
        items.push_back(button);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(0.f, 0.f);
    // At the layer's own priority but registered after it, so the buttons
    // are asked first; dead until the panel has arrived, so that taps
    // before that only skip.
    menu->setEnabled(false);
    inner->addChild(menu, 1, TAG_BUTTON_MENU);
}

void GameResultLayer::openButton() {
    if (closing_) {
        return;
    }
    createMenu();
    const Size size = getContentSize();
    // The centre is used only for two-player play with no story shown or pending; otherwise the
    // panel sits near the bottom.
    const bool middle = input_.gameType == D::GAME_TYPE_PLAY &&
                        input_.playerType == D::GAME_PLAYER_2P && !storyShown_ && !storyPending_;
    Node* panel = getChildByTag(TAG_BUTTON_PANEL);
    if (panel) {
        const float h = panel->getContentSize().height;
        panel->stopAllActions();
        if (middle) {
            panel->setAnchorPoint(Vec2(0.5f, 0.5f));
            buttonPanelPlace_ = Vec2(size.width / 2.f, size.height / 2.f);
            // Both starts put the stretched panel just below the screen. At height 142 and scale
            // 1.1 it is 156.2 high: centred at -78.1, or standing on -156.2, its top edge is at 0.
            panel->setPosition(size.width / 2.f, -h * 0.55f);
        } else {
            panel->setAnchorPoint(Vec2(0.5f, 0.f));
            buttonPanelPlace_ = Vec2(size.width / 2.f, 30.f);
            panel->setPosition(size.width / 2.f, -h * 1.1f);
        }
        panel->setScale(0.9f, 1.1f);
        // Slides up, squashes on arrival and settles at normal scale after 0.4 s, shortly before
        // openButtonEnd.
        Action* in =
            Sequence::create(MoveTo::create(0.2f, buttonPanelPlace_),
                             ScaleTo::create(0.1f, 1.1f, 0.9f), ScaleTo::create(0.1f, 1.f));
        in->setTag(ACTION_MOVE);
        panel->runAction(in);
    }
    setNextAnimation(&GameResultLayer::openButtonEnd, true, 0.5f);
}

// Last stage, so no further step is set. It jumps the panel to its final place if a tap cut the
// entrance short, then lets the menu take taps.
void GameResultLayer::openButtonEnd() {
    buttonsShown_ = true;
    if (Node* panel = getChildByTag(TAG_BUTTON_PANEL)) {
        panel->stopAllActions();
        panel->setScale(1.f);
        panel->setPosition(buttonPanelPlace_);
        if (Node* inner = panel->getChildByTag(TAG_BUTTON_INNER)) {
            if (auto* menu = dynamic_cast<Menu*>(inner->getChildByTag(TAG_BUTTON_MENU))) {
                menu->setEnabled(true);
            }
        }
    }
}

// The three level handlers share one order: close() comes before the delegate call, so a second
// tap is already ignored when the delegate starts its scene change. Keep the delegate call last,
// as it may lead to this layer's removal.
void GameResultLayer::onTapNextGame1(Ref* /*sender*/) {
    if (closing_) {
        return;
    }
    playSE(preinstall::PreinSound::SE_DECIDE);
    close();
    if (delegate_) {
        delegate_->onResultNextGame1();
    }
}

void GameResultLayer::onTapNextGame2(Ref* /*sender*/) {
    if (closing_) {
        return;
    }
    playSE(preinstall::PreinSound::SE_DECIDE);
    close();
    if (delegate_) {
        delegate_->onResultNextGame2();
    }
}

void GameResultLayer::onTapNextGame3(Ref* /*sender*/) {
    if (closing_) {
        return;
    }
    playSE(preinstall::PreinSound::SE_DECIDE);
    close();
    if (delegate_) {
        delegate_->onResultNextGame3();
    }
}

// Also called by the story stages at the end of a tutorial, with a null sender, so the cancel
// sound plays there too.
void GameResultLayer::onTapHome(Ref* /*sender*/) {
    if (closing_) {
        return;
    }
    playSE(preinstall::PreinSound::SE_CANCEL);
    close();
    if (delegate_) {
        delegate_->onResultTapHome();
    }
}

void GameResultLayer::close() {
    // The delegate's scene change removes the layer; until then it only
    // stops its own step machine.
    closing_ = true;
    // Drops the waiting step, so no later stage starts while the scene changes.
    step_.clear(this);
}

}  // namespace game
