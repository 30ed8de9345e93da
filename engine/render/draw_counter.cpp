#include "engine/render/draw_counter.h"

#include <cmath>
#include <vector>

namespace engine {

namespace {
uint32_t g_drawnBatches = 0;
uint32_t g_textureBinds = 0;
double g_fill = 0;

// Sutherland-Hodgman against one edge of the clip square: keep points p with
// inside(p), cutting edges that cross it.
template <typename Inside, typename Cross>
std::vector<Vec2> clipEdge(const std::vector<Vec2>& in, Inside inside, Cross cross) {
    std::vector<Vec2> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Vec2& a = in[i];
        const Vec2& b = in[(i + 1) % in.size()];
        const bool ia = inside(a);
        const bool ib = inside(b);
        if (ia) {
            out.push_back(a);
        }
        if (ia != ib) {
            out.push_back(cross(a, b));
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
    std::vector<Vec2> poly(corners, corners + 4);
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
    poly = clipEdge(
        poly, [](const Vec2& p) { return p.x >= -1.f; }, atX(-1.f));
    poly = clipEdge(
        poly, [](const Vec2& p) { return p.x <= 1.f; }, atX(1.f));
    poly = clipEdge(
        poly, [](const Vec2& p) { return p.y >= -1.f; }, atY(-1.f));
    poly = clipEdge(
        poly, [](const Vec2& p) { return p.y <= 1.f; }, atY(1.f));
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[(i + 1) % poly.size()];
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
