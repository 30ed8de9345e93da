#include "engine/layers/layer_color.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/director/director.h"
#include "engine/render/draw_counter.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_state.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/quad_batch.h"
#include "engine/render/shader_cache.h"

namespace engine {

// --- LayerColor

LayerColor* LayerColor::create() {
    LayerColor* layer = new LayerColor();
    return finishCreate(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!LayerRGBA::init()) {
        return false;
    }
    // A colour layer is a rectangle, not a container: children keep their
    // own colour and opacity.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    realColor_ = displayedColor_ = Color3B(color.r, color.g, color.b);
    realOpacity_ = displayedOpacity_ = color.a;
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    squareVertices_[0] = Vec2(0.f, 0.f);
    squareVertices_[1] = Vec2(size.width, 0.f);
    squareVertices_[2] = Vec2(0.f, size.height);
    squareVertices_[3] = Vec2(size.width, size.height);
    LayerRGBA::setContentSize(size);
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, contentSize_.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(contentSize_.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::updateColor() {
    Color4F c(displayedColor_.r / 255.f, displayedColor_.g / 255.f, displayedColor_.b / 255.f,
              displayedOpacity_ / 255.f);
    for (Color4F& corner : squareColors_) {
        corner = c;
    }
}

bool LayerColor::queueSquare(GLProgram* program, const BlendFunc& blend, const Mat4& transform) {
    // The batch carries colours as bytes: only a colour every corner shares
    // and that bytes give back exactly draws the same (a gradient's corners
    // interpolate over the strip's own triangles, so it draws alone).
    const Color4F& c = squareColors_[0];
    for (const Color4F& corner : squareColors_) {
        if (corner.r != c.r || corner.g != c.g || corner.b != c.b || corner.a != c.a) {
            return false;
        }
    }
    auto toByte = [](float f, uint8_t& out) {
        const long b = std::lround(f * 255.f);
        if (b < 0 || b > 255 || static_cast<float>(b) / 255.f != f) {
            return false;
        }
        out = static_cast<uint8_t>(b);
        return true;
    };
    Color4B bytes;
    if (!toByte(c.r, bytes.r) || !toByte(c.g, bytes.g) || !toByte(c.b, bytes.b) ||
        !toByte(c.a, bytes.a)) {
        return false;
    }
    V3F_C4B_T2F corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i].vertices = Vertex3F{squareVertices_[i].x, squareVertices_[i].y, 0.f};
        corners[i].colors = bytes;
    }
    // The strip's own order (bl, br, tl, tr): the same two triangles.
    static const GLushort kStrip[4] = {0, 1, 2, 3};
    return queueStrip(program, 0, blend.src, blend.dst, transform, corners, 4, kStrip, 4);
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer || !gl::hasCurrentContext()) {
        return;
    }
    bool clear = true;
    bool solid = true;
    for (const Color4F& corner : squareColors_) {
        clear = clear && corner.a == 0.f;
        solid = solid && corner.a == 1.f;
    }
    const bool over = blendFunc_.src == GL_SRC_ALPHA && blendFunc_.dst == GL_ONE_MINUS_SRC_ALPHA &&
                      gl::isBlendEquationAdd();
    if (over && clear) {
        return;  // src alpha 0 everywhere: every pixel stays as it was
    }
    // With src alpha 1 everywhere, blending gives src itself.
    const BlendFunc blend = over && solid ? BlendFunc{GL_ONE, GL_ZERO} : blendFunc_;
    GLProgram* program = getShaderProgram();
    if (!program) {
        program = ShaderCache::getInstance()->getProgram(kShaderPositionColor);
        if (!program) {
            return;
        }
        setShaderProgram(program);
    }
    if (isQuadBatching() && queueSquare(program, blend, transform)) {
        return;  // drawn with the colour layers around it
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    gl::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR);
    gl::blendFunc(blend.src, blend.dst);
    // Client-side arrays: nothing may be left bound from buffer-object drawing.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, squareVertices_);
    glVertexAttribPointer(VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, squareColors_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    addDrawnBatches(1);
    const Mat4 mvp = projectionStack().top() * transform;
    // Strip order bl, br, tl, tr; around the square: bl, br, tr, tl.
    const Vec2 around[4] = {
        mvp.transformPoint(squareVertices_[0]), mvp.transformPoint(squareVertices_[1]),
        mvp.transformPoint(squareVertices_[3]), mvp.transformPoint(squareVertices_[2])};
    addFillOfClipQuad(around);
}

// --- LayerGradient

LayerGradient* LayerGradient::create() {
    LayerGradient* layer = new LayerGradient();
    return finishCreate(layer, layer->init());
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.f, -1.f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    LayerGradient* layer = new LayerGradient();
    return finishCreate(layer, layer->initWithColor(start, end, vector));
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0.f, -1.f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    endColor_ = Color3B(end.r, end.g, end.b);
    startOpacity_ = start.a;
    endOpacity_ = end.a;
    alongVector_ = vector;
    compressedInterpolation_ = true;
    // The layer's own opacity scales both ends; it starts fully opaque.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setEndColor(const Color3B& color) {
    endColor_ = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    startOpacity_ = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    endOpacity_ = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    alongVector_ = vector;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    compressedInterpolation_ = compressed;
    updateColor();
}

void LayerGradient::updateColor() {
    LayerColor::updateColor();
    float length = alongVector_.length();
    if (length == 0.f) {
        return;  // no direction: the start colour everywhere
    }
    // Corners are p in {-1, 1}^2 of a square whose half-diagonal is c. A
    // unit direction u gives each corner the start colour's share
    // (c - u.p) / 2c: all of it at the corner behind the vector, none at the
    // corner ahead. Compressing stretches u so that max |u.p| is c for any
    // angle, which makes the extreme corners reach the pure colours.
    const float c = std::sqrt(2.f);
    Vec2 u = alongVector_ / length;
    if (compressedInterpolation_) {
        float stretch = 1.f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (stretch * c);
    }
    float opacity = displayedOpacity_ / 255.f;
    Color4F s(displayedColor_.r / 255.f, displayedColor_.g / 255.f, displayedColor_.b / 255.f,
              startOpacity_ * opacity / 255.f);
    Color4F e(endColor_.r / 255.f, endColor_.g / 255.f, endColor_.b / 255.f,
              endOpacity_ * opacity / 255.f);
    const Vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}};
    for (int i = 0; i < 4; ++i) {
        float share = (c - u.dot(corners[i])) / (2.f * c);
        squareColors_[i] = Color4F(e.r + (s.r - e.r) * share, e.g + (s.g - e.g) * share,
                                   e.b + (s.b - e.b) * share, e.a + (s.a - e.a) * share);
    }
}

}  // namespace engine
