/*
 * Draws the reusable pieces of the art onto a Canvas: plates, buttons, clouds, notes, medals,
 * animals with instruments and marching figures. Pieces are painted from back to front, so the
 * order of the fill calls decides what hides what, and sizes are mainly fractions of one size
 * argument, so a piece scales as a whole. An animal goes from critter(), which shrinks it, through
 * critterInBox() to instrument(). The one changeable state is the callback set by watchCritters(),
 * told of each animal after it is drawn.
 */
#include "motifs.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Samples an ellipse arc at n + 1 points, both ends included, with angles in degrees. y grows
// downwards, so 0 to 180 runs through the lower half and 180 to 360 through the upper half; the
// smiles and the lock's shackle depend on this.
std::vector<Pt> arc(double cx, double cy, double rx, double ry, double a0, double a1, int n = 24) {
    std::vector<Pt> pts;
    for (int i = 0; i <= n; ++i) {
        double a = (a0 + (a1 - a0) * i / n) * kPi / 180.0;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return pts;
}
}  // namespace

const Col kInk = rgb(74, 44, 32);
const Col kWhite = rgb(255, 255, 255);
const Col kCream = rgb(255, 250, 232);

// The index has the same meaning in charDark(), critterName() and critterInstrument(), so the
// order of these tables must stay in step. An id outside 0..8 is clamped to the nearest end
// instead of failing.
Col charLight(int id) {
    static const int t[9][3] = {{100, 230, 255}, {0, 130, 230},   {220, 110, 120},
                                {100, 230, 255}, {255, 180, 190}, {160, 230, 96},
                                {255, 130, 0},   {255, 255, 5},   {180, 100, 220}};
    id = std::clamp(id, 0, 8);
    return rgb(t[id][0], t[id][1], t[id][2]);
}
Col charDark(int id) {
    static const int t[9][3] = {{0, 200, 250}, {0, 90, 220},    {210, 30, 50},
                                {0, 200, 250}, {255, 100, 170}, {100, 200, 60},
                                {255, 90, 20}, {255, 200, 0},   {140, 0, 200}};
    id = std::clamp(id, 0, 8);
    return rgb(t[id][0], t[id][1], t[id][2]);
}
Col palette(int i) {
    static const int t[10][3] = {{255, 90, 90},  {255, 160, 30}, {255, 210, 0},  {110, 200, 60},
                                 {30, 190, 230}, {70, 120, 240}, {170, 90, 230}, {255, 110, 180},
                                 {0, 190, 160},  {240, 120, 60}};
    // Wraps in both directions: 12 gives 2, and -1 gives 9, because the added 10 undoes the
    // negative remainder of C++.
    i = ((i % 10) + 10) % 10;
    return rgb(t[i][0], t[i][1], t[i][2]);
}

// Paints the same path moved down by dy, so it must run before the shape itself is filled. The
// opacity a goes from 0 to 1 and is cut to a whole alpha: 0.12 gives 30.
void shadow(Canvas& c, const Path& p, double dy, float a) {
    c.push(Xf::translate(0, dy));
    c.fill(p, rgb(40, 20, 10, static_cast<int>(255 * a)));
    c.pop();
}

// Stacks a shadow, a dark outer shape, the body inset by rim, and a pale shine over the upper part
// of the body. The dark rim is simply what the smaller body leaves uncovered.
void glossyPlate(Canvas& c, double x, double y, double w, double h, double r, Col col, double rim) {
    Path outer = Path::roundRect(x, y, w, h, r);
    shadow(c, outer, std::max(1.5, h * 0.05));
    c.fill(outer, darken(col, 0.35f));
    // Taking rim off the radius as well keeps the rim equally wide around the corners; the clamp
    // covers a rim thicker than the radius.
    Path body = Path::roundRect(x + rim, y + rim, w - 2 * rim, h - 2 * rim, std::max(0.0, r - rim));
    c.fill(body, Paint::linear({x, y}, lighten(col, 0.25f), {x, y + h}, darken(col, 0.08f)));
    // The shine is inset by a further 6% of the width on both sides and covers 42% of the body's
    // height; its white fades from alpha 150 to 20 by the middle of the plate.
    Path shine = Path::roundRect(x + rim + w * 0.06, y + rim + h * 0.06, w - 2 * rim - w * 0.12,
                                 (h - 2 * rim) * 0.42, std::max(0.0, r - rim) * 0.8);
    c.fill(shine, Paint::linear({x, y}, rgb(255, 255, 255, 150), {x, y + h * 0.5},
                                rgb(255, 255, 255, 20)));
}

void outlinedText(Canvas& c, const std::string& text, double x, double y, double w, double h,
                  Col fill, Col outline, double outlineW, double maxSize, Face face) {
    TextStyle st;
    st.face = face;
    st.fill = fill;
    st.outline = outline;
    st.outlineWidth = outlineW;
    st.maxSize = maxSize;
    drawTextBox(c, text, x, y, w, h, st);
}

// Everything but the corner radius follows from the height alone. With w = 200 and h = 50 the
// radius is 22.5, the rim 3, and the text gets a box of 175 x 38 with a size limit of 30.
void textButton(Canvas& c, double x, double y, double w, double h, const std::string& text, Col col,
                Col textCol) {
    glossyPlate(c, x, y, w, h, std::min(w, h) * 0.45, col, std::max(2.0, h * 0.06));
    outlinedText(c, text, x + h * 0.25, y + h * 0.12, w - h * 0.5, h * 0.76, textCol,
                 darken(col, 0.45f), std::max(1.0, h * 0.05), h * 0.6);
}

// Drawn at fixed coordinates, not scaled: the caller has to place it with a transform. The nine
// scallops sit at x = 10, 29, ... 162 with radius 6, so they span 4 to 168 within the 170 wide
// band.
void collar(Canvas& c) {
    c.fill(Path::roundRect(0, 4, 170, 14, 7), rgb(255, 255, 255, 230));
    for (int i = 0; i < 9; ++i) {
        c.fill(Path::circle(10 + i * 19, 18, 6), rgb(255, 255, 255, 230));
        c.fill(Path::circle(10 + i * 19, 10, 2.2), palette(i));
    }
}

