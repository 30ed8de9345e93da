/*
 * Turns a note or result state into one of the pad's numbered pictures and keeps two centred child
 * sprites in step with it. updateView compares the request with the stored fields, and on a change
 * it picks a file name, loads the picture and calls updateBadge, which reads the type and frame
 * just stored. Both sprites start hidden and take their scale from baseScale_, fixed at creation.
 * GameStatus supplies the column count, the back-picture switch and the game type.
 */
#include "game/play/field/GamePanel.h"

#include <cstdio>

#include "engine/actions/action.h"
#include "engine/sprites/sprite.h"
#include "game/play/GameStatus.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;

// For the listed counts, n pads of default size 80 fill 330 points together: 3 columns give 1.375,
// so 110 points a pad. Other counts, 0 included, take the fixed 1.1, or 88 points.
float GamePanel::getScaleByTapNum(int n) {
    switch (n) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 10:
            return 4.125f / static_cast<float>(n);
        default:
            return 1.1f;
    }
}

GamePanel* GamePanel::create(int panelId) {
    return create(panelId,
                  getDefaultSize() * getScaleByTapNum(GameStatus::getInstance()->gridColumns));
}

GamePanel* GamePanel::create(int panelId, float size) {
    auto* p = new GamePanel();
    return engine::finishCreate(p, p->initWithScale(panelId, size / getDefaultSize()));
}

bool GamePanel::initWithScale(int panelId, float scale) {
    if (!Layer::init()) {
        return false;
    }
    panelId_ = panelId;
    baseScale_ = scale;
    const float side = getDefaultSize() * scale;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(side, side));
    panel_ = Sprite::create();
    badge_ = Sprite::create();
    if (!panel_ || !badge_) {
        return false;
    }
    for (Sprite* s : {panel_, badge_}) {
        s->setPosition(Vec2(side / 2.f, side / 2.f));
        s->setScale(scale);
        s->setVisible(false);
    }
    addChild(panel_, 0, TAG_PANEL);
    addChild(badge_, 1, TAG_BADGE);
    return true;
}

// Type 3, side 1, frame 0 on pad 7 gives panel_7_P_GOOD_1.png: frames count from 0 here but from 1
// in the names. A note adds no type part, and a side other than 1 reads as C.
std::string GamePanel::panelImageName(int panelId, int side, int type, int frame, bool back) {
    const char* typePart = "";
    switch (type) {
        case PANEL_TYPE_OK:
            typePart = "_OK";
            break;
        case PANEL_TYPE_GOOD:
            typePart = "_GOOD";
            break;
        case PANEL_TYPE_VERY_GOOD:
            typePart = "_VGOOD";
            break;
        default:
            break;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "panel_%d_%s%s_%d%s.png", panelId, side == 1 ? "P" : "C",
                  typePart, frame + 1, back ? "_B" : "");
    return buf;
}

void GamePanel::updateView(int type, int side, int frame, bool flipped, int d, int e, int f,
                           int g) {
    const int limit = type == PANEL_TYPE_NOTE ? NOTE_ANIMATION_NUM_NORMAL
                      : type >= PANEL_TYPE_OK && type <= PANEL_TYPE_VERY_GOOD
                          ? NOTE_ANIMATION_NUM_RESULT
                          : -1;
    // PANEL_TYPE_NONE has limit -1, so its frame goes unchecked. A type or frame out of range
    // leaves the last accepted view standing.
    if (type < PANEL_TYPE_NONE || type > PANEL_TYPE_VERY_GOOD ||
        (limit > 0 && (frame < 0 || frame >= limit))) {
        return;
    }
    const bool same = type == type_ && side == side_ && frame == frame_ && flipped == flipped_ &&
                      d == d_ && e == e_ && f == f_ && g == g_;
    // The arguments are stored before the picture loads, so repeating a call costs no second load,
    // even after a failed one.
    if (!same) {
        type_ = type;
        side_ = side;
        frame_ = frame;
        flipped_ = flipped;
        d_ = d;
        e_ = e;
        f_ = f;
        g_ = g;
        if (type == PANEL_TYPE_NONE) {
            panel_->setVisible(false);
            imageName_.clear();
        } else {
            const bool back = type == PANEL_TYPE_NOTE && GameStatus::getInstance()->hasBackPanels;
            std::string name = panelImageName(panelId_, side, type, frame, back);
            if (util::UI_Macro::updateSprite(panel_, name, false, 0.f)) {
                panel_->setVisible(true);
                imageName_ = name;
                // With e and g both 1, d and f are not used, and a back picture is drawn 1.875
                // times smaller than a plain one.
                if (e == 1 && g == 1) {
                    panel_->setScale(back ? baseScale_ / 1.875f : baseScale_);
                } else {
                    panel_->setScale(baseScale_ * static_cast<float>(e),
                                     baseScale_ * static_cast<float>(g));
                    util::UI_Macro::devideSpriteUV(panel_, d, e, f, g);
                }
            } else {
                panel_->setVisible(false);
                imageName_.clear();
            }
        }
        updateBadge();
    }
    const float rotation = flipped ? 180.f : 0.f;
    panel_->setRotation(rotation);
    badge_->setRotation(rotation);
}

void GamePanel::updateBadge() {
    static const uint8_t kOpacity[9] = {0, 64, 128, 192, 255, 255, 170, 85, 0};
    static const char* const kNames[3] = {"panel_result_OK.png", "panel_result_GOOD.png",
                                          "panel_result_VGOOD.png"};
    const bool play = GameStatus::getInstance()->getGameType() == GameDefine::GAME_TYPE_PLAY;
    const bool result = type_ >= PANEL_TYPE_OK && type_ <= PANEL_TYPE_VERY_GOOD;
    // Frame 0 of a result shows no badge. Frames 1 to 9 index the nine opacities, which reach 255
    // at frames 5 and 6 and return to 0 at frame 9.
    if (!play || !result || frame_ < 1 || frame_ > 9) {
        badge_->setVisible(false);
        // 5 lies outside the picture indices 0 to 2 and stands for no picture, so the next result
        // sets its picture afresh.
        badgeIndex_ = 5;
        return;
    }
    const int index = type_ - PANEL_TYPE_OK;
    if (index != badgeIndex_) {
        if (!util::UI_Macro::updateSprite(badge_, kNames[index], false, 0.f)) {
            badge_->setVisible(false);
            badgeIndex_ = 5;
            return;
        }
        badgeIndex_ = index;
    }
    badge_->setScale(baseScale_);
    badge_->setOpacity(kOpacity[frame_ - 1]);
    badge_->setVisible(true);
}

}  // namespace game
