#pragma once
// Helpers shared by the GameSceneLayer*.cpp files.

#include <string>

#include "engine/menu/menu_item.h"

namespace engine {
class Sprite;
}

namespace game::play_helpers {

constexpr int TAG_HINT_PAD_0 = 95;

// A sprite from the frame cache, else from a file, else an empty sprite.
engine::Sprite* makeSprite(const std::string& name);
// A button of one picture (pressed or not), laid out like makeSprite's.
engine::MenuItemSprite* makeButton(const std::string& name, int tag,
                                   const engine::MenuCallback& callback);
void setKeepScreenOn(bool on);

}  // namespace game::play_helpers