void roundButton(Canvas& c, double cx, double cy, double r, Col col) {
    Path o = Path::circle(cx, cy, r);
    shadow(c, o, r * 0.08);
    c.fill(o, darken(col, 0.35f));
    double ri = r * 0.9;
    c.fill(Path::circle(cx, cy, ri),
           Paint::linear({cx, cy - ri}, lighten(col, 0.3f), {cx, cy + ri}, darken(col, 0.05f)));
    // The highlight ends at 0.45 - 0.38 = 0.07 of the inner radius above the centre, so it stays
    // in the upper half.
    c.fill(Path::ellipse(cx, cy - ri * 0.45, ri * 0.65, ri * 0.38),
           Paint::linear({cx, cy - ri}, rgb(255, 255, 255, 170), {cx, cy - ri * 0.1},
                         rgb(255, 255, 255, 20)));
}

Path cloudPath(double cx, double cy, double w, double h, int bumps) {
    Path p;
    double rx = w / 2, ry = h / 2;
    p.add(Path::roundRect(cx - rx * 0.85, cy - ry * 0.1, rx * 1.7, ry * 1.05, ry * 0.5));
    for (int i = 0; i < bumps; ++i) {
        // A single bump sits in the middle; the general formula would divide by zero for it.
        double t = bumps == 1 ? 0.5 : double(i) / (bumps - 1);
        double bx = cx - rx * 0.62 + t * rx * 1.24;
        double br = ry * (0.45 + 0.4 * std::sin(t * kPi));
        p.add(Path::circle(bx, cy + ry * 0.35 - br * 0.9, br));
    }
    // The middle bump rises above the box and cloud() adds a shadow below
    // and a lifted highlight above; squeeze the height so that all of it
    // stays within the w x h box the caller asked for.
    const double top = cy - ry * 1.265, span = ry * 2.215, fitTop = cy - ry * 0.85,
                 fitSpan = ry * 1.73;
    // The steps apply from left to right: the top moves to 0 first, so the scaling keeps it there
    // and the last step can put it at fitTop.
    return p.transformed(
        Xf::translate(0, -top).then(Xf::scale(1, fitSpan / span)).then(Xf::translate(0, fitTop)));
}

// Draws the path three times: a faint shadow below, a bluish copy in place and a white one lifted
// by 5% of h. The bluish copy stays visible as a shaded lower edge.
void cloud(Canvas& c, double cx, double cy, double w, double h, int bumps) {
    Path p = cloudPath(cx, cy, w, h, bumps);
    shadow(c, p, h * 0.05, 0.12f);
    c.fill(p, rgb(205, 225, 245));
    c.push(Xf::translate(0, -h * 0.05));
    c.fill(p, Paint::linear({cx, cy - h / 2}, kWhite, {cx, cy + h / 2}, rgb(236, 244, 252)));
    c.pop();
}

