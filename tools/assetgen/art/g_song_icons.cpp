// A picture for every song, so that a child who cannot read yet finds a
// song by what it is about: a star, a lamb, a bridge, a boat, bells...
#include <cmath>

#include "pics.h"

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Outline width for the main shapes of the pictures; small parts mostly use a thinner literal.
constexpr double kLine = 1.5;

// Draws eyes and a mouth around (cx, cy) with every measure scaled by s. It paints no head, so the
// caller has to draw that first.
void face(Canvas& c, double cx, double cy, double s) {
    c.fill(Path::circle(cx - s * 0.3, cy, s * 0.09), kInk);
    c.fill(Path::circle(cx + s * 0.3, cy, s * 0.09), kInk);
    std::vector<Pt> smile;
    for (int i = 0; i <= 8; ++i) {
        // Runs from 36 to 144 degrees. y grows downwards, so this is the lower part of a circle
        // and the mouth curves into a smile; its lowest point is 0.3 s below cy, or 3.6 units for
        // s = 12.
        double a = kPi * (0.2 + 0.6 * i / 8);
        smile.push_back({cx + std::cos(a) * s * 0.25, cy + s * 0.05 + std::sin(a) * s * 0.25});
    }
    c.stroke(smile, s * 0.08, kInk);
}

// Like the other pictures here, this one uses fixed coordinates in a field of about 64 x 64 with
// its middle near (32, 32), and paints no background. Shapes drawn later cover earlier ones, so
// the order of the calls matters.
void twinkleStar(Canvas& c) {
    c.fillOutlined(Path::star(32, 34, 25, 11, 5), rgb(255, 220, 50),
                   darken(rgb(255, 200, 0), 0.35f), kLine);
    face(c, 32, 34, 12);
    sparkle(c, 12, 14, 5, kWhite);
    sparkle(c, 53, 50, 4, kWhite);
}

// Places twelve rays 30 degrees apart at radius 20, then covers their inner parts with the disc of
// radius 16. The angle is in radians for cos and sin but is converted to degrees for star, so that
// each ray turns along with its position.
void joySun(Canvas& c) {
    for (int i = 0; i < 12; ++i) {
        double a = 2 * kPi * i / 12;
        c.fillOutlined(
            Path::star(32 + std::cos(a) * 20, 33 + std::sin(a) * 20, 6, 2, 3, a * 180 / kPi + 90),
            rgb(255, 170, 30), darken(rgb(255, 150, 0), 0.3f), 1);
    }
    c.fillOutlined(Path::circle(32, 33, 16), rgb(255, 215, 40), darken(rgb(255, 190, 0), 0.35f),
                   kLine);
    face(c, 32, 32, 14);
}

void lamb(Canvas& c) {
    // The legs come first so that the wool hides their upper ends.
    for (int i = 0; i < 4; ++i) {
        c.fill(Path::roundRect(17 + i * 8.5, 40, 5, 14, 2), kInk);
    }
    Path wool = cloudPath(30, 34, 40, 24, 6);
    c.fillOutlined(wool, kWhite, kInk, kLine);
    c.fillOutlined(Path::ellipse(49, 28, 8, 10, -15), rgb(90, 70, 70), kInk, 1);
    c.fillOutlined(Path::ellipse(43, 23, 5, 2.5, -30), rgb(90, 70, 70), kInk, 1);
    c.fill(Path::circle(51, 26, 1.6), kWhite);
    c.fill(cloudPath(47, 19, 12, 6, 3), kWhite);
}

void hotCrossBun(Canvas& c) {
    c.fillOutlined(Path::ellipse(32, 38, 24, 17), rgb(205, 130, 60), kInk, kLine);
    c.fill(Path::ellipse(28, 32, 14, 7, -10), alpha(rgb(240, 180, 110), 0.8f));
    // The two strokes tilt slightly and stop inside the edge of the bun: the upright one runs from
    // y = 23 to 53, and the bun from 21 to 55.
    c.stroke({{16, 36}, {48, 38}}, 4.5, rgb(255, 248, 230));
    c.stroke({{31, 23}, {33, 53}}, 4.5, rgb(255, 248, 230));
}

