/*
 * Keeps a sprite's texture in step with a text definition. Creation and the setters store their
 * values in definition_ and end in updateTexture, which has renderText produce a bitmap, uploads
 * it and sets the sprite's rectangle and content size. Rendering happens at once inside the
 * setter, so several changes in a row cost one render each.
 */
#include "engine/label/label.h"

#include <memory>

#include "engine/director/director.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = new Label();
    return finishCreate(label, label->initWithSystemFont(text, fontName, fontSize, dimensions,
                                                         hAlignment, vAlignment));
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment,
                               TextVAlignment vAlignment) {
    if (!Sprite::init()) {
        return false;
    }
    // The fields are assigned directly, not through the setters, so the label renders once with
    // the complete definition.
    definition_.text = text;
    definition_.fontName = fontName;
    definition_.fontSize = fontSize;
    definition_.dimensions = dimensions;
    definition_.hAlignment = hAlignment;
    definition_.vAlignment = vAlignment;
    return updateTexture();
}

bool Label::updateTexture() {
    // Read on each render, so a new content scale factor reaches the label only with its next
    // change.
    definition_.scale = Director::getInstance()->getContentScaleFactor();
    TextBitmap bitmap;
    if (!renderText(definition_, &bitmap)) {
        return false;
    }
    lineCount_ = bitmap.lineCount;
    if (bitmap.width == 0 || bitmap.height == 0) {
        // The content size survives without a texture: empty text in a label 200 points wide
        // measures 200 by 0.
        setTexture(nullptr);
        setTextureRect(Rect(), false, bitmap.sizeInPoints);
        return true;
    }
    Texture2D* texture = Texture2D::createWithData(
        bitmap.rgba.data(), bitmap.rgba.size(), PixelFormat::RGBA8888, bitmap.width, bitmap.height,
        Size(float(bitmap.width), float(bitmap.height)));
    if (!texture) {
        return false;
    }
    // Glyph coverage is stored premultiplied: the sprite then blends it with
    // (one, one minus src alpha) and folds its opacity into the tint.
    texture->setPremultipliedAlpha(true);
    // The pixels exist nowhere else: keep them so a lost GL context can be
    // repaired without re-rendering every label.
    auto pixels = std::make_shared<Image>();
    if (pixels->initWithRawData(bitmap.rgba.data(), bitmap.width, bitmap.height, true)) {
        TextureCache::getInstance()->setReloadImage(texture, pixels);
    }
    setTexture(texture);
    float scale = definition_.scale;
    // The rectangle covers whole pixels while the content size keeps the requested points: 33.3
    // points at scale 2 give 67 pixels, a 33.5 point rectangle.
    setTextureRect(Rect(0.f, 0.f, bitmap.width / scale, bitmap.height / scale), false,
                   bitmap.sizeInPoints);
    updateColor();
    return true;
}

void Label::setString(const std::string& text) {
    change(definition_.text, text);
}

void Label::setSystemFontName(const std::string& fontName) {
    change(definition_.fontName, fontName);
}

void Label::setSystemFontSize(float fontSize) {
    change(definition_.fontSize, fontSize);
}

void Label::setDimensions(const Size& dimensions) {
    change(definition_.dimensions, dimensions);
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    // Without dimensions the box is as wide as the widest line, so this shows only between lines
    // of different widths.
    change(definition_.hAlignment, alignment);
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    change(definition_.vAlignment, alignment);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // With both dimensions set, even empty text has a texture, a fully transparent one, and goes
    // on to Sprite::draw.
    if (!texture_) {
        return;  // nothing to show (empty text)
    }
    Sprite::draw(renderer, transform, flags);
}

}  // namespace engine
