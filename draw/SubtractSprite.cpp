/*
 * Builds sprites from a name, a texture, a frame or nothing, each time passing a new object and
 * the result of its init call to finishCreate. Drawing itself stays with the base class; the
 * override only surrounds it with a blend scope.
 */
#include "draw/SubtractSprite.h"

#include "draw/ShapeGL.h"
#include "engine/actions/action.h"
#include "engine/render/gl_state.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace draw {

using namespace engine;

using engine::finishCreate;

SubtractSprite* SubtractSprite::create(const std::string& name) {
    auto* s = new SubtractSprite();
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
        return finishCreate(s, s->initWithSpriteFrame(frame));
    }
    return finishCreate(s, s->initWithFile(name));
}

SubtractSprite* SubtractSprite::createWithTexture(Texture2D* texture) {
    auto* s = new SubtractSprite();
    return finishCreate(s, s->initWithTexture(texture));
}

SubtractSprite* SubtractSprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new SubtractSprite();
    return finishCreate(s, s->initWithSpriteFrame(frame));
}

SubtractSprite* SubtractSprite::create() {
    auto* s = new SubtractSprite();
    return finishCreate(s, s->init());
}

void SubtractSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !gl::hasCurrentContext()) {
        return;
    }
    // The scope object must be declared before the base call and live until the function returns,
    // so that the subtracting equation covers the whole of Sprite::draw.
    ReverseSubtractScope scope;
    Sprite::draw(renderer, transform, flags);
}

}  // namespace draw