void bridge(Canvas& c) {
    c.fill(Path::roundRect(4, 44, 56, 14, 4), rgb(90, 170, 240));
    c.stroke({{8, 50}, {16, 48}, {24, 50}}, 1.5, kWhite);
    c.stroke({{36, 53}, {44, 51}, {52, 53}}, 1.5, kWhite);
    // Deck and piers form one path. The piers start at y = 34, two units above the lower edge of
    // the deck at 36, so that they join it. The water is painted earlier and stays behind the
    // piers.
    Path deck = Path::rect(5, 26, 54, 10);
    for (int i = 0; i < 3; ++i) {
        deck.add(Path::rect(6 + i * 20, 34, 12, 16));
    }
    c.fillOutlined(deck, rgb(190, 150, 110), kInk, kLine);
    // The towers reach down to y = 28, past the top of the deck at 26, and are drawn after it so
    // that no gap shows.
    c.fillOutlined(Path::rect(10, 10, 9, 18), rgb(170, 130, 95), kInk, kLine);
    c.fillOutlined(Path::rect(45, 10, 9, 18), rgb(170, 130, 95), kInk, kLine);
    c.fill(Path::polygon({{9, 10}, {14.5, 4}, {20, 10}}), rgb(110, 110, 140));
    c.fill(Path::polygon({{44, 10}, {49.5, 4}, {55, 10}}), rgb(110, 110, 140));
    for (int i = 0; i < 4; ++i) {
        c.fill(Path::rect(7 + i * 14, 29, 6, 3), rgb(140, 100, 70));
    }
}

void boat(Canvas& c) {
    // Water first, then the hull, which dips into it; mast, sails and oars follow so that they lie
    // in front.
    c.fill(Path::roundRect(4, 46, 56, 12, 4), rgb(90, 170, 240));
    c.stroke({{6, 50}, {14, 47}, {22, 50}, {30, 47}, {38, 50}, {46, 47}, {54, 50}}, 1.5, kWhite);
    c.fillOutlined(Path::polygon({{8, 38}, {56, 38}, {48, 50}, {16, 50}}), rgb(240, 90, 70), kInk,
                   kLine);
    c.stroke({{32, 38}, {32, 8}}, 2.5, kInk);
    c.fillOutlined(Path::polygon({{34, 10}, {52, 34}, {34, 34}}), kWhite, kInk, kLine);
    c.fillOutlined(Path::polygon({{30, 14}, {30, 34}, {16, 34}}), rgb(255, 220, 80), kInk, kLine);
    // Two oars: the song rows.
    c.stroke({{14, 42}, {6, 54}}, 2.5, rgb(150, 100, 50));
    c.stroke({{50, 42}, {58, 54}}, 2.5, rgb(150, 100, 50));
}

void cow(Canvas& c) {
    // Ears and horns are drawn before the head so that it covers their roots. The muzzle in turn
    // has to precede the nostrils.
    c.fillOutlined(Path::ellipse(14, 20, 7, 4, -25), kWhite, kInk, 1.2);
    c.fillOutlined(Path::ellipse(50, 20, 7, 4, 25), kWhite, kInk, 1.2);
    c.fillOutlined(Path::polygon({{20, 14}, {18, 6}, {25, 12}}), rgb(250, 235, 190), kInk, 1);
    c.fillOutlined(Path::polygon({{44, 14}, {46, 6}, {39, 12}}), rgb(250, 235, 190), kInk, 1);
    c.fillOutlined(Path::ellipse(32, 30, 17, 18), kWhite, kInk, kLine);
    c.fill(Path::ellipse(24, 22, 6, 5, 20), kInk);
    c.fill(Path::ellipse(41, 34, 4, 5, -10), kInk);
    c.fillOutlined(Path::ellipse(32, 44, 14, 9), rgb(255, 180, 190), kInk, kLine);
    c.fill(Path::ellipse(27, 44, 2, 3), darken(rgb(255, 150, 160), 0.3f));
    c.fill(Path::ellipse(37, 44, 2, 3), darken(rgb(255, 150, 160), 0.3f));
    c.fill(Path::circle(25, 30, 2), kInk);
    c.fill(Path::circle(39, 28, 2), kInk);
}