// The control points lie only 0.12 r from the centre lines, which pulls the four sides inwards and
// leaves thin points.
void sparkle(Canvas& c, double cx, double cy, double r, Col col) {
    Path p;
    p.moveTo(cx, cy - r);
    p.quadTo(cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    p.quadTo(cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    p.quadTo(cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    p.quadTo(cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    p.close();
    c.fill(p, col);
}

void starShape(Canvas& c, double cx, double cy, double r, Col col, double rot) {
    Path s = Path::star(cx, cy, r, r * 0.48, 5, rot);
    c.fillOutlined(s, Paint::linear({cx, cy - r}, lighten(col, 0.35f), {cx, cy + r}, col),
                   darken(col, 0.4f), r * 0.08);
}

// The parts are gathered in one path so that a single fillOutlined() call gives them one gradient
// and one white outline setting.
void note(Canvas& c, double cx, double cy, double s, Col col, bool twin) {
    Path p;
    double hr = s * 0.2;
    if (!twin) {
        double hx = cx - s * 0.12, hy = cy + s * 0.3;
        p.add(Path::ellipse(hx, hy, hr * 1.2, hr * 0.9, -20));
        // The stem hangs on the right side of the head: it spans sx - 0.07 s to sx + 0.02 s and
        // ends at the height of the head's centre, so the two overlap.
        double sx = hx + hr * 1.0;
        p.add(Path::rect(sx - s * 0.07, cy - s * 0.45, s * 0.09, s * 0.75));
        Path flag;
        // The flag starts and ends inside the stem's width, so no gap shows between them.
        flag.moveTo(sx - s * 0.02, cy - s * 0.45);
        flag.cubicTo(sx + s * 0.1, cy - s * 0.25, sx + s * 0.38, cy - s * 0.2, sx + s * 0.2,
                     cy + s * 0.05);
        flag.cubicTo(sx + s * 0.26, cy - s * 0.12, sx + s * 0.1, cy - s * 0.2, sx - s * 0.02,
                     cy - s * 0.25);
        flag.close();
        p.add(flag);
    } else {
        // The right head and stem sit 0.08 s higher than the left ones, and the beam rises by the
        // same amount. Its right end adds the stem's width of 0.08 s so that it covers that stem
        // completely.
        double lx = cx - s * 0.25, rx = cx + s * 0.22;
        p.add(Path::ellipse(lx, cy + s * 0.3, hr, hr * 0.78, -20));
        p.add(Path::ellipse(rx, cy + s * 0.22, hr, hr * 0.78, -20));
        p.add(Path::rect(lx + hr * 0.75, cy - s * 0.4, s * 0.08, s * 0.72));
        p.add(Path::rect(rx + hr * 0.75, cy - s * 0.48, s * 0.08, s * 0.72));
        p.add(Path::polygon({{lx + hr * 0.75, cy - s * 0.4},
                             {rx + hr * 0.75 + s * 0.08, cy - s * 0.48},
                             {rx + hr * 0.75 + s * 0.08, cy - s * 0.33},
                             {lx + hr * 0.75, cy - s * 0.25}}));
    }
    c.fillOutlined(
        p, Paint::linear({cx, cy - s / 2}, lighten(col, 0.2f), {cx, cy + s / 2}, darken(col, 0.1f)),
        kWhite, s * 0.06);
}

void heart(Canvas& c, double cx, double cy, double s, Col col) {
    c.fillOutlined(Path::heart(cx, cy, s), col, darken(col, 0.35f), s * 0.08);
}

// kind indexes the colour tables unchecked and must be 0..3: 0 is the rainbow medal, 1 to 3 are
// the bronze, silver and gold toned ones. ribbonLength is how far the ribbon reaches above the
// centre, counted in radii.
void medal(Canvas& c, int kind, double cx, double cy, double r, bool ribbon, double ribbonLength) {
    if (ribbon) {
        Col rc[4] = {rgb(255, 90, 150), rgb(230, 80, 60), rgb(60, 120, 230), rgb(230, 40, 60)};
        Col r2 = kind == 0 ? rgb(80, 190, 255) : lighten(rc[kind], 0.3f);
        // Both tails end 0.4 r above the centre and cross there; the disc is drawn later and hides
        // those ends.
        Path left = Path::polygon({{cx - r * 0.75, cy - r * ribbonLength},
                                   {cx - r * 0.1, cy - r * ribbonLength},
                                   {cx + r * 0.25, cy - r * 0.4},
                                   {cx - r * 0.35, cy - r * 0.4}});
        Path right = Path::polygon({{cx + r * 0.1, cy - r * ribbonLength},
                                    {cx + r * 0.75, cy - r * ribbonLength},
                                    {cx + r * 0.35, cy - r * 0.4},
                                    {cx - r * 0.25, cy - r * 0.4}});
        c.fillOutlined(left, rc[kind], darken(rc[kind], 0.4f), r * 0.06);
        c.fillOutlined(right, r2, darken(r2, 0.4f), r * 0.06);
    }
    Col base[4] = {rgb(255, 255, 255), rgb(205, 125, 60), rgb(200, 208, 220), rgb(255, 200, 40)};
    Path disc = Path::circle(cx, cy, r);
    shadow(c, disc, r * 0.08);
    if (kind == 0) {
        // Rainbow: concentric bands.
        Col bands[6] = {rgb(255, 80, 80), rgb(255, 160, 40), rgb(255, 225, 40),
                        rgb(90, 210, 90), rgb(60, 160, 255), rgb(170, 100, 240)};
        c.fill(disc, darken(bands[5], 0.3f));
        // The circles go from large to small because each covers the middle of the one before. For
        // r = 100 the radii are 94, 83, 72, 61, 50 and 39, and the white centre of 30 leaves the
        // last band 9 wide.
        for (int i = 0; i < 6; ++i) {
            c.fill(Path::circle(cx, cy, r * (0.94 - i * 0.11)), bands[i]);
        }
        c.fill(Path::circle(cx, cy, r * 0.3), kWhite);
    } else {
        Col b = base[kind];
        c.fill(disc, darken(b, 0.35f));
        c.fill(Path::circle(cx, cy, r * 0.9),
               Paint::linear({cx - r, cy - r}, lighten(b, 0.45f), {cx + r, cy + r}, b));
        c.fill(Path::circle(cx, cy, r * 0.68), darken(b, 0.12f));
        // This gradient runs from base to light, against the light to base of the outer ring,
        // which makes the centre look sunken.
        c.fill(Path::circle(cx, cy, r * 0.62),
               Paint::linear({cx - r, cy - r}, b, {cx + r, cy + r}, lighten(b, 0.3f)));
    }
    Col sc = kind == 0 ? rgb(255, 200, 0) : lighten(base[kind], 0.6f);
    Path s = Path::star(cx, cy + r * 0.03, r * 0.42, r * 0.2, 5);
    c.fillOutlined(s, sc, kind == 0 ? rgb(230, 140, 0) : darken(base[kind], 0.3f), r * 0.04);
    c.fill(Path::ellipse(cx - r * 0.35, cy - r * 0.45, r * 0.22, r * 0.12, -35),
           rgb(255, 255, 255, 170));
}

const char* critterName(int id) {
    static const char* n[9] = {"bird", "penguin", "cat",   "bear",   "rabbit",
                               "frog", "lion",    "chick", "monster"};
    return n[std::clamp(id, 0, 8)];
}

// The result is the case number used in instrument(), 1 to 9; 0 is left for an animal that plays
// nothing.
int critterInstrument(int id) {
    // bird bell, penguin drum, cat guitar, bear xylophone, rabbit tambourine,
    // frog maracas, lion trumpet, chick triangle, monster flute.
    static const int k[9] = {7, 1, 5, 6, 4, 3, 2, 8, 9};
    return k[std::clamp(id, 0, 8)];
}

namespace {

// Holds the one callback for the whole program. Being a local static, it is built on first use,
// whatever the order in which other static objects are set up. It starts empty, so it must be
// tested before a call.
std::function<void(int, int)>& critterWatcher() {
    static std::function<void(int, int)> w;
    return w;
}

// Draws one instrument around the point (cx, cy), with s as the size of the whole animal. armUp
// moves the playing parts, from 0 at rest to 1 fully raised. facing multiplies the sideways
// offsets, so 1 puts an instrument to the right and -1 mirrors it. An unlisted kind, such as 0,
// draws nothing.
void instrument(Canvas& c, int kind, double cx, double cy, double s, double armUp, int facing) {
    double f = facing;
    switch (kind) {
        case 1: {  // drum
            double w = s * 0.5, h = s * 0.28, y = cy + s * 0.14;
            c.fillOutlined(
                Path::rect(cx - w / 2, y - h / 2, w, h),
                Paint::linear({cx, y - h / 2}, rgb(255, 80, 80), {cx, y + h / 2}, rgb(200, 40, 50)),
                kInk, s * 0.02);
            // Five slanted cords, centred in fifths of the drum's width. For s = 100 they sit at
            // -20, -10, 0, 10 and 20 and lean by 4 each way, so they stay within the half width of
            // 25.
            for (int i = 0; i < 5; ++i) {
                double x = cx - w / 2 + w * (i + 0.5) / 5;
                c.stroke({{x - w * 0.08, y - h / 2}, {x + w * 0.08, y + h / 2}}, s * 0.02,
                         rgb(255, 230, 120));
            }
            c.fillOutlined(Path::ellipse(cx, y - h / 2, w / 2, h * 0.2), rgb(250, 245, 235), kInk,
                           s * 0.02);
            // The sticks move against each other. For s = 100 the raised end of the left one goes
            // from 17 to 32 above the drum as armUp goes from 0 to 1, while that of the right one
            // drops from 20 to 5.
            double sy = y - h / 2 - s * (0.05 + 0.15 * armUp);
            c.stroke({{cx - w * 0.45, sy - s * 0.12}, {cx - w * 0.15, y - h / 2}}, s * 0.03,
                     rgb(160, 100, 50));
            c.stroke({{cx + w * 0.45, y - h / 2 - s * 0.2 + s * 0.15 * armUp},
                      {cx + w * 0.15, y - h / 2}},
                     s * 0.03, rgb(160, 100, 50));
            break;
        }
        case 2: {  // trumpet
            double y = cy + s * 0.02, x0 = cx + f * s * 0.05, x1 = cx + f * s * 0.3;
            // The tilt is added to the far end of the tube and to the whole bell, which share the
            // points at x1; leaving it out of one would tear them apart.
            double tilt = -armUp * s * 0.12;
            Path tube = Path::polygon({{x0, y - s * 0.025},
                                       {x1, y - s * 0.03 + tilt},
                                       {x1, y + s * 0.03 + tilt},
                                       {x0, y + s * 0.025}});
            c.fillOutlined(tube, rgb(255, 200, 40), darken(rgb(255, 200, 40), 0.45f), s * 0.015);
            Path bell = Path::polygon({{x1, y - s * 0.03 + tilt},
                                       {x1 + f * s * 0.08, y - s * 0.08 + tilt},
                                       {x1 + f * s * 0.08, y + s * 0.08 + tilt},
                                       {x1, y + s * 0.03 + tilt}});
            c.fillOutlined(bell, rgb(255, 215, 70), darken(rgb(255, 200, 40), 0.45f), s * 0.015);
            break;
        }
        case 3: {  // maracas
            for (int side = -1; side <= 1; side += 2) {
                double hx = cx + side * s * 0.32, hy = cy - s * (0.0 + 0.16 * armUp);
                c.stroke({{hx, hy}, {hx + side * s * 0.05, hy - s * 0.12}}, s * 0.035,
                         rgb(150, 90, 40));
                c.fillOutlined(
                    Path::ellipse(hx + side * s * 0.08, hy - s * 0.19, s * 0.07, s * 0.09),
                    side < 0 ? rgb(255, 90, 120) : rgb(80, 200, 120), kInk, s * 0.015);
            }
            break;
        }
        case 4: {  // tambourine
            double tx = cx + f * s * 0.33, ty = cy + s * (0.08 - 0.22 * armUp);
            c.fillOutlined(Path::circle(tx, ty, s * 0.13), rgb(255, 240, 200), rgb(230, 130, 40),
                           s * 0.03);
            // Six jingles at steps of 60 degrees, centred on the rim.
            for (int i = 0; i < 6; ++i) {
                double a = i * kPi / 3;
                c.fill(Path::circle(tx + std::cos(a) * s * 0.13, ty + std::sin(a) * s * 0.13,
                                    s * 0.025),
                       rgb(255, 215, 60));
            }
            break;
        }
        case 5: {  // guitar
            double gx = cx + f * s * 0.05, gy = cy + s * 0.2;
            // Turns the guitar about the centre of its body: move that point to the origin,
            // rotate, move back. The neck leans by 35 degrees at rest and 27 with armUp at 1,
            // mirrored by facing.
            c.push(Xf::translate(-gx, -gy)
                       .then(Xf::rotate(f * (-35 + 8 * armUp)))
                       .then(Xf::translate(gx, gy)));
            // The neck comes before the body, which covers its lower end.
            c.fillOutlined(Path::rect(gx - s * 0.025, gy - s * 0.45, s * 0.05, s * 0.4),
                           rgb(150, 90, 40), kInk, s * 0.012);
            Path body;
            body.add(Path::circle(gx, gy, s * 0.14));
            body.add(Path::circle(gx, gy - s * 0.12, s * 0.1));
            c.fillOutlined(body, rgb(255, 150, 40), kInk, s * 0.015);
            c.fill(Path::circle(gx, gy - s * 0.04, s * 0.04), kInk);
            c.pop();
            break;
        }
        case 6: {  // xylophone
            double y = cy + s * 0.18;
            // The bars get shorter to the right: 20, 18, 16, 14 and 12 for s = 100. They are 8.5
            // wide at steps of 10, which leaves gaps of 1.5.
            for (int i = 0; i < 5; ++i) {
                double x = cx - s * 0.25 + i * s * 0.1;
                double h = s * (0.2 - i * 0.02);
                c.fillOutlined(Path::roundRect(x, y - h / 2, s * 0.085, h, s * 0.02), palette(i),
                               kInk, s * 0.01);
            }
            // Only the handle end rises with armUp; the head stays on the second bar.
            c.stroke(
                {{cx - s * 0.32, y - s * 0.15 - s * 0.1 * armUp}, {cx - s * 0.12, y - s * 0.05}},
                s * 0.025, rgb(150, 90, 40));
            c.fill(Path::circle(cx - s * 0.12, y - s * 0.05, s * 0.035), rgb(255, 80, 80));
            break;
        }
        case 7: {  // hand bell
            double bx = cx + f * s * 0.3, by = cy - s * (0.02 + 0.18 * armUp);
            Path bell;
            bell.moveTo(bx - s * 0.09, by + s * 0.08);
            bell.quadTo(bx - s * 0.08, by - s * 0.1, bx, by - s * 0.1);
            bell.quadTo(bx + s * 0.08, by - s * 0.1, bx + s * 0.09, by + s * 0.08);
            bell.close();
            c.fillOutlined(bell, rgb(255, 205, 40), darken(rgb(255, 200, 40), 0.45f), s * 0.015);
            c.fill(Path::circle(bx, by + s * 0.09, s * 0.03), rgb(200, 120, 20));
            break;
        }
        case 8: {  // triangle on a string, struck by a little rod
            double tx = cx + f * s * 0.3, ty = cy - s * (0.02 + 0.16 * armUp), r = s * 0.11;
            c.stroke({{tx, ty - r * 1.35}, {tx, ty - r * 0.8}}, s * 0.012, kInk);
            // An open line, not a closed path: it ends 0.3 r before its starting point at the
            // lower left, like the gap of a real triangle.
            std::vector<Pt> tri = {{tx - r * 0.85, ty + r * 0.65},
                                   {tx, ty - r * 0.85},
                                   {tx + r * 0.85, ty + r * 0.65},
                                   {tx - r * 0.55, ty + r * 0.65}};
            // The wide dark stroke under the narrow light one serves as its outline.
            c.stroke(tri, s * 0.04, darken(rgb(200, 205, 220), 0.45f));
            c.stroke(tri, s * 0.022, rgb(220, 225, 240));
            double rx = cx - f * s * 0.05, ry = cy - s * (0.0 + 0.1 * armUp);
            c.stroke({{rx, ry}, {rx + f * s * 0.2, ry - s * 0.03}}, s * 0.02, rgb(150, 90, 40));
            break;
        }
        case 9: {  // flute held across, with finger holes
            double y = cy - s * (0.02 + 0.06 * armUp), x0 = cx - f * s * 0.12,
                   x1 = cx + f * s * 0.38;
            // x0 is the right end when facing is -1, so the left edge and a positive width are
            // worked out here. With cx = 0 and s = 100 that gives x0 = 12, x1 = -38, and so l =
            // -38 and w = 50.
            double l = std::min(x0, x1), w = std::abs(x1 - x0);
            c.fillOutlined(Path::roundRect(l, y - s * 0.025, w, s * 0.05, s * 0.025),
                           rgb(200, 220, 240), darken(rgb(200, 220, 240), 0.5f), s * 0.012);
            for (int i = 0; i < 4; ++i) {
                c.fill(Path::circle(cx + f * s * (0.06 + i * 0.07), y, s * 0.012), kInk);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Replaces the former watcher, since there is room for one; an empty function switches the calls
// off. The watcher gets the clamped id and the instrument number, which is 0 when the animal does
// not play.
void watchCritters(std::function<void(int id, int instrument)> watcher) {
    critterWatcher() = std::move(watcher);
}

namespace {
// Declared ahead so that critter() can call it. The unnamed namespace blocks of one source file
// are the same namespace, so this matches the definition below.
void critterInBox(Canvas& c, int id, double cx, double cy, double s, const CritterPose& p);
}

void critter(Canvas& c, int id, double cx, double cy, double s, const CritterPose& p) {
    // Ears, feet, manes, arms and instruments reach past the body's box;
    // drawn a little smaller than the box, the whole figure stays inside it.
    constexpr double kFit = 0.84;
    // Scales about (cx, cy), so the figure keeps its centre while its feet move up: with s = 100
    // the ground line at 48 below the centre ends up at about 40.3.
    c.push(Xf::translate(-cx, -cy).then(Xf::scale(kFit, kFit)).then(Xf::translate(cx, cy)));
    critterInBox(c, id, cx, cy, s, p);
    c.pop();
}

namespace {
// Paints from back to front: feet, head features, arms, body, face, cap, instrument. The figure is
// built up from the ground line at foot, and nearly all the later positions hang on the body's
// centre and its two radii.
void critterInBox(Canvas& c, int id, double cx, double cy, double s, const CritterPose& p) {
    id = std::clamp(id, 0, 8);
    Col body = charDark(id);
    Col belly = lighten(charLight(id), 0.55f);
    Col out = darken(body, 0.55f);
    double f = p.facing >= 0 ? 1 : -1;
    double sq = p.squash;
    // Squash widens the body by the share it takes off the height, and the centre follows so that
    // the underside stays put. For s = 100 and squash 0.1 the radii become 39.6 and 32.4 and the
    // centre drops from 6 to 9.6 below cy; the underside stays at 42.
    double bw = s * 0.36 * (1 + sq), bh = s * 0.36 * (1 - sq);
    double foot = cy + s * 0.48;
    double by = foot - bh - s * 0.06;  // body centre
    double ow = s * 0.022;

    // Feet.
    for (int side = -1; side <= 1; side += 2) {
        c.fillOutlined(Path::ellipse(cx + side * bw * 0.45, foot - s * 0.04, s * 0.1, s * 0.055),
                       id == 1 || id == 7 || id == 0 ? rgb(255, 160, 40) : darken(body, 0.15f), out,
                       ow);
    }
    // Ears and head features behind the body.
    Path back;
    Col backCol = body;
    switch (id) {
        case 2:  // cat ears
        case 8:  // monster horns
            for (int side = -1; side <= 1; side += 2) {
                double ex = cx + side * bw * 0.55;
                back.add(Path::polygon({{ex - side * s * 0.12, by - bh * 0.7},
                                        {ex + side * s * 0.04, by - bh * 1.25},
                                        {ex + side * s * 0.1, by - bh * 0.5}}));
            }
            if (id == 8) {
                backCol = rgb(255, 230, 120);
            }
            break;
        case 3:  // bear ears
            for (int side = -1; side <= 1; side += 2) {
                back.add(Path::circle(cx + side * bw * 0.68, by - bh * 0.78, s * 0.1));
            }
            break;
        case 4:  // rabbit ears
            for (int side = -1; side <= 1; side += 2) {
                // The ears spread from 10 to 20 degrees as the arms go up. The pink inner ears
                // below repeat this formula, so the two must change together.
                double tilt = side * (10 + 10 * p.armUp);
                back.add(Path::ellipse(cx + side * bw * 0.35, by - bh * 1.25, s * 0.075, s * 0.22,
                                       tilt));
            }
            break;
        case 5:  // frog eye bumps
            for (int side = -1; side <= 1; side += 2) {
                back.add(Path::circle(cx + side * bw * 0.45, by - bh * 0.85, s * 0.12));
            }
            break;
        case 6: {  // lion mane
            // The circles are 0.2 s wide and, on an unsquashed body, about 0.165 s apart, so they
            // overlap into a closed ring.
            for (int i = 0; i < 14; ++i) {
                double a = 2 * kPi * i / 14;
                back.add(Path::circle(cx + std::cos(a) * bw * 1.02, by + std::sin(a) * bh * 1.02,
                                      s * 0.1));
            }
            backCol = rgb(200, 100, 30);
            break;
        }
        case 0:
        case 7: {  // feather tuft
            for (int i = -1; i <= 1; ++i) {
                back.add(
                    Path::ellipse(cx + i * s * 0.05, by - bh * 1.02, s * 0.035, s * 0.09, i * 25));
            }
            break;
        }
        default:
            break;
    }
    if (!back.empty()) {
        c.fillOutlined(back, backCol, out, ow);
        if (id == 4) {
            for (int side = -1; side <= 1; side += 2) {
                double tilt = side * (10 + 10 * p.armUp);
                c.fill(
                    Path::ellipse(cx + side * bw * 0.35, by - bh * 1.22, s * 0.035, s * 0.15, tilt),
                    rgb(255, 200, 215));
            }
        }
    }
    // Arms behind when down.
    auto arm = [&](int side) {
        // The angle runs from 70 degrees at armUp 0 to -80 at armUp 1, mirrored for the other
        // side. The arm is drawn hanging from the shoulder and turned about that point, so the
        // shoulder stays fixed.
        double ang = side * (70 - 150 * p.armUp);
        double ax = cx + side * bw * 0.92, ay = by + bh * 0.1;
        c.push(Xf::translate(-ax, -ay).then(Xf::rotate(ang)).then(Xf::translate(ax, ay)));
        c.fillOutlined(Path::ellipse(ax, ay + s * 0.09, s * 0.055, s * 0.11), body, out, ow);
        c.pop();
    };
    // Drawn before the body, which covers the parts of the arms that lie over it.
    arm(-1);
    arm(1);
    // Body.
    Path bodyP = Path::ellipse(cx, by, bw, bh);
    c.fillOutlined(bodyP,
                   Paint::radial({cx - bw * 0.3, by - bh * 0.4}, bw * 1.6, lighten(body, 0.3f),
                                 darken(body, 0.1f)),
                   out, ow);
    if (id == 1) {  // penguin face mask
        // The pale area reaches up over the face here, so the eyes and beak are drawn on cream;
        // the others get a smaller patch low on the body.
        c.fill(Path::ellipse(cx, by + bh * 0.12, bw * 0.72, bh * 0.78), kCream);
    } else {
        c.fill(Path::ellipse(cx, by + bh * 0.45, bw * 0.55, bh * 0.45), alpha(belly, 0.9f));
    }
    // Face.
    double ex = bw * 0.36, ey = by - bh * 0.15;
    // Eyes, cheeks and mouth shift a little towards the side the animal faces, while the body
    // stays symmetrical.
    double fx = cx + f * bw * 0.08;
    for (int side = -1; side <= 1; side += 2) {
        double x = fx + side * ex;
        // The frog's eyes sit up on its bumps and need a white ground, as the bumps have the
        // body's colour. The cheeks keep using ey and so stay on the face.
        double y = id == 5 ? by - bh * 0.82 : ey;
        if (id == 5) {
            c.fill(Path::circle(x, y, s * 0.075), kWhite);
        }
        if (p.happy || p.blink) {
            // Happy wins over blink. The happy arc from 200 to 340 degrees bulges upwards; the
            // blink arc is only 0.01 s deep and reads as a closed lid.
            std::vector<Pt> a = p.happy ? arc(x, y + s * 0.015, s * 0.045, s * 0.04, 200, 340)
                                        : arc(x, y, s * 0.045, s * 0.01, 0, 180);
            c.stroke(a, s * 0.025, kInk);
        } else {
            c.fill(Path::ellipse(x, y, s * 0.04, s * 0.055), kInk);
            c.fill(Path::circle(x + s * 0.013, y - s * 0.02, s * 0.015), kWhite);
        }
        c.fill(Path::ellipse(fx + side * ex * 1.55, ey + s * 0.075, s * 0.05, s * 0.03),
               rgb(255, 120, 140, 150));
    }
    double my = ey + s * 0.08;
    if (id == 0 || id == 1 || id == 7) {
        c.fillOutlined(Path::polygon({{fx - s * 0.045, my - s * 0.02},
                                      {fx + s * 0.045, my - s * 0.02},
                                      {fx + f * s * 0.01, my + s * 0.05}}),
                       rgb(255, 160, 40), darken(rgb(255, 160, 40), 0.4f), ow * 0.6);
    } else {
        // The mouth opens on odd pose numbers, so counting pose up from 0 makes the animal sing; a
        // happy one keeps it open. Beaks do not change.
        bool open = p.pose % 2 == 1 || p.happy;
        if (open) {
            Path m;
            m.moveTo(fx - s * 0.05, my);
            m.quadTo(fx, my + s * 0.09, fx + s * 0.05, my);
            m.close();
            c.fillOutlined(m, rgb(230, 70, 80), kInk, ow * 0.7);
        } else {
            c.stroke(arc(fx, my - s * 0.01, s * 0.045, s * 0.035, 20, 160), s * 0.02, kInk);
        }
        if (id == 2 || id == 6) {  // whiskers / nose
            c.fill(Path::ellipse(fx, my - s * 0.03, s * 0.02, s * 0.014), kInk);
        }
    }
    if (p.propeller) {
        // A propeller cap: a little dome with two blades that turn from frame to frame.
        double py = by - bh * (id == 5 ? 1.12 : 0.92), hy = py - s * 0.16;
        c.fillOutlined(Path::ellipse(cx, py, bw * 0.45, s * 0.07), rgb(255, 90, 90), out, ow * 0.8);
        c.stroke({{cx, py - s * 0.04}, {cx, hy}}, s * 0.03, out);
        // Shows the turning blades by their length. Poses 0 to 4 give 1, 0.71, 0, 0.71 and 1, so
        // the cycle repeats every four poses.
        double turn = std::abs(std::cos(p.pose * kPi / 4));
        for (int side = -1; side <= 1; side += 2) {
            // The half length goes from 0.2 s down to 0.06 s and never to zero. It is also the
            // offset of the blade's centre, so the inner tip stays on the hub at any length.
            double len = s * (0.06 + 0.14 * turn);
            c.fillOutlined(Path::ellipse(cx + side * len, hy, len, s * 0.035),
                           side < 0 ? rgb(255, 210, 40) : rgb(80, 190, 255), out, ow * 0.7);
        }
        c.fill(Path::circle(cx, hy, s * 0.03), out);
    }
    // Kind 0 makes instrument() draw nothing, yet the watcher is still told. The instrument comes
    // last so that it lies in front of the body.
    int kind = p.plays ? critterInstrument(id) : 0;
    instrument(c, kind, cx, by + bh * 0.2, s, p.armUp, p.facing);
    if (critterWatcher()) {
        critterWatcher()(id, kind);
    }
}
}  // namespace

// kind picks the coat unchecked and must be 0 to 2: drum, baton or cymbals. Frames 0 and 1 are
// marching steps, frame 2 gets the instrument ready and frames from 3 on play it.
void bandFigure(Canvas& c, int kind, int frame, double cx, double cy, double s) {
    // Marching toy soldiers in bright uniforms.
    Col coat[3] = {rgb(230, 50, 60), rgb(40, 110, 220), rgb(40, 170, 90)};
    double bounce = (frame % 2 == 0) ? 0 : s * 0.03;
    double arm = 0;
    if (frame >= 3) {
        // Frames 3 and 4 give 0.87 and frame 5 gives 0; frames 6 and 7 would be negative.
        arm = std::sin((frame - 2) * kPi / 3.0);
    }
    double foot = cy + s * 0.48;
    // Head, hat, coat and instrument are all placed from here, so the bounce on odd frames lifts
    // them together while the feet are placed from the ground line.
    double bodyTop = cy - s * 0.05 - bounce;
    Col out = kInk;
    double ow = s * 0.02;
    // Legs.
    for (int side = -1; side <= 1; side += 2) {
        // Even frames lift the left foot and odd ones the right. Lift shortens the leg from below:
        // for s = 100 in frame 0 the left leg is 17 high and the right 21.
        double lift = (frame % 2 == (side < 0 ? 0 : 1)) ? s * 0.04 : 0;
        c.fillOutlined(Path::roundRect(cx + side * s * 0.08 - s * 0.05, bodyTop + s * 0.32, s * 0.1,
                                       foot - (bodyTop + s * 0.32) - lift, s * 0.03),
                       rgb(250, 250, 250), out, ow);
        c.fillOutlined(
            Path::ellipse(cx + side * s * 0.08, foot - lift - s * 0.02, s * 0.07, s * 0.035), kInk,
            out, ow * 0.5);
    }
    // Body.
    c.fillOutlined(Path::roundRect(cx - s * 0.17, bodyTop, s * 0.34, s * 0.36, s * 0.08),
                   coat[kind], out, ow);
    for (int i = 0; i < 3; ++i) {
        c.fill(Path::circle(cx, bodyTop + s * (0.08 + i * 0.1), s * 0.02), rgb(255, 215, 60));
    }
    // Head and tall hat.
    double hy = bodyTop - s * 0.1;
    c.fillOutlined(Path::circle(cx, hy, s * 0.12), rgb(255, 222, 190), out, ow);
    c.fill(Path::ellipse(cx - s * 0.045, hy, s * 0.015, s * 0.022), kInk);
    c.fill(Path::ellipse(cx + s * 0.045, hy, s * 0.015, s * 0.022), kInk);
    c.fill(Path::ellipse(cx - s * 0.07, hy + s * 0.04, s * 0.025, s * 0.015),
           rgb(255, 130, 140, 160));
    c.fill(Path::ellipse(cx + s * 0.07, hy + s * 0.04, s * 0.025, s * 0.015),
           rgb(255, 130, 140, 160));
    c.fillOutlined(Path::roundRect(cx - s * 0.11, hy - s * 0.32, s * 0.22, s * 0.22, s * 0.04),
                   kind == 1 ? rgb(250, 250, 250) : rgb(40, 40, 60), out, ow);
    c.fill(Path::rect(cx - s * 0.11, hy - s * 0.15, s * 0.22, s * 0.03), rgb(255, 215, 60));
    c.fillOutlined(Path::circle(cx, hy - s * 0.34, s * 0.04), coat[kind], out, ow * 0.6);
    // Instrument and arms.
    double ay = bodyTop + s * 0.1;
    if (kind == 0) {  // drum
        double dy = bodyTop + s * 0.28;
        c.fillOutlined(Path::roundRect(cx - s * 0.16, dy - s * 0.08, s * 0.32, s * 0.16, s * 0.02),
                       rgb(255, 240, 220), out, ow);
        c.stroke(
            {{cx - s * 0.16, dy - s * 0.08}, {cx, dy + s * 0.08}, {cx + s * 0.16, dy - s * 0.08}},
            s * 0.015, rgb(230, 50, 60));
        // The sticks take turns. For s = 100 the left tip is 12 above the drum's centre at rest
        // and about 22.4 in frame 3, while the right one goes from 18 to 12.8.
        double up = frame >= 3 ? arm : (frame == 2 ? 0.6 : 0);
        c.stroke({{cx - s * 0.18, ay}, {cx - s * 0.1, dy - s * 0.12 - up * s * 0.12}}, s * 0.025,
                 rgb(160, 100, 50));
        c.stroke({{cx + s * 0.18, ay}, {cx + s * 0.1, dy - s * 0.12 - (1 - up) * s * 0.06}},
                 s * 0.025, rgb(160, 100, 50));
    } else if (kind == 1) {  // baton
        double a = frame >= 3 ? arm : (frame == 2 ? 0.5 : 0);
        // For s = 100 the fist is 5 above the shoulder line in a marching step, 17.5 in frame 2
        // and about 26.7 in frame 3. The baton is drawn from the fist and moves along.
        double tx = cx + s * 0.22, ty = ay - s * (0.05 + 0.25 * a);
        c.stroke({{cx + s * 0.15, ay}, {tx, ty}}, s * 0.05, coat[kind]);
        c.stroke({{tx, ty}, {tx + s * 0.12, ty - s * 0.14}}, s * 0.02, rgb(250, 250, 250));
        c.fill(Path::circle(tx + s * 0.12, ty - s * 0.14, s * 0.025), rgb(255, 215, 60));
        c.stroke({{cx - s * 0.15, ay}, {cx - s * 0.22, ay + s * 0.12}}, s * 0.05, coat[kind]);
    } else {  // cymbals
        // The absolute value keeps the gap positive if frames go past 5. Frames 3 and 4 give about
        // 0.89 and so pass the 0.8 needed for the sparkle; frame 5 is back at 0.2, nearly shut.
        double open = frame >= 3 ? 0.2 + 0.8 * std::abs(arm) : (frame == 2 ? 0.4 : 0.15);
        for (int side = -1; side <= 1; side += 2) {
            double x = cx + side * s * (0.06 + 0.16 * open);
            c.fillOutlined(Path::ellipse(x, ay + s * 0.04, s * 0.035, s * 0.12), rgb(255, 210, 40),
                           darken(rgb(255, 210, 40), 0.45f), ow * 0.7);
        }
        if (open > 0.8) {
            sparkle(c, cx, ay - s * 0.1, s * 0.08, rgb(255, 240, 120));
        }
    }
}

// Built upright out of overlapping rounded shapes, then tilted by 30 degrees about (cx, cy). The
// index finger reaches 0.45 s above the centre and the three short fingers just 0.1 s.
void hand(Canvas& c, double cx, double cy, double s) {
    Path p;
    // Palm with a long index finger pointing up-left.
    p.add(Path::roundRect(cx - s * 0.15, cy - s * 0.05, s * 0.42, s * 0.38, s * 0.12));
    p.add(Path::roundRect(cx - s * 0.12, cy - s * 0.45, s * 0.14, s * 0.5, s * 0.07));
    for (int i = 0; i < 3; ++i) {
        p.add(Path::roundRect(cx + s * (0.02 + i * 0.085), cy - s * 0.1, s * 0.1, s * 0.22,
                              s * 0.05));
    }
    p.add(Path::ellipse(cx - s * 0.17, cy + s * 0.1, s * 0.08, s * 0.13, 30));
    c.push(Xf::translate(-cx, -cy).then(Xf::rotate(-30)).then(Xf::translate(cx, cy)));
    shadow(c, p, s * 0.03);
    c.fillOutlined(
        p,
        Paint::linear({cx, cy - s / 2}, rgb(255, 240, 225), {cx, cy + s / 2}, rgb(255, 210, 180)),
        kInk, s * 0.025);
    // The cuff is filled after the hand to cover the lower edge of the palm, and before pop() so
    // that it tilts with it.
    c.fill(Path::roundRect(cx - s * 0.15, cy + s * 0.27, s * 0.42, s * 0.14, s * 0.03),
           rgb(80, 160, 240));
    c.pop();
}

void lockIcon(Canvas& c, double cx, double cy, double s) {
    // From 180 to 360 degrees the arc passes over the top. Both ends lie on the upper edge of the
    // body, which is drawn later and covers them.
    std::vector<Pt> shackle = arc(cx, cy - s * 0.05, s * 0.2, s * 0.25, 180, 360);
    c.stroke(shackle, s * 0.13, kInk);
    // The same arc again, narrower: for s = 100 the widths 13 and 7 leave an ink edge of 3 on
    // either side.
    c.stroke(shackle, s * 0.07, rgb(200, 200, 210));
    Path body = Path::roundRect(cx - s * 0.32, cy - s * 0.05, s * 0.64, s * 0.5, s * 0.1);
    c.fillOutlined(
        body, Paint::linear({cx, cy}, rgb(255, 215, 60), {cx, cy + s * 0.45}, rgb(235, 160, 20)),
        kInk, s * 0.04);
    c.fill(Path::circle(cx, cy + s * 0.15, s * 0.07), kInk);
    // The slot starts at the centre of the round hole, so the two join into one keyhole.
    c.fill(Path::rect(cx - s * 0.025, cy + s * 0.15, s * 0.05, s * 0.15), kInk);
}

}  // namespace art
