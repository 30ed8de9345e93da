// The genre pages of the song select: each genre has a scene of its own
// (a meadow with toy blocks, a concert hall, a farm, a snowy village), all
// in the genre's one colour, so a child knows the shelf by its picture.
#include <cmath>
#include <cstdint>

#include "pics.h"

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A linear congruential generator: the same seed gives the same numbers on every run, and unsigned
// overflow in next() supplies the modulus 2^32.
struct Lcg {
    uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones of such a generator, and divides the other
        // 24 by 2^24, giving 0 up to but not including 1; the first value from seed 23 is about
        // 0.245.
        return (s >> 8) / double(1 << 24);
    }
};

enum Scene { MEADOW, HALL, FARM, SNOW };

// Repeats the four scenes over the ids: 1 to 4 take them in order and 5 starts again at MEADOW.
// The + 4 is for ids below 1, since % keeps the sign in C++: id 0 gives -1, then 3, SNOW, instead
// of an index before the table.
Scene sceneOf(int genreId) {
    static const Scene s[4] = {MEADOW, HALL, FARM, SNOW};
    return s[((genreId - 1) % 4 + 4) % 4];
}

// Draws a fir standing at y = base: a trunk, then three tiers from the widest at the bottom up, so
// upper tiers cover the tips beneath. With s = 60 the half-widths are 25.2, 19.2 and 13.2, and the
// top reaches 61.8 above base.
void pine(Canvas& c, double x, double base, double s, bool snow) {
    c.fill(Path::rect(x - s * 0.06, base - s * 0.2, s * 0.12, s * 0.2), rgb(130, 80, 40));
    for (int k = 0; k < 3; ++k) {
        double y0 = base - s * (0.15 + k * 0.25), w = s * (0.42 - k * 0.1);
        Path tier = Path::polygon({{x - w, y0}, {x, y0 - s * 0.38}, {x + w, y0}});
        c.fillOutlined(tier, rgb(40, 140, 80), darken(rgb(40, 140, 80), 0.4f), 1);
        if (snow) {
            // The cap's lower corners lie on the tier's slopes: 0.21 / 0.38 of the way up, the
            // half-width has shrunk to about 0.45 w. Change one factor and the other has to
            // follow.
            c.fill(Path::polygon({{x - w * 0.45, y0 - s * 0.21},
                                  {x, y0 - s * 0.38},
                                  {x + w * 0.45, y0 - s * 0.21}}),
                   kWhite);
        }
    }
}

// Fills everything below a wavy skyline. top is a fraction of H measured downward, so a larger
// value means a lower hill; 0.35 at H = 140 starts the left edge at y = 49 and ends the right one
// at 37.8.
void hill(Canvas& c, double W, double H, double top, Col from, Col to) {
    Path p;
    p.moveTo(0, H);
    p.lineTo(0, H * top);
    p.quadTo(W * 0.3, H * (top - 0.15), W * 0.6, H * (top - 0.02));
    p.quadTo(W * 0.85, H * (top + 0.08), W, H * (top - 0.08));
    p.lineTo(W, H);
    p.close();
    c.fill(p, Paint::linear({0, H * (top - 0.15)}, from, {0, H}, to));
}