void bone(Canvas& c) {
    // Built around the origin so that the rotation below turns it about its own middle.
    Path b = Path::roundRect(-17, -5, 34, 10, 3);
    for (int sx : {-1, 1}) {
        b.add(Path::circle(sx * 18, -5, 7));
        b.add(Path::circle(sx * 18, 5, 7));
    }
    // Rotate first, then move to (32, 33). In the opposite order the bone would swing around the
    // canvas origin and end up elsewhere.
    c.fillOutlined(b.transformed(Xf::rotate(-30).then(Xf::translate(32, 33))), rgb(255, 250, 235),
                   kInk, kLine);
}

void moon(Canvas& c) {
    // A crescent: the left half of a disc, back along a narrower half ellipse.
    const int n = 40;
    // r is the outer radius and rx the half width of the inner curve. At mid-height the crescent
    // spans x = 34 - 22 = 12 to 34 - 10 = 24, so rx sets its thickness: a larger rx gives a
    // thinner moon.
    const double cx = 34, cy = 34, r = 22, rx = 10;
    std::vector<Pt> pts;
    // Goes down the outer edge from the upper tip (34, 12) through (12, 34) to the lower tip (34,
    // 56).
    for (int i = 0; i <= n; ++i) {
        double t = kPi * i / n;
        pts.push_back({cx - r * std::sin(t), cy - r * std::cos(t)});
    }
    // Comes back up along the inner edge. It skips i = n and i = 0, because both tips are already
    // in the list and would be doubled.
    for (int i = n - 1; i > 0; --i) {
        double t = kPi * i / n;
        pts.push_back({cx - rx * std::sin(t), cy - r * std::cos(t)});
    }
    c.fillOutlined(Path::polygon(pts), rgb(255, 230, 110), darken(rgb(255, 210, 60), 0.35f), kLine);
    c.fill(Path::circle(19, 32, 1.8), kInk);
    outlinedText(c, "z", 38, 6, 12, 14, kWhite, kInk, 1.2, 14);
    outlinedText(c, "z", 48, 16, 10, 11, kWhite, kInk, 1, 11);
    starShape(c, 50, 46, 5, rgb(255, 240, 150));
}

void crown(Canvas& c) {
    Path p = Path::polygon({{10, 48}, {8, 18}, {21, 32}, {32, 12}, {43, 32}, {56, 18}, {54, 48}});
    c.fillOutlined(p, rgb(255, 205, 40), darken(rgb(255, 190, 0), 0.4f), kLine);
    // The band covers y = 44 to 53 and so hides the lower edge of the crown at 48; it has to be
    // drawn after the crown.
    c.fillOutlined(Path::roundRect(8, 44, 48, 9, 3), rgb(240, 170, 20),
                   darken(rgb(255, 190, 0), 0.4f), 1.2);
    // One ball on each of the three points of the crown polygon, a unit above the two outer tips
    // and the middle one.
    for (Pt q : {Pt{8, 17}, Pt{32, 11}, Pt{56, 17}}) {
        c.fillOutlined(Path::circle(q.x, q.y, 3.5), rgb(255, 240, 180), kInk, 1);
    }
    c.fill(Path::circle(32, 36, 4), rgb(230, 60, 90));
    c.fill(Path::circle(20, 40, 3), rgb(60, 160, 240));
    c.fill(Path::circle(44, 40, 3), rgb(60, 200, 120));
}

