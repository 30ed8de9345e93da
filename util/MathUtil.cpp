/*
 * Weights four control points by the cubic Bernstein polynomials.
 */
#include "util/MathUtil.h"

namespace util {

void MathUtil::bezier(float t, engine::Vec2& out, const engine::Vec2& p0, const engine::Vec2& p1,
                      const engine::Vec2& p2, const engine::Vec2& p3) {
    const float u = 1.0f - t;
    // The weights a to d sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float a = u * u * u;
    const float b = 3.0f * t * u * u;
    const float c = 3.0f * t * t * u;
    const float d = t * t * t;
    out.x = a * p0.x + b * p1.x + c * p2.x + d * p3.x;
    out.y = a * p0.y + b * p1.y + c * p2.y + d * p3.y;
}

}  // namespace util