// Paints the ground strip from back to front, later shapes covering earlier ones. W and H repeat
// the picture size given in genrePages and have to change with it.
void groundScene(Canvas& c, Scene s, Col col) {
    const double W = 384, H = 140;
    switch (s) {
        case MEADOW: {
            hill(c, W, H, 0.35, rgb(170, 235, 120), rgb(110, 200, 80));
            hill(c, W, H, 0.62, rgb(130, 215, 90), rgb(90, 180, 60));
            // Toy blocks with letters and a ball.
            const char* letters[3] = {"A", "B", "C"};
            for (int i = 0; i < 3; ++i) {
                // Two blocks stand at x = 250 and 280; the third is moved back 45 to 265, centred
                // over the gap between them, and its top at 52 plus its side of 28 rests it on
                // their tops at 80.
                double x = 250 + i * 30 - (i == 2 ? 45 : 0), y = i == 2 ? 52 : 80;
                Col bc = i == 0 ? col : i == 1 ? rgb(255, 200, 40) : rgb(90, 170, 255);
                c.fillOutlined(Path::roundRect(x, y, 28, 28, 4), bc, kInk, 1.3);
                outlinedText(c, letters[i], x + 2, y + 2, 24, 24, kWhite, darken(bc, 0.4f), 1.5,
                             20);
            }
            c.fillOutlined(Path::circle(80, 100, 14), col, kInk, 1.3);
            c.fill(Path::rect(66, 96, 28, 8), kWhite);
            for (int i = 0; i < 8; ++i) {
                double x = 20 + i * 46, y = 118 + (i % 3) * 6;
                c.fill(Path::circle(x, y, 4), palette(i * 3));
                c.fill(Path::circle(x, y, 1.6), rgb(255, 240, 120));
            }
            break;
        }
        case HALL: {
            // A lawn in front of a stone plaza, hedges and lamp posts.
            c.fill(Path::rect(0, H * 0.3, W, H * 0.7),
                   Paint::linear({0, H * 0.3}, rgb(225, 220, 235), {0, H}, rgb(185, 180, 205)));
            for (int i = 0; i < 12; ++i) {
                // The 34.0 makes the value a double; an int would be a narrowing conversion inside
                // a braced point. The lines slant 30 to the left on the way down, like paving seen
                // in perspective.
                c.stroke({{i * 34.0, H * 0.3}, {i * 34.0 - 30, H}}, 1, rgb(165, 160, 185));
            }
            for (int i = 0; i < 5; ++i) {
                double x = 20 + i * 90;
                c.fillOutlined(Path::roundRect(x, 40, 54, 24, 12), rgb(70, 160, 90), kInk, 1.2);
                c.fill(Path::rect(x + 60, 20, 4, 46), rgb(70, 70, 90));
                c.fillOutlined(Path::circle(x + 62, 18, 6), rgb(255, 235, 150), kInk, 1);
            }
            c.fill(Path::rect(0, H * 0.78, W, H * 0.22), lighten(col, 0.35f));
            for (int i = 0; i < 8; ++i) {
                note(c, 30 + i * 48, 104 + (i % 2) * 10, 18, darken(col, 0.2f), i % 3 == 0);
            }
            break;
        }
        case FARM: {
            hill(c, W, H, 0.35, rgb(200, 225, 110), rgb(150, 195, 80));
            hill(c, W, H, 0.6, rgb(140, 200, 80), rgb(105, 165, 55));
            // Furrows of a field and a wooden fence.
            for (int i = 0; i < 5; ++i) {
                c.stroke({{200.0 + i * 10, 50}, {150.0 + i * 30, 90}}, 3, rgb(160, 120, 70));
            }
            for (int i = 0; i < 13; ++i) {
                c.fillOutlined(Path::rect(6 + i * 30, 86, 7, 32), rgb(200, 150, 90), kInk, 1);
            }
            // Rails come after the posts and so run in front of them; both lie within the posts'
            // span from 86 to 118.
            c.fillOutlined(Path::rect(0, 94, W, 5), rgb(180, 130, 75), kInk, 1);
            c.fillOutlined(Path::rect(0, 108, W, 5), rgb(180, 130, 75), kInk, 1);
            // Hay bales.
            for (int i = 0; i < 2; ++i) {
                double x = 60 + i * 230;
                c.fillOutlined(Path::roundRect(x, 52, 38, 26, 8), rgb(240, 205, 90), kInk, 1.2);
                c.stroke({{x + 12, 54}, {x + 12, 76}}, 1, rgb(200, 160, 60));
                c.stroke({{x + 26, 54}, {x + 26, 76}}, 1, rgb(200, 160, 60));
            }
            c.fill(Path::rect(0, 126, W, 14), col);
            break;
        }
        case SNOW: {
            hill(c, W, H, 0.35, rgb(250, 252, 255), rgb(215, 230, 250));
            hill(c, W, H, 0.62, rgb(240, 246, 255), rgb(200, 218, 245));
            for (int i = 0; i < 5; ++i) {
                pine(c, 30 + i * 82, 70 + (i % 2) * 14, 60 - (i % 2) * 12, true);
            }
            // A snowman with the genre's scarf.
            c.fillOutlined(Path::circle(330, 108, 16), kWhite, rgb(150, 170, 200), 1.2);
            c.fillOutlined(Path::circle(330, 84, 11), kWhite, rgb(150, 170, 200), 1.2);
            // The scarf covers the joint: the head ends at y = 95, the body begins at 92, and the
            // scarf spans 92 to 97.
            c.fill(Path::rect(320, 92, 20, 5), col);
            c.fill(Path::polygon({{330, 85}, {340, 87}, {330, 89}}), rgb(255, 150, 40));
            c.fill(Path::circle(326, 81, 1.4), kInk);
            c.fill(Path::circle(334, 81, 1.4), kInk);
            // The seed is set anew per call, so snowy genres get the same flakes; radii run from 1
            // to just under 2.5.
            Lcg r{23u};
            for (int i = 0; i < 30; ++i) {
                c.fill(Path::circle(r.next() * W, r.next() * H, 1 + r.next() * 1.5),
                       alpha(kWhite, 0.9f));
            }
            break;
        }
    }
}

