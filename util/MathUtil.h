#pragma once

#include "engine/base/types.h"

namespace util {

class MathUtil {
public:
    // Cubic Bezier point at t from p0 (start) to p3 (end).
    static void bezier(float t, engine::Vec2& out, const engine::Vec2& p0, const engine::Vec2& p1,
                       const engine::Vec2& p2, const engine::Vec2& p3);
};

}  // namespace util
