/*
 * Builds the small nodes that pop-up views are made of and turns medal requirements into pictures
 * and counts. The builders return nodes placed by their centre, and those given a parent attach
 * the node to it. The medal functions keep no state; remainingMedals asks EventManager for the
 * current count on each call.
 */
#include "music_select/select/album/PopupParts.h"

#include <algorithm>

#include "draw/RoundRectLayer.h"
#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"
#include "music_select/story/EventManager.h"
#include "util/CommonNumber.h"
#include "util/UI_Macro.h"

namespace music_select::popup_parts {

using engine::Vec2;

engine::Node* roundRect(const engine::Size& size, float corner, const engine::Color3B& color) {
    engine::Node* node = draw::RoundRectLayer::create();
    // The cast also yields null when create returned null, so both cases end in the plain node and
    // the caller gets something with the right size and anchor.
    if (auto* rect = dynamic_cast<draw::RoundRectLayer*>(node)) {
        rect->setCornerSize(corner);
        rect->setColor(color);
    } else {
        node = engine::Node::create();
    }
    node->ignoreAnchorPointForPosition(false);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(size);
    return node;
}

engine::Node* cellBackground(const engine::Color3B& color) {
    engine::Node* bg = roundRect(engine::Size(CELL_WIDTH, CELL_HEIGHT), 13.f, color);
    engine::Node* strip = roundRect(engine::Size(268.f, 54.f), 7.f, NUMBER_WHITE);
    // Anchored at its bottom middle, the 268 x 54 strip leaves 6 free at the left, right and
    // bottom of the 280 x 90 cell and 30 above it.
    strip->setAnchorPoint(Vec2(0.5f, 0.f));
    strip->setPosition(Vec2(CELL_WIDTH / 2.f, 6.f));
    bg->addChild(strip, 0);
    return bg;
}

common::CommonNumber* centredNumber(int value, const engine::Color3B& color, engine::Node* parent,
                                    const Vec2& point, int zOrder, int tag) {
    common::CommonNumber* number =
        common::CommonNumber::createNumber(value, color, NUMBER_SCALE, parent);
    // A null number is handed on to the caller, who has to check before using it.
    if (!number) {
        return nullptr;
    }
    number->ignoreAnchorPointForPosition(false);
    number->setAnchorPoint(Vec2(0.5f, 0.5f));
    number->setPosition(point);
    number->setZOrder(zOrder);
    number->setTag(tag);
    return number;
}

engine::Sprite* sprite(const std::string& picture, engine::Node* parent, const Vec2& point,
                       int zOrder, int tag) {
    engine::Sprite* s = util::UI_Macro::createSprite(picture, zOrder, tag, parent);
    if (s) {
        s->setPosition(point);
    }
    return s;
}

std::string medalPicture(int requireType) {
    switch (requireType) {
        case EventManager::REQUIRE_BRONZE:
            return "medal_bronze.png";
        case EventManager::REQUIRE_SILVER:
            return "medal_silver.png";
        case EventManager::REQUIRE_GOLD:
            return "medal_gold.png";
        default:
            return "";
    }
}

std::string achieveTextPicture(int requireType) {
    switch (requireType) {
        case EventManager::REQUIRE_BRONZE:
            return "achieve_text_bronze.png";
        case EventManager::REQUIRE_SILVER:
            return "achieve_text_silver.png";
        case EventManager::REQUIRE_GOLD:
            return "achieve_text_gold.png";
        default:
            return "";
    }
}

int countedMedal(int requireType) {
    // The requirement value itself is returned as the medal kind, so the silver and gold constants
    // must keep the values getMedalNum expects.
    return requireType == EventManager::REQUIRE_SILVER || requireType == EventManager::REQUIRE_GOLD
               ? requireType
               : EventManager::MEDAL_BRONZE;
}

int remainingMedals(int requireType, int requireCount) {
    // With 10 required, 7 owned medals leave 3 and 12 owned leave 0 rather than -2.
    return std::max(0, requireCount - EventManager::getMedalNum(countedMedal(requireType)));
}

}  // namespace music_select::popup_parts
