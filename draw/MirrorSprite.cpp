/*
 * Draws a sprite and its mirror image with one strip of six vertices. The Sprite base still works
 * out its own quad; the overrides take texture coordinates and colour from that quad and lay out
 * the strip from the content size less the trimmed margins. draw() then submits the strip directly
 * instead of the base quad.
 */
#include "draw/MirrorSprite.h"

#include <GLES2/gl2.h>

#include "draw/ShapeGL.h"
#include "engine/render/draw_counter.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/texture2d.h"

namespace draw {

using namespace engine;

MirrorSprite* MirrorSprite::create(const std::string& name) {
    return detail::createByName<MirrorSprite>(name);
}

MirrorSprite* MirrorSprite::create(SpriteFrame* frame) {
    return detail::createByFrame<MirrorSprite>(frame);
}

MirrorSprite* MirrorSprite::create(Texture2D* texture) {
    return detail::createByTexture<MirrorSprite>(texture);
}

bool MirrorSprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Sprite::initWithTexture(texture, rect, rotated)) {
        return false;
    }
    for (V3F_C4B_T2F& v : vertices_) {
        v = V3F_C4B_T2F{};
        v.colors = Color4B(255, 255, 255, 255);
    }
    // Rebuild what the engine's initialiser computed before the reset.
    setContentSize(contentSize_);
    setTextureCoords(rect_);
    updateColor();
    return true;
}

void MirrorSprite::setTextureRect(const Rect& r, bool rotated, const Size& untrimmed) {
    rectRotated_ = rotated;
    setVertexRect(r);
    setTextureCoords(r);
    margins_ = trimMargins(r.size, unflippedOffsetPositionFromCenter_, untrimmed);
    // The picture counts twice but its trimmed margins once: a rect 40 wide from an untrimmed
    // picture 50 wide gives a node 90 wide. margins_ has to be set before this call, since
    // setContentSize() subtracts it.
    setContentSize(Size(untrimmed.width + r.size.width, untrimmed.height));
}

void MirrorSprite::setContentSize(const Size& size) {
    Sprite::setContentSize(size);
    const float left = margins_.origin.x;
    const float bottom = margins_.origin.y;
    const float w2 = size.width - (left + margins_.size.width);
    const float h = size.height - (bottom + margins_.size.height);
    // A box smaller than its margins leaves no room for the picture, so the strip collapses to a
    // point and shows nothing.
    if (w2 < 0.f || h < 0.f) {
        for (V3F_C4B_T2F& v : vertices_) {
            v.vertices = Vertex3F{};
        }
        return;
    }
    // Three columns of two vertices: width 90 with side margins 4 and 6 leaves w2 = 80, which puts
    // them at 4, 44 and 84.
    const float xs[6] = {left, left, left + w2 / 2.f, left + w2 / 2.f, left + w2, left + w2};
    for (int i = 0; i < 6; ++i) {
        vertices_[i].vertices = Vertex3F{xs[i], (i % 2 == 0) ? bottom + h : bottom, 0.f};
    }
}

void MirrorSprite::setTextureCoords(const Rect& rect) {
    Sprite::setTextureCoords(rect);
    const Tex2F tl = quad_.tl.texCoords;
    const Tex2F br = quad_.br.texCoords;
    const float lu = tl.u, tv = tl.v, ru = br.u, bv = br.v;
    // The outer columns share the left u and the middle one takes the right u, so the second half
    // runs through the picture backwards.
    vertices_[0].texCoords = {lu, tv};
    vertices_[1].texCoords = {lu, bv};
    vertices_[2].texCoords = {ru, tv};
    vertices_[3].texCoords = {ru, bv};
    vertices_[4].texCoords = {lu, tv};
    vertices_[5].texCoords = {lu, bv};
}

void MirrorSprite::updateColor() {
    Sprite::updateColor();
    for (V3F_C4B_T2F& v : vertices_) {
        // The whole strip takes the colour of one quad corner, which Sprite::updateColor() has to
        // refresh first.
        v.colors = quad_.bl.colors;
    }
}

void MirrorSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer) {
        return;
    }
    ensureShaderProgram();
    GLProgram* program = shaderProgram_;
    if (!program) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    gl::blendFunc(blendFunc_.src, blendFunc_.dst);
    gl::bindTexture2D(texture_ ? texture_->getName() : 0);
    gl::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    setTexturedVertexPointers(vertices_);
    // Six strip vertices make four triangles, two for each copy.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 6);
    addDrawnBatches(1);
}

}  // namespace draw