// Paints the railing strip, 60 high. Repeated parts are spaced so that their steps fill 384
// exactly (16 x 24 or 12 x 32), so the spacing carries on unbroken if strips are set side by side.
void terraceScene(Canvas& c, Scene s, Col col) {
    switch (s) {
        case MEADOW:
            c.fillOutlined(Path::roundRect(0, 24, 384, 32, 10), lighten(col, 0.5f),
                           darken(col, 0.3f), 2);
            for (int i = 0; i < 16; ++i) {
                c.fill(Path::circle(12 + i * 24, 40, 5), palette(i * 3));
            }
            break;
        case HALL:
            c.fillOutlined(Path::rect(0, 40, 384, 16), rgb(235, 230, 245), kInk, 1.5);
            c.fillOutlined(Path::rect(0, 6, 384, 8), rgb(235, 230, 245), kInk, 1.5);
            for (int i = 0; i < 16; ++i) {
                c.fillOutlined(Path::roundRect(6 + i * 24, 14, 12, 26, 5), lighten(col, 0.6f),
                               darken(col, 0.3f), 1);
            }
            break;
        case FARM:
            c.fillOutlined(Path::rect(0, 28, 384, 8), rgb(190, 140, 80), kInk, 1.2);
            c.fillOutlined(Path::rect(0, 44, 384, 8), rgb(190, 140, 80), kInk, 1.2);
            for (int i = 0; i < 12; ++i) {
                c.fillOutlined(Path::polygon({{8 + i * 32.0, 58},
                                              {8 + i * 32.0, 14},
                                              {14 + i * 32.0, 6},
                                              {20 + i * 32.0, 14},
                                              {20 + i * 32.0, 58}}),
                               i % 2 ? col : rgb(220, 170, 100), kInk, 1.2);
            }
            break;
        case SNOW:
            c.fillOutlined(Path::roundRect(0, 26, 384, 30, 6), rgb(150, 100, 60), kInk, 1.5);
            c.fill(Path::roundRect(0, 18, 384, 14, 7), kWhite);
            for (int i = 0; i < 16; ++i) {
                double x = 12 + i * 24;
                // The wire piece ends at y = 42 inside the bulb, which spans 40 to 50 and is drawn
                // over it.
                c.stroke({{x - 12, 36}, {x, 42}}, 1, rgb(60, 60, 60));
                c.fillOutlined(Path::ellipse(x, 45, 3.5, 5), palette(i * 2), kInk, 0.8);
            }
            break;
    }
}

