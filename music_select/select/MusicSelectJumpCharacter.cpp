#include "music_select/select/MusicSelectJumpCharacter.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/sprites/sprite.h"
#include "util/UI_Macro.h"

namespace music_select {

namespace {
// Seconds between hops, and how far apart the characters' beats lie.
constexpr float HOP_PERIOD = 2.4f;
constexpr float HOP_OFFSET = 0.55f;
}  // namespace

MusicSelectJumpCharacter* MusicSelectJumpCharacter::create(int characterId, float size, int index) {
    auto* c = new MusicSelectJumpCharacter();
    return engine::finishCreate(c, c->init(characterId, size, index));
}

bool MusicSelectJumpCharacter::init(int characterId, float size, int index) {
    if (!Node::init()) {
        return false;
    }
    characterId_ = characterId;
    setContentSize(engine::Size(size, size));
    setAnchorPoint(engine::Vec2(0.5f, 0.f));
    char name[32];
    std::snprintf(name, sizeof name, "face_%d.png", characterId);
    engine::Sprite* face = util::UI_Macro::createSprite(name);
    if (face) {
        const float w = face->getContentSize().width;
        face->setScale(w > 0.f ? size / w : 1.f);
        face->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        face->setPosition(engine::Vec2(size / 2.f, 0.f));
        addChild(face);
        face_ = face;
        // The hop: up and down on the character's own beat, for ever.
        const float wait = HOP_PERIOD - HOP_TIME;
        const float first = HOP_OFFSET * static_cast<float>(index % 4);
        face->runAction(engine::Sequence::create(
            engine::DelayTime::create(first), engine::CallFunc::create([face, wait] {
                face->runAction(engine::RepeatForever::create(engine::Sequence::create(
                    engine::JumpBy::create(HOP_TIME, engine::Vec2(), HOP_HEIGHT, 1),
                    engine::DelayTime::create(wait))));
            })));
    }
    return true;
}

void MusicSelectJumpCharacter::setRightSide(bool right) {
    right_ = right;
    // The faces look right; on the right side they turn towards the centre.
    if (face_) {
        const float s = face_->getScaleY();
        face_->setScaleX(right ? -s : s);
    }
}

}  // namespace music_select
