// Backgrounds (far layers tile vertically, near layers frame the screen),
// grounds, the title screen, genre pictures and the chooser thumbnails.
#include <cmath>

#include "pics.h"

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A deterministic sequence for scattering decorations.
struct Lcg {
    // The seed is the whole state, so the same seed replays the same picture. Each call to next()
    // moves the state on, so an extra call, or one left out, shifts every later position in that
    // layer.
    uint32_t s;
    double next() {
        // Unsigned arithmetic wraps at 2^32, which serves as the modulus here, so the overflow is
        // intended.
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat quickly in a generator with a power-of-two modulus,
        // and divides the remaining 24 bits by 2^24. The result is at least 0 and always below 1.
        return (s >> 8) / double(1 << 24);
    }
};

// Wraps the id into the nine rows, so id 9 reuses row 0, and so does 999, the id of the random
// thumbnail (999 = 111 * 9). The id must not be negative, because % would then give a negative
// index.
Col bgTop(int id) {
    static const int t[9][3] = {{120, 215, 255}, {255, 200, 120}, {150, 230, 200},
                                {255, 190, 215}, {130, 150, 240}, {190, 240, 150},
                                {255, 170, 100}, {255, 235, 130}, {190, 150, 240}};
    return rgb(t[id % 9][0], t[id % 9][1], t[id % 9][2]);
}

