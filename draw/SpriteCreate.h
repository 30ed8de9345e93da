#pragma once
// Creation by picture name shared by the sprites that draw their own
// geometry: a cached sprite frame first, then a cached texture, then the file.
// A picture loaded only for such a sprite does not stay in the texture cache
// (the sprite keeps its own reference).

#include <string>

#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace draw::detail {

template <typename T>
T* createByName(const std::string& name) {
    if (engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
        return T::create(frame);
    }
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    if (engine::Texture2D* texture = cache->textureForKey(name)) {
        return T::create(texture);
    }
    engine::Texture2D* texture = cache->addImage(name);
    if (!texture) {
        return nullptr;
    }
    T* sprite = T::create(texture);
    cache->removeTexture(texture);
    return sprite;
}

template <typename T>
T* createByTexture(engine::Texture2D* texture) {
    if (!texture) {
        return nullptr;
    }
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(
        texture, engine::Rect(engine::Vec2(), texture->getContentSize()));
    return T::create(frame);
}

template <typename T>
T* createByFrame(engine::SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    T* sprite = new T();
    if (!sprite->initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) {
        delete sprite;
        return nullptr;
    }
    sprite->setDisplayFrame(frame);
    sprite->autorelease();
    return sprite;
}

}  // namespace draw::detail
