/*
 * Builds and changes sprites and menu buttons from picture names. A name is looked up first among
 * the cached sprite frames and then as a loose picture, so a cached frame wins over a file of the
 * same name. The buttons and the overloads that take a parent rest on the plain createSprite,
 * while updateSprite gets its picture from getSpriteFrame. A picture that cannot be found gives
 * null or false, which callers have to check. The other helpers find files, read a sheet's texture
 * name, cut sprites into grid cells and add up sizes.
 */
#include "util/UI_Macro.h"

#include "engine/actions/action_composite.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/value.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace util {

using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::TextureCache;

namespace {

// The texture of a loose picture, and whether this call put it into the cache.
Texture2D* loadLoosePicture(const std::string& name, bool& addedNow) {
    TextureCache* cache = TextureCache::getInstance();
    // Looked up before loading, since afterwards nothing would tell a texture that was already
    // cached from one added here.
    Texture2D* texture = cache->textureForKey(name);
    addedNow = false;
    if (!texture) {
        texture = cache->addImage(name);
        addedNow = texture != nullptr;
    }
    return texture;
}

SpriteFrame* wholeTextureFrame(Texture2D* texture) {
    const engine::Size s = texture->getContentSize();
    return SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, s.width, s.height));
}

}  // namespace

Sprite* UI_Macro::createSprite(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
        return Sprite::createWithSpriteFrame(frame);
    }
    if (!engine::FileUtils::getInstance()->isFileExist(name)) {
        return nullptr;
    }
    return Sprite::create(name);
}

Sprite* UI_Macro::createSprite(const std::string& name, int zOrder, int tag, engine::Node* parent) {
    Sprite* sprite = createSprite(name);
    // Without a parent the sprite is returned unattached, and zOrder and tag are not applied.
    if (sprite && parent) {
        parent->addChild(sprite, zOrder, tag);
    }
    return sprite;
}

Sprite* UI_Macro::createSprite(const std::string& name, int n, engine::Node* parent) {
    return createSprite(name, n, n, parent);
}

engine::MenuItemSprite* UI_Macro::createButton(const std::string& name, int tag,
                                               const engine::MenuCallback& callback) {
    engine::MenuItemSprite* item = createButton(name, name, tag, callback);
    if (item) {
        // Both images come from the same picture, so the tint is what shows the press.
        item->getSelectedImage()->setColor(BUTTON_PRESSED_TINT);
    }
    return item;
}

engine::MenuItemSprite* UI_Macro::createButton(const std::string& normalName,
                                               const std::string& pressedName, int tag,
                                               const engine::MenuCallback& callback) {
    Sprite* normal = createSprite(normalName);
    Sprite* pressed = createSprite(pressedName);
    if (!normal || !pressed) {
        return nullptr;
    }
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(normal, pressed, callback);
    if (item) {
        item->setTag(tag);
    }
    return item;
}

bool UI_Macro::getFileExist(std::string& name) {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    // The name as given is tried first. It is changed only on success: "pad" becomes "pad.png" if
    // just that file exists.
    for (const char* ext : {"", ".png", ".jpg"}) {
        const std::string candidate = name + ext;
        if (fu->isFileExist(candidate)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

std::string UI_Macro::getUseTexture(const std::string& plist) {
    const engine::ValueMap dict = engine::FileUtils::getInstance()->getValueMapFromFile(plist);
    auto meta = dict.find("metadata");
    if (meta == dict.end()) {
        return std::string();
    }
    const engine::ValueMap& m = meta->second.asValueMap();
    auto name = m.find("textureFileName");
    return name == m.end() ? std::string() : name->second.asString();
}

SpriteFrame* UI_Macro::getSpriteFrame(const std::string& name) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
        return frame;
    }
    bool addedNow = false;
    Texture2D* texture = loadLoosePicture(name, addedNow);
    if (!texture) {
        return nullptr;
    }
    SpriteFrame* frame = wholeTextureFrame(texture);  // holds the texture
    // A texture loaded just for this frame leaves the cache again and lives on through the frame;
    // one that was cached before stays for its other users.
    if (addedNow) {
        TextureCache::getInstance()->removeTexture(texture);
    }
    return frame;
}

bool UI_Macro::updateSprite(Sprite* sprite, const std::string& name, bool crossFade,
                            float duration) {
    if (!sprite) {
        return false;
    }
    if (crossFade) {
        // The old picture is copied into a centred child before the frame is replaced below, so it
        // fades out while the new one already shows.
        if (Sprite* old = Sprite::createWithSpriteFrame(sprite->displayFrame())) {
            const engine::Size cs = sprite->getContentSize();
            old->setPosition(cs.width / 2.f, cs.height / 2.f);
            sprite->addChild(old);
            fadeAndRemove(old, duration);
        }
    }
    // A loose picture's frame holds its texture: it lives as long as the sprite.
    SpriteFrame* frame = getSpriteFrame(name);
    if (!frame) {
        return false;
    }
    sprite->setDisplayFrame(frame);
    return true;
}

void UI_Macro::fadeAndRemove(engine::Node* node, float duration) {
    if (!node) {
        return;
    }
    node->runAction(engine::Sequence::create(engine::FadeOut::create(duration),
                                             engine::RemoveSelf::create(true)));
}

void UI_Macro::devideSpriteUV(Sprite* sprite, int column, int columns, int row, int rows) {
    if (!sprite || columns < 1 || rows < 1) {
        return;
    }
    // Starts from the present rectangle, so a second call cuts a cell out of the cell.
    engine::Rect r = sprite->getTextureRect();
    const bool rotated = sprite->isTextureRectRotated();
    const float w = r.size.width / static_cast<float>(columns);
    const float h = r.size.height / static_cast<float>(rows);
    // A rotated frame lies turned by 90 degrees in its texture: columns run along y, and rows run
    // backwards along x. For a 200 x 100 rectangle at (10, 20) in 4 columns and 2 rows, column 1
    // of row 0 starts at (60, 20) unrotated and at (60, 70) rotated.
    if (rotated) {
        r.origin.y += w * static_cast<float>(column);
        r.origin.x += h * static_cast<float>(rows - 1 - row);
    } else {
        r.origin.x += w * static_cast<float>(column);
        r.origin.y += h * static_cast<float>(row);
    }
    r.size = engine::Size(w, h);
    sprite->setTextureRect(r, rotated, sprite->getContentSize());
}

// Widths add up and the greatest height wins, as for nodes in a row: a size of 100 x 40 with a 30
// x 50 node becomes 130 x 50.
void UI_Macro::addWidthAndMaxHeight(engine::Size& size, engine::Node* node) {
    if (!node) {
        return;
    }
    const engine::Size& cs = node->getContentSize();
    size.width += cs.width;
    if (cs.height > size.height) {
        size.height = cs.height;
    }
}

}  // namespace util