// Far layer: 384 x 683, the top and bottom rows match so it tiles vertically.
void farLayer(Canvas& c, int id, bool thumb) {
    double W = 384, H = 683;
    // Despite its name, bot is the colour at mid-height, where both gradients meet. Id 4 is
    // lightened less than the others.
    Col top = bgTop(id), bot = lighten(top, id == 4 ? 0.35f : 0.6f);
    // Symmetric gradient (light in the middle) so the tile edges match.
    c.fill(Path::rect(0, 0, W, H / 2), Paint::linear({0, 0}, top, {0, H / 2}, bot));
    // Runs the first gradient backwards, so rows 0 and 683 both end on top and copies stacked
    // vertically join without a seam.
    c.fill(Path::rect(0, H / 2, W, H / 2), Paint::linear({0, H / 2}, bot, {0, H}, top));
    // The seed depends on the id alone, for example 17 for id 0 and 7936 for id 1, so each
    // background keeps its own layout from run to run.
    Lcg r{static_cast<uint32_t>(id * 7919 + 17)};
    for (int i = 0; i < 26; ++i) {
        // Three draws in a fixed order: x, y, then a size from 8 up to just under 20. They stay
        // outside the copy loop below so that the copies of one decoration agree in place and
        // size.
        double x = r.next() * W, y = r.next() * H, s = 8 + r.next() * 12;
        // Each background has its own pair of motifs.
        static const int motifs[9][2] = {{0, 1}, {3, 2}, {4, 1}, {3, 0}, {5, 0},
                                         {1, 2}, {2, 4}, {5, 3}, {0, 5}};
        // The fourth draw picks one motif of the pair with even odds. Id 1, for example, mixes
        // kinds 3 and 2, which are hearts and dots.
        int kind = motifs[id % 9][r.next() < 0.5 ? 0 : 1];
        // Repeat decorations that cross the tile edge on the other side.
        for (double dy : {-H, 0.0, H}) {
            double yy = y + dy;
            // Skips copies more than 30 units outside the picture. With y = 670 the copies lie at
            // -13, 670 and 1353: the first two are drawn, so what is cut off at the bottom
            // reappears at the top, and the third is skipped. There is no such copy for x, so the
            // layer does not tile sideways.
            if (yy < -30 || yy > H + 30) {
                continue;
            }
            // Depends on i and id but not on dy, so both visible parts of a wrapped decoration get
            // the same colour.
            Col col = alpha(lighten(palette(i + id), 0.2f), 0.6f);
            if (kind == 0) {
                c.fill(Path::star(x, yy, s, s * 0.45, 5, i * 13), col);
            } else if (kind == 1) {
                note(c, x, yy, s * 2.2, col, i % 2 == 0);
            } else if (kind == 2) {
                c.fill(Path::circle(x, yy, s * 0.6), col);
            } else if (kind == 3) {
                c.fill(Path::heart(x, yy, s * 0.8), col);
            } else if (kind == 4) {  // soap bubble
                std::vector<Pt> ring;
                // 48 points, 7.5 degrees apart. k stops at 47, so the starting point is not
                // repeated at the end of the ring.
                for (int k = 0; k < 48; ++k) {
                    double a = 2 * kPi * k / 48;
                    ring.push_back({x + std::cos(a) * s, yy + std::sin(a) * s});
                }
                c.fill(Path::circle(x, yy, s), rgb(255, 255, 255, 50));
                c.stroke(ring, 1.6, rgb(255, 255, 255, 200), true);
                c.fill(Path::ellipse(x - s * 0.4, yy - s * 0.4, s * 0.25, s * 0.14, -40),
                       rgb(255, 255, 255, 210));
            } else {
                sparkle(c, x, yy, s, rgb(255, 255, 255, 210));
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        // The clouds sit at heights 120, 340 and 560, left, right, left. They get no wrapped
        // copies, so they have to stay clear of the top and bottom edges or the tiling would show
        // a cut.
        c.fill(cloudPath(i % 2 ? 280 : 90, 120 + i * 220, 130, 54, 4), rgb(255, 255, 255, 150));
    }
    (void)thumb;
}

// Near layer: decorations along both sides and the bottom, open in the middle.
void nearLayer(Canvas& c, int id) {
    double W = 384, H = 683;
    // Mixes some of the sky colour into the green so that the hills suit the far layer of the same
    // id.
    Col hill = mix(rgb(110, 210, 90), bgTop(id), 0.3f);
    Path hills;
    hills.moveTo(0, H);
    hills.lineTo(0, H - 90);
    // Nine humps, each 48 wide, with feet at H - 90. A quadratic curve rises halfway to its
    // control point, so the crests reach H - 105 and H - 117.5 in turn. The last hump runs from
    // 384 to 432, past the right edge, so the slanted line back to the corner stays out of view.
    for (int i = 0; i <= 8; ++i) {
        double x = i * W / 8;
        hills.quadTo(x + W / 16, H - 120 - (i % 2) * 25, x + W / 8, H - 90);
    }
    hills.lineTo(W, H);
    hills.close();
    c.fill(hills, Paint::linear({0, H - 140}, lighten(hill, 0.2f), {0, H}, darken(hill, 0.15f)));
    Lcg r{static_cast<uint32_t>(id * 104729 + 3)};
    for (int i = 0; i < 9; ++i) {
        // Keeps the centres 20 units from the sides and between H - 60 and H - 20, on the hills. A
        // flower reaches 11 units from its centre (6 + 5), so none is cut off.
        double x = 20 + r.next() * (W - 40), y = H - 60 + r.next() * 40;
        Col petal = palette(i * 3 + id);
        // Petals sit 72 degrees apart. The yellow centre is painted after them to cover the place
        // where they meet.
        for (int k = 0; k < 5; ++k) {
            double a = 2 * kPi * k / 5;
            c.fill(Path::circle(x + std::cos(a) * 6, y + std::sin(a) * 6, 5), petal);
        }
        c.fill(Path::circle(x, y, 4), rgb(255, 230, 90));
    }
    cloud(c, 40, 70, 120, 50);
    cloud(c, W - 50, 130, 110, 46);
}

// base is the y of the foot of the trunk and s is roughly the full height: the crown ends at 0.7 +
// 0.32 = 1.02 s above base and reaches 0.44 s to either side. Every measure scales with s,
// outlines included.
void tree(Canvas& c, double x, double base, double s, Col leaf) {
    c.fillOutlined(Path::roundRect(x - s * 0.08, base - s * 0.45, s * 0.16, s * 0.45, s * 0.04),
                   rgb(160, 100, 50), kInk, s * 0.02);
    // Painted after the trunk to hide its upper end: the trunk rises to 0.45 s, while the side
    // circles of the crown come down to 0.30 s.
    Path crown = Path::circle(x, base - s * 0.7, s * 0.32);
    crown.add(Path::circle(x - s * 0.22, base - s * 0.52, s * 0.22));
    crown.add(Path::circle(x + s * 0.22, base - s * 0.52, s * 0.22));
    c.fillOutlined(
        crown, Paint::radial({x - s * 0.1, base - s * 0.8}, s * 0.6, lighten(leaf, 0.25f), leaf),
        darken(leaf, 0.45f), s * 0.02);
    for (int i = 0; i < 3; ++i) {
        c.fill(Path::circle(x - s * 0.15 + i * s * 0.15, base - s * (0.62 + (i % 2) * 0.12),
                            s * 0.035),
               rgb(255, 90, 90));
    }
}

// (x, y) is the middle of the blossom, not the foot; the stem runs 2.2 r down from there. It is
// drawn first so that the petals cover its top.
void flower(Canvas& c, double x, double y, double r, Col petal) {
    c.stroke({{x, y}, {x, y + r * 2.2}}, r * 0.3, rgb(70, 150, 60));
    for (int k = 0; k < 5; ++k) {
        double a = 2 * kPi * k / 5;
        c.fill(Path::circle(x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75), petal);
    }
    c.fill(Path::circle(x, y, r * 0.6), rgb(255, 225, 80));
}

// Paints from back to front: back hill, school or pipes, trees, front hill, path, flowers. Later
// shapes cover earlier ones, so the order of the blocks is part of the picture. Most positions are
// fractions of W and H, which lets the same scene fill both 384x200 and 384x360.
void ground(Canvas& c, double W, double H, Col grass, bool school) {
    // Back hill, front hill and a sandy path.
    Path back;
    back.moveTo(0, H);
    back.lineTo(0, H * 0.3);
    back.quadTo(W * 0.3, H * 0.12, W * 0.6, H * 0.26);
    back.quadTo(W * 0.85, H * 0.36, W, H * 0.22);
    back.lineTo(W, H);
    back.close();
    c.fill(back, Paint::linear({0, H * 0.12}, lighten(grass, 0.35f), {0, H}, grass));
    if (school) {
        // The box around the school, flagpole and eaves aside. Its lower edge is at 0.04 H + 0.36
        // H = 0.40 H, so in the 200-high picture it spans y = 8 to 80.
        double bx = W * 0.58, by = H * 0.04, bw = W * 0.34, bh = H * 0.36;
        c.fillOutlined(Path::rect(bx, by + bh * 0.35, bw, bh * 0.65), rgb(255, 240, 215), kInk,
                       1.5);
        // The roof comes down to 0.38 of the box while the wall starts at 0.35, so the roof covers
        // the wall's top edge. The eaves stick out 8 units on each side.
        c.fillOutlined(
            Path::polygon(
                {{bx - 8, by + bh * 0.38}, {bx + bw / 2, by}, {bx + bw + 8, by + bh * 0.38}}),
            rgb(230, 90, 80), kInk, 1.5);
        c.fillOutlined(Path::circle(bx + bw / 2, by + bh * 0.24, bh * 0.09), kWhite, kInk, 1.2);
        // The longer hand points up and the shorter one to the right, so the clock shows three.
        c.stroke({{bx + bw / 2, by + bh * 0.24}, {bx + bw / 2, by + bh * 0.18}}, 1.2, kInk);
        c.stroke({{bx + bw / 2, by + bh * 0.24}, {bx + bw / 2 + bh * 0.05, by + bh * 0.24}}, 1.2,
                 kInk);
        for (int i = 0; i < 4; ++i) {
            // Leaves out the third window because the door takes its place: 0.07 + 2 * 0.23 =
            // 0.53, the door's own left edge.
            if (i == 2) {
                continue;
            }
            c.fillOutlined(
                Path::rect(bx + bw * (0.07 + i * 0.23), by + bh * 0.5, bw * 0.16, bh * 0.17),
                rgb(150, 210, 255), kInk, 1);
        }
        c.fillOutlined(Path::roundRect(bx + bw * 0.53, by + bh * 0.62, bw * 0.14, bh * 0.38, 3),
                       rgb(120, 170, 230), kInk, 1.2);
        c.stroke({{bx - 16, by + bh}, {bx - 16, by + bh * 0.2}}, 1.6, kInk);
        c.fillOutlined(
            Path::polygon(
                {{bx - 15, by + bh * 0.2}, {bx + 6, by + bh * 0.27}, {bx - 15, by + bh * 0.34}}),
            rgb(255, 210, 40), kInk, 1);
    } else {
        // Concrete pipes of an open lot and a little sandbox.
        double px = W * 0.64, py = H * 0.22;
        for (int i = 0; i < 3; ++i) {
            // Two pipes lie side by side and the third sits on top, half a pipe to the right. It
            // is raised 26 although a pipe is 30 high, so it overlaps the lower ones by 4 and must
            // be drawn last. These sizes are fixed, so the pipes do not grow with the picture.
            double x = px + (i == 2 ? 22 : i * 44), y = py + (i == 2 ? -26 : 0);
            c.fillOutlined(Path::roundRect(x, y, 44, 30, 6), rgb(180, 185, 195), kInk, 1.3);
            c.fillOutlined(Path::ellipse(x + 44, y + 15, 9, 15), rgb(205, 210, 220), kInk, 1.3);
            c.fill(Path::ellipse(x + 44, y + 15, 5, 10), rgb(120, 125, 140));
        }
    }
    tree(c, W * 0.12, H * 0.42, H * 0.34, rgb(80, 180, 80));
    tree(c, W * 0.42, H * 0.36, H * 0.26, rgb(110, 200, 90));
    Path front;
    front.moveTo(0, H);
    front.lineTo(0, H * 0.55);
    // The two control points and the joint at (0.5 W, 0.55 H) lie on one straight line, which lets
    // the curves meet without a kink. Move one of the three and the others have to follow.
    front.quadTo(W * 0.25, H * 0.45, W * 0.5, H * 0.55);
    front.quadTo(W * 0.75, H * 0.65, W, H * 0.5);
    front.lineTo(W, H);
    front.close();
    c.fill(front, Paint::linear({0, H * 0.45}, grass, {0, H}, darken(grass, 0.2f)));
    Path path;
    // The path narrows from 0.26 W at the bottom edge to 0.06 W near the top of the front hill,
    // which makes it seem to lead away.
    path.moveTo(W * 0.4, H);
    path.quadTo(W * 0.48, H * 0.75, W * 0.52, H * 0.56);
    path.lineTo(W * 0.58, H * 0.57);
    path.quadTo(W * 0.6, H * 0.78, W * 0.66, H);
    path.close();
    c.fill(path, rgb(240, 215, 160));
    // Fixed seeds, one per scene. akichi.png and opening.png both use 5, so their flowers stand at
    // the same relative places.
    Lcg r{school ? 11u : 5u};
    for (int i = 0; i < 10; ++i) {
        double x = r.next() * W, y = H * (0.62 + r.next() * 0.3);
        // Skips flowers on the path, which spans 0.40 W to 0.66 W at its widest, plus a margin of
        // 0.04 W. Skipped ones are not replaced, so fewer than ten may appear.
        if (x > W * 0.36 && x < W * 0.7) {
            continue;
        }
        flower(c, x, y, H * 0.018 + 1.5, palette(i * 3));
    }
}

}  // namespace

// Registers each picture with its name, size and drawing lambda, and adds rows that describe it. A
// row names a whole family by a %d pattern and a list of ids, so its text has to be kept in step
// with the drawing code by hand.
void groupScenery(Ctx& x) {
    for (int id : kBackgrounds) {
        // Background 0 goes to both trees and the others to staging, as the row text below says.
        // Inside this loop the variable hides the tree() function.
        Tree tree = id == 0 ? Tree::BOTH : Tree::STAGING;
        // The id is captured by value, so the lambda does not depend on the loop variable still
        // being there when it runs.
        x.g.loose("images", tree, {"BGB_" + std::to_string(id) + ".png", 384, 683, [id](Canvas& c) {
                                       farLayer(c, id, false);
                                   }});
        x.g.loose("images", tree, {"BGF_" + std::to_string(id) + ".png", 384, 683, [id](Canvas& c) {
                                       nearLayer(c, id);
                                   }});
    }
    x.g.row("BGB_%d.png", ids(kBackgrounds), "images", "384x683",
            "loose (0 packaged, others in BG%d.zip)",
            "far background: soft gradient with its own pair of motifs (stars, notes, dots, "
            "hearts, bubbles, sparkles) and faint clouds; tiles vertically");
    x.g.row("BGF_%d.png", ids(kBackgrounds), "images", "384x683",
            "loose (0 packaged, others in BG%d.zip)",
            "near background: hills with flowers along the bottom and two clouds; open middle");
    x.g.loose(
        "images", Tree::PACKAGE,
        {"bg_effect_1.png", 384, 683, [](Canvas& c) {
             // Twelve stripes, each half as high as the 56.9 step between them. The picture ends
             // with a gap, so the even rhythm continues into the next copy.
             for (int i = 0; i < 12; ++i) {
                 double y = i * 683.0 / 12;
                 Col col = alpha(palette(i), 0.35f);
                 c.fill(Path::rect(0, y, 384, 683.0 / 24), col);
             }
             // The bloom fades out at radius 300, while the top and bottom edges are about 341
             // from its centre, so it leaves no mark on the seam.
             c.fill(Path::rect(0, 0, 384, 683),
                    Paint::radial({192, 341}, 300, rgb(255, 255, 255, 150), rgb(255, 255, 255, 0)));
         }});
    x.g.row("bg_effect_1.png", "", "images", "384x683", "loose",
            "fever glow: rainbow stripes with a white bloom; tiles vertically");

    // Thumbnails for the chooser, the album and the presents (999: random).
    std::vector<Pic> th;
    // These are copies, so the extra 999 goes into the thumbnails and their rows but not into the
    // shared lists.
    std::vector<int> padIds = kPadSets, bgIds = kBackgrounds;
    padIds.push_back(999);
    bgIds.push_back(999);
    for (int id : padIds) {
        th.push_back({"panel_thumbnail_" + std::to_string(id) + ".png", 90, 90, [id](Canvas& c) {
                          c.fill(Path::roundRect(2, 2, 86, 86, 12), rgb(250, 245, 235));
                          // Four pads of the real set: both sides, one of them lit.
                          for (int i = 0; i < 4; ++i) {
                              // i % 2 is the column and i / 2 the row, giving offsets 7 and 46.
                              // Each pad is 37 wide, so the second ends at 83 and leaves the same
                              // margin of 7 in the 90-unit picture.
                              double px = 7 + (i % 2) * 39, py = 7 + (i / 2) * 39;
                              // Shrinks an 80-unit pad to 37 and then moves it. The translation
                              // comes second so that the offset itself is not scaled.
                              c.push(Xf::scale(37.0 / 80, 37.0 / 80).then(Xf::translate(px, py)));
                              if (id == 999) {
                                  // The random picture shows pads of four different sets, 1, 3, 5
                                  // and 7, instead of one.
                                  drawPad(c, i * 2 + 1, i % 2, 0);
                              } else {
                                  drawPad(c, id, (i == 1 || i == 2) ? 1 : 0, i == 3 ? 0.8 : 0);
                              }
                              // Must match the push in every round; otherwise the next pad, and
                              // the sign drawn after the loop, would inherit the shrunken
                              // coordinates.
                              c.pop();
                          }
                          if (id == 999) {
                              outlinedText(c, "?", 20, 16, 50, 58, kWhite, kInk, 2.5, 56);
                          } else {
                              note(c, 64, 64, 22, rgb(30, 160, 255));
                          }
                      }});
    }
    for (int id : bgIds) {
        th.push_back({"BG_thumbnail_" + std::to_string(id) + ".png", 90, 90, [id](Canvas& c) {
                          c.push(Xf::scale(90.0 / 384, 90.0 / 384).then(Xf::translate(0, -50 * 0)));
                          c.pop();
                          Canvas& cc = c;
                          cc.fill(Path::roundRect(2, 2, 86, 86, 12),
                                  Paint::linear({0, 0}, bgTop(id % 9), {0, 90},
                                                lighten(bgTop(id % 9), 0.6f)));
                          cloud(cc, 30, 26, 40, 18, 3);
                          // The centre lies 10 units below the picture, so just the cap of the
                          // ellipse shows, from y = 66 down.
                          Path hill = Path::ellipse(45, 100, 70, 34);
                          cc.fill(hill, rgb(110, 210, 90));
                          if (id == 999) {
                              outlinedText(c, "?", 20, 16, 50, 58, kWhite, kInk, 2.5, 56);
                          } else {
                              starShape(c, 66, 30, 9, palette(id));
                          }
                      }});
    }
    // Called after both loops, because th collects the pad and background thumbnails for one
    // shared sheet.
    x.g.sheet("images", Tree::PACKAGE, "thumbnail.plist", th);
    x.g.row("thumbnail.plist", "", "images", "-", "-", "pad-set and background thumbnails");
    x.g.row("panel_thumbnail_%d.png", ids(padIds), "images", "90x90", "thumbnail.plist",
            "four pads of the pad set (999: a question mark for random)");
    x.g.row("BG_thumbnail_%d.png", ids(bgIds), "images", "90x90", "thumbnail.plist",
            "small sky and hill of the background (999: random)");

    // Music select grounds and the title screen.
    x.g.loose("images", Tree::PACKAGE, {"akichi.png", 384, 200, [](Canvas& c) {
                                            ground(c, 384, 200, rgb(120, 210, 80), false);
                                        }});
    x.g.loose("images", Tree::PACKAGE, {"gakko.png", 384, 200, [](Canvas& c) {
                                            ground(c, 384, 200, rgb(100, 190, 110), true);
                                        }});
    x.g.row("akichi.png", "", "images", "384x200", "loose",
            "open lot with trees, concrete pipes, flowers and a path (tap mode)");
    x.g.row("gakko.png", "", "images", "384x200", "loose",
            "hill with a little school, flag, trees, flowers and a path (play mode)");
    x.g.loose("images", Tree::PACKAGE, {"opening.png", 384, 360, [](Canvas& c) {
                                            ground(c, 384, 360, rgb(130, 215, 90), false);
                                            // Drawn after ground() so that the notes float in
                                            // front of the landscape, at x = 40 to 344 in steps of
                                            // 76.
                                            for (int i = 0; i < 5; ++i) {
                                                note(c, 40 + i * 76, 200 + (i % 2) * 30, 30,
                                                     palette(i));
                                            }
                                        }});
    x.g.row("opening.png", "", "images", "384x360", "loose", "title screen landscape with notes");
    x.g.loose("images", Tree::PACKAGE, {"title.png", 340, 170, [](Canvas& c) {
                                            Path p = cloudPath(170, 92, 330, 140, 6);
                                            // Uses the same path as the white cloud and has to
                                            // come before it, or the shadow would lie on top.
                                            shadow(c, p, 4);
                                            c.fill(p, kWhite);
                                            logo(c, 170, 112, 64);
                                            note(c, 300, 40, 36, rgb(255, 90, 140));
                                        }});
    x.g.row("title.png", "", "images", "340x170", "loose", "game logo \"Tap Band\" on a cloud");

    // Genre gauges and genre textures.
    std::map<int, std::string> genres = x.genres;
    // Works on a copy of the genre map. Assigning through [] adds the id or replaces an existing
    // name, so these four names win over those in x.genres. The map is ordered, so gids comes out
    // ascending.
    genres[888] = "My Music";
    genres[801] = "New Songs";
    genres[100] = "Recommended";
    genres[0] = "Samples";
    std::vector<int> gids;
    for (const auto& [gid, name] : genres) {
        gids.push_back(gid);
        Col col = genreColour(x.songs, gid);
        std::string n = name;
        x.g.loose("images", Tree::PACKAGE,
                  bannerPic("genre_" + std::to_string(gid) + ".png", 240, 48, n, col));
    }
    x.g.row("genre_%d.png", ids(gids), "images", "240x48", "loose",
            "genre gauge banner with the genre's English name (888 My Music, 801 New Songs, 100 "
            "Recommended, 0 Samples)");
    genrePages(x);
}

}  // namespace art
