#pragma once
// Where a node's picture lands in another node's space, for checks that the
// generated pictures keep to the fixed points that lay them out: a count
// stays in its panel, a medal clears its caption.

#include <algorithm>
#include <sstream>
#include <string>

#include "engine/base/types.h"
#include "engine/scene/node.h"

namespace tapband_test {

// The node's content rectangle in space's coordinates, through every
// position, anchor and scale between them.
inline engine::Rect boxIn(engine::Node* node, engine::Node* space) {
    const engine::Size s = node->getContentSize();
    const engine::Vec2 corners[4] = {
        {0.f, 0.f}, {s.width, 0.f}, {0.f, s.height}, {s.width, s.height}};
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    for (int i = 0; i < 4; ++i) {
        const engine::Vec2 p = space->convertToNodeSpace(node->convertToWorldSpace(corners[i]));
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Edges that meet, or cross by less than a rounding, do not count.
constexpr float kLayoutSlack = 0.5f;

inline bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() - kLayoutSlack && b.getMinX() < a.getMaxX() - kLayoutSlack &&
           a.getMinY() < b.getMaxY() - kLayoutSlack && b.getMinY() < a.getMaxY() - kLayoutSlack;
}

inline bool within(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kLayoutSlack &&
           inner.getMaxX() <= outer.getMaxX() + kLayoutSlack &&
           inner.getMinY() >= outer.getMinY() - kLayoutSlack &&
           inner.getMaxY() <= outer.getMaxY() + kLayoutSlack;
}

inline std::string describe(const engine::Rect& r) {
    std::ostringstream out;
    out << "x " << r.getMinX() << ".." << r.getMaxX() << ", y " << r.getMinY() << ".."
        << r.getMaxY();
    return out.str();
}

}  // namespace tapband_test
