/*
 * Small structs passed by value, with the short arithmetic inline and the heavier matrix,
 * transform and rectangle functions only declared. Rect is made of a Vec2 and a Size, and its edge
 * getters carry both of its overlap tests. The inline comparisons are exact, member by member and
 * without tolerance, so two results reached by different float sums can differ in the last bit and
 * compare unequal. Mat4 carries the projection and the root transform to the drawing code, while
 * AffineTransform does the same kind of maths with six numbers.
 */
#pragma once
// Plain value types shared by the whole engine: points, sizes, rectangles,
// colours, blend functions and the 4x4 matrix used for node transforms.

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // s must not be zero: the components would come out infinite or NaN and spread through later
    // sums.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    float length() const { return std::sqrt(x * x + y * y); }
    // Spares the square root when only a comparison is needed: (3, 4) gives 25, so a test against
    // radius 5 compares with 5 * 5.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Zero for perpendicular vectors, positive when both point to the same side: (1, 0) with (2,
    // 5) gives 2.
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
};
using Point = Vec2;

struct Size {
    float width = 0.f;
    float height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr bool operator==(const Size& o) const {
        return width == o.width && height == o.height;
    }
};

// Width and height are expected to be zero or more. A negative width puts the maximum edge left of
// the minimum one, and containsPoint() is then false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    // Inclusive on every edge, so a touch exactly on a border counts as inside.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Looks for a gap on either axis and negates the answer. The comparisons are strict, so
    // rectangles that only share an edge still intersect: spans 0..10 and 10..20 leave no gap
    // because 10 < 10 is false.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    Rect unionWithRect(const Rect& r) const;
    Rect intersection(const Rect& r) const;  // empty size when disjoint
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 onto 0..1, so 255 becomes exactly 1 and 128 about 0.502. Being explicit, it
    // keeps a byte colour from turning into a float colour unnoticed.
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
};

// Source and destination factors as GL enums (GL_ONE, GL_ONE_MINUS_SRC_ALPHA...).
struct BlendFunc {
    uint32_t src = 1;       // GL_ONE
    uint32_t dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    static const BlendFunc DISABLE;                  // one, zero
    static const BlendFunc ALPHA_PREMULTIPLIED;      // one, one - src alpha
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // src alpha, one - src alpha
    static const BlendFunc ADDITIVE;                 // src alpha, one
};

// Column-major 4x4 matrix, the layout GL uniforms expect.
struct Mat4 {
    // Starts as identity, so a default-constructed Mat4 changes nothing. Four consecutive floats
    // form one column, which puts a translation in m[12], m[13] and m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return Mat4{}; }
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ,
                             float farZ);
    static Mat4 translation(float x, float y, float z = 0.f);
    static Mat4 scaling(float x, float y, float z = 1.f);
    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4& o) const;
    Vec2 transformPoint(const Vec2& p) const;  // z = 0, w = 1
    Mat4 inverse() const;                      // identity when singular
};

// 2-D affine transform [a c tx; b d ty], cheaper than Mat4 for node space maths.
struct AffineTransform {
    // The defaults are the identity: a and d scale, b and c carry rotation and shear, tx and ty
    // move.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static AffineTransform identity() { return {}; }
    // The order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, while moving first
    // gives 26.
    AffineTransform concat(const AffineTransform& t2) const;  // this, then t2
    AffineTransform invert() const;
    // With a = d = 2, b = c = 0, tx = 10 and ty = 0, the point (3, 4) becomes (16, 8).
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect apply(const Rect& r) const;  // bounding box of the transformed rectangle
    Mat4 toMat4() const;
};

// The factor is pi / 180, so 180 degrees give about 3.14159.
inline float degreesToRadians(float deg) {
    return deg * 0.01745329251994329577f;
}
inline float radiansToDegrees(float rad) {
    return rad * 57.29577951308232f;
}

}  // namespace engine
