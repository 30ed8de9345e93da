/*
 * Draws a textured rectangle, taken from a picture file, a texture or a sprite frame. The init
 * overloads lead to the three-argument initWithTexture(), and changes of frame or flip lead to
 * setTextureRect(), which renews the size, offset and texture coordinates. Corner positions are
 * worked out later, in updateQuadPositions(), while colours are written at once by updateColor().
 * draw() then picks the cheapest way that leaves the same picture: nothing at all, scissored
 * bands, the shared quad batch, or a direct GL draw.
 */
#include "engine/sprites/sprite.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/draw_counter.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/quad_batch.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace engine {

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return finishCreate(s, s->init());
}

Sprite* Sprite::create(const std::string& filename) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithFile(filename));
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithFile(filename, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithSpriteFrameName(frameName));
}

Sprite::~Sprite() {
    if (texture_) {
        texture_->release();
    }
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect(), false);
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        engine::log("Sprite: cannot load %s", filename.c_str());
        return false;
    }
    return initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        engine::log("Sprite: cannot load %s", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        return false;
    }
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

// The order matters. The texture comes before the rect, since setTextureCoords() needs its pixel
// size, and clearing quad_ comes before both. updateColor() is called at the end because
// setOpacityModifyRGB() recomputes colours only when the flag changes.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) {
        return false;
    }
    opacityModifyRGB_ = true;
    blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    flipX_ = flipY_ = false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    offsetPosition_ = Vec2();
    unflippedOffsetPositionFromCenter_ = Vec2();
    quad_ = V3F_C4B_T2F_Quad{};
    quadPositionsDirty_ = true;
    ensureShaderProgram();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    updateColor();
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return false;
    }
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) {
        return false;
    }
    // The call above used the rect's size as content size and a zero offset; this puts in the
    // frame's untrimmed size and offset.
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
    if (!frame) {
        engine::log("Sprite: no sprite frame named %s", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

void Sprite::ensureShaderProgram() {
    // Without a GL context the program stays null and draw() tries again. A program set earlier is
    // kept.
    if (!shaderProgram_ && gl::hasCurrentContext()) {
        if (GLProgram* p = ShaderCache::getInstance()->getProgram(kShaderPositionTextureColor)) {
            setShaderProgram(p);
        }
    }
}

// --- geometry

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    quadPositionsDirty_ = true;
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = unflippedOffsetPositionFromCenter_;
    if (flipX_) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (flipY_) {
        relativeOffset.y = -relativeOffset.y;
    }
    // The frame's offset is measured between centres, this one from the lower left corner. With an
    // untrimmed size of 100 x 80, a rect of 60 x 40 and an offset of (5, -10), it is 5 + 20 = 25
    // and -10 + 20 = 10. Flipped in x, it is -5 + 20 = 15, which is the gap that was on the right.
    offsetPosition_.x = relativeOffset.x + (contentSize_.width - rect_.size.width) / 2.f;
    offsetPosition_.y = relativeOffset.y + (contentSize_.height - rect_.size.height) / 2.f;
    quadPositionsDirty_ = true;
}

void Sprite::setVertexRect(const Rect& rect) {
    rect_ = rect;
    quadPositionsDirty_ = true;
}

void Sprite::updateQuadPositions() const {
    // Runs when the quad is needed, so several setters in a row cost one computation. Code that
    // reads the positions in quad_ must call this first, as getQuad() and draw() do.
    if (!quadPositionsDirty_) {
        return;
    }
    quadPositionsDirty_ = false;
    float x1 = offsetPosition_.x;
    float y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width;
    float y2 = y1 + rect_.size.height;
    // z stays 0: the node's vertex z is already part of its model-view.
    quad_.bl.vertices = Vertex3F{x1, y1, 0.f};
    quad_.br.vertices = Vertex3F{x2, y1, 0.f};
    quad_.tl.vertices = Vertex3F{x1, y2, 0.f};
    quad_.tr.vertices = Vertex3F{x2, y2, 0.f};
}

const V3F_C4B_T2F_Quad& Sprite::getQuad() const {
    updateQuadPositions();
    return quad_;
}

void Sprite::setTextureCoords(const Rect& rectInPoints) {
    if (!texture_) {
        return;
    }
    // Rects are in points and the atlas in pixels: at a factor of 2, x 10 and width 30 become 20
    // and 60, so on a 256 pixel wide atlas u runs from 20/256 to 80/256.
    float s = Director::getInstance()->getContentScaleFactor();
    Rect rect(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
              rectInPoints.size.height * s);
    float atlasWidth = static_cast<float>(texture_->getPixelsWide());
    float atlasHeight = static_cast<float>(texture_->getPixelsHigh());
    if (atlasWidth <= 0.f || atlasHeight <= 0.f) {
        return;
    }
    if (rectRotated_) {
        // Stored turned 90 degrees clockwise: the picture's width runs down the atlas.
        float left = rect.origin.x / atlasWidth;
        // The height runs across the atlas: an upright 30 x 10 picture takes up 10 pixels of width
        // and 30 of height there.
        float right = (rect.origin.x + rect.size.height) / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        if (flipX_) {
            std::swap(top, bottom);
        }
        if (flipY_) {
            std::swap(left, right);
        }
        quad_.bl.texCoords = Tex2F{left, top};
        quad_.br.texCoords = Tex2F{left, bottom};
        quad_.tl.texCoords = Tex2F{right, top};
        quad_.tr.texCoords = Tex2F{right, bottom};
    } else {
        float left = rect.origin.x / atlasWidth;
        float right = (rect.origin.x + rect.size.width) / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (flipX_) {
            std::swap(left, right);
        }
        if (flipY_) {
            std::swap(top, bottom);
        }
        // Rows of the atlas are counted downwards while y grows upwards, so without a flip the
        // lower corners get the larger v.
        quad_.bl.texCoords = Tex2F{left, bottom};
        quad_.br.texCoords = Tex2F{right, bottom};
        quad_.tl.texCoords = Tex2F{left, top};
        quad_.tr.texCoords = Tex2F{right, top};
    }
}

// --- colour

void Sprite::updateColor() {
    Color4B c(displayedColor_, displayedOpacity_);
    if (opacityModifyRGB_) {
        // Premultiplies in integers, the product first: red 200 at opacity 128 gives 25600 / 255 =
        // 100. Dividing the opacity by 255 first would give 0 for any opacity below 255.
        c.r = static_cast<uint8_t>(c.r * displayedOpacity_ / 255);
        c.g = static_cast<uint8_t>(c.g * displayedOpacity_ / 255);
        c.b = static_cast<uint8_t>(c.b * displayedOpacity_ / 255);
    }
    quad_.bl.colors = c;
    quad_.br.colors = c;
    quad_.tl.colors = c;
    quad_.tr.colors = c;
}

void Sprite::setOpacityModifyRGB(bool on) {
    if (opacityModifyRGB_ != on) {
        opacityModifyRGB_ = on;
        updateColor();
    }
}

// --- texture and frames

void Sprite::setTexture(Texture2D* texture) {
    if (texture != texture_) {
        if (texture) {
            texture->retain();
        }
        if (texture_) {
            texture_->release();
        }
        texture_ = texture;
    }
    // Runs even when the texture is the same, so a call to setTexture() puts blendFunc_ back to
    // the texture's default.
    updateBlendFunc();
}

void Sprite::updateBlendFunc() {
    if (!texture_ || !texture_->hasPremultipliedAlpha()) {
        blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) {
        return;
    }
    unflippedOffsetPositionFromCenter_ = frame->getOffset();
    // A frame from the same texture skips setTexture(), which would reset blendFunc_.
    if (frame->getTexture() != texture_) {
        setTexture(frame->getTexture());
    }
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) {
        return false;
    }
    return frame->getTexture() == texture_ && frame->getRect() == rect_ &&
           frame->isRotated() == rectRotated_ &&
           frame->getOffset() == unflippedOffsetPositionFromCenter_;
}

