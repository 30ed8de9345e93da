#include "engine/render/draw_counter.h"

#include <cmath>

namespace engine {

namespace {
uint32_t g_drawnBatches = 0;
uint32_t g_textureBinds = 0;
double g_fill = 0;

// Sutherland-Hodgman against one edge of the clip square: keep points p with
// inside(p), cutting edges that cross it. A convex quad clipped by four edges
// keeps at most eight corners; every frame counts every quad, so the polygon
// stays on the stack.
struct Poly {
    Vec2 p[12];
    int n = 0;
};

template <typename Inside, typename Cross>
Poly clipEdge(const Poly& in, Inside inside, Cross cross) {
    Poly out;
    for (int i = 0; i < in.n; ++i) {
        const Vec2& a = in.p[i];
        const Vec2& b = in.p[(i + 1) % in.n];
        const bool ia = inside(a);
        const bool ib = inside(b);
        if (ia) {
            out.p[out.n++] = a;
        }
        if (ia != ib) {
            out.p[out.n++] = cross(a, b);
        }
    }
    return out;
}

}  // namespace

void addDrawnBatches(uint32_t n) {
    g_drawnBatches += n;
}

uint32_t getDrawnBatches() {
    return g_drawnBatches;
}

void resetDrawnBatches() {
    g_drawnBatches = 0;
    g_textureBinds = 0;
    g_fill = 0;
}

void addTextureBind() {
    ++g_textureBinds;
}

uint32_t getTextureBinds() {
    return g_textureBinds;
}

void addFillOfClipQuad(const Vec2 corners[4]) {
    Poly poly;
    bool within = true;
    for (int i = 0; i < 4; ++i) {
        poly.p[i] = corners[i];
        within = within && std::abs(corners[i].x) <= 1.f && std::abs(corners[i].y) <= 1.f;
    }
    poly.n = 4;
    auto atX = [](float x) {
        return [x](const Vec2& a, const Vec2& b) {
            const float t = (x - a.x) / (b.x - a.x);
            return Vec2(x, a.y + t * (b.y - a.y));
        };
    };
    auto atY = [](float y) {
        return [y](const Vec2& a, const Vec2& b) {
            const float t = (y - a.y) / (b.y - a.y);
            return Vec2(a.x + t * (b.x - a.x), y);
        };
    };
    if (!within) {
        poly = clipEdge(
            poly, [](const Vec2& p) { return p.x >= -1.f; }, atX(-1.f));
        poly = clipEdge(
            poly, [](const Vec2& p) { return p.x <= 1.f; }, atX(1.f));
        poly = clipEdge(
            poly, [](const Vec2& p) { return p.y >= -1.f; }, atY(-1.f));
        poly = clipEdge(
            poly, [](const Vec2& p) { return p.y <= 1.f; }, atY(1.f));
    }
    double twice = 0;
    for (int i = 0; i < poly.n; ++i) {
        const Vec2& a = poly.p[i];
        const Vec2& b = poly.p[(i + 1) % poly.n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    g_fill += std::abs(twice) / 2.0 / 4.0;  // the clip square's area is 4
}

double getFilledTargets() {
    return g_fill;
}

void addFilledTargets(double targets) {
    g_fill += targets;
}

}  // namespace engine
