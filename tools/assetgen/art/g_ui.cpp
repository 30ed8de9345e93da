// Interface pictures: digits, medals, the page-corner menu, level and mode
// buttons, loading bits, music-select decorations and dialogs' clouds.
#include <cmath>

#include "pics.h"

namespace art {

namespace {
// Standard C++ does not promise a pi constant in <cmath>, so the angles in both groups, whether
// for rings of dots, bobbing or turning frames, are built from this one.
constexpr double kPi = 3.14159265358979323846;

// The returned Pic holds a drawing function that runs after this call has ended. The lambda
// therefore captures by copy: glyph is a reference parameter, and [=] stores a string of its own
// instead of a reference to the caller's temporary.
Pic digitPic(const std::string& name, const std::string& glyph) {
    // White so that the game can tint it; a soft grey rim keeps it readable on white.
    return {name, 40, 52, [=](Canvas& c) {
                outlinedText(c, glyph, 0, 0, 40, 52, kWhite, rgb(140, 140, 150, 210), 3.2, 60);
            }};
}

// Every place that shows a medal lays it out by fixed points made for one
// about 28 x 32: the next-goal strip hangs it from 10 points above the top
// of its caption, a locked present sets it 16 above its caption's middle,
// the tally row has 17 points between its counts and its title, and the
// result panel doubles it 62 points apart. A short ribbon leaves the disc
// as large as that allows.
Pic medalPic(const std::string& name, int kind) {
    // The disc is centred on 14, 18.6 with radius 11.4, so it spans 2.6 to 25.4 across and ends at
    // 30, two points above the picture's bottom edge. A larger radius soon eats up that margin.
    return {name, 28, 32, [=](Canvas& c) { medal(c, kind, 14, 18.6, 11.4, true, 1.5); }};
}

// A medal's name in the 10 points under the medal of a goal: in the
// next-goal strip it hangs from there to the strip's bottom edge. Capitals
// have nothing below the line, so the text box may reach past the picture
// by the room it keeps for descenders and the letters fill its height.
Pic medalNamePic(const std::string& name, const std::string& text, Col col) {
    // The text box runs from -0.8 to 11.8 (-0.8 + 12.6) on a picture 10 high, so 0.8 hangs over
    // the top and 1.8 over the bottom. A name with descenders would lose them at the lower edge.
    return {name, 60, 10,
            [=](Canvas& c) { outlinedText(c, text, 0, -0.8, 60, 12.6, col, kWhite, 1.0, 9.6); }};
}

}  // namespace

// Works in blocks: a vector of Pics is filled, handed to sheet() under a plist name, and then
// described by row() calls giving name pattern, values, folder, size, sheet and a description. The
// rows are plain text typed by hand, so a picture that is renamed, resized or added needs its row
// changed as well. Pictures that go out as single files pass through loose() instead of sheet().
void groupUi(Ctx& x) {
    // Digits.
    std::vector<Pic> digits;
    // The digit serves as both file name and glyph, so number_w_7.png shows a 7. The minus and
    // plus signs are added separately because their glyphs are spelled out as words in the file
    // names.
    for (int d = 0; d <= 9; ++d) {
        digits.push_back(digitPic("number_w_" + std::to_string(d) + ".png", std::to_string(d)));
    }
    digits.push_back(digitPic("number_w_minus.png", "-"));
    digits.push_back(digitPic("number_w_plus.png", "+"));
    x.g.sheet("images", Tree::PACKAGE, "number_w.plist", digits);
    x.g.row("number_w.plist", "", "images", "-", "-", "white digits for tinting");
    x.g.row("number_w_%d.png", "0..9", "images", "40x52", "number_w.plist",
            "white rounded digit with a soft grey rim (tinted by the game)");
    x.g.row("number_w_%s.png", "minus,plus", "images", "40x52", "number_w.plist",
            "white minus and plus signs");

    // Medals.
    const char* medals[4] = {"rainbow", "bronze", "silver", "gold"};
    std::vector<Pic> md;
    // k is both the index into the name table and the kind passed to medal(), so the order of the
    // names is fixed by the kinds: 0 rainbow, 1 bronze, 2 silver, 3 gold. Reordering the table
    // would put the wrong medal under a name. The third how-to-play page in groupSelect also
    // passes 3 to get the gold one.
    for (int k = 0; k < 4; ++k) {
        md.push_back(medalPic(std::string("medal_") + medals[k] + ".png", k));
    }
    x.g.sheet("images", Tree::PACKAGE, "medal.plist", md);
    x.g.row("medal.plist", "", "images", "-", "-", "the four medals");
    x.g.row("medal_%s.png", "rainbow,bronze,silver,gold", "images", "28x32", "medal.plist",
            "medal with a star on a two-colour ribbon: rainbow bands, bronze, silver or gold");

    // The page-corner menu.
    struct MenuBtn {
        const char* name;
        const char* caption;
        Col col;
        // Selects the case in the switch below. It is independent of the entry's place in the
        // table, so entries may be reordered without changing their icons.
        int icon;
    };
    const MenuBtn mb[] = {{"menu_play", "How to play", rgb(255, 150, 40), 0},
                          {"menu_home", "Home", rgb(60, 170, 255), 1},
                          {"menu_restart", "Again", rgb(100, 200, 80), 2},
                          {"menu_text", "Words", rgb(170, 110, 230), 3},
                          {"menu_web", "Parents", rgb(255, 110, 150), 4},
                          {"menu_gakki", "Instrument", rgb(255, 190, 30), 5},
                          {"menu_auto", "Auto", rgb(0, 190, 170), 6},
                          {"menu_end", "Quit", rgb(230, 80, 80), 7},
                          {"menu_news", "News", rgb(255, 130, 60), 8},
                          {"menu_setting", "Timing", rgb(120, 140, 240), 9},
                          {"menu_memory", "Album", rgb(240, 100, 180), 10},
                          {"menu_panel", "Pads", rgb(60, 200, 230), 11}};
    std::vector<Pic> menu;
    for (const MenuBtn& b : mb) {
        // The number is copied out of the table entry because the inner lambda captures it by
        // value and is drawn later, when the loop's reference b is gone.
        int icon = b.icon;
        // The 72 is the button's size without its caption. According to the rows, the caption adds
        // height below, which makes these pictures 72x90, while btn_home.png in groupSelect has no
        // caption and stays square at 110x110.
        menu.push_back(iconButtonPic(
            std::string(b.name) + ".png", 72, b.col,
            [icon](Canvas& c, double cx, double cy, double r) {
                // The icons are placed relative to the centre cx, cy and scaled by r, all three
                // handed in by iconButtonPic. Keeping every measure a multiple of r lets the icons
                // follow a change of button size.
                switch (icon) {
                    case 0:
                        hand(c, cx + r * 0.2, cy + r * 0.2, r * 1.6);
                        break;
                    case 1:
                        iconHome(c, cx, cy, r);
                        break;
                    case 2:
                        iconRetry(c, cx, cy, r);
                        break;
                    case 3:
                        // The box is 2r wide and 1.2r high, and starting it at cx - r and cy -
                        // 0.6r centres it on the button.
                        outlinedText(c, "ABC", cx - r, cy - r * 0.6, 2 * r, 1.2 * r, kWhite,
                                     rgb(0, 0, 0, 60), 1, r);
                        break;
                    case 4:
                        heart(c, cx, cy, r * 0.8, rgb(255, 255, 255));
                        break;
                    case 5:
                        note(c, cx, cy, r * 1.6, kWhite);
                        break;
                    case 6:
                        iconArrow(c, cx, cy, r * 0.8, 0);
                        break;
                    case 7:
                        iconCross(c, cx, cy, r);
                        break;
                    case 8:
                        outlinedText(c, "!", cx - r, cy - r, 2 * r, 2 * r, kWhite, rgb(0, 0, 0, 60),
                                     1, r * 1.8);
                        break;
                    // A clock face made from strokes: a ring and two hands, one straight up and a
                    // shorter one to the right and slightly down.
                    case 9: {
                        std::vector<Pt> ring;
                        // Forty points lie 9 degrees apart. The last one, at 351 degrees, does not
                        // repeat the first, so the closing flag of the stroke below has to join
                        // the two; without it a gap would stay open in the ring.
                        for (int i = 0; i < 40; ++i) {
                            double a = 2 * kPi * i / 40;
                            ring.push_back(
                                {cx + std::cos(a) * r * 0.8, cy + std::sin(a) * r * 0.8});
                        }
                        c.stroke(ring, r * 0.22, kWhite, true);
                        c.stroke({{cx, cy}, {cx, cy - r * 0.55}}, r * 0.18, kWhite);
                        c.stroke({{cx, cy}, {cx + r * 0.4, cy + r * 0.1}}, r * 0.18, kWhite);
                        break;
                    }
                    // An album page: a white card 1.6r by 1.3r centred on the button, with the
                    // heart painted after it so that it lies on top.
                    case 10:
                        c.fill(Path::roundRect(cx - r * 0.8, cy - r * 0.65, r * 1.6, r * 1.3,
                                               r * 0.15),
                               kWhite);
                        heart(c, cx, cy, r * 0.45, rgb(255, 110, 150));
                        break;
                    // Icon 11, the pads, ends here with a grid of 2 by 2. So does any number
                    // without a case of its own, which means a new entry whose case was forgotten
                    // shows this grid and raises no error.
                    default:
                        iconGrid(c, cx, cy, r * 0.75, 2);
                        break;
                }
            },
            b.caption));
    }
    // The icon_menu pictures described in the rows further down are not built in this function.
    // They come in with these frames, which must join the vector before sheet() is called.
    for (Pic& p : menuCharacterFrames()) {
        menu.push_back(p);
    }
    menu.push_back({"handpoint.png", 56, 56, [](Canvas& c) { hand(c, 30, 30, 44); }});
    // A temporary banner is built inside the drawing function just to borrow its draw. The file
    // name and size come from the outer Pic, so 200 x 56 is written twice and both places must
    // agree.
    menu.push_back({"title_bell.png", 200, 56, [](Canvas& c) {
                        bannerPic("", 200, 56, "My medals", rgb(255, 180, 30)).draw(c);
                    }});
    // A red disc of radius 13 under a white one of radius 10.5 leaves a red ring 2.5 wide and a
    // white middle for the count.
    menu.push_back({"info_akamaru.png", 30, 30, [](Canvas& c) {
                        Path d = Path::circle(15, 15, 13);
                        shadow(c, d, 1);
                        c.fill(d, rgb(230, 0, 20));
                        c.fill(Path::circle(15, 15, 10.5), kWhite);
                    }});
    x.g.sheet("images", Tree::PACKAGE, "menu.plist", menu);
    x.g.row("menu.plist", "", "images", "-", "-", "page-corner menu: buttons, characters, hand");
    x.g.row("menu_%s.png", "play,home,restart,text,web,gakki,auto,end,news,setting,memory,panel",
            "images", "72x90", "menu.plist",
            "round glossy menu button with an icon and its caption below (How to play, Home, "
            "Again, Words, Parents, Instrument, Auto, Quit, News, Timing, Album, Pads)");
    x.g.row("icon_menu%d.png", "1,2", "images", "60x60", "menu.plist",
            "folded page corner with a small character (1 tap mode, 2 play mode)");
    // The values hold one list per placeholder, separated by a semicolon: the first %d takes 1 and
    // 2, the second 1 to 3, which makes six pictures.
    x.g.row("icon_menu%d_%d.png", "1,2;1..3", "images", "80x80", "menu.plist",
            "character popping out of the menu, three frames");
    x.g.row("handpoint.png", "", "images", "56x56", "menu.plist, play_common.plist",
            "pointing hand for hints");
    x.g.row("title_bell.png", "", "images", "200x56", "menu.plist", "banner \"My medals\"");
    x.g.row("info_akamaru.png", "", "images", "30x30", "menu.plist",
            "notice badge disc (the count is drawn on it in red)");

    // Music-select decorations.
    std::vector<Pic> base;
    for (int f = 1; f <= 4; ++f) {
        base.push_back(
            {"arrow_" + std::to_string(f) + ".png", 48, 64, [f](Canvas& c) {
                 // Frames 1..4 turn the arrow about its vertical axis.
                 double sx = std::cos((f - 1) * kPi / 3.5);
                 // Read from left to right: the picture's centre 24, 32 moves to the origin, the
                 // width is scaled, and the centre moves back. Scaling without the two moves would
                 // slide the arrow towards the left edge. For frames 1 to 4 the cosine is 1, 0.62,
                 // -0.22 and -0.90. The absolute value keeps the arrow pointing left instead of
                 // mirroring it, and the floor lifts frame 3 from 0.22 to 0.25 so that it does not
                 // get too thin.
                 c.push(Xf::translate(-24, -32)
                            .then(Xf::scale(std::max(0.25, std::abs(sx)), 1))
                            .then(Xf::translate(24, 32)));
                 // The first point is the tip at the left, and the outline is symmetrical about y
                 // = 32, the same height as the pivot of the transform.
                 Path p = Path::polygon(
                     {{8, 32}, {36, 6}, {36, 20}, {44, 20}, {44, 44}, {36, 44}, {36, 58}});
                 shadow(c, p, 2);
                 c.fillOutlined(
                     p, Paint::linear({0, 6}, rgb(255, 200, 60), {0, 58}, rgb(255, 140, 20)),
                     rgb(160, 80, 10), 2);
                 // Undoes the push above. Each drawing function has to leave the canvas's
                 // transform as it found it.
                 c.pop();
             }});
    }
    struct Badge {
        const char* name;
        const char* text;
        Col col;
    };
    // The badges live in a temporary list that is gone after the loop, while the pictures are
    // drawn later by sheet(). Colour and text are therefore copied into locals, and the lambda
    // captures those instead of b.
    for (const Badge& b : {Badge{"badge_new.png", "NEW", rgb(255, 60, 80)},
                           Badge{"badge_osusume.png", "Pick!", rgb(255, 150, 0)},
                           Badge{"badge_otameshi.png", "Try!", rgb(40, 180, 90)}}) {
        Col col = b.col;
        std::string t = b.text;
        base.push_back({b.name, 64, 64, [col, t](Canvas& c) {
                            // The shadow drops 2 below; the points stay inside.
                            Path s = Path::star(32, 31, 28, 22.5, 12);
                            shadow(c, s, 2);
                            c.fillOutlined(s, col, darken(col, 0.4f), 1.5);
                            // The box, 42 by 26 from 11, 18, has its middle at 32, 31, which is
                            // the star's centre. Moving the star means moving this box too.
                            outlinedText(c, t, 11, 18, 42, 26, kWhite, darken(col, 0.4f), 1.5, 17);
                        }});
    }
    base.push_back({"download_arrow.png", 48, 48, [](Canvas& c) {
                        roundButton(c, 24, 24, 21, rgb(60, 170, 255));
                        // The angle is in degrees with y running down, so 90 points the arrow at
                        // the bar below it, just as 180 makes the back button's arrow point left.
                        iconArrow(c, 24, 22, 12, 90);
                        // The bar is centred on x = 24 and ends at y = 39. There the disc of
                        // radius 21 is still about 14.7 wide on either side of its centre, so the
                        // bar's half width of 12 stays inside.
                        c.fill(Path::roundRect(12, 35, 24, 4, 2), kWhite);
                    }});
    base.push_back({"collar.png", 160, 24, [](Canvas& c) { collar(c); }});
    base.push_back({"close.png", 40, 40, [](Canvas& c) {
                        roundButton(c, 20, 20, 18, rgb(240, 80, 90));
                        iconCross(c, 20, 20, 9);
                    }});
    x.g.sheet("images", Tree::PACKAGE, "base.plist", base);
    x.g.row("base.plist", "", "images", "-", "-", "music-select decorations");
    x.g.row("arrow_%d.png", "1..4", "images", "48x64", "base.plist",
            "orange arrow pointing left, frames 1-4 turning about its axis");
    x.g.row("badge_%s.png", "new,osusume,otameshi", "images", "64x64", "base.plist",
            "star stickers \"NEW\", \"Pick!\", \"Try!\"");
    x.g.row("download_arrow.png", "", "images", "48x48", "base.plist", "blue download button");
    x.g.row("collar.png", "", "images", "160x24", "base.plist, result_play_common.plist",
            "left half of a scalloped white collar with coloured dots (drawn mirrored)");
    x.g.row("close.png", "", "images", "40x40", "base.plist, play_common.plist",
            "red round close button with a cross");

    // Clouds: kinds 1..3 for the sky, the dialog cloud and its answers.
    std::vector<Pic> clouds = {
        {"cloud_1.png", 160, 80, [](Canvas& c) { cloud(c, 80, 44, 150, 66, 4); }},
        {"cloud_2.png", 96, 56, [](Canvas& c) { cloud(c, 48, 30, 88, 46, 3); }},
        {"cloud_3.png", 220, 72, [](Canvas& c) { cloud(c, 110, 40, 210, 58, 6); }},
        {"cloud_small.png", 260, 170, [](Canvas& c) { cloud(c, 130, 90, 250, 150, 5); }},
        // The dialog puts the answers' centres 70 points apart; plates 56 wide
        // inside their 72-point pictures leave a finger's width (14) between them.
        {"cloud_yes.png", 72, 44,
         [](Canvas& c) { textButton(c, 8, 2, 56, 38, "Yes", rgb(255, 120, 140)); }},
        {"cloud_no.png", 72, 44,
         [](Canvas& c) { textButton(c, 8, 2, 56, 38, "No", rgb(80, 160, 255)); }}};
    x.g.sheet("images", Tree::PACKAGE, "cloud.plist", clouds);
    // Relies on the order of the vector: its first three entries must stay cloud_1 to cloud_3,
    // because they are taken by index and written as single files in addition to the sheet. New
    // pictures belong after them.
    for (int k = 0; k < 3; ++k) {
        x.g.loose("images", Tree::PACKAGE, clouds[k]);
    }
    x.g.row("cloud.plist", "", "images", "-", "-", "clouds of music select and the dialogs");
    x.g.row("cloud_%d.png", "1..3", "images", "160x80, 96x56, 220x72",
            "cloud.plist and loose (title screen)", "white sky clouds: big, small, long");
    x.g.row("cloud_small.png", "", "images", "260x170", "cloud.plist",
            "dialog cloud behind a question");
    x.g.row("cloud_%s.png", "yes,no", "images", "72x44", "cloud.plist",
            "answer buttons \"Yes\" (pink) and \"No\" (blue), plates 56 wide centred in the "
            "picture so that the two stand 14 apart in the dialog");

    // Loading bar of the title screen.
    std::vector<Pic> loading = {
        {"downloadbar_full.png", 300, 36,
         [](Canvas& c) {
             // The brown shape sits 3 points outside the orange one on every side, and the radii
             // 16 and 13 differ by the same 3, which keeps the rim equally wide around the ends.
             c.fill(Path::roundRect(1, 2, 298, 32, 16), rgb(120, 70, 30));
             c.fill(Path::roundRect(4, 5, 292, 26, 13),
                    Paint::linear({0, 5}, rgb(255, 230, 90), {0, 31}, rgb(255, 160, 20)));
             for (int i = 0; i < 12; ++i) {
                 c.fill(Path::polygon({{10.0 + i * 25, 5},
                                       {22.0 + i * 25, 5},
                                       {12.0 + i * 25, 31},
                                       {0.0 + i * 25, 31}}),
                        rgb(255, 255, 255, 60));
             }
         }},
        {"downloadbar_side.png", 18, 36,
         [](Canvas& c) {
             // The shape is 34 wide on a picture of 18, so its right end falls outside and only
             // the left rounded end shows. With radius 16 the curve is over at x = 17, so the last
             // column already has the full brown and cream heights and meets the centre piece
             // without a step.
             c.fill(Path::roundRect(1, 2, 34, 32, 16), rgb(120, 70, 30));
             c.fill(Path::roundRect(4, 5, 30, 26, 13), rgb(250, 240, 225));
         }},
        {"downloadbar_center.png", 8, 36,
         [](Canvas& c) {
             // Uses the same heights as the side piece, brown from 2 to 34 and cream from 5 to 31.
             // Nothing changes from left to right, so the piece can be stretched to any width.
             // Change the heights here, in the side piece and in the full bar together.
             c.fill(Path::rect(0, 2, 8, 32), rgb(120, 70, 30));
             c.fill(Path::rect(0, 5, 8, 26), rgb(250, 240, 225));
         }},
        {"downloadbar_airship.png", 72, 48, [](Canvas& c) {
             // The hull covers y 4 to 32, and the gradient runs between exactly these two heights
             // so that both end colours are reached.
             c.fillOutlined(Path::ellipse(36, 18, 30, 14),
                            Paint::linear({0, 4}, rgb(255, 120, 130), {0, 32}, rgb(220, 60, 90)),
                            kInk, 1.5);
             c.fill(Path::ellipse(30, 12, 14, 4), rgb(255, 255, 255, 120));
             c.fillOutlined(Path::polygon({{4, 10}, {12, 18}, {4, 26}}), rgb(255, 200, 60), kInk,
                            1.2);
             c.fillOutlined(Path::roundRect(26, 34, 20, 10, 4), rgb(120, 190, 255), kInk, 1.2);
             // The struts are 6 points either side of the hull's middle, x = 36. At that distance
             // the hull's lower edge is at about 31.7 and the cabin begins at 34, so running from
             // 30 to 35 overlaps both and leaves no gap.
             c.stroke({{30, 30}, {30, 35}}, 1.2, kInk);
             c.stroke({{42, 30}, {42, 35}}, 1.2, kInk);
         }}};
    x.g.sheet("images", Tree::PACKAGE, "loading.plist", loading);
    x.g.row("loading.plist", "", "images", "-", "-", "title screen progress bar");
    x.g.row("downloadbar_full.png", "", "images", "300x36", "loading.plist",
            "filled progress bar: striped orange");
    x.g.row("downloadbar_%s.png", "side,center", "images", "18x36, 8x36", "loading.plist",
            "cream cover of the unfilled part: rounded end and stretchable middle");
    x.g.row("downloadbar_airship.png", "", "images", "72x48", "loading.plist",
            "pink airship riding on the bar");

    // Loose pictures of several screens.
    x.g.loose("images", Tree::PACKAGE, {"round.png", 32, 32, [](Canvas& c) {
                                            // The top-left quarter of a rounded shape: rounded
                                            // rectangles show it mirrored in their four corners and
                                            // stretch its last row and column along the edges, so
                                            // it is opaque towards the bottom right.
                                            c.fill(Path::circle(32, 32, 32), kWhite);
                                        }});
    x.g.row("round.png", "", "images", "32x32", "loose",
            "white quarter disc, opaque towards its bottom-right corner: the corner piece of "
            "rounded rectangles");
    x.g.loose("images", Tree::PACKAGE, {"kiro_timemachine.png", 240, 240, [](Canvas& c) {
                                            // The hole of the loading curtain: a big star.
                                            c.fill(Path::star(120, 124, 118, 62, 5), kWhite);
                                        }});
    x.g.row("kiro_timemachine.png", "", "images", "240x240", "loose",
            "white star: the hole the loading curtain opens and closes");
    x.g.loose("images", Tree::PACKAGE, {"papamama_window.png", 340, 480, [](Canvas& c) {
                                            windowShape(c, 2, 2, 336, 474, rgb(120, 190, 255));
                                        }});
    x.g.row("papamama_window.png", "", "images", "340x480", "loose",
            "pop-up window: cream inside a blue rim (pad and background chooser, album)");
}

// Builds its pictures in the same way as groupUi: fill a vector, pass it to sheet(), describe it
// with rows. The colours at the top carry meaning across the sheets: green, orange and pink mark
// the three steps of difficulty, blue stands for tap mode and purple for play mode. Changing one
// of them recolours every picture that uses it, including banners and captions that merely share
// the colour.
void groupSelect(Ctx& x) {
    Col green = rgb(90, 200, 90), orange = rgb(255, 150, 30), pink = rgb(255, 110, 150),
        blue = rgb(60, 160, 255), red = rgb(240, 80, 80), purple = rgb(160, 100, 230);
    // Level select: difficulty, player and mode buttons.
    std::vector<Pic> lv;
    for (int n = 1; n <= 3; ++n) {
        // The file number is one less than the grid: btn_panel1.png shows 2x2, btn_panel2.png 3x3
        // and btn_panel3.png 4x4. The same value feeds the icon and the text, so the two cannot
        // disagree.
        int grid = n + 1;
        Col col = n == 1 ? green : n == 2 ? orange : pink;
        lv.push_back({"btn_panel" + std::to_string(n) + ".png", 110, 72, [=](Canvas& c) {
                          glossyPlate(c, 2, 2, 106, 66, 20, col, 3);
                          iconGrid(c, 30, 35, 17, grid);
                          outlinedText(c, std::to_string(grid) + "x" + std::to_string(grid), 50, 14,
                                       54, 42, kWhite, darken(col, 0.45f), 1.5, 26);
                      }});
    }
    lv.push_back(buttonPic("btn_easy.png", 110, 72, "Easy", green));
    lv.push_back(buttonPic("btn_nomal.png", 110, 72, "Normal", orange));
    lv.push_back(buttonPic("btn_hard.png", 110, 72, "Hard", pink));
    lv.push_back(buttonPic("btn_tapmode.png", 220, 56, "Tap Mode", blue));
    lv.push_back(buttonPic("btn_ensoumode.png", 220, 56, "Play Mode", purple));
    lv.push_back(buttonPic("btn_1play.png", 120, 60, "1 Player", blue));
    lv.push_back(buttonPic("btn_2play.png", 120, 60, "2 Players", pink));
    // The larger markers repeat the captions of the smaller buttons in slightly lighter shades, so
    // each player count keeps its colour in both sizes.
    lv.push_back(buttonPic("btn_1play_big.png", 140, 72, "1 Player", lighten(blue, 0.1f)));
    lv.push_back(buttonPic("btn_2play_big.png", 140, 72, "2 Players", lighten(pink, 0.1f)));
    lv.push_back({"btn_close.png", 48, 48, [=](Canvas& c) {
                      roundButton(c, 24, 24, 22, red);
                      iconCross(c, 24, 24, 11);
                  }});
    lv.push_back(
        iconButtonPic("btn_home.png", 110, blue,
                      [](Canvas& c, double cx, double cy, double r) { iconHome(c, cx, cy, r); }));
    lv.push_back({"btn_back.png", 48, 48, [=](Canvas& c) {
                      roundButton(c, 24, 24, 22, orange);
                      iconArrow(c, 24, 24, 12, 180);
                  }});
    lv.push_back(buttonPic("btn_change.png", 110, 44, "Change", green));
    lv.push_back(buttonPic("btn_ok.png", 100, 56, "OK", orange));
    x.g.sheet("images", Tree::PACKAGE, "level_select.plist", lv);
    x.g.row("level_select.plist", "", "images", "-", "-", "song detail and result buttons");
    x.g.row("btn_panel%d.png", "1..3", "images", "110x72", "level_select.plist",
            "tap-mode level buttons with a 2x2, 3x3 or 4x4 grid icon");
    // Several rows share the pattern btn_%s.png with different values, because a row gives one
    // size and one description for all the names it covers.
    x.g.row("btn_%s.png", "easy,nomal,hard", "images", "110x72", "level_select.plist",
            "play-mode difficulty buttons \"Easy\", \"Normal\", \"Hard\"");
    x.g.row("btn_%s.png", "tapmode,ensoumode", "images", "220x56", "level_select.plist",
            "mode labels \"Tap Mode\" (blue) and \"Play Mode\" (purple)");
    x.g.row("btn_%s.png", "1play,2play", "images", "120x60", "level_select.plist",
            "player buttons \"1 Player\", \"2 Players\"");
    x.g.row("btn_%s_big.png", "1play,2play", "images", "140x72", "level_select.plist",
            "larger player markers for the chosen player type");
    x.g.row("btn_%s.png", "close,back", "images", "48x48", "level_select.plist",
            "round close (red cross) and back (orange arrow) buttons");
    x.g.row("btn_home.png", "", "images", "110x110", "level_select.plist", "round home button");
    x.g.row("btn_change.png", "", "images", "110x44", "level_select.plist", "\"Change\" button");
    x.g.row("btn_ok.png", "", "images", "100x56", "level_select.plist, timing.plist",
            "\"OK\" button");

    // Mode change button and window.
    std::vector<Pic> mode;
    for (int m = 0; m <= 1; ++m) {
        for (int f = 1; f <= 4; ++f) {
            // The name carries mode and frame, so btn_mode_1_3.png is the third frame for play
            // mode. The turning frames built further down carry a single number, and the two sets
            // do not clash.
            mode.push_back({"btn_mode_" + std::to_string(m) + "_" + std::to_string(f) + ".png", 96,
                            96, [=](Canvas& c) {
                                roundButton(c, 48, 48, 44, m == 0 ? blue : purple);
                                // Frames 1 to 4 give 3, 0, -3 and 0: lower, middle, higher,
                                // middle. Frame 4 leads back to frame 1 in an even step, so the
                                // four can be played in a loop.
                                double bob = std::sin(f * kPi / 2) * 3;
                                if (m == 0) {
                                    hand(c, 52, 50 + bob, 40);
                                } else {
                                    // The last argument asks for the beamed form, which the even
                                    // frames get. These are the two in which the note passes the
                                    // middle, so the shape changes with each step of the bounce.
                                    note(c, 48, 46 + bob, 44, kWhite, f % 2 == 0);
                                }
                                // Painted after the hand or note, so the caption stays readable
                                // where they overlap. Its box ends at y = 90, just inside the
                                // disc, which reaches 92.
                                outlinedText(c, m == 0 ? "Tap" : "Play", 14, 70, 68, 20, kWhite,
                                             rgb(0, 0, 0, 90), 1.2, 18);
                            }});
        }
    }
    for (int f = 1; f <= 4; ++f) {
        mode.push_back({"btn_mode_" + std::to_string(f) + ".png", 96, 96, [=](Canvas& c) {
                            // The cosine for frames 1 to 4 is 0.71, 0, -0.71 and -1. After the
                            // absolute value and the floor the widths are 0.71, 0.1, 0.71 and 1:
                            // the button narrows, is seen almost edge on, and opens again. Without
                            // the floor, frame 2 would have practically no width.
                            double sx = std::cos(f * kPi / 4);
                            c.push(Xf::translate(-48, -48)
                                       .then(Xf::scale(std::max(0.1, std::abs(sx)), 1))
                                       .then(Xf::translate(48, 48)));
                            // The share of purple grows by a quarter per frame, so the last frame,
                            // at full width, has reached the play-mode colour. The 4.f matters:
                            // dividing two ints would give 0 for the first three frames.
                            roundButton(c, 48, 48, 44, mix(blue, purple, f / 4.f));
                            // The transform is dropped before the sparkle is drawn, so the sparkle
                            // keeps its proportions while the button is squeezed. Its size grows
                            // from 24 to 36 over the four frames.
                            c.pop();
                            sparkle(c, 48, 48, 20 + f * 4, rgb(255, 255, 255, 200));
                        }});
    }
    x.g.sheet("images", Tree::PACKAGE, "mode_select.plist", mode);
    x.g.row("mode_select.plist", "", "images", "-", "-", "mode change button");
    x.g.row("btn_mode_%d_%d.png", "0,1;1..4", "images", "96x96", "mode_select.plist",
            "mode button: tapping hand (0, tap mode) or bouncing note (1, play mode), four frames");
    x.g.row("btn_mode_%d.png", "1..4", "images", "96x96", "mode_select.plist",
            "mode switch animation: the button turns over with a sparkle");
    std::vector<Pic> opening = {bannerPic("title_modochange.png", 280, 60, "Choose a mode", orange),
                                {"icon_tapmode.png", 100, 100,
                                 [=](Canvas& c) {
                                     roundButton(c, 50, 50, 46, blue);
                                     hand(c, 54, 54, 46);
                                 }},
                                {"icon_rhythmmode.png", 100, 100,
                                 [=](Canvas& c) {
                                     roundButton(c, 50, 50, 46, purple);
                                     note(c, 50, 50, 52, kWhite, true);
                                 }},
                                labelPic("text_tap.png", 120, 36, "Tap", blue),
                                labelPic("text_play.png", 120, 36, "Play", purple)};
    x.g.sheet("images", Tree::PACKAGE, "mode_select_opening.plist", opening);
    x.g.row("mode_select_opening.plist", "", "images", "-", "-", "mode change window");
    x.g.row("title_modochange.png", "", "images", "280x60", "mode_select_opening.plist",
            "banner \"Choose a mode\"");
    x.g.row("icon_%s.png", "tapmode,rhythmmode", "images", "100x100", "mode_select_opening.plist",
            "mode icons: tapping hand, beamed notes");
    x.g.row("text_%s.png", "tap,play", "images", "120x36", "mode_select_opening.plist",
            "mode captions \"Tap\" and \"Play\"");

    // Chooser and album (parents' window).
    std::vector<Pic> pm = {
        bannerPic("title_bgpanelchage.png", 280, 56, "Pads & Pictures", blue),
        bannerPic("title_panelchage.png", 280, 56, "Choose pads", green),
        bannerPic("title_bgchage.png", 280, 56, "Choose a picture", orange),
        labelPic("title_panel.png", 160, 36, "Pads", green),
        labelPic("title_bg.png", 160, 36, "Picture", orange),
        bannerPic("title_memory.png", 280, 56, "Memory album", pink),
        {"unlock.png", 40, 40, [](Canvas& c) { lockIcon(c, 20, 20, 34); }},
        labelPic("text_clear.png", 140, 32, "Got it!", rgb(240, 80, 80)),
        labelPic("text_tutorial_clear.png", 160, 32, "Finish the lesson", rgb(60, 140, 230)),
        // The count stands left of this caption and the goal's medal over
        // it, 66 points from its left edge: the words leave that gap.
        {"text_collect.png", 148, 32,
         [](Canvas& c) {
             // The first box ends at 50 and the second starts at 82, leaving a gap of 32 whose
             // middle is 66. A medal 28 wide centred there covers 52 to 80, with 2 points free on
             // each side.
             outlinedText(c, "more", 2, 3, 48, 26, rgb(130, 80, 40), kWhite, 2.2, 18);
             outlinedText(c, "to go", 82, 3, 64, 26, rgb(130, 80, 40), kWhite, 2.2, 18);
         }},
        // The tally row's title: 28 high, it clears the medals under it.
        labelPic("text_collected_bells.png", 240, 28, "Medals you have", rgb(130, 80, 40)),
        medalNamePic("achieve_text_bronze.png", "BRONZE", rgb(180, 100, 40)),
        medalNamePic("achieve_text_silver.png", "SILVER", rgb(120, 130, 150)),
        medalNamePic("achieve_text_gold.png", "GOLD", rgb(220, 160, 0)),
        // Two halves of a 334 x 25 bar (the next-goal button's size): each
        // carries one rounded end, the right one the arrow.
        {"achieve_bg_L.png", 167, 25,
         [=](Canvas& c) {
             // The bar is drawn 20 points longer than the picture, so its right rounded end is cut
             // off and the seam is straight. The right half does the same by starting at -20. The
             // overhang must stay larger than the corner radius of 12, or the rounding would show
             // as a notch where the halves meet.
             c.fill(Path::roundRect(0, 0, 187, 25, 12), darken(orange, 0.3f));
             c.fill(Path::roundRect(2, 2, 183, 21, 10),
                    Paint::linear({0, 0}, rgb(255, 235, 150), {0, 25}, rgb(255, 200, 80)));
         }},
        {"achieve_bg_R.png", 167, 25, [=](Canvas& c) {
             c.fill(Path::roundRect(-20, 0, 187, 25, 12), darken(orange, 0.3f));
             c.fill(Path::roundRect(-18, 2, 183, 21, 10),
                    Paint::linear({0, 0}, rgb(255, 235, 150), {0, 25}, rgb(255, 200, 80)));
             // Drawn in the right half only, at the middle of the bar's height of 25, and pointing
             // right.
             iconArrow(c, 150, 12.5f, 6, 0, darken(orange, 0.2f));
         }}};
    for (int page = 1; page <= 9; ++page) {
        pm.push_back(labelPic("memories_" + std::to_string(page) + ".png", 180, 36,
                              "Memory " + std::to_string(page), pink));
    }
    // The story hands out a picture, then a pad set, in turn; the album index
    // counts them in that order, so label i names the i-th present of the
    // story (its background or pad-set number).
    static const int kPresentIds[8] = {1, 3, 4, 5, 2, 6, 7, 8};
    for (int i = 1; i <= 16; ++i) {
        // Two neighbouring indices share one table entry: 1 and 2 use the first, 9 and 10 the
        // fifth, 15 and 16 the last. So label 3 reads "Picture 3", label 9 "Picture 2" and label
        // 10 "Pad set 2". The loop's end of 16 is twice the table's length, and the two must grow
        // together.
        const int id = kPresentIds[(i - 1) / 2];
        std::string t = (i % 2 == 1 ? "Picture " : "Pad set ") + std::to_string(id);
        pm.push_back(
            labelPic("text_status_" + std::to_string(i) + ".png", 150, 30, t, rgb(130, 80, 40)));
    }
    x.g.sheet("images", Tree::PACKAGE, "papamama.plist", pm);
    x.g.row("papamama.plist", "", "images", "-", "-", "chooser and album pictures");
    x.g.row("title_%s.png", "bgpanelchage,panelchage,bgchage,memory", "images", "280x56",
            "papamama.plist",
            "banners \"Pads & Pictures\", \"Choose pads\", \"Choose a picture\", \"Memory album\"");
    x.g.row("title_%s.png", "panel,bg", "images", "160x36", "papamama.plist",
            "section captions \"Pads\" and \"Picture\"");
    x.g.row("unlock.png", "", "images", "40x40", "papamama.plist", "golden padlock");
    x.g.row("text_%s.png", "clear,tutorial_clear,collect,collected_bells", "images",
            "140x32 .. 240x28", "papamama.plist",
            "captions \"Got it!\", \"Finish the lesson\", \"more .. to go\" (a gap for the medal), "
            "\"Medals you have\"");
    x.g.row("achieve_text_%s.png", "bronze,silver,gold", "images", "60x10", "papamama.plist",
            "medal names under the medal of the next goal");
    x.g.row("achieve_bg_%c.png", "L,R", "images", "167x25", "papamama.plist",
            "two halves of the yellow next-goal button");
    x.g.row("memories_%d.png", "1..9", "images", "180x36", "papamama.plist",
            "album page captions \"Memory 1\" .. \"Memory 9\"");
    x.g.row("text_status_%d.png", "1..16", "images", "150x30", "papamama.plist",
            "present names by album index, in the story's order: \"Picture 1\", \"Pad set 1\", "
            "\"Picture 3\", \"Pad set 3\" ..");

    // Pictures whose names the screens' code chooses: the how-to-play pages, the
    // song window's loading picture and the busy indicator.
    const char* howto[3][2] = {
        {"Pick a song", "Swipe left and right to\nchange the shelf, then\ntap a song."},
        {"Tap or play", "Tap mode: tap any pad.\nPlay mode: tap the pads\nthat light up."},
        {"Collect medals", "Finish songs to win\nmedals and meet\nnew friends!"}};
    for (int i = 0; i < 3; ++i) {
        // The table's literals become strings here, and the lambda takes its own copies of them
        // together with i, so each page keeps its own text and pose when drawn.
        std::string title = howto[i][0], body = howto[i][1];
        x.g.loose("images", Tree::PACKAGE,
                  {"howto_" + std::to_string(i + 1) + ".png", 300, 380, [=](Canvas& c) {
                       windowShape(c, 2, 2, 296, 376, rgb(120, 190, 255));
                       outlinedText(c, title, 20, 18, 260, 44, rgb(40, 120, 220), kWhite, 2, 32);
                       CritterPose p;
                       p.happy = true;
                       p.armUp = 0.8;
                       p.plays = i == 1;
                       // The pose and the second argument vary by page: pages 1, 2 and 3 pass 1, 4
                       // and 5, and only page 2 sets plays. The medal of page 3 is painted
                       // afterwards and so lies over the figure where they meet.
                       critter(c, i == 0 ? 1 : i == 1 ? 4 : 5, 150, 150, 130, p);
                       if (i == 2) {
                           medal(c, 3, 250, 140, 20);
                       }
                       // The line breaks are part of the text, three lines per page, set to suit
                       // this box of 252 by 120 at size 24. A longer text needs its breaks placed
                       // anew.
                       outlinedText(c, body, 24, 236, 252, 120, kInk, kWhite, 0, 24);
                   }});
    }
    x.g.row("howto_%d.png", "1..3", "images", "300x380", "loose",
            "how-to-play pages: pick a song, tap or play, collect medals");
    x.g.loose("images", Tree::PACKAGE,
              {"song_loading.png", 64, 64, [](Canvas& c) {
                   // Eight dots, 45 degrees apart, grow in radius from 3 to 6.5 and in opacity
                   // from 0.3 to 0.93 around the ring. The largest reach is 20 + 6.5 from the
                   // centre, well within the 32 available.
                   for (int i = 0; i < 8; ++i) {
                       double a = i * kPi / 4;
                       c.fill(
                           Path::circle(32 + std::cos(a) * 20, 32 + std::sin(a) * 20, 3 + i * 0.5),
                           alpha(rgb(60, 160, 255), 0.3f + i * 0.09f));
                   }
               }});
    x.g.row("song_loading.png", "", "images", "64x64", "loose",
            "ring of blue dots shown while a song's pictures load");
    for (int f = 1; f <= 8; ++f) {
        x.g.loose("images", Tree::PACKAGE,
                  {"indicator_" + std::to_string(f) + ".png", 64, 64, [f](Canvas& c) {
                       for (int i = 0; i < 8; ++i) {
                           // Opacity depends on i, from 0.25 to 0.95, and the angle on i + f, so
                           // each frame moves the whole fading pattern on by one place of 45
                           // degrees. Eight places make a full turn, so frame 8 is followed by
                           // frame 1 without a jump. Changing the number of dots means changing
                           // the angle step and the number of frames as well.
                           double a = (i + f) * kPi / 4;
                           c.fill(Path::circle(32 + std::cos(a) * 22, 32 + std::sin(a) * 22, 5),
                                  alpha(kWhite, 0.25f + i * 0.1f));
                       }
                   }});
    }
    x.g.row("indicator_%d.png", "1..8", "images", "64x64", "loose",
            "busy indicator: a ring of white dots, eight turning frames");
}

}  // namespace art
