/*
 * Turns shapes given in points into anti-aliased pixels and PNG bytes. Path methods flatten curves
 * into polygons as they are called; Canvas::fill() takes those polygons and the paint through the
 * top of the transform stack, gets a weight for each pixel of a clipped box from coverage(), and
 * blends the colour into px_. Strokes and outlines become polygons as well and go through the same
 * fill(). px_ holds premultiplied colour, so paints are multiplied by alpha on the way in and
 * rgba8() divides on the way out.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

#include "engine/render/image.h"

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kKappa = 0.5522847498307936;
// Curves are flattened finely enough for the largest class (4 pixels a point).
constexpr double kFlattenPxPerPt = 4.0;

// Takes the length of the control polygon, which is never shorter than the curve, and aims at one
// segment for every 3 pixels: 30 points give 30 * 4 / 3 = 40. Lengths are measured before the
// canvas transform, so a shape enlarged by push() gets no extra segments.
int segmentsFor(double len) {
    int n = static_cast<int>(std::ceil(len * kFlattenPxPerPt / 3.0));
    return std::clamp(n, 2, 256);
}

// Shoelace formula. With y down a positive result means clockwise on screen; coverage() uses only
// the sign.
double signedArea(const std::vector<Pt>& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Pt& q = p[i];
        const Pt& r = p[(i + 1) % n];
        a += q.x * r.y - r.x * q.y;
    }
    return a / 2;
}

Col premul(Col c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}
}  // namespace

Col rgb(int r, int g, int b, int a) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}
Col mix(Col a, Col b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Col lighten(Col c, float t) {
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
Col darken(Col c, float t) {
    return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a};
}
Col alpha(Col c, float a) {
    return {c.r, c.g, c.b, c.a * a};
}

// Order matters: scaling by 2 and then moving by 5 takes x = 1 to 7, the reverse takes it to 12.
Xf Xf::then(const Xf& o) const {
    // o * this
    return {o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}
Xf Xf::rotate(double deg) {
    double r = deg * kPi / 180.0, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

Path& Path::moveTo(double x, double y) {
    if (open_) {
        close();
    }
    polys.push_back({{x, y}});
    cur_ = {x, y};
    open_ = true;
    return *this;
}
Path& Path::lineTo(double x, double y) {
    // Once close() has kept a polygon the pen is back at its first point, so drawing goes on from
    // there; a fresh path starts at (0, 0).
    if (!open_) {
        moveTo(cur_.x, cur_.y);
    }
    polys.back().push_back({x, y});
    cur_ = {x, y};
    return *this;
}
Path& Path::quadTo(double cx, double cy, double x, double y) {
    Pt p0 = cur_;
    double len = std::hypot(cx - p0.x, cy - p0.y) + std::hypot(x - cx, y - cy);
    int n = segmentsFor(len);
    // Starts at 1 because p0 is already in the polygon, or lineTo() opens one there. p0 is a copy,
    // as lineTo() moves cur_ on each pass.
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        lineTo(u * u * p0.x + 2 * u * t * cx + t * t * x,
               u * u * p0.y + 2 * u * t * cy + t * t * y);
    }
    return *this;
}
Path& Path::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    Pt p0 = cur_;
    double len = std::hypot(c1x - p0.x, c1y - p0.y) + std::hypot(c2x - c1x, c2y - c1y) +
                 std::hypot(x - c2x, y - c2y);
    int n = segmentsFor(len);
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        lineTo(b0 * p0.x + b1 * c1x + b2 * c2x + b3 * x, b0 * p0.y + b1 * c1y + b2 * c2y + b3 * y);
    }
    return *this;
}
Path& Path::close() {
    if (open_ && !polys.empty()) {
        // Fewer than three points enclose no area, so such a polygon is dropped.
        if (polys.back().size() < 3) {
            polys.pop_back();
        } else {
            cur_ = polys.back().front();
        }
    }
    open_ = false;
    return *this;
}
// Copies polygons only. The winding rule of o stays behind, so a caller that needs nonzero must
// set it on the result.
Path& Path::add(const Path& o) {
    close();
    for (const auto& p : o.polys) {
        polys.push_back(p);
    }
    return *this;
}
Path Path::transformed(const Xf& xf) const {
    Path r;
    r.nonzero = nonzero;
    for (const auto& p : polys) {
        std::vector<Pt> q;
        q.reserve(p.size());
        for (const Pt& pt : p) {
            q.push_back(xf.apply(pt));
        }
        r.polys.push_back(std::move(q));
    }
    return r;
}

Path Path::circle(double cx, double cy, double r) {
    return ellipse(cx, cy, r, r);
}
Path Path::ellipse(double cx, double cy, double rx, double ry, double rotDeg) {
    Path p;
    int n = std::clamp(static_cast<int>(std::max(rx, ry) * kFlattenPxPerPt * 1.2), 24, 720);
    double rot = rotDeg * kPi / 180.0, cs = std::cos(rot), sn = std::sin(rot);
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        double t = 2 * kPi * i / n;
        double x = rx * std::cos(t), y = ry * std::sin(t);
        pts.push_back({cx + x * cs - y * sn, cy + x * sn + y * cs});
    }
    p.polys.push_back(pts);
    return p;
}
Path Path::rect(double x, double y, double w, double h) {
    return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}
Path Path::roundRect(double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    if (r <= 0) {
        return rect(x, y, w, h);
    }
    Path p;
    // Distance of the control points from the box corner: r = 10 gives 4.48, which puts them 5.52
    // from the ends of the arc.
    double k = r * (1 - kKappa);
    p.moveTo(x + r, y);
    p.lineTo(x + w - r, y);
    p.cubicTo(x + w - k, y, x + w, y + k, x + w, y + r);
    p.lineTo(x + w, y + h - r);
    p.cubicTo(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h);
    p.lineTo(x + r, y + h);
    p.cubicTo(x + k, y + h, x, y + h - k, x, y + h - r);
    p.lineTo(x, y + r);
    p.cubicTo(x, y + k, x + k, y, x + r, y);
    p.close();
    return p;
}
Path Path::polygon(const std::vector<Pt>& pts) {
    Path p;
    if (pts.size() >= 3) {
        p.polys.push_back(pts);
    }
    return p;
}
Path Path::star(double cx, double cy, double ro, double ri, int n, double rotDeg) {
    std::vector<Pt> pts;
    for (int i = 0; i < 2 * n; ++i) {
        // Outer and inner corners alternate in steps of 180 / n degrees, so n = 5 gives 10 corners
        // 36 degrees apart. The -90 points the first one up, as y runs down.
        double a = (rotDeg - 90) * kPi / 180.0 + kPi * i / n;
        double r = (i % 2 == 0) ? ro : ri;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(pts);
}
Path Path::heart(double cx, double cy, double s) {
    Path p;
    p.moveTo(cx, cy + 0.9 * s);
    p.cubicTo(cx - 1.2 * s, cy + 0.1 * s, cx - 0.9 * s, cy - 0.9 * s, cx, cy - 0.35 * s);
    p.cubicTo(cx + 0.9 * s, cy - 0.9 * s, cx + 1.2 * s, cy + 0.1 * s, cx, cy + 0.9 * s);
    p.close();
    return p;
}
Path Path::strokeOf(const std::vector<Pt>& pts, double width, bool closed) {
    Path p;
    double h = width / 2;
    size_t n = pts.size();
    if (n == 0) {
        return p;
    }
    // The empty list has to be gone by now, since n - 1 would wrap round. A single point has no
    // segment of any length and comes out as a dot.
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        Pt a = pts[i], b = pts[(i + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len < 1e-9) {
            continue;
        }
        double nx = -dy / len * h, ny = dx / len * h;
        p.polys.push_back({{a.x + nx, a.y + ny},
                           {b.x + nx, b.y + ny},
                           {b.x - nx, b.y - ny},
                           {a.x - nx, a.y - ny}});
    }
    // Circles round the caps and fill the wedge between two quads at a join. Pieces may overlap
    // because nonzero stays false and coverage() unites them.
    for (size_t i = 0; i < n; ++i) {
        Path c = circle(pts[i].x, pts[i].y, h);
        p.polys.push_back(c.polys[0]);
    }
    return p;
}

// px_ is sized from w_ and h_, so these must be declared before it. The bottom of the stack turns
// points into pixels: 100 points at scale 4 make 400 pixels.
Canvas::Canvas(int wPoints, int hPoints, double scale)
    : w_(static_cast<int>(std::lround(wPoints * scale))),
      h_(static_cast<int>(std::lround(hPoints * scale))),
      scale_(scale),
      px_(static_cast<size_t>(w_) * h_ * 4, 0.f),
      stack_{Xf::scale(scale, scale)} {}
Canvas::Canvas(int wPx, int hPx, double scale, bool)
    : w_(wPx),
      h_(hPx),
      scale_(scale),
      px_(static_cast<size_t>(w_) * h_ * 4, 0.f),
      stack_{Xf::scale(scale, scale)} {}

void Canvas::push(const Xf& xf) {
    // The new transform acts first and the enclosing ones after it, so nested drawing uses local
    // coordinates.
    stack_.push_back(xf.then(stack_.back()));
}
void Canvas::pop() {
    // The bottom entry, the scale from points to pixels, is never removed, so stack_.back() stays
    // valid after one pop() too many.
    if (stack_.size() > 1) {
        stack_.pop_back();
    }
}

// Signed-area accumulation: every edge adds its exact area contribution to
// the cells it crosses; a running sum along each row gives the coverage.
void Canvas::coverage(const Path& dp, int& bx, int& by, int& bw, int& bh,
                      std::vector<float>& cov) const {
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const auto& poly : dp.polys) {
        for (const Pt& p : poly) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    }
    // A zero width tells fill() that nothing is visible; the other outputs are then left alone.
    bw = 0;
    if (x0 > x1) {
        return;
    }
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)));
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    int ix1 = std::min(w_, static_cast<int>(std::ceil(x1)) + 1);
    int iy1 = std::min(h_, static_cast<int>(std::ceil(y1)) + 1);
    if (ix0 >= ix1 || iy0 >= iy1) {
        return;
    }
    // Left of the canvas everything folds into column 0; right of it is cut.
    bx = ix0, by = iy0, bw = ix1 - ix0, bh = iy1 - iy0;
    // Two spare cells a row: an edge clamped to x = bw still writes row[bw] and row[bw + 1], which
    // the running sum does not read.
    int stride = bw + 2;
    std::vector<float> acc(static_cast<size_t>(stride) * bh + 2, 0.f);
    auto line = [&](Pt p, Pt q) {
        p.x -= bx, p.y -= by, q.x -= bx, q.y -= by;
        // A horizontal edge adds no area, and skipping it keeps the slope below finite.
        if (std::abs(p.y - q.y) < 1e-12) {
            return;
        }
        double dir = 1;
        // Edges are walked downwards; dir keeps the original direction as the sign of the area.
        if (p.y > q.y) {
            std::swap(p, q);
            dir = -1;
        }
        double dxdy = (q.x - p.x) / (q.y - p.y);
        double x = p.x;
        int ys = static_cast<int>(std::floor(p.y));
        // Skips the part above the box by sliding x along the slope to row 0.
        if (ys < 0) {
            x -= p.y * dxdy;
            ys = 0;
        }
        int ye = std::min(bh, static_cast<int>(std::ceil(q.y)));
        for (int y = ys; y < ye; ++y) {
            double dy = std::min(double(y + 1), q.y) - std::max(double(y), p.y);
            double xnext = x + dxdy * dy;
            double d = dy * dir;
            double xa = std::min(x, xnext), xb = std::max(x, xnext);
            // Clamp horizontally: left of 0 is fully covered from column 0.
            xa = std::clamp(xa, 0.0, double(bw)), xb = std::clamp(xb, 0.0, double(bw));
            float* row = &acc[static_cast<size_t>(y) * stride];
            double xaf = std::floor(xa);
            int xai = static_cast<int>(xaf);
            double xbc = std::ceil(xb);
            int xbi = static_cast<int>(xbc);
            // The edge stays within one column. Its pixel gets the part to the right of the edge
            // and the next cell the remainder, so the running sum is d from there on: d = 1 from x
            // = 2.2 to 2.6 has xm = 0.4 and adds 0.6 to cell 2 and 0.4 to cell 3.
            if (xbi <= xai + 1) {
                double xm = 0.5 * (xa + xb) - xaf;
                row[xai] += static_cast<float>(d - d * xm);
                row[xai + 1] += static_cast<float>(d * xm);
            } else {
                // The edge crosses several columns: s is the share of d for each, a0 and am the
                // corner triangles in the first and last pixel. With d = 1 from x = 0.5 to 2.5, s
                // is 0.5, a0 and am are 0.0625 and a1 is 0.5. The cells get 0.0625, 0.4375, 0.4375
                // and 0.0625, which sum along the row to 0.0625, 0.5, 0.9375 and 1.
                double s = 1.0 / (xb - xa);
                double x0f = xa - xaf;
                double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
                double x1f = xb - xbc + 1;
                double am = 0.5 * s * x1f * x1f;
                row[xai] += static_cast<float>(d * a0);
                if (xbi == xai + 2) {
                    row[xai + 1] += static_cast<float>(d * (1 - a0 - am));
                } else {
                    double a1 = s * (1.5 - x0f);
                    row[xai + 1] += static_cast<float>(d * (a1 - a0));
                    for (int xi = xai + 2; xi < xbi - 1; ++xi) {
                        row[xi] += static_cast<float>(d * s);
                    }
                    double a2 = a1 + (xbi - xai - 3) * s;
                    row[xbi - 1] += static_cast<float>(d * (1 - a2 - am));
                }
                row[xbi] += static_cast<float>(d * am);
            }
            // Carries on the unclamped x, so an edge that begins outside the box enters it at the
            // right row.
            x = xnext;
        }
    };
    for (const auto& poly : dp.polys) {
        // Every piece winds the same way so that overlapping pieces unite.
        bool flip = !dp.nonzero && signedArea(poly) < 0;
        size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            Pt a = poly[i], b = poly[(i + 1) % n];
            if (flip) {
                std::swap(a, b);
            }
            line(a, b);
        }
    }
    cov.assign(static_cast<size_t>(bw) * bh, 0.f);
    for (int y = 0; y < bh; ++y) {
        double s = 0;
        const float* row = &acc[static_cast<size_t>(y) * stride];
        for (int x = 0; x < bw; ++x) {
            s += row[x];
            // The absolute value accepts either winding and the cap lets doubly covered pixels
            // count once. Pieces sharing an edge add up, 0.5 and 0.5 to 1, so no seam shows. Under
            // nonzero a hole brings -1 against 1 and leaves 0.
            cov[static_cast<size_t>(y) * bw + x] = static_cast<float>(std::min(1.0, std::abs(s)));
        }
    }
}

void Canvas::fill(const Path& p, const Paint& paint) {
    if (p.empty()) {
        return;
    }
    const Xf& m = stack_.back();
    Path dp = p.transformed(m);
    int bx = 0, by = 0, bw = 0, bh = 0;
    std::vector<float> cov;
    coverage(dp, bx, by, bw, bh, cov);
    if (bw == 0) {
        return;
    }
    Pt g0 = m.apply(paint.p0), g1 = m.apply(paint.p1);
    // The radius grows by the square root of the area factor, so a scale of 2 by 8 gives 4 and the
    // gradient stays round.
    double gr = paint.r * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    double gdx = g1.x - g0.x, gdy = g1.y - g0.y, gl2 = gdx * gdx + gdy * gdy;
    // Premultiplied before mixing, so a fully transparent end adds no colour of its own.
    Col c0 = premul(paint.c0), c1 = premul(paint.c1);
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            float cv = cov[static_cast<size_t>(y) * bw + x];
            if (cv <= 0.f) {
                continue;
            }
            Col c = c0;
            if (paint.kind != Paint::SOLID) {
                // Sampled at the pixel centre, hence the 0.5. Coinciding end points or a zero
                // radius leave t at 0, which means plain c0.
                double px = bx + x + 0.5, py = by + y + 0.5, t = 0;
                if (paint.kind == Paint::LINEAR) {
                    t = gl2 > 0 ? ((px - g0.x) * gdx + (py - g0.y) * gdy) / gl2 : 0;
                } else {
                    t = gr > 0 ? std::hypot(px - g0.x, py - g0.y) / gr : 0;
                }
                c = mix(c0, c1, static_cast<float>(std::clamp(t, 0.0, 1.0)));
            }
            float* d = &px_[(static_cast<size_t>(by + y) * w_ + bx + x) * 4];
            // Source-over with coverage scaling colour and alpha alike: alpha 0.5 at half coverage
            // adds 0.25 and keeps 0.75 of what was there.
            float sa = c.a * cv, inv = 1.f - sa;
            d[0] = c.r * cv + d[0] * inv;
            d[1] = c.g * cv + d[1] * inv;
            d[2] = c.b * cv + d[2] * inv;
            d[3] = sa + d[3] * inv;
        }
    }
}

void Canvas::fillOutlined(const Path& p, const Paint& paint, Col outline, double width) {
    if (width > 0) {
        Path o;
        for (const auto& poly : p.polys) {
            // A stroke is centred on the contour, so width 3 needs a stroke of 6 to show 3
            // outside. Contours of holes are stroked too, which narrows the holes.
            o.add(Path::strokeOf(poly, width * 2, true));
        }
        fill(o, outline);
        // Lays the outline colour behind the whole interior, so that is what a translucent paint
        // lets through.
        fill(p, outline);
    }
    fill(p, paint);
}

void Canvas::stroke(const std::vector<Pt>& pts, double width, Col c, bool closed) {
    fill(Path::strokeOf(pts, width, closed), c);
}

Canvas Canvas::downsampled(int f) const {
    // f must be at least 1. Where it does not divide the size, the rest is dropped: 10 columns
    // with f = 4 give 2 and lose the last two. Transforms added by push() are not carried over.
    Canvas r(w_ / f, h_ / f, scale_ / f, true);
    float n = 1.f / (f * f);
    for (int y = 0; y < r.h_; ++y) {
        for (int x = 0; x < r.w_; ++x) {
            float s[4] = {0, 0, 0, 0};
            for (int j = 0; j < f; ++j) {
                const float* row = &px_[(static_cast<size_t>(y * f + j) * w_ + x * f) * 4];
                for (int i = 0; i < f * 4; ++i) {
                    // Each row starts at a red value, so i & 3 is the channel. Premultiplied sums
                    // keep clear pixels from tinting the edges.
                    s[i & 3] += row[i];
                }
            }
            float* d = &r.px_[(static_cast<size_t>(y) * r.w_ + x) * 4];
            for (int k = 0; k < 4; ++k) {
                d[k] = s[k] * n;
            }
        }
    }
    return r;
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
    Canvas r(w, h, scale_, true);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            // The window may reach past the source; pixels there stay transparent.
            if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) {
                continue;
            }
            const float* s = &px_[(static_cast<size_t>(sy) * w_ + sx) * 4];
            std::copy(s, s + 4, &r.px_[(static_cast<size_t>(j) * w + i) * 4]);
        }
    }
    return r;
}

void Canvas::blit(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h_; ++j) {
        int dy = y + j;
        if (dy < 0 || dy >= h_) {
            continue;
        }
        for (int i = 0; i < src.w_; ++i) {
            int dx = x + i;
            if (dx < 0 || dx >= w_) {
                continue;
            }
            const float* s = &src.px_[(static_cast<size_t>(j) * src.w_ + i) * 4];
            float* d = &px_[(static_cast<size_t>(dy) * w_ + dx) * 4];
            // Source colour is already multiplied by its alpha, so only the destination is scaled.
            // Positions are pixels, whatever the transform stack holds.
            float inv = 1.f - s[3];
            for (int k = 0; k < 4; ++k) {
                d[k] = s[k] + d[k] * inv;
            }
        }
    }
}

void Canvas::alphaBounds(int& bx, int& by, int& bw, int& bh) const {
    int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            // 255 / 512 is 0.498, so a pixel at or below this threshold would have alpha byte 0 in
            // rgba8().
            if (px_[(static_cast<size_t>(y) * w_ + x) * 4 + 3] > 1.f / 512.f) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        bx = by = bw = bh = 0;
        return;
    }
    bx = x0, by = y0, bw = x1 - x0 + 1, bh = y1 - y0 + 1;
}

std::vector<uint8_t> Canvas::rgba8() const {
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 4);
    for (size_t i = 0, n = static_cast<size_t>(w_) * h_; i < n; ++i) {
        const float* s = &px_[i * 4];
        float a = std::clamp(s[3], 0.f, 1.f);
        uint8_t* d = &out[i * 4];
        if (a <= 0.f) {
            d[0] = d[1] = d[2] = d[3] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Undoes the premultiplication: 0.25 at alpha 0.5 is 0.5, byte 128. Zero alpha has
            // been handled above, as it cannot be divided by.
            d[k] = static_cast<uint8_t>(std::lround(std::clamp(s[k] / a, 0.f, 1.f) * 255.f));
        }
        d[3] = static_cast<uint8_t>(std::lround(a * 255.f));
    }
    return out;
}

bool encodePng(const Canvas& c, std::vector<uint8_t>& out) {
    engine::Image img;
    // The byte vector is a temporary that lives until the whole expression ends, so its pointer
    // holds through both calls.
    return img.initWithRawData(c.rgba8().data(), c.width(), c.height()) && img.encodePng(out);
}

}  // namespace art
