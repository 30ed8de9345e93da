/*
 * Draws a fan of two-coloured rays as one colour strip, and holds the two actions that animate it.
 * Setters record the new value and mark positions or colours as dirty; rebuild() redoes the marked
 * part when draw() or getVertices() needs the strip. GCLRotateBy and GCLColorTo go through those
 * same setters on every step, so they never touch the vertices themselves. Both actions do nothing
 * on a target that is not a GameConcentratedLinework.
 */
#include "draw/GameConcentratedLinework.h"

#include <algorithm>
#include <cmath>

#include "draw/ShapeGL.h"
#include "engine/actions/action.h"

namespace game {

using namespace engine;

GameConcentratedLinework* GameConcentratedLinework::create(const Color4B& color0,
                                                           const Color4B& color1, float radius,
                                                           float width, int n, int step) {
    auto* g = new GameConcentratedLinework();
    return engine::finishCreate(g, g->initWithColors(color0, color1, radius, width, n, step));
}

bool GameConcentratedLinework::initWithColors(const Color4B& color0, const Color4B& color1,
                                              float radius, float width, int n, int step) {
    k_ = draw::fanSegmentsPerSector(n, step);
    // Stopping at k_ == 0 also keeps the vertex count below from going negative, which the cast to
    // size_t would turn into a huge allocation.
    if (k_ == 0 || !LayerRGBA::init()) {
        return false;
    }
    n_ = n;
    vertices_.assign(static_cast<size_t>(14 * k_ * n_ - 2), V3F_C4B{});
    radius_ = radius;
    width_ = std::min(width, radius);
    colors_[0] = color0;
    colors_[1] = color1;
    point_ = Vec2();
    lineRotation_ = 0.f;
    geometryDirty_ = colorDirty_ = true;
    draw::positionColorProgram(this);
    return true;
}

void GameConcentratedLinework::setColor(int index, const Color4B& color) {
    if (index != 0 && index != 1) {
        return;
    }
    // An unchanged value does not mark the colours dirty, so GCLColorTo can call this on every
    // step without forcing a rebuild when truncation yields the same colour.
    if (!(colors_[index] == color)) {
        colors_[index] = color;
        colorDirty_ = true;
    }
}

void GameConcentratedLinework::setOpacity(uint8_t opacity) {
    uint8_t before = displayedOpacity_;
    LayerRGBA::setOpacity(opacity);
    // rebuild() mixes the displayed opacity into the alpha of the vertices, so a change of it has
    // to reach them.
    if (displayedOpacity_ != before) {
        colorDirty_ = true;
    }
}

void GameConcentratedLinework::setLineRotation(float degrees) {
    // fmod keeps the sign: 370 becomes 10 and -370 becomes -10. Code that reads the angle back may
    // therefore get another number than it set.
    lineRotation_ = std::fmod(degrees, 360.f);
    geometryDirty_ = true;
}

void GameConcentratedLinework::setConcentratePoint(const Vec2& p) {
    point_ = p;
    geometryDirty_ = true;
}

void GameConcentratedLinework::rebuild() {
    const int segments = 2 * k_ * n_;
    if (geometryDirty_) {
        draw::buildFanPositions(vertices_.data(), segments, point_, radius_, width_, lineRotation_);
        geometryDirty_ = false;
    }
    if (colorDirty_) {
        for (int j = 0; j < segments; ++j) {
            auto rayColor = [this](int segment) {
                // k_ neighbouring segments form one ray, and the rays alternate between the
                // colours: with k_ = 3, segments 0 to 2 use colour 0 and segments 3 to 5 use
                // colour 1.
                const Color4B& c = colors_[(segment / k_) % 2];
                // The ray's own alpha times the node's opacity, both on a 0 to 255 scale,
                // truncated: 128 and 128 give 64.
                const int alpha =
                    static_cast<int>(static_cast<float>(c.a) / 255.f *
                                     static_cast<float>(displayedOpacity_) / 255.f * 255.f);
                return Color4B(c.r, c.g, c.b, static_cast<uint8_t>(alpha));
            };
            Color4B solid = rayColor(j);
            Color4B faded(solid.r, solid.g, solid.b, 0);
            V3F_C4B* seg = vertices_.data() + 7 * j;
            seg[0].colors = seg[1].colors = seg[2].colors = solid;
            seg[3].colors = seg[4].colors = faded;
            if (j + 1 < segments) {
                seg[5].colors = faded;
                // This joining vertex takes the next segment's colour, which differs at the edge
                // of a ray: for k_ = 3 and j = 2 it is already colour 1.
                seg[6].colors = rayColor(j + 1);
            }
        }
        colorDirty_ = false;
    }
}

const std::vector<V3F_C4B>& GameConcentratedLinework::getVertices() {
    rebuild();
    return vertices_;
}

void GameConcentratedLinework::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer || !draw::positionColorProgram(this)) {
        return;
    }
    rebuild();
    draw::drawColorStrip(this, transform, vertices_.data(), static_cast<int>(vertices_.size()),
                         false);
}

