/*
 * Builds the buttons, labels and banners as Pic values and draws windows, balloons, the logo and
 * small icons straight onto a canvas. The Pic makers draw nothing themselves: each returns a name,
 * a size and a function that paints when it is given a canvas. Those functions capture by copy, so
 * they do not depend on the maker's arguments still being alive. Most measures are fractions of
 * the given size, so shapes scale with it, while a few margins and line widths are fixed in
 * points.
 */
#include "pics.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Pic buttonPic(const std::string& name, int w, int h, const std::string& text, Col col) {
    // The plate starts 2 points in and leaves 4 free at the bottom against 2 at the top, which
    // gives its shadow room.
    return {name, w, h, [=](Canvas& c) { textButton(c, 2, 2, w - 4, h - 6, text, col); }};
}

Pic labelPic(const std::string& name, int w, int h, const std::string& text, Col fill,
             Col outline) {
    return {name, w, h, [=](Canvas& c) {
                // The outline is 7% of the height but at least 1.5: a height of 40 gives 2.8,
                // while 20 would give 1.4 and is raised to 1.5.
                outlinedText(c, text, 2, 2, w - 4, h - 4, fill, outline, std::max(1.5, h * 0.07),
                             h * 0.8);
            }};
}

Pic bannerPic(const std::string& name, int w, int h, const std::string& text, Col col) {
    return {name, w, h, [=](Canvas& c) {
                // The tails hang lower than the body by about this much. For h = 100, t is 18: the
                // body spans y 3 to 81 and the tails 28 to 96.
                double t = h * 0.18;
                Col dark = darken(col, 0.3f);
                // Ribbon tails.
                for (int side = -1; side <= 1; side += 2) {
                    // Each tail runs inwards to 16% of the width while the body starts at 10%, so
                    // the body, drawn later, covers the joint. Subtracting side * h * 0.15 moves
                    // the notch towards the middle on both sides.
                    double x0 = side < 0 ? 2 : w - 2, x1 = side < 0 ? w * 0.16 : w * 0.84;
                    c.fillOutlined(Path::polygon({{x0, t + h * 0.1},
                                                  {x1, t + h * 0.1},
                                                  {x1, h - 4.0},
                                                  {x0, h - 4.0},
                                                  {x0 - side * h * 0.15, (t + h) * 0.55}}),
                                   dark, darken(col, 0.55f), 1.2);
                }
                Path body = Path::roundRect(w * 0.1, 3, w * 0.8, h - t - 4, h * 0.2);
                shadow(c, body, 2);
                c.fillOutlined(body,
                               Paint::linear({0, 3}, lighten(col, 0.25f), {0, double(h)}, col),
                               darken(col, 0.5f), 1.5);
                outlinedText(c, text, w * 0.14, 5, w * 0.72, h - t - 8, kWhite, darken(col, 0.5f),
                             std::max(1.2, h * 0.05), h * 0.55);
            }};
}

Pic iconButtonPic(const std::string& name, int size, Col col,
                  std::function<void(Canvas&, double, double, double)> icon,
                  const std::string& caption) {
    // A caption adds a quarter of the size below the button. For size 100 the picture is 125 high,
    // the disc ends at y 94 and the caption box spans 90 to 122, so it slightly overlaps the disc
    // and must be drawn after it.
    int h = caption.empty() ? size : size + size / 4;
    return {name, size, h, [=](Canvas& c) {
                double r = size * 0.44;
                roundButton(c, size / 2.0, size / 2.0, r, col);
                icon(c, size / 2.0, size / 2.0, r * 0.6);
                if (!caption.empty()) {
                    // Inset so that long captions and their outline stay inside.
                    outlinedText(c, caption, 3, size * 0.9, size - 6, size * 0.32,
                                 darken(col, 0.45f), kWhite, 1.5, size * 0.2);
                }
            }};
}

void windowShape(Canvas& c, double x, double y, double w, double h, Col rim) {
    // The shadow falls within the box too.
    constexpr double kDrop = 3;
    // Taken off before anything is measured, so the plate and its dropped shadow together fill the
    // height the caller asked for.
    h -= kDrop;
    double r = std::min(w, h) * 0.08;
    Path o = Path::roundRect(x, y, w, h, r);
    shadow(c, o, kDrop);
    c.fill(o, darken(rim, 0.25f));
    // Three nested plates make the frame: a dark edge 3 points wide, then a rim 6 wide, then the
    // cream inside. Each covers the middle of the one before, so the order matters.
    c.fill(Path::roundRect(x + 3, y + 3, w - 6, h - 6, std::min(w, h) * 0.07), rim);
    c.fill(Path::roundRect(x + 9, y + 9, w - 18, h - 18, std::min(w, h) * 0.05),
           Paint::linear({x, y}, kCream, {x, y + h}, rgb(255, 240, 215)));
    // Rivets on the rim, in the middle of its rounded corners.
    double in = r - (r - 6) / std::sqrt(2.0);
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks right over left and i / 2 picks bottom over top, which visits the four
        // corners.
        double px = i % 2 ? x + w - in : x + in, py = i / 2 ? y + h - in : y + in;
        c.fill(Path::circle(px, py, 2.2), lighten(rim, 0.6f));
    }
}

