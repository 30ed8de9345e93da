/*
 * Builds a sprite that steps endlessly through numbered pictures, one every 0.08 seconds, so the
 * full set of eight turns once in 0.64 seconds.
 */
#include "music_select/select/dialog/MusicSelectIndicator.h"

#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite_frame.h"
#include "util/UI_Macro.h"

namespace music_select {

MusicSelectIndicator* MusicSelectIndicator::create() {
    auto* indicator = new MusicSelectIndicator();
    return engine::finishCreate(indicator, indicator->init());
}

bool MusicSelectIndicator::init() {
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 1; i <= FRAME_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "indicator_%d.png", i);
        // A picture that is not found is left out and the others close up in number order: without
        // number 3, 2 is followed by 4 and a turn takes 0.56 seconds.
        if (engine::SpriteFrame* frame = util::UI_Macro::getSpriteFrame(name)) {
            frames.push_back(frame);
        }
    }
    if (frames.empty()) {
        // Without its pictures the indicator is an empty node of the same size.
        if (!engine::Sprite::init()) {
            return false;
        }
        setContentSize(engine::Size(64.f, 64.f));
        return true;
    }
    if (!initWithSpriteFrame(frames.front())) {
        return false;
    }
    // A lone picture stays still, as there is nothing to step to.
    if (frames.size() > 1) {
        runAction(engine::RepeatForever::create(engine::Animate::create(
            engine::Animation::createWithSpriteFrames(frames, FRAME_TIME))));
    }
    return true;
}

}  // namespace music_select
