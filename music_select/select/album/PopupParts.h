#pragma once
// Small builders shared by the album, the achievement views and the chooser.

#include <string>

#include "engine/base/types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
namespace common {
class CommonNumber;
}

namespace music_select::popup_parts {

// The numbers of the achievement views and the album's buttons.
constexpr engine::Color3B NUMBER_BROWN{100, 50, 0};
constexpr engine::Color3B NUMBER_WHITE{255, 255, 255};
constexpr float NUMBER_SCALE = 0.5f;
// A locked item's picture.
constexpr engine::Color3B LOCKED_TINT{153, 153, 153};

// A rounded rectangle of that size, corner and colour, anchored at its
// centre; a plain node of that size when the corner picture is missing.
engine::Node* roundRect(const engine::Size& size, float corner, const engine::Color3B& color);

// The background of a list cell: 280 x 90 in colour with the white strip
// inside, as a node of that size anchored at its centre.
engine::Node* cellBackground(const engine::Color3B& color);
constexpr float CELL_WIDTH = 280.f;
constexpr float CELL_HEIGHT = 90.f;

// A number centred on point of parent.
common::CommonNumber* centredNumber(int value, const engine::Color3B& color, engine::Node* parent,
                                    const engine::Vec2& point, int zOrder = 0, int tag = -1);

// A sprite of that picture at point of parent, null when the picture is missing.
engine::Sprite* sprite(const std::string& picture, engine::Node* parent, const engine::Vec2& point,
                       int zOrder = 0, int tag = -1);

// "medal_bronze.png" .. for medal types 1..3; empty for any other.
std::string medalPicture(int requireType);
// "achieve_text_bronze.png" .. for types 1..3; empty for any other.
std::string achieveTextPicture(int requireType);
// The medal kind a requirement counts: silver and gold count themselves,
// anything else counts bronze.
int countedMedal(int requireType);
// What is still missing of a requirement, never below 0.
int remainingMedals(int requireType, int requireCount);

}  // namespace music_select::popup_parts