void violin(Canvas& c) {
    // Turns the violin by 30 degrees about (32, 32) and sets it down two units lower. Up to the
    // pop, the parts can be given in upright coordinates.
    c.push(Xf::translate(-32, -32).then(Xf::rotate(30)).then(Xf::translate(32, 34)));
    // Two ellipses make the lower and upper body, and the rectangle bridges the narrow place
    // between them. All three share one path, so they are filled together.
    Path body = Path::ellipse(32, 44, 12, 10);
    body.add(Path::ellipse(32, 27, 10, 8.5));
    body.add(Path::rect(26, 30, 12, 12));
    c.fillOutlined(body, rgb(205, 110, 40), kInk, kLine);
    c.fill(Path::ellipse(27, 40, 1.2, 4), kInk);
    c.fill(Path::ellipse(37, 40, 1.2, 4), kInk);
    c.fillOutlined(Path::rect(30, 2, 4, 26), rgb(60, 40, 30), kInk, 1);
    c.fillOutlined(Path::circle(32, 3, 3), rgb(120, 70, 30), kInk, 1);
    c.fillOutlined(Path::rect(28, 47, 8, 3), rgb(60, 40, 30), kInk, 0.8);
    // The strings start below the scroll and end at y = 48, on the bridge drawn just before them.
    for (double dx : {-1.5, 0.5, 2.0}) {
        c.stroke({{32 + dx, 6}, {32 + dx, 48}}, 0.4, rgb(240, 230, 200));
    }
    // Ends the tilt before the bow and the note, whose coordinates are meant for the untilted
    // canvas.
    c.pop();
    c.stroke({{12, 16}, {52, 50}}, 2, rgb(150, 100, 60));
    note(c, 14, 46, 14, kWhite);
}

void alarmClock(Canvas& c) {
    // Bells and feet go first, so that the red case covers the ends that touch it.
    c.fillOutlined(Path::ellipse(18, 14, 8, 6, -35), rgb(255, 210, 50), kInk, 1.2);
    c.fillOutlined(Path::ellipse(46, 14, 8, 6, 35), rgb(255, 210, 50), kInk, 1.2);
    c.stroke({{20, 50}, {16, 56}}, 3, kInk);
    c.stroke({{44, 50}, {48, 56}}, 3, kInk);
    c.fillOutlined(Path::circle(32, 34, 20), rgb(235, 70, 70), kInk, kLine);
    c.fillOutlined(Path::circle(32, 34, 15), kWhite, kInk, 1);
    // One hand points straight up. The shorter one below points right and slightly down, about 117
    // degrees clockwise from the top, so the clock shows roughly four.
    c.stroke({{32, 34}, {32, 23}}, 2.2, kInk);
    c.stroke({{32, 34}, {40, 38}}, 2.2, kInk);
    // Steps by 3 through twelve hours, which leaves four marks, at 0, 90, 180 and 270 degrees, 12
    // units from the centre and inside the dial of radius 15.
    for (int i = 0; i < 12; i += 3) {
        double a = 2 * kPi * i / 12;
        c.fill(Path::circle(32 + std::cos(a) * 12, 34 + std::sin(a) * 12, 1.3), kInk);
    }
    c.stroke({{6, 28}, {2, 26}}, 1.5, kWhite);
    c.stroke({{58, 28}, {62, 26}}, 1.5, kWhite);
}

void cowboyHat(Canvas& c) {
    Path brim = Path::ellipse(32, 42, 28, 9);
    c.fillOutlined(brim, rgb(190, 130, 70), kInk, kLine);
    // The crown of the hat starts and ends at y = 42, the middle of the brim, and is painted over
    // it. The dent between the two peaks comes from the quadratic curve: with ends at 16 and its
    // control point at 22 it sinks to 19.
    Path crownP;
    crownP.moveTo(16, 42);
    crownP.cubicTo(14, 26, 18, 14, 26, 16);
    crownP.quadTo(32, 22, 38, 16);
    crownP.cubicTo(46, 14, 50, 26, 48, 42);
    crownP.close();
    c.fillOutlined(crownP, rgb(170, 110, 55), kInk, kLine);
    c.fill(Path::rect(16.5, 34, 31, 5), rgb(240, 70, 70));
    starShape(c, 32, 36.5, 4, rgb(255, 220, 60));
}

