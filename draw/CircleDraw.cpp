/*
 * Draws a disc with a fading rim as one colour strip kept in vertices_. The setters only mark
 * positions or colours as dirty, and rebuild() redoes the marked part just before draw() or
 * getVertices() uses the strip. The buffer gets its size once at init, so later changes rewrite it
 * in place.
 */
#include "draw/CircleDraw.h"

#include <algorithm>

#include "draw/ShapeGL.h"
#include "engine/actions/action.h"

namespace draw {

using namespace engine;

CircleDraw* CircleDraw::create(const Color4B& color, float radius, float width, int n, int step) {
    auto* c = new CircleDraw();
    return engine::finishCreate(c, c->initWithColor(color, radius, width, n, step));
}

bool CircleDraw::initWithColor(const Color4B& color, float radius, float width, int n, int step) {
    k_ = fanSegmentsPerSector(n, step);
    if (k_ == 0 || !LayerRGBA::init()) {
        return false;
    }
    n_ = n;
    radius_ = radius;
    // A rim wider than the disc would put the solid edge at a negative radius. Radius 50 with
    // width 80 is stored as 50, a fade that starts at the centre.
    width_ = std::min(width, radius);
    // Seven vertices for each of the 2 * k_ * n_ segments, less the two joining ones the last
    // segment lacks: k_ = 3 and n_ = 4 give 24 segments and 166 vertices.
    vertices_.assign(static_cast<size_t>(14 * k_ * n_ - 2), V3F_C4B{});
    positionColorProgram(this);
    setContentSize(Size(2.f * radius, 2.f * radius));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    geometryDirty_ = colorDirty_ = true;
    return true;
}

void CircleDraw::setPosition(const Vec2& p) {
    LayerRGBA::setPosition(p);
    geometryDirty_ = true;
}

void CircleDraw::setOpacity(uint8_t opacity) {
    uint8_t before = displayedOpacity_;
    LayerRGBA::setOpacity(opacity);
    if (displayedOpacity_ != before) {
        colorDirty_ = true;
    }
}

void CircleDraw::setColor(const Color3B& color) {
    LayerRGBA::setColor(color);
    colorDirty_ = true;
}

void CircleDraw::rebuild() {
    const int segments = 2 * k_ * n_;
    if (geometryDirty_) {
        Vec2 c(contentSize_.width / 2.f, contentSize_.height / 2.f);
        buildFanPositions(vertices_.data(), segments, c, radius_, width_, 0.f);
        geometryDirty_ = false;
    }
    if (colorDirty_) {
        Color4B solid(displayedColor_, displayedOpacity_);
        Color4B clear(displayedColor_, 0);
        for (int j = 0; j < segments; ++j) {
            V3F_C4B* seg = vertices_.data() + 7 * j;
            seg[0].colors = seg[1].colors = seg[2].colors = solid;
            seg[3].colors = seg[4].colors = clear;
            // The last segment has no entries 5 and 6; writing them would run past the end of the
            // buffer.
            if (j + 1 < segments) {
                seg[5].colors = clear;
                seg[6].colors = solid;
            }
        }
        colorDirty_ = false;
    }
}

const std::vector<V3F_C4B>& CircleDraw::getVertices() {
    rebuild();
    return vertices_;
}

void CircleDraw::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer || !positionColorProgram(this)) {
        return;
    }
    rebuild();
    drawColorStrip(this, transform, vertices_.data(), static_cast<int>(vertices_.size()), subtract);
}

}  // namespace draw