// Paints the genre's building on a 120 x 110 picture, about the middle x = 60. Parts go from back
// to front: walls, then roof, then door and ornaments, so the roof may hang over the wall tops.
void homeScene(Canvas& c, Scene s, Col col) {
    switch (s) {
        case MEADOW:  // a cottage with a round door and a heart
            c.fillOutlined(Path::rect(16, 50, 88, 54), rgb(255, 245, 225), kInk, 1.5);
            c.fillOutlined(Path::polygon({{6, 54}, {60, 10}, {114, 54}}), col, kInk, 1.5);
            c.fillOutlined(Path::roundRect(48, 70, 24, 34, 12), darken(col, 0.3f), kInk, 1.2);
            heart(c, 60, 36, 8, kWhite);
            break;
        case HALL: {  // a concert hall with columns and a pediment
            c.fillOutlined(Path::rect(10, 44, 100, 60), rgb(240, 236, 248), kInk, 1.5);
            c.fillOutlined(Path::polygon({{4, 46}, {60, 12}, {116, 46}}), col, kInk, 1.5);
            for (int i = 0; i < 5; ++i) {
                c.fillOutlined(Path::rect(17 + i * 19, 50, 9, 48), kWhite, kInk, 1);
            }
            c.fillOutlined(Path::rect(6, 98, 108, 7), rgb(220, 215, 235), kInk, 1.2);
            note(c, 60, 32, 14, kWhite);
            break;
        }
        case FARM: {  // a barn with a white cross on its door
            c.fillOutlined(
                Path::polygon({{12, 104}, {12, 46}, {34, 22}, {86, 22}, {108, 46}, {108, 104}}),
                col, kInk, 1.5);
            // The outline runs along the outer roof edge from left to right and back along the
            // inner one, which leaves a band and keeps the wall below visible.
            c.fillOutlined(Path::polygon({{6, 48},
                                          {32, 16},
                                          {88, 16},
                                          {114, 48},
                                          {108, 50},
                                          {84, 24},
                                          {36, 24},
                                          {12, 50}}),
                           rgb(110, 90, 80), kInk, 1.2);
            c.fillOutlined(Path::rect(40, 64, 40, 40), darken(col, 0.25f), kWhite, 2.5);
            c.stroke({{41, 65}, {79, 103}}, 2.5, kWhite);
            c.stroke({{79, 65}, {41, 103}}, 2.5, kWhite);
            c.fillOutlined(Path::rect(50, 34, 20, 16), rgb(255, 230, 140), kWhite, 2);
            break;
        }
        case SNOW:  // a house with a snowy roof, a chimney and a wreath
            // Drawn first so the roof hides its foot: the roof edge lies between y = 24 and 35
            // there, and the chimney reaches down to 40.
            c.fillOutlined(Path::rect(76, 14, 14, 26), rgb(170, 90, 70), kInk, 1.2);
            c.fillOutlined(Path::rect(16, 50, 88, 54), rgb(250, 220, 170), kInk, 1.5);
            c.fillOutlined(Path::polygon({{6, 54}, {60, 12}, {114, 54}}), col, kInk, 1.5);
            c.fill(cloudPath(60, 22, 46, 16, 4), kWhite);
            c.fill(Path::roundRect(4, 50, 112, 8, 4), kWhite);
            c.fillOutlined(Path::roundRect(48, 70, 24, 34, 4), rgb(120, 70, 40), kInk, 1.2);
            c.fillOutlined(Path::circle(60, 80, 7), rgb(50, 150, 70), kInk, 1);
            // Painted in the door's own colour, which turns the green disc into a ring; it has to
            // change together with the door.
            c.fill(Path::circle(60, 80, 3.5), rgb(120, 70, 40));
            c.fill(Path::circle(60, 86, 2), rgb(230, 40, 40));
            break;
    }
}

// Paints the genre's window on a 48 x 48 picture. The glazing bars are strokes laid over the pane
// that stop near the frame, whose colour is a darker tone of the genre's.
void windowScene(Canvas& c, Scene s, Col col) {
    Col frame = darken(col, 0.3f);
    switch (s) {
        case MEADOW:
            c.fillOutlined(Path::circle(24, 24, 19), rgb(170, 220, 255), frame, 3);
            c.stroke({{24, 6}, {24, 42}}, 2, frame);
            c.stroke({{6, 24}, {42, 24}}, 2, frame);
            break;
        case HALL: {
            Path arch = Path::roundRect(8, 4, 32, 40, 16);
            c.fillOutlined(arch, rgb(200, 225, 255), frame, 3);
            c.stroke({{24, 6}, {24, 42}}, 1.5, frame);
            c.stroke({{10, 22}, {38, 22}}, 1.5, frame);
            break;
        }
        case FARM:
            c.fillOutlined(Path::rect(5, 5, 38, 38), rgb(255, 230, 150), frame, 3);
            c.stroke({{7, 7}, {41, 41}}, 2.5, kWhite);
            c.stroke({{41, 7}, {7, 41}}, 2.5, kWhite);
            break;
        case SNOW:
            c.fillOutlined(Path::roundRect(5, 8, 38, 35, 5),
                           Paint::radial({24, 26}, 22, rgb(255, 240, 160), rgb(255, 180, 80)),
                           frame, 3);
            c.stroke({{24, 10}, {24, 41}}, 2, frame);
            c.stroke({{7, 26}, {41, 26}}, 2, frame);
            // Goes on last to cover the frame's upper edge, which lies at y = 8, inside the snow's
            // 4 to 11.
            c.fill(Path::roundRect(3, 4, 42, 7, 3.5), kWhite);
            break;
    }
}

