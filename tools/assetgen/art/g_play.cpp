// The play screen's pictures (count-in, result badges, tutorial windows,
// timing setting) and the result screen (test paper, marks, digits, banners).
#include <cmath>

#include "pics.h"

namespace art {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Draws the blank paper only; the caller writes on top of it. The blue rules start at y = 60 and
// come every 22 points, so a sheet 340 high gets 13, the last at y = 324. The red margin line at x
// = 40 is drawn after them and crosses over.
void paperSheet(Canvas& c, double w, double h) {
    Path p = Path::roundRect(4, 4, w - 8, h - 8, 8);
    shadow(c, p, 3);
    c.fill(p, rgb(255, 253, 245));
    for (double y = 60; y < h - 10; y += 22) {
        c.stroke({{14, y}, {w - 14, y}}, 0.8, rgb(190, 215, 240));
    }
    c.stroke({{40, 10}, {40, h - 10}}, 1.0, rgb(250, 170, 170));
}

// Draws one how-to window: title, a two-by-two pad grid, a pointing hand and two lines of advice.
// kind 0 puts a note on every pad, kind 1 lights the upper right pad with one note, and kind 2
// adds a row of stars to that. Other numbers above 2 would get the lit pad and the timing text,
// but no stars.
void tutorialWindow(Canvas& c, int w, int h, const std::string& title, int kind) {
    windowShape(c, 2, 2, w - 4, h - 4, rgb(255, 170, 60));
    outlinedText(c, title, 24, 16, w - 48, 48, rgb(230, 110, 20), kWhite, 2.5, 36);
    // A small pad grid with a hand showing what to do.
    double gx = w / 2.0, gy = h * 0.45, cell = 84;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            double px = gx - cell + i * cell + 5, py = gy - cell + j * cell + 5;
            // Column 1, row 0 is the upper right pad. The single note further down is placed at
            // half a cell right of and above the grid's centre, which is the middle of this same
            // pad, so both places must change together.
            bool lit = kind >= 1 && i == 1 && j == 0;
            glossyPlate(c, px, py, cell - 10, cell - 10, 14,
                        lit ? rgb(60, 170, 255) : rgb(235, 240, 250), 2.5);
            if (kind == 0) {
                note(c, px + (cell - 10) / 2, py + (cell - 10) / 2, 34, palette(i * 2 + j));
            }
        }
    }
    if (kind >= 1) {
        note(c, gx + cell / 2, gy - cell / 2, 44, kWhite);
    }
    if (kind == 2) {
        for (int i = 0; i < 3; ++i) {
            // In a 320x400 window the stars' centres lie at y = 280, between the grid, which ends
            // at y = 259, and the text box, which starts at y = 296.
            starShape(c, gx - cell + 20 + i * 40, gy + cell + 16, 12, rgb(255, 210, 40));
        }
    }
    // Drawn after the pads and notes so that the hand lies over the grid.
    hand(c, gx + cell * 0.8, gy + cell * 0.05, 70);
    std::string line = kind == 0   ? "Tap any pad\nto play the song!"
                       : kind == 1 ? "Tap the pad when\nthe note lights up!"
                                   : "Tap right on time\nfor more stars!";
    outlinedText(c, line, 24, h - 104, w - 48, 80, kInk, kWhite, 0, 28, Face::ROUNDED);
}

}  // namespace