void drum(Canvas& c) {
    // The sticks end at y = 22, where the upper edge of the drum skin lies (28 - 6), so they seem
    // to touch it.
    c.stroke({{10, 8}, {30, 22}}, 2.5, rgb(150, 100, 50));
    c.stroke({{54, 8}, {36, 22}}, 2.5, rgb(150, 100, 50));
    c.fillOutlined(Path::circle(10, 8, 3.5), rgb(255, 240, 200), kInk, 1);
    c.fillOutlined(Path::circle(54, 8, 3.5), rgb(255, 240, 200), kInk, 1);
    // The ellipse has the same half width as the rectangle, 20, and gives the shell a rounded
    // bottom down to y = 56.
    Path shell = Path::rect(12, 28, 40, 22);
    shell.add(Path::ellipse(32, 50, 20, 6));
    c.fillOutlined(shell, rgb(60, 110, 220), kInk, kLine);
    std::vector<Pt> zig;
    for (int i = 0; i <= 8; ++i) {
        // Nine points, 5 apart, from x = 12 to 52, which is exactly the width of the shell. Even
        // ones lie at the top and odd ones at the bottom.
        zig.push_back({12 + i * 5.0, i % 2 ? 50.0 : 31.0});
    }
    c.stroke(zig, 1.5, kWhite);
    // Painted last to cover the straight top edge of the shell and the inner upper corners of the
    // zigzag.
    c.fillOutlined(Path::ellipse(32, 28, 20, 6), rgb(255, 250, 240), kInk, kLine);
}

void clementine(Canvas& c) {
    c.fillOutlined(Path::circle(32, 36, 20), rgb(255, 150, 30), darken(rgb(255, 130, 0), 0.4f),
                   kLine);
    c.fill(Path::ellipse(25, 29, 6, 4, -30), alpha(kWhite, 0.6f));
    for (int i = 0; i < 12; ++i) {
        // The offset of 0.3 radians, about 17 degrees, keeps the ring of dots from lining up with
        // the axes.
        double a = 2 * kPi * i / 12 + 0.3;
        c.fill(Path::circle(32 + std::cos(a) * 13, 36 + std::sin(a) * 13, 0.9),
               darken(rgb(255, 150, 30), 0.2f));
    }
    c.stroke({{32, 17}, {33, 12}}, 2.2, rgb(110, 80, 40));
    c.fillOutlined(Path::ellipse(42, 11, 9, 4.5, -20), rgb(70, 170, 60), kInk, 1.2);
}

void jingleBells(Canvas& c) {
    for (int i = 0; i < 2; ++i) {
        double x = i == 0 ? 22 : 42, y = i == 0 ? 36 : 38, rot = i == 0 ? 15 : -15;
        // Moves the middle of the bell to the origin, turns it and moves it back, so each bell
        // tilts in place. The two angles are opposite, 15 and -15, which makes the pair mirror
        // each other.
        c.push(Xf::translate(-x, -y).then(Xf::rotate(rot)).then(Xf::translate(x, y)));
        Path bell;
        bell.moveTo(x - 13, y + 12);
        bell.cubicTo(x - 11, y, x - 12, y - 14, x, y - 14);
        bell.cubicTo(x + 12, y - 14, x + 11, y, x + 13, y + 12);
        bell.close();
        c.fillOutlined(bell, rgb(255, 205, 40), darken(rgb(255, 190, 0), 0.4f), kLine);
        c.fillOutlined(Path::circle(x, y + 14, 3.5), rgb(240, 170, 20), kInk, 1);
        c.fill(Path::ellipse(x - 5, y - 5, 2.5, 5, 10), alpha(kWhite, 0.7f));
        // Undoes the tilt in each round. Without it the second bell would be turned on top of the
        // first one's rotation, and the leaves after the loop would be tilted too.
        c.pop();
    }
    c.fillOutlined(Path::ellipse(24, 14, 8, 5, -20), rgb(60, 170, 80), kInk, 1.2);
    c.fillOutlined(Path::ellipse(40, 14, 8, 5, 20), rgb(60, 170, 80), kInk, 1.2);
    c.fillOutlined(Path::circle(32, 17, 4), rgb(230, 40, 50), kInk, 1.2);
}

