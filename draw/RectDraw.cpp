/*
 * Fills a rectangle with a four-vertex triangle strip whose positions and colours are cached and
 * rebuilt lazily. The setters raise a dirty flag once the base class has taken the new value.
 * draw() and getVertices() both go through rebuild(), so several changes between two frames cost
 * one recomputation.
 */
#include "draw/RectDraw.h"

#include "draw/ShapeGL.h"
#include "engine/actions/action.h"

namespace draw {

using namespace engine;

RectDraw* RectDraw::create() {
    auto* r = new RectDraw();
    return engine::finishCreate(r, r->init());
}

bool RectDraw::init() {
    if (!LayerRGBA::init()) {
        return false;
    }
    positionColorProgram(this);
    geometryDirty_ = colorDirty_ = true;
    return true;
}

void RectDraw::setPosition(const Vec2& p) {
    LayerRGBA::setPosition(p);
    geometryDirty_ = true;
}

void RectDraw::setContentSize(const Size& size) {
    LayerRGBA::setContentSize(size);
    geometryDirty_ = true;
}

void RectDraw::setOpacity(uint8_t opacity) {
    uint8_t before = displayedOpacity_;
    LayerRGBA::setOpacity(opacity);
    // Compares the displayed opacity rather than the argument, because the vertices are filled
    // from the displayed value.
    if (displayedOpacity_ != before) {
        colorDirty_ = true;
    }
}

void RectDraw::setColor(const Color3B& color) {
    LayerRGBA::setColor(color);
    colorDirty_ = true;
}

void RectDraw::rebuild() {
    if (geometryDirty_) {
        const float w = contentSize_.width;
        const float h = contentSize_.height;
        // Strip order: the two triangles share the diagonal from (w,0) to (0,h). Swapping the last
        // two vertices would leave a gap in the rectangle.
        vertices_[0].vertices = {0.f, 0.f, 0.f};
        vertices_[1].vertices = {w, 0.f, 0.f};
        vertices_[2].vertices = {0.f, h, 0.f};
        vertices_[3].vertices = {w, h, 0.f};
        geometryDirty_ = false;
    }
    if (colorDirty_) {
        for (V3F_C4B& v : vertices_) {
            v.colors = Color4B(displayedColor_, displayedOpacity_);
        }
        colorDirty_ = false;
    }
}

const V3F_C4B* RectDraw::getVertices() {
    rebuild();
    return vertices_;
}

void RectDraw::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer || !positionColorProgram(this)) {
        return;
    }
    rebuild();
    drawColorStrip(this, transform, vertices_, 4, subtract);
}

}  // namespace draw
