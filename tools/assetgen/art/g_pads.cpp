// Pads: one glossy button per pad set and side, 25 note frames (the note
// grows in, glows while due and the timing ring closes on the pad) and 10
// frames for each result (a burst of stars in the result's colour).
#include <algorithm>
#include <cmath>

#include "groups.h"
#include "motifs.h"

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;

struct PadStyle {
    Col base;
    int shape;  // see padPath
};

// Every set has a shape and a colour of its own, so that an unlocked set is
// something new at a glance.
PadStyle padStyle(int set) {
    // The index is clamped, so a number outside 0..8 takes the nearest end of the table: -1 draws
    // as set 0 and 12 as set 8. In this table each set's shape number equals its set number, and
    // padMark relies on that, as it picks its mark by set and not by shape.
    static const PadStyle s[9] = {
        {rgb(248, 248, 255), 0},  // white rounded square (the packaged set)
        {rgb(255, 205, 40), 1},   // sunny yellow circle
        {rgb(90, 185, 255), 2},   // sky-blue flower
        {rgb(255, 120, 175), 3},  // pink heart
        {rgb(110, 205, 80), 4},   // leaf-green hexagon
        {rgb(255, 150, 50), 5},   // orange star
        {rgb(175, 130, 255), 6},  // lavender cloud
        {rgb(240, 75, 70), 7},    // red diamond
        {rgb(40, 200, 185), 8},   // teal scalloped cookie
    };
    return s[std::clamp(set, 0, 8)];
}

Col sideCol(int side) {
    return side == 0 ? rgb(30, 160, 255) : rgb(255, 90, 150);
}

// Returns n corners spaced evenly on a circle of radius r, the first at rotDeg measured from the
// right-hand side. With n = 6 and rotDeg = 0 the corners lie at 0, 60, 120 degrees and so on, so
// the hexagon points left and right and is flat at top and bottom.
Path polygonAround(double cx, double cy, double r, int n, double rotDeg) {
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        double a = (rotDeg + 360.0 * i / n) * kPi / 180.0;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return Path::polygon(pts);
}

// A rounded star: the star's points smoothed by a circle at each tip.
Path softStar(double cx, double cy, double r) {
    // The circle sits at the centre and not at the tips: at 0.56 r it reaches just past the star's
    // inner radius of 0.55 r, so it rounds off the notches between the arms.
    Path p = Path::star(cx, cy, r * 0.92, r * 0.55, 5, 0);
    p.add(Path::circle(cx, cy, r * 0.56));
    return p;
}

// Builds the outline for a shape number around (cx, cy), sized by r so that padBase can ask for
// the same shape twice, once for the rim and once smaller for the plate. Shape 0 and unknown
// numbers both end in the default rounded square. The factors keep the shapes close to r in reach,
// which matters because the 80-point picture leaves only 6 points around a radius of 34.
Path padPath(int shape, double cx, double cy, double r) {
    switch (shape) {
        case 1:
            return Path::circle(cx, cy, r);
        case 2: {
            Path p = Path::circle(cx, cy, r * 0.72);
            for (int i = 0; i < 6; ++i) {
                // The quarter turn back puts the first petal straight up. Petal centres at 0.64 r
                // plus a petal radius of 0.36 r reach exactly r.
                double a = 2 * kPi * i / 6 - kPi / 2;
                p.add(Path::circle(cx + std::cos(a) * r * 0.64, cy + std::sin(a) * r * 0.64,
                                   r * 0.36));
            }
            return p;
        }
        case 3:
            return Path::heart(cx, cy + r * 0.04, r * 1.02);
        case 4:
            return polygonAround(cx, cy, r, 6, 0);
        case 5:
            return softStar(cx, cy + r * 0.06, r * 1.05);
        case 6: {
            // The flat body spans the full width from -r to r; the two circles form the bumps on
            // top, the higher one reaching 0.38 r + 0.58 r = 0.96 r above the centre.
            Path p = Path::roundRect(cx - r, cy - r * 0.2, r * 2, r * 0.95, r * 0.45);
            p.add(Path::circle(cx - r * 0.42, cy - r * 0.2, r * 0.5));
            p.add(Path::circle(cx + r * 0.3, cy - r * 0.38, r * 0.58));
            return p;
        }
        case 7:
            // The square is built around the origin because the rotation turns about the origin;
            // only then is it moved to (cx, cy). Swapping the two steps would swing the diamond
            // away from the centre. Its rounded corners end near 0.95 r.
            return Path::roundRect(-r * 0.76, -r * 0.76, r * 1.52, r * 1.52, r * 0.3)
                .transformed(Xf::rotate(45).then(Xf::translate(cx, cy)));
        case 8: {
            Path p = Path::circle(cx, cy, r * 0.86);
            for (int i = 0; i < 12; ++i) {
                double a = 2 * kPi * i / 12;
                // As with the flower, 0.84 r + 0.16 r puts the outer edge of the scallops exactly
                // at r.
                p.add(Path::circle(cx + std::cos(a) * r * 0.84, cy + std::sin(a) * r * 0.84,
                                   r * 0.16));
            }
            return p;
        }
        default:
            return Path::roundRect(cx - r, cy - r, r * 2, r * 2, r * 0.32);
    }
}

