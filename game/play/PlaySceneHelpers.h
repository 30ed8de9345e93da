#pragma once
// Helpers shared by the GameSceneLayer*.cpp files.

#include <string>

namespace engine {
class Sprite;
}

namespace game::play_helpers {

constexpr int TAG_HINT_PAD_0 = 95;

// A sprite from the frame cache, else from a file, else an empty sprite.
engine::Sprite* makeSprite(const std::string& name);
void setKeepScreenOn(bool on);

}  // namespace game::play_helpers
