// The band's characters: beat frames for every character, game type and
// side, the level-up forms of the first character, faces, the flying
// opening characters, the cheering result characters and the marching band.
#include <cmath>

#include "groups.h"
#include "motifs.h"

namespace art {

namespace {

// Beat poses 1..4: rest, squash down, stretch up with arms high, lean.
// Each plays its own instrument, in both game types.
CritterPose beatPose(int frame, int facing) {
    CritterPose p;
    p.facing = facing;
    p.plays = true;
    p.pose = frame;
    switch (frame) {
        case 1:
            break;
        case 2:
            // Positive squash flattens the figure and negative squash stretches it; armUp goes up
            // to 1.0 for arms fully raised.
            p.squash = 0.08, p.armUp = 0.35;
            break;
        case 3:
            p.squash = -0.06, p.armUp = 1.0, p.happy = true;
            break;
        default:
            p.squash = 0.04, p.armUp = 0.6, p.blink = true;
            break;
    }
    return p;
}

void crown(Canvas& c, double cx, double y, double s, int stage) {
    if (stage == 2) {
        starShape(c, cx, y, s * 0.12, rgb(255, 215, 0));
        return;
    }
    Path p = Path::polygon({{cx - s * 0.16, y + s * 0.08},
                            {cx - s * 0.18, y - s * 0.08},
                            {cx - s * 0.08, y},
                            {cx, y - s * 0.12},
                            {cx + s * 0.08, y},
                            {cx + s * 0.18, y - s * 0.08},
                            {cx + s * 0.16, y + s * 0.08}});
    c.fillOutlined(
        p,
        Paint::linear({cx, y - s * 0.1}, rgb(255, 240, 120), {cx, y + s * 0.08}, rgb(255, 180, 0)),
        kInk, s * 0.015);
    c.fill(Path::circle(cx, y + s * 0.02, s * 0.025), rgb(255, 80, 120));
}

}  // namespace

// Builds the two menu icons and three animation frames for either, eight pictures in all, and
// returns them without writing a sheet. Icon 1 shows character 1, icon 2 character 4.
std::vector<Pic> menuCharacterFrames() {
    std::vector<Pic> menu;
    for (int t = 1; t <= 2; ++t) {
        int id = t == 1 ? 1 : 4;
        menu.push_back({"icon_menu" + std::to_string(t) + ".png", 60, 60, [=](Canvas& c) {
                            // The folded corner, a point inside the picture's edges.
                            Path tri = Path::polygon({{59, 1}, {59, 59}, {1, 1}});
                            c.fill(tri, Paint::linear({59, 1}, rgb(255, 255, 255), {30, 30},
                                                      rgb(230, 235, 245)));
                            // Runs along y = x - 1, a pixel inside the flap's slanted edge y = x,
                            // so the crease lies almost wholly on the flap.
                            c.stroke({{2.5, 1.5}, {58.5, 57.5}}, 1.5, rgb(180, 190, 210));
                            CritterPose p;
                            p.facing = -1;
                            critter(c, id, 42, 18, 30, p);
                        }});
        for (int f = 1; f <= 3; ++f) {
            menu.push_back({"icon_menu" + std::to_string(t) + "_" + std::to_string(f) + ".png", 80,
                            80, [=](Canvas& c) {
                                CritterPose p;
                                // The 3.0 matters: integer division would give 0, 0, 1 in place of
                                // 0.33, 0.67, 1.0.
                                p.armUp = f / 3.0;
                                p.happy = f == 3;
                                p.pose = f;
                                // Moves the figure up 4 pixels a frame, as y grows downward: 45,
                                // 41, 37.
                                critter(c, id, 40, 37 + (3 - f) * 4, 64, p);
                            }});
        }
    }
    return menu;
}

// Draws the character sheets and describes them in rows beside them. The draw functions are stored
// in fr and outlive the loop turn that made them, so they capture id, size, f and the rest by
// value; a reference would dangle. The first loops give 2 words x 9 characters x 2 sides x 2 sizes
// = 72 sheets of four frames.
void groupCharacters(Ctx& x) {
    const char* words[2] = {"tap", "play"};
    const char sides[2] = {'R', 'L'};
    for (int w = 0; w < 2; ++w) {
        for (int id = 0; id <= 8; ++id) {
            for (int s = 0; s < 2; ++s) {
                for (int big = 0; big < 2; ++big) {
                    std::string suffix = big ? "_B" : "";
                    // With w = 0, id = 3 and s = 1 the stem is tap_3L, so the big second frame is
                    // gakki_tap_3L_2_B.png in member_tap_3L_B.plist. The rows below repeat this
                    // pattern and must change with it.
                    std::string stem = std::string(words[w]) + "_" + std::to_string(id) + sides[s];
                    std::vector<Pic> fr;
                    for (int f = 1; f <= 4; ++f) {
                        int size = big ? 96 : 48;
                        int facing = sides[s] == 'R' ? 1 : -1;
                        fr.push_back({"gakki_" + stem + "_" + std::to_string(f) + suffix + ".png",
                                      size, size, [=](Canvas& c) {
                                          // Everything scales with size, so both forms match: at
                                          // 48 the centre is y = 27.84 and the figure size 39.36,
                                          // a box from 8.16 to 47.52.
                                          critter(c, id, size / 2.0, size / 2.0 + size * 0.08,
                                                  size * 0.82, beatPose(f, facing));
                                      }});
                    }
                    x.g.sheet("images", Tree::PACKAGE, "member_" + stem + suffix + ".plist", fr);
                }
            }
        }
        // Level-up forms of the first character (stages 2 and 3), drawn twice as large.
        for (int stage : {2, 3}) {
            for (int s = 0; s < 2; ++s) {
                for (int big = 0; big < 2; ++big) {
                    std::string suffix = big ? "_B" : "";
                    // The stage number stands between id and side (tap_1_2R), which keeps these
                    // names apart from the plain tap_1R.
                    std::string stem =
                        std::string(words[w]) + "_1_" + std::to_string(stage) + sides[s];
                    std::vector<Pic> fr;
                    for (int f = 1; f <= 4; ++f) {
                        int facing = sides[s] == 'R' ? 1 : -1;
                        // Both forms are 96 x 96 here and big reaches nothing but the names, so
                        // the plain and the _B sheet hold the same drawings.
                        fr.push_back({"gakki_" + stem + "_" + std::to_string(f) + suffix + ".png",
                                      96, 96, [=](Canvas& c) {
                                          CritterPose p = beatPose(f, facing);
                                          // Crown or star included, the figure stays
                                          // inside the picture.
                                          double sz = 96 * (stage == 3 ? 0.8 : 0.78);
                                          // The centre is derived from the size so the lower edge
                                          // stays at 93 for both stages. Stage 3 has sz = 76.8 and
                                          // centre 54.6; the crown then sits at y = 19.7 and its
                                          // tip at 10.5, still inside. A larger factor lifts the
                                          // mark toward the top edge.
                                          critter(c, 1, 48, 93 - sz / 2, sz, p);
                                          crown(c, 48 + facing * 3, 95 - sz * 0.98, sz, stage);
                                          if (stage == 3) {
                                              sparkle(c, 14, 22, 7, rgb(255, 230, 90));
                                              sparkle(c, 84, 30, 5, rgb(255, 230, 90));
                                          }
                                      }});
                    }
                    x.g.sheet("images", Tree::PACKAGE, "member_" + stem + suffix + ".plist", fr);
                }
            }
        }
    }
    // Value groups are separated by semicolons and follow the placeholders in order; ~ stands for
    // the empty suffix. The ranges are typed by hand, so they have to be kept equal to the loops
    // above.
    x.g.row("member_%s_%d%c%s.plist", "tap,play;0..8;R,L;~,_B", "images", "-", "-",
            "beat character sheet (game-type word, character, side, suffix _B for the big form)");
    x.g.row("gakki_%s_%d%c_%d%s.png", "tap,play;0..8;R,L;1..4;~,_B", "images", "48x48 (_B 96x96)",
            "member_%s_%d%c%s.plist",
            "character beat frames: rest, squash, arms up, lean, each character with its own "
            "instrument in both game types; R faces right, L left");
    x.g.row("member_%s_1_%d%c%s.plist", "tap,play;2,3;R,L;~,_B", "images", "-", "-",
            "level-up sheets of character 1 (stage 2 star, stage 3 crown)");
    x.g.row("gakki_%s_1_%d%c_%d%s.png", "tap,play;2,3;R,L;1..4;~,_B", "images", "96x96",
            "member_%s_1_%d%c%s.plist",
            "level-up beat frames of character 1, drawn at double size");

    // Faces for info windows and the album.
    {
        std::vector<Pic> fr;
        for (int id = 0; id <= 8; ++id) {
            fr.push_back({"face_" + std::to_string(id) + ".png", 64, 64, [=](Canvas& c) {
                              c.fill(Path::circle(32, 32, 31), darken(charLight(id), 0.3f));
                              // The smaller disc on top leaves 2 pixels of the dark one showing as
                              // a ring.
                              c.fill(Path::circle(32, 32, 29), lighten(charLight(id), 0.5f));
                              CritterPose p;
                              p.happy = id % 2 == 1;
                              critter(c, id, 32, 34, 56, p);
                          }});
        }
        x.g.sheet("images", Tree::PACKAGE, "event_face.plist", fr);
        x.g.row("event_face.plist", "", "images", "-", "-", "character faces for story windows");
        x.g.row("face_%d.png", "0..8", "images", "64x64", "event_face.plist",
                "round portrait of character %d on its light colour");
    }
    // Flying opening characters with propeller caps ("_sp": party version with stars).
    for (const std::string sp : {"", "_sp"}) {
        std::vector<Pic> fr;
        for (int id : {4, 1, 3, 5, 6}) {
            for (int f = 1; f <= 4; ++f) {
                fr.push_back({"op" + std::to_string(id) + "_" + std::to_string(f) + sp + ".png", 64,
                              64, [=](Canvas& c) {
                                  CritterPose p;
                                  p.propeller = true;
                                  p.pose = f;
                                  // Arms alternate 0.8, 0.5, 0.8, 0.5, while the body is pressed
                                  // in frame 2 and stretched in frame 4, which gives the flapping.
                                  p.armUp = f % 2 ? 0.8 : 0.5;
                                  p.squash = f == 2 ? 0.05 : f == 4 ? -0.04 : 0;
                                  p.happy = f == 3;
                                  critter(c, id, 32, 36, 52, p);
                                  if (!sp.empty()) {
                                      // The two stars drift against each other by a pixel a frame
                                      // (y 13 to 16 and 15 to 12) and change colour with f.
                                      starShape(c, 10, 12 + f, 5, palette(f));
                                      starShape(c, 54, 16 - f, 4, palette(f + 3));
                                  }
                              }});
            }
        }
        x.g.sheet("images", Tree::PACKAGE, "op_chara" + sp + ".plist", fr);
    }
    x.g.row("op_chara%s.plist", "~,_sp", "images", "-", "-",
            "flying opening characters of the title screen (_sp: festive version)");
    x.g.row("op%d_%d%s.png", "1,3,4,5,6;1..4;~,_sp", "images", "64x64", "op_chara%s.plist",
            "character flying with a propeller cap, four flap frames");

    // Cheering characters of the tap-mode result, one sheet per letter.
    const int cheer[3] = {1, 4, 5};
    for (int v = 0; v < 3; ++v) {
        char letter = static_cast<char>('a' + v);
        std::vector<Pic> fr;
        for (int f = 1; f <= 2; ++f) {
            fr.push_back({std::string("good_") + letter + "_" + std::to_string(f) + ".png", 160,
                          160, [=](Canvas& c) {
                              CritterPose p;
                              // Frame 1 stretches with arms up, frame 2 sinks with arms low; pose
                              // stays 1 in both, so the figure's movement comes from these values
                              // alone.
                              p.armUp = f == 1 ? 1.0 : 0.3;
                              p.happy = true;
                              p.squash = f == 1 ? -0.05 : 0.06;
                              p.pose = 1;
                              critter(c, cheer[v], 80, 84, 150, p);
                              for (int i = 0; i < 4; ++i) {
                                  // Four sparkles at x = 20, 60, 100 and 140, alternating in size
                                  // between 6 and 9; they are staggered at y 18 and 28 in frame 1
                                  // and level at 28 in frame 2.
                                  sparkle(c, 20 + i * 40, f == 1 ? 18 + (i % 2) * 10 : 28,
                                          6 + (i % 2) * 3, rgb(255, 220, 60));
                              }
                          }});
        }
        x.g.sheet("images", Tree::PACKAGE, std::string("result_tap_") + letter + ".plist", fr);
    }
    x.g.row("result_tap_%c.plist", "a,b,c", "images", "-", "-",
            "cheering character of the tap-mode result (a character 1, b 4, c 5)");
    x.g.row("good_%c_%d.png", "a,b,c;1,2", "images", "160x160", "result_tap_%c.plist",
            "character cheering with both arms, two frames");
}

// Puts all three band figures into one sheet: 7 + 8 + 7 = 22 pictures. k selects the file letter
// here and the figure in bandFigure, so letters must keep the order that bandFigure expects.
void groupBand(Ctx& x) {
    const char letters[3] = {'R', 'c', 'L'};
    std::vector<Pic> fr;
    for (int k = 0; k < 3; ++k) {
        int n = k == 1 ? 8 : 7;
        for (int f = 1; f <= n; ++f) {
            fr.push_back({std::string("mood_") + letters[k] + "_" + std::to_string(f) + ".png", 48,
                          64, [=](Canvas& c) { bandFigure(c, k, f, 24, 34, 58); }});
        }
    }
    x.g.sheet("images", Tree::PACKAGE, "mood.plist", fr);
    x.g.row("mood.plist", "", "images", "-", "-", "marching band figures of the game screen");
    x.g.row("mood_%c_%d.png", "R,L;1..7", "images", "48x64", "mood.plist",
            "drummer (R) and cymbal player (L): frames 1-2 beat steps, 3-7 playing");
    x.g.row("mood_%c_%d.png", "c;1..8", "images", "48x64", "mood.plist",
            "conductor with baton: frames 1-2 beat steps, 3-8 conducting");
}

}  // namespace art
