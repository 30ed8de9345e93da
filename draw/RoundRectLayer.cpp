/*
 * Builds a resizable rounded box from a 4 x 4 vertex grid laid over one corner picture. Three
 * inputs feed the grid: corner sizes and trim margins decide the positions, the sprite's quad
 * supplies texture coordinates, and the same quad supplies the colour. Each setter stores its
 * input and recomputes its part of the vertices at once, so draw() only submits them, either
 * through the shared batch or directly. setContentSize() is the single place where positions are
 * laid out.
 */
#include "draw/RoundRectLayer.h"

#include "draw/ShapeGL.h"
#include "engine/render/draw_counter.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/quad_batch.h"
#include "engine/render/texture2d.h"

namespace draw {

using namespace engine;

// Each column is an eight-index strip running from the top row to the bottom: 0 1 4 5 8 9 12 13 is
// the left one. The pairs 13, 1 and 14, 2 repeat the last index and the next first one, giving
// zero-area triangles between columns. Columns start at the even places 0, 10 and 20, which keeps
// their winding the same.
const GLushort RoundRectLayer::g_Index[28] = {0, 1,  4,  5,  8,  9, 12, 13, 13, 1, 1,  2,  5,  6,
                                              9, 10, 13, 14, 14, 2, 2,  3,  6,  7, 10, 11, 14, 15};

namespace {
enum { TL = 0, TR = 1, BL = 2, BR = 3 };
}  // namespace

RoundRectLayer* RoundRectLayer::create() {
    return create(std::string("round.png"));
}

RoundRectLayer* RoundRectLayer::create(const std::string& name) {
    return detail::createByName<RoundRectLayer>(name);
}

RoundRectLayer* RoundRectLayer::create(SpriteFrame* frame) {
    return detail::createByFrame<RoundRectLayer>(frame);
}

RoundRectLayer* RoundRectLayer::create(Texture2D* texture) {
    return detail::createByTexture<RoundRectLayer>(texture);
}

bool RoundRectLayer::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Sprite::initWithTexture(texture, rect, rotated)) {
        return false;
    }
    for (V3F_C4B_T2F& v : vertices_) {
        v = V3F_C4B_T2F{};
        v.colors = Color4B(255, 255, 255, 255);
    }
    // Rebuild what the engine's initialiser computed before the reset.
    setTextureCoords(rect_);
    setContentSize(contentSize_);
    // Replaces the white placeholder with the sprite's own colour.
    updateColor();
    return true;
}

void RoundRectLayer::setTextureRect(const Rect& r, bool rotated, const Size& untrimmed) {
    rectRotated_ = rotated;
    setVertexRect(r);
    setTextureCoords(r);
    // Margins and corners must be stored before setContentSize(), which reads both. An untrimmed
    // 20 x 20 picture gives zero margins, corners of 20 and a 40 x 40 node, where the corners just
    // fit.
    margins_ = trimMargins(r.size, unflippedOffsetPositionFromCenter_, untrimmed);
    corners_[TL] = r.size.width;
    corners_[TR] = r.size.height;
    corners_[BL] = r.size.width;
    corners_[BR] = r.size.height;
    setContentSize(Size(2.f * untrimmed.width, 2.f * untrimmed.height));
}

void RoundRectLayer::setCornerSize(float x) {
    corners_[TL] = corners_[TR] = corners_[BL] = corners_[BR] = x;
    setContentSize(contentSize_);
}

// A corner's value is both its width and its height. With Size(20, 10) the top corners are 20 x 20
// and the bottom ones 10 x 10, so without margins the node must be at least 40 wide and 30 high.
void RoundRectLayer::setCornerSize(const Size& size) {
    corners_[TL] = corners_[TR] = size.width;
    corners_[BL] = corners_[BR] = size.height;
    setContentSize(contentSize_);
}

void RoundRectLayer::setContentSize(const Size& s) {
    Sprite::setContentSize(s);
    const float L = margins_.origin.x;
    const float B = margins_.origin.y;
    const float innerW = s.width - (L + margins_.size.width);
    const float innerH = s.height - (B + margins_.size.height);
    const float tl = corners_[TL], tr = corners_[TR], bl = corners_[BL], br = corners_[BR];
    const bool fits = innerW >= 0.f && innerH >= 0.f && innerW >= tl + tr && innerW >= bl + br &&
                      innerH >= tl + bl && innerH >= tr + br;
    // Corners are not shrunk to fit: all vertices collapse to one point and nothing is visible,
    // for example at width 30 with corners of 20. The content size is already stored, so a later
    // call with enough room or smaller corners brings the shape back.
    if (!fits) {
        for (V3F_C4B_T2F& v : vertices_) {
            v.vertices = Vertex3F{};
        }
        return;
    }
    // Rows run from top to bottom while y grows upwards. For a 100 x 60 node with corners of 20
    // and no margins, the columns lie at 0, 20, 80, 100 and the rows at 60, 40, 20, 0.
    const float top = s.height - B;
    const float xs[16] = {L, L + tl, s.width - L - tr, s.width - L,  //
                          L, L + tl, s.width - L - tr, s.width - L,  //
                          L, L + bl, s.width - L - br, s.width - L,  //
                          L, L + bl, s.width - L - br, s.width - L};
    const float ys[16] = {top,      top,      top,      top,       //
                          top - tl, top - tl, top - tr, top - tr,  //
                          B + bl,   B + bl,   B + br,   B + br,    //
                          B,        B,        B,        B};
    for (int i = 0; i < 16; ++i) {
        vertices_[i].vertices = Vertex3F{xs[i], ys[i], 0.f};
    }
}

void RoundRectLayer::setTextureCoords(const Rect& rect) {
    Sprite::setTextureCoords(rect);
    const float lu = quad_.tl.texCoords.u, tv = quad_.tl.texCoords.v;
    const float ru = quad_.br.texCoords.u, bv = quad_.br.texCoords.v;
    // Columns 0 and 3 take the left edge, 1 and 2 the right; rows 0 and 3 the
    // top edge, 1 and 2 the bottom: the corners mirror about the middle.
    const float us[4] = {lu, ru, ru, lu};
    const float vs[4] = {tv, bv, bv, tv};
    // Vertices 5, 6, 9 and 10 all receive (ru, bv), so the middle cell samples one point however
    // large it grows.
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            vertices_[row * 4 + col].texCoords = Tex2F{us[col], vs[row]};
        }
    }
}

void RoundRectLayer::updateColor() {
    // The base call comes first because it refreshes the quad colours copied below.
    Sprite::updateColor();
    for (V3F_C4B_T2F& v : vertices_) {
        v.colors = quad_.bl.colors;
    }
}

void RoundRectLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer) {
        return;
    }
    ensureShaderProgram();
    GLProgram* program = shaderProgram_;
    if (!program) {
        return;
    }
    if (isQuadBatching() && queueStrip(program, texture_ ? texture_->getName() : 0, blendFunc_.src,
                                       blendFunc_.dst, transform, vertices_, 16, g_Index, 28)) {
        return;  // drawn with its neighbours that share program, texture and blend
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    gl::blendFunc(blendFunc_.src, blendFunc_.dst);
    gl::bindTexture2D(texture_ ? texture_->getName() : 0);
    gl::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // g_Index lives in client memory; with an element buffer bound, GL would take the pointer as
    // an offset into that buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    setTexturedVertexPointers(vertices_);
    glDrawElements(GL_TRIANGLE_STRIP, 28, GL_UNSIGNED_SHORT, g_Index);
    addDrawnBatches(1);
}

}  // namespace draw