// Birds of the page: a chick, a dove, a robin and a bird in a woolly hat.
void birdScene(Canvas& c, Scene s, Col col, int side, int f) {
    double fx = side == 0 ? 1 : -1;
    // The bird is drawn looking right; this mirrors it about x = 20, the middle of the 40 wide
    // picture, when fx is -1: the beak tip goes from 37 to 3. The pop at the end must match this
    // push.
    c.push(Xf::translate(-20, 0).then(Xf::scale(fx, 1)).then(Xf::translate(20, 0)));
    Col body = s == MEADOW ? rgb(255, 220, 60)
               : s == HALL ? rgb(250, 250, 255)
               : s == FARM ? rgb(150, 100, 70)
                           : rgb(90, 150, 230);
    c.fillOutlined(Path::ellipse(20, 19, 12, 9), body, kInk, 1.2);
    if (s == FARM) {
        c.fill(Path::ellipse(25, 22, 6, 5), rgb(240, 90, 50));
    }
    // Frame 1 lifts the wing to y = 11 and tilts it one way; any other frame lowers it to 23 with
    // the opposite tilt.
    c.fillOutlined(Path::ellipse(16, f == 1 ? 11 : 23, 8, 4, f == 1 ? -30 : 30),
                   lighten(body, 0.3f), kInk, 1);
    c.fill(Path::polygon({{31, 17}, {37, 19}, {31, 21}}), rgb(255, 170, 40));
    c.fill(Path::circle(26, 16, 1.6), kInk);
    if (s == SNOW) {
        c.fillOutlined(Path::polygon({{18, 11}, {24, 3}, {31, 12}}), col, kInk, 1);
        c.fill(Path::circle(24, 3.5, 2.5), kWhite);
    } else if (s == HALL) {
        c.fill(Path::ellipse(22, 28, 5, 2.2), col);  // a bow tie
    }
    c.pop();
}

}  // namespace

// Makes the page pictures for the genres in x.genres: two loose strips, and sheets for home,
// window and both birds. Colour and scene are worked out once per genre and copied into the draw
// functions, so the parts of a page agree. Genre 7 gets the FARM scene and files such as
// 7_ground.png and 7_bird_left_1.png.
void genrePages(Ctx& x) {
    std::vector<int> realIds;
    for (const auto& [gid, name] : x.genres) {
        realIds.push_back(gid);
        std::string g = std::to_string(gid);
        Col col = genreColour(x.songs, gid);
        Scene s = sceneOf(gid);
        x.g.loose("images", Tree::BOTH,
                  {g + "_ground.png", 384, 140, [=](Canvas& c) { groundScene(c, s, col); }});
        x.g.loose("images", Tree::BOTH,
                  {g + "_terrace.png", 384, 60, [=](Canvas& c) { terraceScene(c, s, col); }});
        x.g.sheet("images", Tree::BOTH, g + "_home.plist",
                  {{g + "_home.png", 120, 110, [=](Canvas& c) { homeScene(c, s, col); }}});
        x.g.sheet("images", Tree::BOTH, g + "_window.plist",
                  {{g + "_window.png", 48, 48, [=](Canvas& c) { windowScene(c, s, col); }}});
        for (int side = 0; side < 2; ++side) {
            std::string nm = g + (side == 0 ? "_bird_left" : "_bird_right");
            std::vector<Pic> birds;
            for (int f = 1; f <= 2; ++f) {
                birds.push_back({nm + "_" + std::to_string(f) + ".png", 40, 32,
                                 [=](Canvas& c) { birdScene(c, s, col, side, f); }});
            }
            x.g.sheet("images", Tree::BOTH, nm + ".plist", birds);
        }
    }
    // Built from the ids met in the loop, so the rows name exactly the genres that have pictures.
    std::string rg = ids(realIds);
    x.g.row("%d_%s.png", rg + ";ground,terrace", "images", "384x140, 384x60",
            "loose (also in %d_genre.zip)",
            "genre page ground and terrace, a scene per genre in the genre's colour (meadow with "
            "toy blocks, concert-hall plaza, farm with a fence, snowy village)");
    x.g.row("%d_%s.plist", rg + ";home,window,bird_left,bird_right", "images", "-", "-",
            "genre page sheets (package and the genre archive)");
    x.g.row("%d_%s.png", rg + ";home,window", "images", "120x110, 48x48",
            "%d_home.plist, %d_window.plist",
            "the genre's building and window: cottage, concert hall, barn, snowy house");
    x.g.row("%d_%s_%d.png", rg + ";bird_left,bird_right;1,2", "images", "40x32",
            "%d_bird_left.plist, %d_bird_right.plist",
            "the genre's bird flapping (wings up, down): chick, dove, robin, bird in a hat");
}

}  // namespace art
