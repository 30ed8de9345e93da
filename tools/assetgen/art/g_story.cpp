// Per-song and per-instrument pictures, story comics, the staff roll, text
// pictures of the dialogs and the splash and result animations.
#include <cmath>
#include <cstdio>

#include "pics.h"

namespace art {

namespace {

// Builds one entry of the "tracks" array. The keys argument is ready-made JSON: the results of
// key() joined with ", ", so a caller that forgets the separator breaks the file. The text ends
// without comma or newline, because samFile adds those between tracks. The image name is pasted in
// unescaped and therefore must not contain quotes or backslashes.
std::string samTrack(const std::string& image, int z, const std::string& keys) {
    return "    {\"image\": \"" + image + "\", \"z\": " + std::to_string(z) + ", \"keys\": [" +
           keys + "]}";
}
// Formats one keyframe as a JSON object. The single scale s is written to both sx and sy, so
// pictures can't be stretched in one direction from here. Callers in this file give alpha as 0 to
// 255 and leave ease at "linear" except where a picture pops in with "out".
std::string key(int frame, double xx, double yy, double s, double rot, int a,
                const char* ease = "linear") {
    // snprintf cuts off at this size without an error, which would leave an unclosed object. The
    // fixed text plus the short %g numbers fits now; enlarge the buffer before adding fields.
    char b[200];
    std::snprintf(b, sizeof b,
                  "{\"frame\": %d, \"x\": %g, \"y\": %g, \"sx\": %g, \"sy\": %g, \"rot\": %g, "
                  "\"alpha\": %d, \"ease\": \"%s\"}",
                  frame, xx, yy, s, s, rot, a, ease);
    return b;
}
// Wraps finished section and track strings into a complete animation file. Nothing is checked
// here: sections must already be comma-separated objects, and their frame numbers count at the
// fixed 30 fps, so a section from 0 to 59 lasts two seconds.
std::string samFile(int w, int h, const std::string& sections,
                    const std::vector<std::string>& tracks) {
    std::string t =
        "{\n  \"format\": \"tapband-sam\",\n  \"version\": 1,\n  \"fps\": 30,\n  \"width\": " +
        std::to_string(w) + ", \"height\": " + std::to_string(h) + ",\n  \"sections\": [" +
        sections + "],\n  \"tracks\": [\n";
    for (size_t i = 0; i < tracks.size(); ++i) {
        // JSON forbids a comma after the last element, hence the test. Writing it as i + 1 < size
        // rather than i < size - 1 also avoids unsigned wrap-around when there are no tracks.
        t += tracks[i] + (i + 1 < tracks.size() ? ",\n" : "\n");
    }
    return t + "  ]\n}\n";
}

// Paints one comic panel from back to front: ink frame, tinted background, sparkles, character,
// notes. The stage runs from 1 to 3 and drives the pose, so the same character looks livelier from
// scene to scene.
void comicFrame(Canvas& c, int id, int stage, double w, double h) {
    Path p = Path::rect(4, 4, w - 8, h - 8);
    c.fill(p, kInk);
    // The inset of 9 against 4 for the ink rectangle below it leaves a dark border 5 units wide.
    // The gradient runs downwards from the character's light colour to a much paler version of it.
    c.fill(Path::rect(9, 9, w - 18, h - 18), Paint::linear({0, 0}, lighten(charLight(id), 0.35f),
                                                           {0, h}, lighten(charLight(id), 0.75f)));
    // Spreads five sparkles between margins of 30, alternating between two heights. With w = 300
    // they land at x = 30, 90, 150, 210 and 270, and at y = 30, 50, 30, 50 and 30.
    for (int i = 0; i < 5; ++i) {
        sparkle(c, 30 + i * (w - 60) / 4, 30 + (i % 2) * 20, 6, rgb(255, 255, 255, 200));
    }
    CritterPose pose;
    // The arms rise with the stage: 0.4, 0.8, then 1.0. The happy face and the instrument are held
    // back until stage 3, the scene in which the character joins.
    pose.armUp = stage == 1 ? 0.4 : stage == 2 ? 0.8 : 1.0;
    pose.happy = stage == 3;
    pose.pose = stage;
    pose.plays = stage == 3;
    critter(c, id, w / 2, h * 0.58, h * 0.62, pose);
    if (stage == 3) {
        // The notes climb to the right: with h = 300 they sit at (40, 90), (80, 80) and (120, 70).
        // Starting the palette index at id varies the colours between characters.
        for (int i = 0; i < 3; ++i) {
            note(c, 40 + i * 40, h * 0.3 - i * 10, 24, palette(i + id));
        }
    }
}

// Long titles break into two lines at the space nearest the middle.
std::string twoLines(const std::string& t) {
    // The limit counts bytes, not letters, so accented characters in UTF-8 would use it up faster.
    if (t.size() <= 16) {
        return t;
    }
    size_t best = std::string::npos;
    for (size_t i = 0; i < t.size(); ++i) {
        // Positions are cast to int because subtracting the unsigned sizes would wrap for spaces
        // left of the middle. The strict comparison keeps the earlier space on a tie. "Twinkle
        // Twinkle Little Star" has 27 characters, so the middle is 13; its spaces at 7, 15 and 22
        // are 6, 2 and 9 away, and the one at 15 wins.
        if (t[i] == ' ' &&
            (best == std::string::npos ||
             std::abs(int(i) - int(t.size() / 2)) < std::abs(int(best) - int(t.size() / 2)))) {
            best = i;
        }
    }
    // The chosen space is replaced by the line break, so the second line doesn't start with a
    // blank. A long title without any space stays on one line.
    return best == std::string::npos ? t : t.substr(0, best) + "\n" + t.substr(best + 1);
}

// Piano keys, xylophone bars, a music box, a flute, a guitar; a note otherwise.
void instrumentIcon(Canvas& c, int inst, double cx, double cy, double r) {
    // All shapes are placed relative to (cx, cy) and scaled by r, so an icon can be moved or
    // resized through the arguments alone. Some parts reach beyond r, up to 1.3 r for the guitar
    // neck, so leave room around the icon.
    switch (inst) {
        case 1:
            c.fill(Path::roundRect(cx - r, cy - r * 0.7, 2 * r, r * 1.4, r * 0.15), kWhite);
            // Four dividers at steps of 0.4 r split the plate of width 2 r into five equal white
            // keys.
            for (int i = 1; i < 5; ++i) {
                c.stroke(
                    {{cx - r + i * r * 0.4, cy - r * 0.7}, {cx - r + i * r * 0.4, cy + r * 0.7}},
                    r * 0.06, kInk);
            }
            // Black keys are centred on the dividers 1, 2 and 4. Leaving out divider 3 gives the
            // uneven grouping that makes the picture read as a piano.
            for (int i : {0, 1, 3}) {
                c.fill(Path::rect(cx - r + (i + 1) * r * 0.4 - r * 0.1, cy - r * 0.7, r * 0.2,
                                  r * 0.8),
                       kInk);
            }
            break;
        case 2:
            // Bars shrink from 1.6 r to 0.8 r from left to right and are centred vertically. Each
            // is 0.34 r wide at steps of 0.42 r, which leaves gaps of 0.08 r.
            for (int i = 0; i < 5; ++i) {
                double h = r * (1.6 - i * 0.2);
                c.fillOutlined(
                    Path::roundRect(cx - r + i * r * 0.42, cy - h / 2, r * 0.34, h, r * 0.08),
                    palette(i), kWhite, r * 0.05);
            }
            break;
        case 3:
            c.fillOutlined(Path::roundRect(cx - r * 0.9, cy - r * 0.3, r * 1.8, r * 1.0, r * 0.15),
                           rgb(255, 210, 140), kWhite, r * 0.08);
            c.fillOutlined(Path::polygon({{cx - r * 0.9, cy - r * 0.3},
                                          {cx - r * 0.6, cy - r * 0.9},
                                          {cx + r * 1.0, cy - r * 0.9},
                                          {cx + r * 0.9, cy - r * 0.3}}),
                           rgb(255, 170, 90), kWhite, r * 0.08);
            c.stroke({{cx + r * 0.9, cy + r * 0.2},
                      {cx + r * 1.2, cy + r * 0.2},
                      {cx + r * 1.2, cy + r * 0.5}},
                     r * 0.12, kWhite);
            note(c, cx, cy + r * 0.2, r * 0.8, rgb(230, 80, 120));
            break;
        case 4:
            // Turns the drawing about the icon's own centre: move the centre to the origin,
            // rotate, move back. Without the two translations the flute would swing around the
            // canvas origin. The pop below must stay paired with this push, or whatever is drawn
            // next is tilted as well.
            c.push(Xf::translate(-cx, -cy).then(Xf::rotate(-30)).then(Xf::translate(cx, cy)));
            c.fillOutlined(Path::roundRect(cx - r * 1.2, cy - r * 0.15, r * 2.4, r * 0.3, r * 0.15),
                           rgb(220, 225, 240), kWhite, r * 0.06);
            for (int i = 0; i < 5; ++i) {
                c.fill(Path::circle(cx - r * 0.6 + i * r * 0.35, cy, r * 0.07), kInk);
            }
            c.pop();
            break;
        // The braces give body its own scope; without them the jump to default would cross its
        // initialisation, which C++ rejects. The neck is drawn first so that the body covers its
        // lower end, and the sound hole comes last.
        case 5: {
            c.push(Xf::translate(-cx, -cy).then(Xf::rotate(30)).then(Xf::translate(cx, cy)));
            c.fillOutlined(Path::rect(cx - r * 0.1, cy - r * 1.3, r * 0.2, r * 1.2),
                           rgb(150, 90, 40), kWhite, r * 0.05);
            Path body = Path::circle(cx, cy + r * 0.35, r * 0.55);
            body.add(Path::circle(cx, cy - r * 0.15, r * 0.4));
            c.fillOutlined(body, rgb(255, 150, 40), kWhite, r * 0.07);
            c.fill(Path::circle(cx, cy + r * 0.1, r * 0.15), kInk);
            c.pop();
            break;
        }
        default:
            note(c, cx, cy, r * 1.5, kWhite);
            break;
    }
}

}  // namespace

// Adds one sheet per song and one per instrument, then the loose notice and app-link pictures. The
// row calls restate file patterns, sizes and sheet names by hand, so a renamed or resized picture
// has to be changed in both places. The id lists are collected while the songs are walked, which
// is why the song rows come after that loop.
void groupSongs(Ctx& x) {
    std::vector<int> all, packaged;
    for (const Song& s : x.songs) {
        all.push_back(s.id);
        if (s.packaged) {
            packaged.push_back(s.id);
        }
        // A song that isn't packaged goes to the staging tree alone; a packaged one is written to
        // both.
        Tree tree = s.packaged ? Tree::BOTH : Tree::STAGING;
        std::string id = std::to_string(s.id);
        Col col = genreColour(x.songs, s.genreId);
        Col tile = lighten(col, 0.15f);
        // Title and id are copied into locals so that the drawing functions, which capture by
        // value, carry just these two and don't depend on the loop's reference to the song.
        std::string title = s.title;
        int sid = s.id;
        x.g.sheet(
            "images", tree, "M" + id + ".plist",
            {{"M" + id + ".png", 64, 64,
              [=](Canvas& c) {
                  glossyPlate(c, 2, 2, 60, 60, 14, tile, 2.5);
                  // A white glow from 55% opacity at the centre to nothing at radius 26, just past
                  // the disc's edge at 25, so the song picture stands out from the tile without a
                  // visible rim.
                  c.fill(Path::circle(32, 33, 25),
                         Paint::radial({32, 33}, 26, alpha(kWhite, 0.55f), alpha(kWhite, 0.f)));
                  songPicture(c, sid);
              }},
             {"music" + id + "_title.png", 220, 44, [=](Canvas& c) {
                  outlinedText(c, twoLines(title), 2, 2, 216, 40, darken(col, 0.5f), kWhite, 2, 22);
              }}});
    }
    x.g.row("M%d.plist", ids(all), "images", "-", "-",
            "song artwork sheet (packaged songs " + ids(packaged) +
                " also in the package; every song in the server staging tree); texture M%d.png");
    x.g.row("M%d.png", ids(all), "images", "64x64", "M%d.plist",
            "song icon: a picture of what the song is about (a star, a lamb, a bridge, a boat, "
            "bells...) on a tile in the genre's colour");
    x.g.row("music%d_title.png", ids(all), "images", "220x44", "M%d.plist",
            "song title in English, outlined");
    for (int inst : x.instruments) {
        std::string name = x.instrumentNames[inst];
        x.g.sheet("images", Tree::BOTH, "I" + std::to_string(inst) + ".plist",
                  {{"instrument_" + std::to_string(inst) + ".png", 80, 80, [=](Canvas& c) {
                        // The disc spans y = 2 to 70 while the caption box starts at 64, so the
                        // name overlaps the lower rim by 6 units and must be drawn last. Disc and
                        // caption share one palette index to keep their colours matched.
                        roundButton(c, 40, 36, 34, palette(inst + 4));
                        instrumentIcon(c, inst, 40, 34, 22);
                        outlinedText(c, name, 0, 64, 80, 16, darken(palette(inst + 4), 0.4f),
                                     kWhite, 1.2, 13);
                    }}});
    }
    x.g.row("I%d.plist", ids(x.instruments), "images", "-", "-", "instrument sheet");
    x.g.row("instrument_%d.png", ids(x.instruments), "images", "80x80", "I%d.plist",
            "round instrument button with its English name");
    // Notice and app-link pictures of the content server (the game saves them
    // under these names): the notice button and two two-frame animations, and
    // for each app link its button in two frames.
    x.g.loose("images", Tree::STAGING, {"info_0_0.png", 96, 96, [](Canvas& c) {
                                            roundButton(c, 48, 48, 44, rgb(255, 130, 60));
                                            outlinedText(c, "News", 14, 30, 68, 36, kWhite,
                                                         rgb(160, 60, 10), 2, 28);
                                        }});
    for (int a = 1; a <= 2; ++a) {
        for (int f = 1; f <= 2; ++f) {
            x.g.loose("images", Tree::STAGING,
                      {"info_" + std::to_string(a) + "_" + std::to_string(f) + ".png", 120, 120,
                       [=](Canvas& c) {
                           // The two frames of each animation differ in arm height, face and
                           // sparkle side (x = 18, then 100), so alternating them looks like
                           // waving. Number 1 shows character 4 and number 2 shows character 5.
                           CritterPose p;
                           p.armUp = f == 1 ? 1.0 : 0.2;
                           p.happy = f == 2;
                           critter(c, a == 1 ? 4 : 5, 60, 64, 104, p);
                           sparkle(c, f == 1 ? 18 : 100, 20, 9, rgb(255, 220, 60));
                       }});
        }
    }
    for (int n = 1; n <= 3; ++n) {
        for (int k = 1; k <= 2; ++k) {
            x.g.loose("images", Tree::STAGING,
                      {"app_" + std::to_string(n) + "_" + std::to_string(k) + ".png", 96, 96,
                       [=](Canvas& c) {
                           // Its shadow drops below the plate; both stay inside.
                           glossyPlate(c, 4, 3, 88, 86, 20, palette(n * 2 + 1), 3);
                           // Frame 2 lifts the star by 4 units, from y = 46 to 42, and changes the
                           // last argument from 10 to 20; the plate stays the same, so only the
                           // star appears to bounce.
                           starShape(c, 48, 46 + (k == 2 ? -4 : 0), 25, rgb(255, 230, 80), k * 10);
                       }});
        }
    }
    x.g.row("info_0_0.png", "", "images", "96x96", "server staging (img/)",
            "notice button: orange \"News\" disc");
    x.g.row("info_%d_%d.png", "1,2;1,2", "images", "120x120", "server staging (img/)",
            "notice animations 1 and 2, two frames each: a character waving");
    x.g.row("app_%d_%d.png", "1..3;1,2", "images", "96x96", "server staging (img/)",
            "app-link buttons: a bouncing star on a tile, two frames");
}

// Produces the story scenes, the opening and ending comics, the credits, the staff roll and the
// result animations. The sheets use the scene words encounter, median and end in their names,
// while the pictures inside use the numbers 1 to 3; both schemes appear in the rows and have to
// stay in step.
void groupEvents(Ctx& x) {
    Col blue = rgb(60, 160, 255), pink = rgb(255, 110, 150), orange = rgb(255, 150, 30);
    for (int id = 1; id <= 8; ++id) {
        std::string d = std::to_string(id);
        const char* lines[3] = {"Hello! Can I\njoin you?", "You are doing\ngreat!",
                                "Let's play\ntogether!"};
        const char* kinds[3] = {"encounter", "median", "end"};
        // Stages count from 1 because the number goes into the file names and into comicFrame; the
        // arrays of lines and scene words are therefore read at stage - 1. Eight characters with
        // three stages give 24 sheets.
        for (int stage = 1; stage <= 3; ++stage) {
            std::string line = lines[stage - 1];
            std::vector<Pic> fr = {{"frame_" + d + "_" + std::to_string(stage) + ".png", 300, 300,
                                    [=](Canvas& c) { comicFrame(c, id, stage, 300, 300); }},
                                   {"balloon_" + d + "_" + std::to_string(stage) + ".png", 200, 120,
                                    [=](Canvas& c) { speechBalloon(c, 2, 2, 196, 116, line); }}};
            if (stage == 1) {
                // The encounter sheet carries this third picture; the median and end sheets hold
                // two. The squeeze keeps the width but shrinks the star's reach of 124 units to
                // about 94 vertically, so it spans roughly y = 6 to 194 in a picture 200 high.
                fr.push_back({"balloon_" + d + ".png", 260, 200, [=](Canvas& c) {
                                  // Squeezed to the picture's height so that
                                  // its points stay inside.
                                  Path burst = Path::star(130, 100, 124, 90, 16)
                                                   .transformed(Xf::translate(-130, -100)
                                                                    .then(Xf::scale(1, 0.76))
                                                                    .then(Xf::translate(130, 100)));
                                  c.fillOutlined(
                                      burst, Paint::radial({130, 100}, 130, kWhite, charLight(id)),
                                      darken(charDark(id), 0.3f), 3);
                                  CritterPose p;
                                  p.armUp = 1;
                                  p.happy = true;
                                  critter(c, id, 130, 104, 130, p);
                              }});
            }
            x.g.sheet("images", Tree::PACKAGE, "chara_" + d + "_" + kinds[stage - 1] + ".plist",
                      fr);
        }
    }
    x.g.row("chara_%d_%s.plist", "1..8;encounter,median,end", "images", "-", "-",
            "comic pictures of character %d for a story scene");
    x.g.row("frame_%d_%d.png", "1..8;1..3", "images", "300x300", "chara_%d_*.plist",
            "comic panel: the character meets (1), cheers (2), joins with its instrument (3)");
    x.g.row("balloon_%d_%d.png", "1..8;1..3", "images", "200x120", "chara_%d_*.plist",
            "speech balloon: \"Hello! Can I join you?\", \"You are doing great!\", \"Let's play "
            "together!\"");
    x.g.row("balloon_%d.png", "1..8", "images", "260x200", "chara_%d_encounter.plist",
            "encounter splash: the character in a starburst");

    auto info = [&](const std::string& name, const std::string& title, Col col) {
        // The inner function must capture by value: it outlives this call, and title usually
        // refers to a temporary string made from a literal. Captured by reference, it would dangle
        // by the time the picture is drawn.
        return Pic{name, 300, 200, [=](Canvas& c) {
                       windowShape(c, 2, 2, 296, 196, col);
                       outlinedText(c, title, 20, 14, 260, 34, darken(col, 0.3f), kWhite, 1.5, 24);
                   }};
    };
    x.g.sheet(
        "images", Tree::PACKAGE, "event_encounter.plist",
        {{"balloon_bg.png", 384, 384,
          [](Canvas& c) {
              for (int i = 0; i < 24; ++i) {
                  // Each ray starts every 15 degrees and is 7.5 degrees wide, so 24 rays and 24
                  // equal gaps fill the circle. The length of 300 exceeds the distance from the
                  // centre to a corner, about 272, so the rays run off the picture on all sides.
                  double a0 = i * 15 * 3.14159265 / 180, a1 = (i * 15 + 7.5) * 3.14159265 / 180;
                  c.fill(Path::polygon({{192, 192},
                                        {192 + 300 * std::cos(a0), 192 + 300 * std::sin(a0)},
                                        {192 + 300 * std::cos(a1), 192 + 300 * std::sin(a1)}}),
                         rgb(255, 240, 150, 200));
              }
          }},
         bannerPic("serif_1.png", 260, 60, "A new friend!", orange),
         info("window_1.png", "Next goal", blue)});
    x.g.sheet("images", Tree::PACKAGE, "event_median.plist",
              {bannerPic("serif_2.png", 260, 60, "A new picture!", rgb(100, 200, 80)),
               info("window_2.png", "New background", rgb(100, 200, 80))});
    x.g.sheet(
        "images", Tree::PACKAGE, "event_end.plist",
        {bannerPic("serif_3.png", 260, 60, "New pads!", pink),
         info("window_3.png", "Joined the band!", pink),
         info("window_4.png", "New pad set", orange),
         {"new.png", 64, 40, [](Canvas& c) {
              Path p = Path::star(32, 20, 30, 22, 10);
              // A star of radius 30 would stick out of a picture 40 high. Scaled to 0.62 about its
              // centre it reaches 18.6 units up and down and fits. The transform is popped before
              // the text so the letters keep their proportions.
              c.push(Xf::translate(-32, -20).then(Xf::scale(1, 0.62)).then(Xf::translate(32, 20)));
              c.fill(p, rgb(255, 60, 80));
              c.pop();
              outlinedText(c, "NEW", 10, 8, 44, 24, kWhite, rgb(160, 20, 40), 1.2, 18);
          }}});
    x.g.row("event_%s.plist", "encounter,median,end", "images", "-", "-", "story scene pictures");
    x.g.row("balloon_bg.png", "", "images", "384x384", "event_encounter.plist", "yellow sun rays");
    x.g.row("serif_%d.png", "1..3", "images", "260x60", "event_*.plist",
            "captions \"A new friend!\", \"A new picture!\", \"New pads!\"");
    x.g.row(
        "window_%d.png", "1..4", "images", "300x200", "event_*.plist",
        "info windows \"Next goal\", \"New background\", \"Joined the band!\", \"New pad set\"");
    x.g.row("new.png", "", "images", "64x40", "event_end.plist", "red \"NEW\" sticker");

    // Opening and ending comics. The story begins with character 1 alone;
    // the others join one chapter at a time, in the order kJoinOrder gives,
    // so the opening shows only character 1 looking for friends and the
    // ending shows the band growing in that order until all eight play.
    static const int kJoinOrder[8] = {1, 3, 4, 5, 2, 6, 7, 8};
    // The loop variable is a std::string on purpose: the + below then joins text, and == compares
    // contents rather than pointers to literals.
    for (const std::string kind : {"op", "ed"}) {
        std::vector<Pic> fr;
        for (int n = 1; n <= 4; ++n) {
            fr.push_back(
                {kind + "_" + std::to_string(n) + ".png", 280, 130, [=](Canvas& c) {
                     c.fill(Path::rect(2, 2, 276, 126), kInk);
                     // The ending shifts the palette index by 4, so its panels use entries 5 to 8
                     // and the opening's use 1 to 4.
                     c.fill(Path::rect(6, 6, 268, 118),
                            lighten(palette(n + (kind == "ed" ? 4 : 0)), 0.6f));
                     if (kind == "ed") {
                         // Panels show 2, 4, 6 and 8 members. The size is capped at 90 and shrinks
                         // to 66 for six and 49.5 for eight. For eight, half is 22.79, the first
                         // figure stands at 30.79 and the step is about 31.2, which puts the last
                         // at 249.21, equally far from the right edge. Neighbours overlap there.
                         // The divisor's lower bound of 1 guards against division by zero should a
                         // panel ever show one member.
                         int shown = n * 2;
                         // Figures drawn 0.84 of their box wide keep
                         // inside the frame's 8-point margins.
                         double s = std::min(90.0, 264.0 / shown * 1.5), half = s * 0.42 + 2,
                                step = (280 - 2 * (8 + half)) / std::max(1, shown - 1);
                         for (int i = 0; i < shown; ++i) {
                             CritterPose p;
                             p.happy = true;
                             p.plays = true;
                             // Adding n flips the alternation from panel to panel, so neighbours
                             // differ and the same member changes its arm between panels.
                             p.armUp = (i + n) % 2 ? 0.9 : 0.3;
                             // The centre lies half the figure's size above y = 122, so all sizes
                             // stand on the same ground line.
                             critter(c, kJoinOrder[i], 8 + half + step * i, 122 - s / 2, s, p);
                         }
                         return;
                     }
                     CritterPose p;
                     // The pose follows the story: it plays in panels 1 and 4, and in panel 2 it
                     // loses its smile and faces the other way. The props for each panel are added
                     // by the switch below.
                     p.plays = n == 1 || n == 4;
                     p.happy = n != 2;
                     p.armUp = n == 1 ? 0.9 : n == 4 ? 1.0 : 0.2;
                     p.facing = n == 2 ? -1 : 1;
                     critter(c, 1, n == 4 ? 90 : 70, 72, 96, p);
                     Col rose = rgb(255, 90, 140);
                     switch (n) {
                         case 1:  // playing alone
                             note(c, 150, 46, 34, rose);
                             note(c, 200, 60, 28, palette(2), true);
                             break;
                         case 2:  // nobody to play with
                             outlinedText(c, "?", 130, 24, 44, 56, rgb(120, 110, 160), kWhite, 2,
                                          48);
                             outlinedText(c, "?", 180, 40, 34, 44, rgb(120, 110, 160), kWhite, 2,
                                          36);
                             break;
                         case 3: {  // dreaming of friends: empty places in a cloud
                             cloud(c, 186, 58, 150, 90, 5);
                             for (int i = 0; i < 3; ++i) {
                                 // The three places sit at x = 150, 186 and 222, centred on the
                                 // cloud's own x of 186.
                                 double fx = 150 + i * 36;
                                 c.fillOutlined(Path::circle(fx, 60, 14), rgb(235, 235, 245),
                                                rgb(170, 170, 190), 1.5);
                                 outlinedText(c, "?", fx - 10, 46, 20, 28, rgb(150, 150, 175),
                                              kWhite, 0, 22);
                             }
                             // Two shrinking circles lead from the cloud down towards the
                             // character, which marks it as a thought rather than weather.
                             c.fill(Path::circle(118, 92, 6), kWhite);
                             c.fill(Path::circle(106, 104, 4), kWhite);
                             break;
                         }
                         default:  // setting off to find them
                             // The ellipses at x = 160, 190 and 220 form a trail on the ground
                             // that leads to the arrow at 248.
                             for (int i = 0; i < 3; ++i) {
                                 c.fill(Path::ellipse(160 + i * 30, 112, 8, 4), alpha(kInk, 0.35f));
                             }
                             iconArrow(c, 248, 100, 14, 0, rgb(255, 150, 30));
                             note(c, 180, 44, 30, rose);
                             break;
                     }
                 }});
        }
        // Pictures carry the short prefix op or ed, but the sheets use the full words, so the name
        // is mapped here instead of being built from kind.
        x.g.sheet("images", Tree::PACKAGE,
                  kind == "op" ? "event_opening.plist" : "event_ending.plist", fr);
    }
    x.g.row("event_%s.plist", "opening,ending", "images", "-", "-", "opening and ending comics");
    x.g.row("%s_%d.png", "op,ed;1..4", "images", "280x130",
            "event_opening.plist, event_ending.plist",
            "comic panels: character 1 plays alone, finds nobody, dreams of friends and sets off "
            "(op); the band grows in the order its members joined until all eight play (ed)");

    // Credits.
    const char* keys[11] = {"0", "1", "2", "3", "4", "5", "x", "6", "7", "8", "9"};
    // Jobs, names and the keys above are parallel arrays: entry i of all three forms one credit.
    // The key "x" takes slot 6, so "Special thanks" and "Everyone" go into the x files, and later
    // slots have a key one lower than their index ("Testing" at 7 is key 6). Insert or remove
    // entries in all three together, and adjust the loop bound and the row's key list.
    const char* jobs[11] = {"Music",          "Pictures", "Sounds", "Program", "Stories", "Songs",
                            "Special thanks", "Testing",  "Help",   "Friends", "You!"};
    const char* names[11] = {"The Band",     "Crayon Club",          "Drum Team",
                             "Code Crew",    "Story Tellers",        "Old Tunes",
                             "Everyone",     "Little Players",       "Mums and Dads",
                             "The Critters", "Thank you for playing"};
    std::vector<Pic> cr = {
        {"credit_character.png", 320, 140,
         [](Canvas& c) {
             // The whole band, in the order its members joined.
             for (int i = 0; i < 8; ++i) {
                 CritterPose p;
                 p.happy = true;
                 p.plays = true;
                 p.armUp = i % 2 ? 1 : 0.6;
                 // Figures are 36.5 units apart, from x = 32 to 287.5 in a picture 320 wide. The
                 // spacing is less than their size of 58, so alternate ones are set 12 units lower
                 // to keep faces visible.
                 critter(c, kJoinOrder[i], 32 + i * 36.5, i % 2 ? 80 : 68, 58, p);
             }
         }},
        bannerPic("credit_title.png", 300, 70, "Thank you!", rgb(255, 110, 150)),
        labelPic("credit_continues.png", 240, 40, "To be continued...", rgb(90, 90, 120))};
    for (int i = 0; i < 11; ++i) {
        cr.push_back(labelPic(std::string("credit_text_job_") + keys[i] + ".png", 240, 36, jobs[i],
                              rgb(255, 150, 30)));
        cr.push_back(labelPic(std::string("credit_text_name_") + keys[i] + ".png", 280, 44,
                              names[i], rgb(60, 140, 230)));
    }
    x.g.sheet("images", Tree::PACKAGE, "event_credit.plist", cr);
    x.g.row("event_credit.plist", "", "images", "-", "-", "staff roll pictures");
    x.g.row("credit_character.png", "", "images", "320x140", "event_credit.plist",
            "the whole band cheering with their instruments, in the order they joined");
    x.g.row("credit_%s.png", "title,continues", "images", "300x70, 240x40", "event_credit.plist",
            "\"Thank you!\" banner and \"To be continued...\"");
    x.g.row("credit_text_%s_%s.png", "job,name;0,1,2,3,4,5,x,6,7,8,9", "images", "240x36, 280x44",
            "event_credit.plist", "staff roll job titles (orange) and names (blue)");

    // Staff roll animation: 62 small scenes marching across the bottom.
    std::vector<std::string> tracks;
    // Start frame of the next character; it grows by 30, one second, per pass. Its value after the
    // loop is needed again to work out the length of the whole roll.
    int frame = 0;
    for (int i = 1; i <= 41; ++i) {
        // The first picture has no number and the rest count from 2, hence separate rows for the
        // first file and for the others. The clouds below follow the same scheme.
        std::string n =
            i == 1 ? "staffroll_180x220.png" : "staffroll_180x220_" + std::to_string(i) + ".png";
        int id = i % 9;
        x.g.loose("images", Tree::PACKAGE, {n, 180, 220, [=](Canvas& c) {
                                                CritterPose p;
                                                // Dividing by 2.0 keeps the fraction, so the arms
                                                // cycle through 0, 0.5 and 1; with an integer 2 the
                                                // middle step would drop to 0.
                                                p.armUp = (i % 3) / 2.0;
                                                p.happy = i % 2 == 0;
                                                p.plays = true;
                                                critter(c, id, 90, 120, 170, p);
                                            }});
        // A character travels from x = 480, right of the 384-wide scene, to x = -100 in 120
        // frames. With a new start every 30 frames, about four are under way at once, spaced 145
        // units apart.
        tracks.push_back(samTrack(
            n, i, key(frame, 480, 110, 1, 0, 255) + ", " + key(frame + 120, -100, 110, 1, 0, 255)));
        frame += 30;
    }
    for (int i = 1; i <= 21; ++i) {
        std::string n =
            i == 1 ? "staffroll_400x200.png" : "staffroll_400x200_" + std::to_string(i) + ".png";
        x.g.loose("images", Tree::PACKAGE, {n, 400, 200, [=](Canvas& c) {
                                                cloud(c, 200, 110, 380, 170, 6);
                                                note(c, 120, 100, 60, palette(i));
                                                note(c, 280, 110, 60, palette(i + 3), true);
                                            }});
        // Clouds take z values 101 to 121, clear of the characters' 1 to 41. They start every 58
        // frames and cover 820 units in 200 frames, about 4.1 per frame against 4.8 for the
        // characters, so the two layers drift at different speeds.
        tracks.push_back(samTrack(
            n, 100 + i,
            key(i * 58, 600, 300, 0.6, 0, 200) + ", " + key(i * 58 + 200, -220, 300, 0.6, 0, 200)));
    }
    x.g.row("staffroll_180x220.png", "", "images", "180x220", "loose (staffroll.sam)",
            "first staff-roll character with an instrument");
    x.g.row("staffroll_180x220_%d.png", "2..41", "images", "180x220", "loose (staffroll.sam)",
            "staff-roll characters with instruments");
    x.g.row("staffroll_400x200.png", "", "images", "400x200", "loose (staffroll.sam)",
            "staff-roll cloud with notes");
    x.g.row("staffroll_400x200_%d.png", "2..21", "images", "400x200", "loose (staffroll.sam)",
            "staff-roll clouds with notes");
    // The section must last until the slowest track is done. Here frame is 41 * 30 = 1230, giving
    // 1350, while the last cloud starts at 21 * 58 = 1218 and ends at 1418, so the roll runs to
    // 1418, about 47 seconds. If the number of clouds or their timing changes, the 21, 58 and 200
    // repeated here have to follow.
    int last = std::max(frame + 120, 21 * 58 + 200);
    x.g.textFile(
        "images", Tree::PACKAGE, "staffroll.sam",
        samFile(384, 240,
                "{\"name\": \"staffroll\", \"from\": 0, \"to\": " + std::to_string(last) + "}",
                tracks));
    x.g.row("staffroll.sam", "", "images", "384x240", "-",
            "staff roll animation: characters and clouds march right to left (section staffroll)");

    // Result manga animations 1..7 with their sheets.
    for (int m = 1; m <= 7; ++m) {
        std::string base = "result_sac_" + std::to_string(m);
        // Animation m shows character m + 1, so 1 to 7 use characters 2 to 8.
        int id = m + 1;
        std::vector<Pic> fr = {
            {base + "_chara.png", 140, 140,
             [=](Canvas& c) {
                 CritterPose p;
                 // From animation 3 on, the character smiles and raises its arms fully; the first
                 // two look subdued.
                 p.happy = m >= 3;
                 p.armUp = m >= 3 ? 1 : 0.3;
                 p.plays = true;
                 critter(c, id, 70, 70, 130, p);
             }},
            {base + "_star.png", 40, 40, [=](Canvas& c) { starShape(c, 20, 20, 18, palette(m)); }}};
        x.g.sheet("images", Tree::PACKAGE, base + ".plist", fr);
        // Section names count from 0 although the files count from 1: result_sac_1 holds score_0
        // and score_0_repeat. Code that plays a section must use the shifted number.
        std::string sec = "score_" + std::to_string(m - 1);
        std::string sections = "{\"name\": \"" + sec +
                               "\", \"from\": 0, \"to\": 29}, {\"name\": \"" + sec +
                               "_repeat\", \"from\": 30, \"to\": 59}";
        // The character pops in by frame 15, overshoots to 1.1 and settles by 29; then it dips and
        // tilts by 5 degrees at 44. Its keys at 29 and 59 are the same, so the repeat section ends
        // in the pose it began with. One star picture serves two tracks that mirror each other
        // around x = 192 (120 and 264 are both 72 away), spin in opposite directions and start two
        // frames apart.
        std::vector<std::string> t = {
            samTrack(base + "_chara.png", 1,
                     key(0, 192, 120, 0.2, 0, 0, "out") + ", " + key(15, 192, 170, 1.1, 0, 255) +
                         ", " + key(29, 192, 160, 1, 0, 255) + ", " + key(44, 192, 175, 1, 5, 255) +
                         ", " + key(59, 192, 160, 1, 0, 255)),
            samTrack(base + "_star.png", 2,
                     key(10, 120, 230, 0.2, 0, 0) + ", " + key(30, 100, 260, 1, 180, 255) + ", " +
                         key(59, 110, 250, 0.8, 360, 255)),
            samTrack(base + "_star.png", 3,
                     key(12, 264, 230, 0.2, 0, 0) + ", " + key(32, 284, 262, 1, -180, 255) + ", " +
                         key(59, 274, 248, 0.8, -360, 255))};
        x.g.textFile("images", Tree::PACKAGE, base + ".sam", samFile(384, 320, sections, t));
    }
    x.g.row("result_sac_%d.sam", "1..7", "images", "384x320", "-",
            "result manga: a character pops up and sways with two spinning stars "
            "(sections score_<n-1>, score_<n-1>_repeat)");
    x.g.row("result_sac_%d.plist", "1..7", "images", "-", "-", "pictures of result manga %d");
    x.g.row("result_sac_%d_%s.png", "1..7;chara,star", "images", "140x140, 40x40",
            "result_sac_%d.plist", "manga character and star");
}

// Draws the wording of each dialog as a loose picture. The wording isn't in this function: it is
// looked up through x.text with the picture's file name, so renaming a file here also changes the
// key under which its text is found.
void groupStrings(Ctx& x) {
    // The row at the end lists these names again without the txt_ prefix and the extension; add a
    // new picture to both.
    const char* names[] = {"txt_download.png",    "txt_dl_new.png", "txt_quitapp.png",
                           "txt_dl_limit.png",    "txt_retry.png",  "txt_request_download.png",
                           "txt_get_download.png"};
    std::string listed;
    for (const char* n : names) {
        std::string t = x.text(n, n);
        // Just the text is captured, by value, so the drawing function holds its own copy after
        // the loop moves on.
        x.g.loose("string", Tree::PACKAGE, {n, 200, 80, [t](Canvas& c) {
                                                outlinedText(c, t, 4, 4, 192, 72, rgb(90, 60, 40),
                                                             kWhite, 0, 28, Face::ROUNDED);
                                            }});
    }
    x.g.row(
        "txt_%s.png", "download,dl_new,quitapp,dl_limit,retry,request_download,get_download",
        "string", "200x80", "loose",
        "dialog questions and notices in brown on transparency; texts in content/art/texts.tsv");
}

// Makes the four splash pictures and the animation that moves them. Tracks refer to pictures by
// file name, so a name changed in the sheet must be changed in the tracks too.
void groupSplash(Ctx& x) {
    std::vector<Pic> fr = {
        {"splash_logo.png", 260, 130,
         [](Canvas& c) {
             // The nearly opaque white cloud is laid down before the logo, so the lettering stays
             // readable over whatever lies behind the splash.
             Path p = cloudPath(130, 66, 250, 110, 5);
             c.fill(p, rgb(255, 255, 255, 230));
             logo(c, 130, 86, 52);
         }},
        {"splash_note.png", 48, 48, [](Canvas& c) { note(c, 24, 24, 40, rgb(60, 160, 255)); }},
        {"splash_star.png", 40, 40, [](Canvas& c) { starShape(c, 20, 20, 18, rgb(255, 210, 40)); }},
        {"splash_chara.png", 120, 120, [](Canvas& c) {
             CritterPose p;
             p.happy = true;
             p.armUp = 1;
             critter(c, 1, 60, 60, 110, p);
         }}};
    x.g.sheet("splash", Tree::PACKAGE, "splash.plist", fr);
    // Entrances are staggered: character at frame 0, logo at 10, note at 18, star at 22. Each
    // begins at alpha 0, and character and logo grow a little past full size (1.1 and 1.05) before
    // settling at 1, which gives the pop. The tracks all end with a key at 59, the section's last
    // frame; the character's keys at 30 and 59 are equal, so it simply stands still in between.
    std::vector<std::string> t = {
        samTrack("splash_chara.png", 0,
                 key(0, 192, 200, 0.2, 0, 0, "out") + ", " + key(20, 192, 300, 1.1, 0, 255) + ", " +
                     key(30, 192, 290, 1, 0, 255) + ", " + key(59, 192, 290, 1, 0, 255)),
        samTrack("splash_logo.png", 1,
                 key(10, 192, 420, 0.2, -10, 0, "out") + ", " + key(28, 192, 420, 1.05, 0, 255) +
                     ", " + key(59, 192, 420, 1, 0, 255)),
        samTrack("splash_note.png", 2,
                 key(18, 110, 300, 0, 0, 0) + ", " + key(40, 90, 360, 1, -15, 255) + ", " +
                     key(59, 96, 350, 1, 0, 255)),
        samTrack("splash_star.png", 2,
                 key(22, 280, 300, 0, 0, 0) + ", " + key(44, 300, 370, 1, 180, 255) + ", " +
                     key(59, 296, 362, 1, 270, 255))};
    // The section covers 60 frames, two seconds at the 30 fps that samFile writes. Lengthening a
    // track past frame 59 means raising "to" as well.
    x.g.textFile("splash", Tree::PACKAGE, "splash.sam",
                 samFile(384, 683, "{\"name\": \"pmode_splash\", \"from\": 0, \"to\": 59}", t));
    x.g.row("splash.plist", "", "splash", "-", "-", "splash animation pictures");
    x.g.row("splash_%s.png", "logo,note,star,chara", "splash", "260x130 .. 40x40", "splash.plist",
            "\"Tap Band\" logo, a note, a star and the first character");
    x.g.row("splash.sam", "", "splash", "384x683", "-",
            "splash animation: the character pops up, the logo zooms in, a note and a star fly "
            "(section pmode_splash)");
}

}  // namespace art