// Fills four sheets: play_common (badges, buttons and tutorial windows), play_start (count-in),
// timing and play_loading. Each list of pictures is handed over with sheet() and then described by
// row() calls whose names and sizes repeat those given to the pictures, so a renamed or resized
// picture needs its row changed too.
void groupPlay(Ctx& x) {
    // Shared by several buttons and captions below; the drawing functions that use them capture
    // copies, so they do not depend on these locals staying alive.
    Col orange = rgb(255, 150, 30), blue = rgb(60, 160, 255);
    std::vector<Pic> common = {
        labelPic("panel_result_OK.png", 80, 36, "OK", rgb(60, 170, 255)),
        labelPic("panel_result_GOOD.png", 80, 36, "Good!", rgb(255, 150, 20)),
        labelPic("panel_result_VGOOD.png", 80, 36, "Great!", rgb(255, 70, 120)),
        {"btn_count.png", 140, 80,
         [](Canvas& c) { glossyPlate(c, 2, 2, 136, 74, 18, rgb(255, 245, 225), 3); }},
        {"btn_plus.png", 56, 56,
         [=](Canvas& c) {
             // Raised a point so that the button's shadow stays inside.
             roundButton(c, 28, 27, 25, orange);
             // Both bars of the plus are centred on (28, 27), the centre of the button: 16 + 24 /
             // 2 = 28 and 24 + 6 / 2 = 27. Moving the button means moving the bars as well, here
             // and in the minus.
             c.fill(Path::roundRect(16, 24, 24, 6, 3), kWhite);
             c.fill(Path::roundRect(25, 15, 6, 24, 3), kWhite);
         }},
        {"btn_minus.png", 56, 56,
         [=](Canvas& c) {
             roundButton(c, 28, 27, 25, blue);
             c.fill(Path::roundRect(16, 24, 24, 6, 3), kWhite);
         }},
        buttonPic("btn_ok.png", 100, 56, "OK", orange),
        labelPic("text_tutorial.png", 120, 30, "Tap here!", rgb(255, 90, 60)),
        {"close.png", 40, 40,
         [](Canvas& c) {
             roundButton(c, 20, 20, 18, rgb(240, 80, 90));
             iconCross(c, 20, 20, 9);
         }},
        {"handpoint.png", 56, 56, [](Canvas& c) { hand(c, 30, 30, 44); }},
        {"tutorial_tap.png", 320, 400,
         [](Canvas& c) { tutorialWindow(c, 320, 400, "How to play", 0); }},
        {"tutorial_play.png", 320, 400,
         [](Canvas& c) { tutorialWindow(c, 320, 400, "How to play", 1); }},
        {"tutorial_play_2.png", 320, 400,
         [](Canvas& c) { tutorialWindow(c, 320, 400, "Timing", 2); }}};
    // These sheets go to the package tree alone, unlike the pad sheets, whose tree depends on the
    // set.
    x.g.sheet("images", Tree::PACKAGE, "play_common.plist", common);
    x.g.row("play_common.plist", "", "images", "-", "-", "game screen pictures");
    x.g.row("panel_result_%s.png", "OK,GOOD,VGOOD", "images", "80x36", "play_common.plist",
            "result badges \"OK\", \"Good!\", \"Great!\" over the pad");
    x.g.row("btn_count.png", "", "images", "140x80", "play_common.plist",
            "cream plate behind the timing-setting number");
    x.g.row("btn_%s.png", "plus,minus", "images", "56x56", "play_common.plist",
            "round plus (orange) and minus (blue) buttons");
    x.g.row("text_tutorial.png", "", "images", "120x30", "play_common.plist",
            "caption \"Tap here!\" of the tutorial hint");
    x.g.row("tutorial_%s.png", "tap,play,play_2", "images", "320x400", "play_common.plist",
            "how-to windows: tap any pad; tap the lit pad; good timing");

    std::vector<Pic> start;
    for (int v = 1; v <= 3; ++v) {
        // One colour per variant, shared by the "Ready..." banner and the "Go!" burst of the same
        // number so that the two read as a pair.
        Col col = v == 1 ? rgb(255, 120, 60) : v == 2 ? rgb(80, 170, 255) : rgb(120, 200, 80);
        start.push_back(
            {"start_yoi" + std::to_string(v) + ".png", 280, 100, [=](Canvas& c) {
                 Path p = Path::roundRect(6, 14, 268, 72, 36);
                 shadow(c, p, 3);
                 c.fillOutlined(p, Paint::linear({0, 14}, lighten(col, 0.3f), {0, 86}, col),
                                darken(col, 0.45f), 2.5);
                 outlinedText(c, "Ready...", 30, 22, 220, 56, kWhite, darken(col, 0.45f), 2.5, 50);
                 for (int i = 0; i < v; ++i) {
                     // The stars sit on the banner's top edge at y = 14, one for each count:
                     // variant 3 has them at x = 24, 42 and 60.
                     starShape(c, 24 + i * 18, 14, 9, rgb(255, 220, 40));
                 }
             }});
        start.push_back(
            {"start_don" + std::to_string(v) + ".png", 240, 240, [=](Canvas& c) {
                 // With an outer radius of 116 around (120, 120) the points end 4 points from the
                 // picture's edge, which leaves room for the outline. The last argument changes
                 // with v, so the three bursts are not the same shape in other colours.
                 Path burst = Path::star(120, 120, 116, 84, 14, v * 7);
                 shadow(c, burst, 3);
                 c.fillOutlined(burst, Paint::radial({120, 110}, 120, rgb(255, 250, 150), col),
                                darken(col, 0.4f), 3);
                 outlinedText(c, "Go!", 30, 60, 180, 110, kWhite, darken(col, 0.5f), 4, 110);
             }});
    }
    start.push_back({"start_don_balloon.png", 200, 90, [](Canvas& c) {
                         Path p = Path::ellipse(100, 40, 94, 35);
                         // The tail's upper edge at y = 68 lies inside the ellipse, whose bottom
                         // is at y = 75, so body and tail join without a gap. The tip at y = 84
                         // stays within the 90-point height.
                         p.add(Path::polygon({{88, 68}, {112, 68}, {100, 84}}));
                         c.fillOutlined(p, kWhite, kInk, 2);
                     }});
    start.push_back(labelPic("start_don_serif.png", 170, 50, "Let's play!", rgb(255, 90, 60)));
    x.g.sheet("images", Tree::PACKAGE, "play_start.plist", start);
    x.g.row("play_start.plist", "", "images", "-", "-", "count-in pictures");
    x.g.row("start_yoi%d.png", "1..3", "images", "280x100", "play_start.plist",
            "\"Ready...\" banner in orange, blue or green with 1-3 stars");
    x.g.row("start_don%d.png", "1..3", "images", "240x240", "play_start.plist",
            "\"Go!\" burst in the matching colour");
    x.g.row("start_don_balloon.png", "", "images", "200x90", "play_start.plist",
            "speech balloon above the go picture");
    x.g.row("start_don_serif.png", "", "images", "170x50", "play_start.plist",
            "balloon caption \"Let's play!\"");

    // btn_ok.png is also made for play_common.plist with the same name, size and colour; a change
    // to one should be made to the other, so that the button looks alike on both sheets.
    std::vector<Pic> timing = {bannerPic("txt_timing.png", 280, 60, "Timing setting", blue),
                               buttonPic("btn_ok.png", 100, 56, "OK", orange)};
    x.g.sheet("images", Tree::PACKAGE, "timing.plist", timing);
    x.g.row("timing.plist", "", "images", "-", "-", "timing-setting run");
    x.g.row("txt_timing.png", "", "images", "280x60", "timing.plist", "banner \"Timing setting\"");

    // The loading curtain's running character and messages.
    std::vector<Pic> pl;
    for (int f = 1; f <= 4; ++f) {
        pl.push_back({"loading_C_" + std::to_string(f) + ".png", 120, 120, [f](Canvas& c) {
                          CritterPose p;
                          // Odd frames raise the arms, stretch the body and lift the character by
                          // 5 points; even frames lower the arms and squash it on the ground.
                          // Played in turn, the two poses make the run. Frame 3 differs from frame
                          // 1 only by the happy face, and frames 2 and 4 are the same.
                          p.armUp = (f % 2) ? 0.9 : 0.2;
                          p.squash = (f % 2) ? -0.05 : 0.06;
                          p.plays = true;
                          p.happy = f == 3;
                          critter(c, 1, 60, 60 - (f % 2) * 5, 104, p);
                      }});
    }
    pl.push_back(labelPic("tutorial_tap_mess.png", 260, 48, "Let's learn to tap!", blue));
    pl.push_back(
        labelPic("tutorial_play_mess.png", 260, 48, "Let's learn to play!", rgb(160, 100, 230)));
    pl.push_back(labelPic("timing_mess.png", 260, 48, "Let's set the timing!", orange));
    x.g.sheet("images", Tree::PACKAGE, "play_loading.plist", pl);
    x.g.row("play_loading.plist", "", "images", "-", "-", "loading curtain pictures");
    x.g.row("loading_C_%d.png", "1..4", "images", "120x120", "play_loading.plist",
            "character 1 running with its drum, four frames");
    x.g.row("%s_mess.png", "tutorial_tap,tutorial_play,timing", "images", "260x48",
            "play_loading.plist",
            "curtain messages \"Let's learn to tap!\", \"Let's learn to play!\", \"Let's set the "
            "timing!\"");
}

