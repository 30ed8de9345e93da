// Reusable pieces of the house style: glossy buttons, clouds, stars, notes,
// medals, the band's critters. Sizes are in points on the caller's canvas.
#pragma once

#include <functional>
#include <string>

#include "raster.h"
#include "text.h"

namespace art {

extern const Col kInk;  // outlines: a warm dark brown, never pure black
extern const Col kWhite;
extern const Col kCream;

// Character colours by id 0..8 (light and dark), shared with the game's tables.
Col charLight(int id);
Col charDark(int id);
// A bright colour per index for pad sets, genres and the like.
Col palette(int i);

void shadow(Canvas& c, const Path& p, double dy, float a = 0.25f);
// Rounded glossy plate: shadow, darker rim, vertical gradient, top shine.
void glossyPlate(Canvas& c, double x, double y, double w, double h, double r, Col col,
                 double rim = 3);
// A plate with centred text (optionally with a small icon path drawn left of the text).
void textButton(Canvas& c, double x, double y, double w, double h, const std::string& text, Col col,
                Col textCol = kWhite);
void roundButton(Canvas& c, double cx, double cy, double r, Col col);
// The left half of the scalloped white collar with coloured dots (160 x 24);
// the game draws it mirrored for the right half.
void collar(Canvas& c);
void outlinedText(Canvas& c, const std::string& text, double x, double y, double w, double h,
                  Col fill, Col outline, double outlineW, double maxSize,
                  Face face = Face::ROUNDED);

Path cloudPath(double cx, double cy, double w, double h, int bumps = 5);
void cloud(Canvas& c, double cx, double cy, double w, double h, int bumps = 5);
void sparkle(Canvas& c, double cx, double cy, double r, Col col);
void starShape(Canvas& c, double cx, double cy, double r, Col col, double rot = 0);
// An eighth note (or two beamed notes with twin) centred on (cx, cy), height s.
void note(Canvas& c, double cx, double cy, double s, Col col, bool twin = false);
void heart(Canvas& c, double cx, double cy, double s, Col col);

// kind: 0 rainbow, 1 bronze, 2 silver, 3 gold; medal disc centred at (cx, cy).
// The ribbon reaches ribbonLength radii above the centre.
void medal(Canvas& c, int kind, double cx, double cy, double r, bool ribbon = true,
           double ribbonLength = 1.9);

// The band: critter id 0..8 (each a different animal), drawn in a box of
// size s centred at (cx, cy) standing on its bottom. pose 0..7 moves arms,
// squash and eyes; facing -1 looks left; plays: the character holds its own
// instrument (critterInstrument), the same in every picture.
struct CritterPose {
    int pose = 0;
    int facing = 1;
    bool plays = false;
    double squash = 0;  // + wider, - taller
    double armUp = 0;   // 0 down .. 1 up
    bool blink = false;
    bool happy = false;  // closed smiling eyes
    bool propeller = false;
};
// Each character's one instrument, the only place it is chosen: 1 drum,
// 2 trumpet, 3 maracas, 4 tambourine, 5 guitar, 6 xylophone, 7 hand bell,
// 8 triangle, 9 flute; no two characters share one.
int critterInstrument(int id);
// Called with (id, instrument drawn, 0 for none) for every critter drawn
// while set; an empty function stops watching.
void watchCritters(std::function<void(int id, int instrument)> watcher);
void critter(Canvas& c, int id, double cx, double cy, double s, const CritterPose& p);
const char* critterName(int id);

// Little marching figures: kind 0 drum (R), 1 conductor (c), 2 cymbals (L).
void bandFigure(Canvas& c, int kind, int frame, double cx, double cy, double s);

// A pointing hand (index finger to the upper left).
void hand(Canvas& c, double cx, double cy, double s);
void lockIcon(Canvas& c, double cx, double cy, double s);

}  // namespace art