void speechBalloon(Canvas& c, double x, double y, double w, double h, const std::string& text,
                   bool tailLeft) {
    double tx = tailLeft ? x + w * 0.22 : x + w * 0.78;
    Path p = Path::ellipse(x + w / 2, y + h * 0.42, w * 0.48, h * 0.4);
    // The tail joins the ellipse's path, so the shadow and outline are drawn for both in one go.
    // Its tip leans outwards: for w = 200 it lies at x + 20 on the left or x + 180 on the right.
    p.add(Path::polygon({{tx - w * 0.07, y + h * 0.7},
                         {tx + w * 0.07, y + h * 0.7},
                         {tx + (tailLeft ? -w * 0.12 : w * 0.12), y + h * 0.98}}));
    shadow(c, p, 2.5, 0.18f);
    c.fillOutlined(p, kWhite, kInk, 2.0);
    outlinedText(c, text, x + w * 0.16, y + h * 0.14, w * 0.68, h * 0.56, kInk, kWhite, 0,
                 h * 0.26);
}

void logo(Canvas& c, double cx, double baseline, double size) {
    // Each letter in its own colour, bobbing.
    const std::string word = "Tap Band";
    double xx = cx - textWidth(Face::ROUNDED, word, size) / 2;
    for (size_t i = 0; i < word.size(); ++i) {
        std::string s(1, word[i]);
        if (s != " ") {
            // Odd positions sit 9% of the size above the baseline and even ones 6% below. The
            // position counts the space too, so it also uses up a step of the colours.
            Path g = textPath(Face::ROUNDED, s, size, xx, baseline + (i % 2 ? -0.09 : 0.06) * size);
            c.fillOutlined(g, palette(static_cast<int>(i) * 2), kInk, size * 0.055);
        }
        // Also runs for the space, which is not drawn but must still move the next letter along.
        xx += textWidth(Face::ROUNDED, s, size);
    }
}

void iconHome(Canvas& c, double cx, double cy, double r) {
    Path p = Path::polygon({{cx, cy - r},
                            {cx + r, cy - r * 0.05},
                            {cx + r * 0.65, cy - r * 0.05},
                            {cx + r * 0.65, cy + r * 0.8},
                            {cx - r * 0.65, cy + r * 0.8},
                            {cx - r * 0.65, cy - r * 0.05},
                            {cx - r, cy - r * 0.05}});
    c.fillOutlined(p, kWhite, rgb(0, 0, 0, 60), r * 0.06);
    c.fill(Path::roundRect(cx - r * 0.2, cy + r * 0.25, r * 0.4, r * 0.55, r * 0.1),
           rgb(255, 150, 60));
}

void iconRetry(Canvas& c, double cx, double cy, double r) {
    std::vector<Pt> a;
    // An arc of 280 degrees from 40 to 320 in 31 points, leaving a gap of 80 degrees on the right.
    // Its last point, up and to the right of the centre, carries the arrow head.
    for (int i = 0; i <= 30; ++i) {
        double t = (40 + 280 * i / 30.0) * kPi / 180;
        a.push_back({cx + std::cos(t) * r * 0.75, cy + std::sin(t) * r * 0.75});
    }
    c.stroke(a, r * 0.28, kWhite);
    Pt e = a.back();
    c.fill(Path::polygon({{e.x - r * 0.35, e.y - r * 0.1},
                          {e.x + r * 0.3, e.y - r * 0.35},
                          {e.x + r * 0.15, e.y + r * 0.35}}),
           kWhite);
}

void iconCross(Canvas& c, double cx, double cy, double r, Col col) {
    c.stroke({{cx - r * 0.6, cy - r * 0.6}, {cx + r * 0.6, cy + r * 0.6}}, r * 0.32, col);
    c.stroke({{cx + r * 0.6, cy - r * 0.6}, {cx - r * 0.6, cy + r * 0.6}}, r * 0.32, col);
}

void iconArrow(Canvas& c, double cx, double cy, double r, double angleDeg, Col col) {
    // Moves the centre to the origin, rotates, and moves it back, so the arrow turns in place. At
    // angle 0 it points right. The pop below must match this push, or later drawing would stay
    // rotated.
    c.push(Xf::translate(-cx, -cy).then(Xf::rotate(angleDeg)).then(Xf::translate(cx, cy)));
    Path p = Path::polygon({{cx + r, cy},
                            {cx - r * 0.2, cy - r * 0.85},
                            {cx - r * 0.2, cy - r * 0.35},
                            {cx - r, cy - r * 0.35},
                            {cx - r, cy + r * 0.35},
                            {cx - r * 0.2, cy + r * 0.35},
                            {cx - r * 0.2, cy + r * 0.85}});
    c.fill(p, col);
    c.pop();
}

void iconGrid(Canvas& c, double cx, double cy, double r, int n, Col col) {
    // Half the gap goes on each side of a square. For r = 30 and n = 3 a cell is 20 and the gap 3,
    // so squares of 17 start 1.5 inside their cells.
    double cell = 2 * r / n, gap = cell * 0.15;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            c.fill(Path::roundRect(cx - r + i * cell + gap / 2, cy - r + j * cell + gap / 2,
                                   cell - gap, cell - gap, cell * 0.2),
                   col);
        }
    }
}

}  // namespace art
