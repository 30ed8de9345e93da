// A small anti-aliased 2-D rasteriser: paths of straight segments, exact
// area coverage per pixel, solid and gradient paints, source-over blending
// on premultiplied float pixels. Coordinates are in points, y down; the
// canvas scale maps points to pixels so one drawing serves every class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Col {
    float r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied), 0..1
};
Col rgb(int r, int g, int b, int a = 255);
Col mix(Col a, Col b, float t);
Col lighten(Col c, float t);  // towards white
Col darken(Col c, float t);   // towards black
Col alpha(Col c, float a);

struct Pt {
    double x = 0, y = 0;
};

// Affine transform: x' = a x + c y + e, y' = b x + d y + f.
struct Xf {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Pt apply(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Xf then(const Xf& o) const;  // this first, then o
    static Xf translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Xf scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Xf rotate(double degrees);
};

class Path {
public:
    Path& moveTo(double x, double y);
    Path& lineTo(double x, double y);
    Path& quadTo(double cx, double cy, double x, double y);
    Path& cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    Path& close();
    Path& add(const Path& o);
    Path transformed(const Xf& xf) const;

    static Path circle(double cx, double cy, double r);
    static Path ellipse(double cx, double cy, double rx, double ry, double rotDeg = 0);
    static Path rect(double x, double y, double w, double h);
    static Path roundRect(double x, double y, double w, double h, double r);
    static Path polygon(const std::vector<Pt>& pts);
    static Path star(double cx, double cy, double ro, double ri, int n, double rotDeg = 0);
    static Path heart(double cx, double cy, double s);
    // A thick polyline (round caps and joins) as fillable outline pieces.
    static Path strokeOf(const std::vector<Pt>& pts, double width, bool closed);

    std::vector<std::vector<Pt>> polys;  // closed polygons
    // Winding rule: false unites every piece whatever its direction (shapes,
    // stroke pieces); true keeps holes that wind the other way (glyphs).
    bool nonzero = false;
    bool empty() const { return polys.empty(); }
    std::vector<Pt> outlinePoints(size_t i) const { return polys[i]; }

private:
    Pt cur_{};
    bool open_ = false;
};

struct Paint {
    enum Kind { SOLID, LINEAR, RADIAL } kind = SOLID;
    Col c0, c1;
    Pt p0, p1;     // linear: from p0 (c0) to p1 (c1); radial: centre p0
    double r = 1;  // radial radius (c1 at r)
    Paint() = default;
    Paint(Col c) : c0(c), c1(c) {}  // NOLINT: a colour is a solid paint
    Paint(Kind k, Col a, Col b, Pt q0, Pt q1, double rr)
        : kind(k), c0(a), c1(b), p0(q0), p1(q1), r(rr) {}
    static Paint solid(Col c) { return {SOLID, c, c, {}, {}, 1}; }
    static Paint linear(Pt a, Col ca, Pt b, Col cb) { return {LINEAR, ca, cb, a, b, 1}; }
    static Paint radial(Pt c, double r, Col ci, Col co) { return {RADIAL, ci, co, c, c, r}; }
};

class Canvas {
public:
    Canvas(int wPoints, int hPoints, double scale);
    Canvas(int wPx, int hPx, double scale, bool /*pixels*/);
    int width() const { return w_; }
    int height() const { return h_; }
    double scale() const { return scale_; }

    void fill(const Path& p, const Paint& paint);
    void fill(const Path& p, Col c) { fill(p, Paint::solid(c)); }
    // Outline of the given width (points) around the path, then the fill.
    void fillOutlined(const Path& p, const Paint& paint, Col outline, double width);
    void stroke(const std::vector<Pt>& pts, double width, Col c, bool closed = false);

    void push(const Xf& xf);  // applied to everything drawn until pop()
    void pop();
    const Xf& xf() const { return stack_.back(); }

    // Premultiplied RGBA, row-major, top row first.
    std::vector<float>& px() { return px_; }
    const std::vector<float>& px() const { return px_; }
    Canvas downsampled(int factor) const;  // box filter on premultiplied pixels
    Canvas crop(int x, int y, int w, int h) const;
    void blit(const Canvas& src, int x, int y);  // source-over, same scale assumed
    // Bounding box of pixels with alpha above the threshold: x, y, w, h (w = 0 when empty).
    void alphaBounds(int& x, int& y, int& w, int& h) const;
    std::vector<uint8_t> rgba8() const;  // straight alpha bytes

private:
    void coverage(const Path& devicePath, int& bx, int& by, int& bw, int& bh,
                  std::vector<float>& cov) const;
    int w_, h_;
    double scale_;
    std::vector<float> px_;
    std::vector<Xf> stack_;
};

// PNG bytes of the canvas (straight alpha); false when encoding fails.
bool encodePng(const Canvas& c, std::vector<uint8_t>& out);

}  // namespace art