void gift(Canvas& c) {
    c.fillOutlined(Path::rect(12, 28, 40, 28), rgb(60, 170, 90), kInk, kLine);
    // The lid reaches down to y = 30 and overlaps the box, which starts at 28, so it must be drawn
    // second.
    c.fillOutlined(Path::rect(9, 21, 46, 9), rgb(80, 195, 110), kInk, kLine);
    // The ribbon runs from 21.7 to 55.3, just inside the lid's top at 21 and the box's bottom at
    // 56, so that the dark outline stays visible at both ends.
    c.fill(Path::rect(28, 21.7, 8, 33.6), rgb(255, 210, 50));
    c.fillOutlined(Path::ellipse(24, 15, 9, 5.5, 25), rgb(255, 210, 50), kInk, 1.2);
    c.fillOutlined(Path::ellipse(40, 15, 9, 5.5, -25), rgb(255, 210, 50), kInk, 1.2);
    c.fillOutlined(Path::circle(32, 19, 3.5), rgb(250, 180, 30), kInk, 1);
}

void christmasTree(Canvas& c) {
    c.fillOutlined(Path::rect(28, 48, 8, 9), rgb(140, 90, 40), kInk, 1.2);
    Path t;
    for (int k = 0; k < 3; ++k) {
        // Each tier is 20 high but only 12 above the previous one, so neighbours overlap by 8. The
        // tips lie at y = 30, 18 and 6, and the half widths shrink from 22 to 17 to 12.
        double y0 = 50 - k * 12, w = 22 - k * 5;
        t.add(Path::polygon({{32 - w, y0}, {32, y0 - 20}, {32 + w, y0}}));
    }
    c.fillOutlined(t, rgb(50, 160, 80), darken(rgb(50, 160, 80), 0.45f), kLine);
    // Placed by hand to lie on the tiers. If the tier sizes change, these points have to be
    // checked again.
    const Pt balls[5] = {{22, 46}, {40, 44}, {30, 34}, {37, 27}, {26, 24}};
    for (int i = 0; i < 5; ++i) {
        c.fill(Path::circle(balls[i].x, balls[i].y, 2.6), palette(i * 2));
    }
    // Sits over the top tip at y = 6 and is drawn last to cover it.
    starShape(c, 32, 11, 6.5, rgb(255, 220, 50));
}

// Varies the note by the parity of the id, so songs without a picture of their own do not all look
// the same.
void fallbackNote(Canvas& c, int id) {
    note(c, 32, 34, 36, kWhite, id % 2 == 0);
}

}  // namespace

// Maps a song id to its drawing and is the one function here that other files can call. The order
// of the cases has no effect, but each needs its break, or the next picture would be painted on
// top. A new picture takes a function above and a case here.
void songPicture(Canvas& c, int songId) {
    switch (songId) {
        case 16:
            twinkleStar(c);
            break;
        case 52:
            joySun(c);
            break;
        case 53:
            lamb(c);
            break;
        case 297:
            alarmClock(c);
            break;
        case 9999:
            hotCrossBun(c);
            break;
        case 101:
            bridge(c);
            break;
        case 102:
            boat(c);
            break;
        case 103:
            cow(c);
            break;
        case 104:
            bone(c);
            break;
        case 201:
            moon(c);
            break;
        case 202:
            crown(c);
            break;
        case 203:
            violin(c);
            break;
        case 301:
            cowboyHat(c);
            break;
        case 302:
            drum(c);
            break;
        case 303:
            clementine(c);
            break;
        case 401:
            jingleBells(c);
            break;
        case 402:
            gift(c);
            break;
        case 403:
            christmasTree(c);
            break;
        // Ids without a case still get a picture: 17, for instance, gives the note with a false
        // last argument and 18 the one with true.
        default:
            fallbackNote(c, songId);
            break;
    }
}

}  // namespace art