// A little mark of the set's own on the plate, under the note.
void padMark(Canvas& c, int set, double cx, double cy, Col base) {
    Col m = alpha(lighten(base, 0.7f), 0.75f);
    switch (set) {
        case 1:  // sun rays
            for (int i = 0; i < 8; ++i) {
                double a = 2 * kPi * i / 8;
                c.stroke({{cx + std::cos(a) * 20, cy + std::sin(a) * 20},
                          {cx + std::cos(a) * 26, cy + std::sin(a) * 26}},
                         3, m);
            }
            break;
        case 2:
            c.fill(Path::circle(cx, cy, 12), alpha(rgb(255, 230, 90), 0.8f));
            break;
        case 4:
            c.stroke({{cx - 14, cy + 20}, {cx, cy + 26}, {cx + 14, cy + 20}}, 2.5, m);
            break;
        case 6:
            for (int i = 0; i < 3; ++i) {
                c.fill(Path::circle(cx - 14 + i * 14, cy + 18, 2.5), m);
            }
            break;
        case 7:
            for (int i = 0; i < 4; ++i) {
                // Starting at 45 degrees puts the dots on the diagonals, facing the flat sides of
                // the diamond and not its corners.
                double a = kPi / 4 + kPi / 2 * i;
                c.fill(Path::circle(cx + std::cos(a) * 17, cy + std::sin(a) * 17, 3.5),
                       alpha(darken(base, 0.45f), 0.8f));
            }
            break;
        case 8:
            for (int i = 0; i < 6; ++i) {
                double a = 2 * kPi * i / 6 + 0.4;
                c.fill(
                    Path::ellipse(cx + std::cos(a) * 20, cy + std::sin(a) * 20, 3, 1.6, i * 30.0),
                    palette(i));
            }
            break;
        default:
            break;
    }
}

// The pad itself: a soft plate with a rim; lit adds a coloured glow.
void padBase(Canvas& c, int set, int side, double lit) {
    PadStyle st = padStyle(set);
    double cx = 40, cy = 40, r = 34;
    Path outer = padPath(st.shape, cx, cy, r);
    shadow(c, outer, 2.5, 0.22f);
    // Even an unlit pad has 30 percent of the side's colour in its rim, so the sides can be told
    // apart at rest; at lit = 1 the share is 80 percent.
    Col rim = mix(darken(st.base, 0.3f), sideCol(side), static_cast<float>(0.3 + 0.5 * lit));
    c.fill(outer, rim);
    Path inner = padPath(st.shape, cx, cy, r - 3.5);
    // The plate takes at most 60 percent of the side's colour, so a fully lit pad still shows
    // which set it belongs to.
    float l = static_cast<float>(lit) * 0.6f;
    Col top = mix(lighten(st.base, 0.45f), lighten(sideCol(side), 0.55f), l);
    Col bot = mix(st.base, lighten(sideCol(side), 0.15f), l);
    c.fill(inner, Paint::linear({cx, cy - r}, top, {cx, cy + r}, bot));
    padMark(c, set, cx, cy, st.base);
    // The gloss fades from alpha 190 at y = 14 to 0 at y = 31, just below the ellipse, so no hard
    // lower edge shows.
    c.fill(
        Path::ellipse(cx - 8, cy - 17, 16, 7, -10),
        Paint::linear({cx, cy - 26}, rgb(255, 255, 255, 190), {cx, cy - 9}, rgb(255, 255, 255, 0)));
}

}  // namespace

// Gives code outside this file the bare pad, without note or burst, since padBase is local to it.
// The caller's canvas must use the same 80x80 coordinates.
void drawPad(Canvas& c, int set, int side, double lit) {
    padBase(c, set, side, lit);
}