// Makes one sheet with all parts of the result screen, then loose banners for the end of play,
// three for each genre in x.genres. The paper, names, marks and digits are separate pictures that
// are laid over each other, so their sizes and positions depend on one another.
void groupResult(Ctx& x) {
    std::vector<Pic> rp;
    rp.push_back(
        {"result_test.png", 320, 340, [](Canvas& c) {
             // The game puts the name centred on (106, 292) and the score standing
             // on (250, 297), y up: the title keeps to the top left, above the
             // name and clear of the score's column (x from 190).
             paperSheet(c, 320, 340);
             // The title box ends at y = 31. A name picture is 28 high and centred on y = 340 -
             // 292 = 48, so it starts at y = 34 and just clears the title.
             outlinedText(c, "Music test", 46, 9, 120, 22, rgb(90, 90, 110), kWhite, 0, 18);
             // The subtraction turns the y-up positions into canvas positions. The name line lands
             // at y = 48 + 12 = 60, on the paper's first blue rule, and the score line at y = 43 +
             // 14 = 57, centred on x = 250.
             c.stroke({{60, 340 - 292 + 12}, {160, 340 - 292 + 12}}, 1.2, rgb(150, 150, 170));
             c.stroke({{200, 340 - 297 + 14}, {300, 340 - 297 + 14}}, 1.2, rgb(150, 150, 170));
         }});
    for (int n = 1; n <= 2; ++n) {
        rp.push_back(labelPic("result_name_" + std::to_string(n) + ".png", 110, 28,
                              "Player " + std::to_string(n), rgb(70, 70, 90)));
    }
    for (int q = 1; q <= 10; ++q) {
        // The loop variable is a std::string so that the comparisons in the drawing function test
        // the text; with plain character pointers they would compare addresses. The empty suffix
        // is the unmarked box, which the row below lists as "~".
        for (const std::string suf : {"", "_OK", "_NG"}) {
            rp.push_back(
                {"result_A_column" + std::to_string(q) + suf + ".png", 64, 64, [=](Canvas& c) {
                     Col col = suf == "_OK"   ? rgb(255, 240, 200)
                               : suf == "_NG" ? rgb(225, 235, 250)
                                              : rgb(245, 245, 245);
                     c.fillOutlined(Path::roundRect(4, 4, 56, 56, 8), col, rgb(120, 120, 140), 1.2);
                     outlinedText(c, std::to_string(q), 6, 6, 18, 16, rgb(120, 120, 140), kWhite, 0,
                                  14);
                     // The note depends on the question number alone, so the plain, correct and
                     // wrong versions of a box differ just in background and can replace each
                     // other without the note changing.
                     note(c, 34, 36, 30, palette(q), q % 3 == 0);
                 }});
        }
    }
    for (int v = 1; v <= 3; ++v) {
        rp.push_back({"result_maru_" + std::to_string(v) + ".png", 72, 72, [v](Canvas& c) {
                          std::vector<Pt> ring;
                          for (int i = 0; i <= 50; ++i) {
                              // The pen goes further than a full turn, by 0.4 radians for variant
                              // 1 and 1.2 for variant 3, so the ends overlap as in a circle drawn
                              // by hand. The sweep starts at -1.2 radians, to the upper right.
                              double a = (2 * kPi + 0.4 * v) * i / 50.0 - 1.2;
                              // The radius wobbles between 26 and 30. Together with the slight
                              // squeeze in height and half the pen's width, the ring still fits
                              // the 72-point picture.
                              double r = 28 + 2 * std::sin(i * 0.3 + v);
                              ring.push_back(
                                  {36 + std::cos(a) * r, 36 + std::sin(a) * r * (0.92 + 0.03 * v)});
                          }
                          c.stroke(ring, 5, rgb(235, 40, 50, 230));
                      }});
        rp.push_back({"result_batu_" + std::to_string(v) + ".png", 72, 72, [v](Canvas& c) {
                          // d is 2, 4 or 6 and shifts the ends of the strokes by different
                          // amounts, so each cross is a little crooked in its own way. For variant
                          // 3 the first stroke runs from (14, 20) to (58, 55).
                          double d = v * 2;
                          c.stroke({{14, 14 + d}, {58, 58 - d / 2}}, 5, rgb(40, 90, 230, 230));
                          c.stroke({{58 - d, 14}, {14, 58 + d / 3 - 2}}, 5, rgb(40, 90, 230, 230));
                      }});
    }
    rp.push_back({"result_line.png", 110, 10, [](Canvas& c) {
                      c.stroke({{4, 4}, {60, 6}, {106, 4}}, 3, rgb(235, 40, 50));
                      c.stroke({{10, 8}, {100, 8}}, 1.5, rgb(235, 40, 50));
                  }});
    for (int d = 0; d <= 9; ++d) {
        // The last colour has alpha 0, so whatever labelPic paints with it stays invisible and the
        // red digit stands alone on the paper.
        rp.push_back(labelPic("result_" + std::to_string(d) + ".png", 34, 48, std::to_string(d),
                              rgb(235, 40, 50), rgb(255, 255, 255, 0)));
    }
    rp.push_back(bannerPic("result_title.png", 300, 70, "Results", rgb(255, 120, 60)));
    rp.push_back(labelPic("text_get.png", 200, 40, "New medal!", rgb(255, 150, 0)));
    rp.push_back(bannerPic("serif_good.png", 280, 80, "Well done!", rgb(255, 90, 140)));
    // The result screen's button panel wears the song windows' collar, and
    // music select's sheets are gone by then.
    rp.push_back({"collar.png", 160, 24, [](Canvas& c) { collar(c); }});
    x.g.sheet("images", Tree::PACKAGE, "result_play_common.plist", rp);
    x.g.row("result_play_common.plist", "", "images", "-", "-", "result screen pictures");
    x.g.row("result_test.png", "", "images", "320x340", "result_play_common.plist",
            "lined test paper \"Music test\" with name and score lines");
    x.g.row("result_name_%d.png", "1,2", "images", "110x28", "result_play_common.plist",
            "name on the paper: \"Player 1\", \"Player 2\"");
    x.g.row("result_A_column%d%s.png", "1..10;~,_OK,_NG", "images", "64x64",
            "result_play_common.plist",
            "question box with its number and a note: plain, warm (correct) or cool (wrong)");
    x.g.row("result_%s_%d.png", "maru,batu;1..3", "images", "72x72", "result_play_common.plist",
            "hand-drawn red circle (correct) or blue cross (wrong), three variants");
    x.g.row("result_line.png", "", "images", "110x10", "result_play_common.plist",
            "red double underline under the score");
    x.g.row("result_%d.png", "0..9", "images", "34x48", "result_play_common.plist",
            "red score digits");
    x.g.row("result_title.png", "", "images", "300x70", "result_play_common.plist",
            "banner \"Results\"");
    x.g.row("text_get.png", "", "images", "200x40", "result_play_common.plist",
            "caption \"New medal!\"");
    x.g.row("serif_good.png", "", "images", "280x80", "result_play_common.plist",
            "banner \"Well done!\" (tap-mode result)");

    // End-of-play banners per genre.
    std::vector<int> gids;
    for (const auto& [gid, name] : x.genres) {
        // The ids are gathered along the way because the row after the loop lists them for all the
        // banners.
        gids.push_back(gid);
        struct B {
            const char* suffix;
            const char* text;
            Col col;
        };
        for (const B& b : {B{"_result_clear.png", "Clear!", rgb(60, 170, 255)},
                           B{"_result_fullcombo.png", "Full combo!", rgb(255, 150, 20)},
                           B{"_result_perfect.png", "Perfect!", rgb(255, 70, 130)}}) {
            // Three parts of the banner's own colour to one part of the genre's, so the kind of
            // result stays recognisable in every genre.
            Col col = mix(b.col, palette(gid), 0.25f);
            std::string t = b.text;
            // Passed on one by one and not as a sheet. The genre id leads the file name, so genre
            // 3 gets 3_result_clear.png. The function captures col and t by value and needs
            // nothing from the loop when it is drawn.
            x.g.loose("images", Tree::PACKAGE,
                      {std::to_string(gid) + b.suffix, 360, 160, [=](Canvas& c) {
                           // Points and outline stay inside the picture.
                           Path burst = Path::star(180, 80, 164, 118, 18);
                           // Flattens the round burst about its own centre: move the centre to the
                           // origin, scale, move back. Scaling alone would also pull the centre
                           // from y = 80 up to 36.8. The outer radius of 164 becomes about 75 in
                           // height, so the burst spans y = 4.6 to 155.4 of 160.
                           c.push(Xf::translate(-180, -80)
                                      .then(Xf::scale(1, 0.46))
                                      .then(Xf::translate(180, 80)));
                           c.fillOutlined(burst,
                                          Paint::radial({180, 80}, 170, lighten(col, 0.5f), col),
                                          darken(col, 0.35f), 3);
                           // The scaling must end here, or the text and stars below would be
                           // flattened as well.
                           c.pop();
                           outlinedText(c, t, 24, 28, 312, 104, kWhite, darken(col, 0.55f), 5, 84);
                           for (int i = 0; i < 5; ++i) {
                               // Five stars 75 points apart, from x = 30 to x = 330: the first,
                               // third and fifth near the bottom edge, the other two near the top.
                               starShape(c, 30 + i * 75, i % 2 ? 22 : 138, 10, palette(i));
                           }
                       }});
        }
    }
    x.g.row("%d_result_%s.png", ids(gids) + ";clear,fullcombo,perfect", "images", "360x160",
            "loose",
            "end-of-play banner \"Clear!\", \"Full combo!\", \"Perfect!\" tinted by genre");
}

}  // namespace art