SpriteFrame* Sprite::displayFrame() const {
    // Passes the unflipped offset, so setting this frame again gives the right place whatever the
    // flips are by then.
    return SpriteFrame::createWithTexture(texture_, rect_, rectRotated_,
                                          unflippedOffsetPositionFromCenter_, contentSize_);
}

void Sprite::setFlipX(bool flip) {
    if (flipX_ != flip) {
        // Set before setTextureRect(), which reads it for the offset and the texture coordinates.
        // The arguments are this sprite's own fields, so the rect and size come out unchanged.
        flipX_ = flip;
        setTextureRect(rect_, rectRotated_, contentSize_);
    }
}

void Sprite::setFlipY(bool flip) {
    if (flipY_ != flip) {
        flipY_ = flip;
        setTextureRect(rect_, rectRotated_, contentSize_);
    }
}

// --- drawing

bool Sprite::drawInBands(GLProgram* program, const BlendFunc& blend, const Mat4& transform) {
    // Draws just the window rows and columns that the texture's bands cover, with one scissored
    // copy of the quad per box. False means nothing was drawn or changed, and draw() goes on with
    // another way. Pictures stored turned are left out because the mapping below takes v to run
    // along the quad's height.
    if (!texture_ || texture_->getRowBands().empty() || rectRotated_) {
        return false;
    }
    // Left-out texels add nothing only under over-blending of zero alpha.
    const bool zeroAdds =
        blend.dst == GL_ONE_MINUS_SRC_ALPHA &&
        (blend.src == GL_SRC_ALPHA || (blend.src == GL_ONE && texture_->hasPremultipliedAlpha())) &&
        gl::isBlendEquationAdd();
    const Mat4 mvp = projectionStack().top() * transform;
    const float dv = quad_.bl.texCoords.v - quad_.tl.texCoords.v;
    // Bands are rows of the window only while the picture is not turned.
    if (!zeroAdds || mvp.m[1] != 0.f || mvp.m[4] != 0.f || dv == 0.f) {
        return false;
    }
    // Quads queued earlier must reach the screen first: they lie below this one and must not be
    // cut by its scissor boxes.
    flushQuadBatch();
    GLint viewport[4] = {0, 0, 0, 0};
    gl::getViewport(viewport);
    const bool scissored = gl::isScissorTestEnabled();
    // The limit for the bands: the caller's scissor box if one is on, otherwise the whole
    // viewport.
    GLint box[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    if (scissored) {
        gl::getScissorBox(box);
    }
    // Window row of a texture v along the quad's left edge, window column of
    // a texture u along its top edge.
    const float texelsHigh = static_cast<float>(texture_->getPixelsHigh());
    const float texelsWide = static_cast<float>(texture_->getPixelsWide());
    const float du = quad_.tr.texCoords.u - quad_.tl.texCoords.u;
    // Goes from v to a fraction of the quad's height, to y, to clip space, to pixels: clip 0 in an
    // 800 pixel high viewport at 0 gives (0 + 1) * 0.5 * 800 = 400.
    auto windowY = [&](float v) {
        const float t = (v - quad_.tl.texCoords.v) / dv;
        const float y = quad_.tl.vertices.y + (quad_.bl.vertices.y - quad_.tl.vertices.y) * t;
        const float clipY = mvp.m[5] * y + mvp.m[13];
        return (clipY + 1.f) * 0.5f * static_cast<float>(viewport[3]) +
               static_cast<float>(viewport[1]);
    };
    auto windowX = [&](float u) {
        const float t = (u - quad_.tl.texCoords.u) / du;
        const float x = quad_.tl.vertices.x + (quad_.tr.vertices.x - quad_.tl.vertices.x) * t;
        const float clipX = mvp.m[0] * x + mvp.m[12];
        return (clipX + 1.f) * 0.5f * static_cast<float>(viewport[2]) +
               static_cast<float>(viewport[0]);
    };
    // Window pixels [lo, hi) that texels [first - 1, end + 1) reach: one
    // texel each side for filtering, one pixel each side for rounding.
    auto reach = [](float a, float b) {
        // v grows downwards and flips reverse it, so a and b come in either order. Edges 103.4 and
        // 120.2 give 102 to 122.
        return std::pair<int, int>(static_cast<int>(std::floor(std::min(a, b))) - 1,
                                   static_cast<int>(std::ceil(std::max(a, b))) + 1);
    };
    struct Box {
        int bottom, top, left, right;
    };
    // Runs whose rows then touch are joined (their columns too), so no pixel
    // is drawn twice. Kept between draws: these pictures draw every frame.
    static std::vector<Box> boxes;
    // Shared by all sprites and emptied at the start of a call, so drawing has to stay on one
    // thread.
    static std::vector<Box> merged;
    boxes.clear();
    merged.clear();
    for (const Texture2D::RowBand& band : texture_->getRowBands()) {
        const auto [bottom, top] = reach(windowY(static_cast<float>(band.first - 1) / texelsHigh),
                                         windowY(static_cast<float>(band.end + 1) / texelsHigh));
        // Full width of the limit to begin with; it stays so when du is 0 and a u cannot be turned
        // into a column.
        Box r{bottom, top, box[0], box[0] + box[2]};
        if (du != 0.f) {
            const auto [left, right] =
                reach(windowX(static_cast<float>(band.left - 1) / texelsWide),
                      windowX(static_cast<float>(band.right + 1) / texelsWide));
            r.left = left;
            r.right = right;
        }
        boxes.push_back(r);
    }
    // Sorted by bottom row, so one pass that looks at the last merged box is enough.
    std::sort(boxes.begin(), boxes.end(),
              [](const Box& a, const Box& b) { return a.bottom < b.bottom; });
    for (const Box& r : boxes) {
        // Rows 10 to 20 and 18 to 30 become 10 to 30, while a box starting at 31 stays separate.
        // Blending an overlap twice would change its colour.
        if (!merged.empty() && r.bottom <= merged.back().top) {
            Box& m = merged.back();
            m.top = std::max(m.top, r.top);
            m.left = std::min(m.left, r.left);
            m.right = std::max(m.right, r.right);
        } else {
            merged.push_back(r);
        }
    }
    // The quad's own window rectangle, for the fill the scissored draws make.
    const float qx0 = std::min(windowX(quad_.tl.texCoords.u), windowX(quad_.tr.texCoords.u));
    const float qx1 = std::max(windowX(quad_.tl.texCoords.u), windowX(quad_.tr.texCoords.u));
    const float qy0 = std::min(windowY(quad_.tl.texCoords.v), windowY(quad_.bl.texCoords.v));
    const float qy1 = std::max(windowY(quad_.tl.texCoords.v), windowY(quad_.bl.texCoords.v));
    const double fillBefore = getFilledTargets();
    double drawnPixels = 0;
    gl::setScissorTest(true);
    for (const Box& r : merged) {
        const int bottom = std::max(r.bottom, box[1]);
        const int top = std::min(r.top, box[1] + box[3]);
        const int left = std::max(r.left, box[0]);
        const int right = std::min(r.right, box[0] + box[2]);
        // Outside the limit there is nothing to draw, and GL rejects a negative scissor size.
        if (top <= bottom || right <= left) {
            continue;
        }
        gl::scissor(left, bottom, right - left, top - bottom);
        queueQuad(program, texture_->getName(), blend.src, blend.dst, transform, quad_);
        // The scissor applies when the batch is flushed, so a quad left in the queue would be
        // drawn with the next box.
        flushQuadBatch();
        const float w =
            std::min(static_cast<float>(right), qx1) - std::max(static_cast<float>(left), qx0);
        const float h =
            std::min(static_cast<float>(top), qy1) - std::max(static_cast<float>(bottom), qy0);
        if (w > 0.f && h > 0.f) {
            drawnPixels += static_cast<double>(w) * h;
        }
    }
    // Each band counted the whole quad's fill: count what its scissor lets through.
    const double target = static_cast<double>(viewport[2]) * static_cast<double>(viewport[3]);
    if (target > 0) {
        // The difference takes back what the flushes added, then the real share goes in: 2.0
        // before and 3.5 after, with 0.3 drawn, adds -1.5 + 0.3 and leaves 2.3.
        addFilledTargets(fillBefore - getFilledTargets() + drawnPixels / target);
    }
    if (scissored) {
        gl::scissor(box[0], box[1], box[2], box[3]);
    } else {
        gl::setScissorTest(false);
    }
    return true;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!renderer) {
        return;  // visited without GL: nothing to draw, nothing to compute
    }
    ensureShaderProgram();
    GLProgram* program = shaderProgram_;
    if (!program) {
        return;
    }
    // Over-blending, the two usual equations: result = src + dst * (1 - src alpha).
    const bool over = blendFunc_.dst == GL_ONE_MINUS_SRC_ALPHA &&
                      (blendFunc_.src == GL_SRC_ALPHA || blendFunc_.src == GL_ONE) &&
                      gl::isBlendEquationAdd();
    // With GL_ONE the colour is added as it stands, so zero opacity is enough only if
    // opacityModifyRGB_ has already turned the colour to zero.
    if (over && displayedOpacity_ == 0 && (blendFunc_.src == GL_SRC_ALPHA || opacityModifyRGB_)) {
        return;  // src is all zero: the picture leaves every pixel as it was
    }
    BlendFunc blend = blendFunc_;
    // Tied to the standard program, since another shader could put out an alpha below 1.
    if (over && displayedOpacity_ == 255 && texture_ && texture_->isOpaque() &&
        program == ShaderCache::getInstance()->getProgram(kShaderPositionTextureColor)) {
        blend = BlendFunc{GL_ONE, GL_ZERO};  // src alpha is 1 everywhere: blending changes nothing
    }
    // Needed before the calls below, which read quad_ directly.
    updateQuadPositions();
    if (isQuadBatching() && drawInBands(program, blend, transform)) {
        return;
    }
    if (isQuadBatching() && queueQuad(program, texture_ ? texture_->getName() : 0, blend.src,
                                      blend.dst, transform, quad_)) {
        return;  // drawn with its neighbours that share program, texture and blend
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    gl::blendFunc(blend.src, blend.dst);
    gl::bindTexture2D(texture_ ? texture_->getName() : 0);
    gl::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    // GL gets plain memory pointers into quad_ and reads them at glDrawArrays; with an array
    // buffer bound it would take them as offsets.
    const auto* base = reinterpret_cast<const unsigned char*>(&quad_);
    glVertexAttribPointer(VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(V3F_C4B_T2F, vertices));
    // GL_TRUE scales the bytes 0 to 255 to 0 to 1 for the shader.
    glVertexAttribPointer(VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          base + offsetof(V3F_C4B_T2F, colors));
    glVertexAttribPointer(VERTEX_ATTRIB_TEX_COORDS, 2, GL_FLOAT, GL_FALSE, kStride,
                          base + offsetof(V3F_C4B_T2F, texCoords));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    addDrawnBatches(1);
}

}  // namespace engine