namespace {

// Draws one of the 25 note frames, with frame counted from 0 to 24. Everything is worked out from
// the frame number alone, so frames can be drawn in any order. The pad goes first, then glow, ring
// and note on top of it.
void noteFrame(Canvas& c, int set, int side, int frame) {
    // 0..7 appear, 8..16 due (glow pulses, ring closes), 17..24 fade back.
    double t = frame / 24.0;
    double grow = std::min(1.0, frame / 7.0);
    // Lit climbs to 0.6 at frame 7, jumps to 1 for frames 8 to 16, then falls by a ninth per
    // frame: 0.89 at frame 17 and 0.11 at frame 24.
    double lit = frame < 8 ? grow * 0.6 : frame <= 16 ? 1.0 : 1.0 - (frame - 16) / 9.0;
    padBase(c, set, side, lit);
    Col col = sideCol(side);
    if (frame >= 6 && frame <= 18) {
        // One pulse lasts 8 frames: brightest at frames 8 and 16, dimmest at frame 12. The alpha
        // at the centre swings between 0.85 and 0.55 with it.
        double pulse = 0.5 + 0.5 * std::sin((frame - 6) * kPi / 4);
        c.fill(Path::circle(40, 40, 28),
               Paint::radial({40, 40}, 30, alpha(lighten(col, 0.6f), 0.55f + 0.3f * float(pulse)),
                             alpha(col, 0.f)));
    }
    // The radius shrinks from 36 at frame 0 to 10 at frame 15, where t * 1.6 = 0.625 * 1.6 = 1.
    // Frame 15 is also the last to show the ring, so changing the 1.6 means changing the frame
    // limit below too.
    double ring = 36 - 26 * std::min(1.0, t * 1.6);
    if (frame < 16) {
        std::vector<Pt> pts;
        for (int i = 0; i < 64; ++i) {
            double a = 2 * kPi * i / 64;
            pts.push_back({40 + std::cos(a) * ring, 40 + std::sin(a) * ring});
        }
        // The wider white stroke goes down first and leaves a light edge on both sides of the
        // coloured one, which keeps the ring readable on any pad colour.
        c.stroke(pts, 3.0, alpha(kWhite, 0.9f), true);
        c.stroke(pts, 1.4, alpha(col, 0.9f), true);
    }
    // The size runs from 12 at frame 0 to 40 at frame 7, holds until frame 16 and shrinks to about
    // 13 at frame 24.
    double sz = 40 * (0.3 + 0.7 * grow) * (frame > 16 ? 1.0 - (frame - 16) / 12.0 : 1.0);
    if (sz > 1) {
        // The last argument is true in frames 12 to 15 and 20 to 23; without the frame > 8 test it
        // would also be true in frames 4 to 7, while the note still grows.
        note(c, 40, 40, sz, col, (frame / 4) % 2 == 1 && frame > 8);
    }
}

// Draws one of the 10 burst frames, frame counted from 0 to 9. kind indexes the colour table
// directly, so it must be 0, 1 or 2; it also raises the number and size of the stars.
void resultFrame(Canvas& c, int set, int side, int kind, int frame) {
    // kind 0 OK (blue), 1 GOOD (orange), 2 VERY GOOD (rainbow stars).
    double t = frame / 9.0;
    padBase(c, set, side, 1.0 - t * 0.8);
    Col cols[3] = {rgb(70, 180, 255), rgb(255, 160, 30), rgb(255, 215, 0)};
    Col col = cols[kind];
    // Full strength up to frame 5, then 0.8, 0.6, 0.4 and 0.2; the last frame is faint but not
    // empty.
    double fade = frame < 6 ? 1.0 : 1.0 - (frame - 5) / 5.0;
    // The square root makes the stars shoot out early and slow down: the radius goes from 8 to
    // 15.3 in the first step and ends at 30.
    double rr = 8 + 22 * std::sqrt(t);
    int n = 5 + kind * 2;
    for (int i = 0; i < n; ++i) {
        // The stars are spread evenly, turn by 0.8 radians over the burst, and start at a
        // different angle for each kind.
        double a = 2 * kPi * i / n + t * 0.8 + kind;
        Col sc = kind == 2 ? palette(i) : (i % 2 ? lighten(col, 0.4f) : col);
        starShape(c, 40 + std::cos(a) * rr, 40 + std::sin(a) * rr, (4 + kind * 1.5) * fade + 1,
                  alpha(sc, static_cast<float>(fade)), a * 40);
    }
    // The better the result, the bigger the opening flash: 11, 16 or 21 points. Adding 8 * t below
    // brings all three to a radius of 14 in the last frame.
    double bloom = (kind + 1) * 5 * (1 - t) + 6;
    c.fill(Path::circle(40, 40, bloom + 8 * t),
           Paint::radial({40, 40}, bloom + 10, alpha(kWhite, static_cast<float>(0.9 * fade)),
                         alpha(col, 0.f)));
    if (kind >= 1) {
        sparkle(c, 40, 40, (10 + kind * 6) * (1 - t * 0.5),
                alpha(kWhite, static_cast<float>(fade)));
    }
}

}  // namespace

// The sets that groupPads and groupPadsBig render. A new number here also needs a row in padStyle,
// or the clamp there gives it the look of set 8.
const std::vector<int> kPadSets = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<int> kBackgrounds = {0, 1, 2, 3, 4, 5, 6, 7, 8};

