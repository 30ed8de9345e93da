#pragma once
// The busy indicator of music select: a ring of dots that turns through its
// eight frames for as long as it is shown.

#include "engine/sprites/sprite.h"

namespace music_select {

class MusicSelectIndicator : public engine::Sprite {
public:
    static constexpr int FRAME_COUNT = 8;
    static constexpr float FRAME_TIME = 0.08f;

    static MusicSelectIndicator* create();

protected:
    MusicSelectIndicator() = default;
    bool init() override;
};

}  // namespace music_select
