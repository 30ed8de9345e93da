// Text as filled outlines: glyph outlines from FreeType, found through
// fontconfig, laid out with kerning and drawn by the same rasteriser as the
// shapes so that text and art share anti-aliasing and outlines.
#pragma once

#include <string>

#include "raster.h"

namespace art {

enum class Face { ROUNDED, ROUNDED_REGULAR, SANS };

// True when the fonts were found; the generator refuses to run without them.
bool fontsAvailable(std::string& error);

// One line of text with its left end of the baseline at (x, y), size in points (em).
Path textPath(Face face, const std::string& utf8, double size, double x, double y);
double textWidth(Face face, const std::string& utf8, double size);

struct TextStyle {
    Face face = Face::ROUNDED;
    Col fill;
    Col outline;
    double outlineWidth = 0;  // points; 0 for none
    double maxSize = 40;      // largest em size in points
    double lineGap = 1.1;     // line height in ems
};

// Lines split at '\n', each centred, the block fitted into the box (scaled
// down to fit, never up beyond maxSize) and centred on it.
void drawTextBox(Canvas& c, const std::string& utf8, double x, double y, double w, double h,
                 const TextStyle& st);

}  // namespace art