// Makes five sheets per set: a note sheet for each side with 25 frames, and a result sheet for
// each kind with both sides' 10 frames. The rows at the end describe these files, so names, counts
// and sizes there must follow the loops.
void groupPads(Ctx& x) {
    // The positions are the side numbers used by sideCol (0 blue, 1 pink), and those in kinds are
    // the kind numbers used by resultFrame; reordering either list would put the wrong art under a
    // name.
    const char* sideL[2] = {"C", "P"};
    const char* kinds[3] = {"OK", "GOOD", "VGOOD"};
    for (int set : kPadSets) {
        Tree tree = set == 0 ? Tree::BOTH : Tree::STAGING;
        for (int side = 0; side < 2; ++side) {
            std::vector<Pic> fr;
            for (int f = 0; f < 25; ++f) {
                // File names count from 1 while noteFrame counts from 0, so panel_0_C_1.png holds
                // frame 0. The drawing function is kept in the Pic, hence the copies of set, side
                // and f.
                fr.push_back({"panel_" + std::to_string(set) + "_" + sideL[side] + "_" +
                                  std::to_string(f + 1) + ".png",
                              80, 80, [=](Canvas& c) { noteFrame(c, set, side, f); }});
            }
            x.g.sheet("images", tree, "panel_" + std::to_string(set) + "_" + sideL[side] + ".plist",
                      fr);
        }
        for (int k = 0; k < 3; ++k) {
            std::vector<Pic> fr;
            for (int side = 0; side < 2; ++side) {
                for (int f = 0; f < 10; ++f) {
                    fr.push_back({"panel_" + std::to_string(set) + "_" + sideL[side] + "_" +
                                      kinds[k] + "_" + std::to_string(f + 1) + ".png",
                                  80, 80, [=](Canvas& c) { resultFrame(c, set, side, k, f); }});
                }
            }
            // Result sheets share the naming pattern of the note sheets, panel_<set>_<word>.plist,
            // so a kind must not be named like a side letter.
            x.g.sheet("images", tree, "panel_" + std::to_string(set) + "_" + kinds[k] + ".plist",
                      fr);
        }
    }
    std::string sets = ids(kPadSets);
    x.g.row("panel_%d_%s.plist", sets + ";C,P", "images", "-", "-",
            "pad sheet of a pad set and side (set 0 packaged, the others in the server's "
            "pad-set archives); texture panel_%d_%s.png");
    x.g.row("panel_%d_%s_%d.png", sets + ";C,P;1..25", "images", "80x80", "panel_%d_%s.plist",
            "pad with its note: the note grows in, glows while due while a timing ring closes, "
            "then fades; blue notes for side C, pink for side P");
    x.g.row("panel_%d_%s.plist", sets + ";OK,GOOD,VGOOD", "images", "-", "-",
            "result sheet of a pad set (both sides); texture panel_%d_%s.png");
    x.g.row("panel_%d_%s_%s_%d.png", sets + ";C,P;OK,GOOD,VGOOD;1..10", "images", "80x80",
            "panel_%d_%s.plist",
            "result burst on the pad: blue stars (OK), orange stars and a flash (GOOD), "
            "rainbow stars (VGOOD)");
}

// Tap mode shows the pads larger: the same art drawn at 1.875 times the size,
// which the game scales back down, so big pads stay sharp. A group of its own
// so that it renders beside the normal pads.
void groupPadsBig(Ctx& x) {
    // Must stay in the same order as in groupPads, so that the _B pictures match their
    // normal-sized partners.
    const char* sideL[2] = {"C", "P"};
    for (int set : kPadSets) {
        Tree tree = set == 0 ? Tree::BOTH : Tree::STAGING;
        for (int side = 0; side < 2; ++side) {
            std::vector<Pic> back;
            for (int f = 0; f < 25; ++f) {
                back.push_back({"panel_" + std::to_string(set) + "_" + sideL[side] + "_" +
                                    std::to_string(f + 1) + "_B.png",
                                150, 150, [=](Canvas& c) {
                                    // 80 * 1.875 = 150, so the scaled drawing fills the picture
                                    // exactly and noteFrame can keep its 80-point coordinates. The
                                    // size and the scale must change together.
                                    c.push(Xf::scale(1.875, 1.875));
                                    noteFrame(c, set, side, f);
                                    c.pop();
                                }});
            }
            x.g.sheet("images", tree,
                      "panel_" + std::to_string(set) + "_" + sideL[side] + "_B.plist", back);
        }
    }
    std::string sets = ids(kPadSets);
    x.g.row("panel_%d_%s_B.plist", sets + ";C,P", "images", "-", "-",
            "tap-mode pad sheet of a pad set and side, drawn 1.875 times larger");
    x.g.row("panel_%d_%s_%d_B.png", sets + ";C,P;1..25", "images", "150x150", "panel_%d_%s_B.plist",
            "the note frames of the pad at 1.875 times the size");
}

}  // namespace art