// --- GCLRotateBy

GCLRotateBy* GCLRotateBy::create(float duration, float angle) {
    auto* a = new GCLRotateBy();
    return finishCreate(a, a->initWithDuration(duration, angle));
}

bool GCLRotateBy::initWithDuration(float duration, float angle) {
    ActionInterval::initWithDuration(duration);
    angle_ = angle;
    return true;
}

GCLRotateBy* GCLRotateBy::clone() const {
    return GCLRotateBy::create(duration_, angle_);
}

GCLRotateBy* GCLRotateBy::reverse() const {
    return GCLRotateBy::create(duration_, -angle_);
}

void GCLRotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* g = dynamic_cast<GameConcentratedLinework*>(target)) {
        start_ = previous_ = g->getLineRotation();
    }
}

void GCLRotateBy::update(float t) {
    auto* g = dynamic_cast<GameConcentratedLinework*>(target_);
    if (!g) {
        return;
    }
    // Takes in turns made by others since the last step, which is how parallel runs add up.
    // previous_ is not wrapped but the getter's value is: after 370 was set it reads 10, start_
    // drops by 360, and the direction drawn stays the same.
    start_ += g->getLineRotation() - previous_;
    const float now = start_ + angle_ * t;
    g->setLineRotation(now);
    previous_ = now;
}

// --- GCLColorTo

GCLColorTo* GCLColorTo::create(float duration, const Color4B& color0, const Color4B& color1) {
    auto* a = new GCLColorTo();
    return finishCreate(a, a->initWithDuration(duration, color0, color1));
}

bool GCLColorTo::initWithDuration(float duration, const Color4B& color0, const Color4B& color1) {
    ActionInterval::initWithDuration(duration);
    to_[0] = color0;
    to_[1] = color1;
    return true;
}

GCLColorTo* GCLColorTo::clone() const {
    return GCLColorTo::create(duration_, to_[0], to_[1]);
}

void GCLColorTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* g = dynamic_cast<GameConcentratedLinework*>(target);
    if (!g) {
        return;
    }
    for (int i = 0; i < 2; ++i) {
        from_[i] = g->getColor(i);
        // The differences are floats because they can be negative: from 200 to 50 is -150, which a
        // uint8_t could not hold.
        delta_[i][0] = static_cast<float>(to_[i].r) - from_[i].r;
        delta_[i][1] = static_cast<float>(to_[i].g) - from_[i].g;
        delta_[i][2] = static_cast<float>(to_[i].b) - from_[i].b;
        delta_[i][3] = static_cast<float>(to_[i].a) - from_[i].a;
    }
}

void GCLColorTo::update(float t) {
    auto* g = dynamic_cast<GameConcentratedLinework*>(target_);
    if (!g) {
        return;
    }
    // The conversion to int cuts off the fraction, so an alpha going from 0 to 255 is 127 at t =
    // 0.5.
    auto channel = [t](uint8_t start, float delta) {
        return static_cast<uint8_t>(static_cast<int>(static_cast<float>(start) + delta * t));
    };
    for (int i = 0; i < 2; ++i) {
        g->setColor(i,
                    Color4B(channel(from_[i].r, delta_[i][0]), channel(from_[i].g, delta_[i][1]),
                            channel(from_[i].b, delta_[i][2]), channel(from_[i].a, delta_[i][3])));
    }
}

}  // namespace game
