#pragma once
// Rasterises text with system fonts into an RGBA bitmap: white glyphs with
// premultiplied alpha, rows from the top, ready to be tinted by a sprite's
// colour. Sizes are given in points and rendered at a pixel scale so text is
// sharp on dense screens. Font handles are shared: call from the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/label/text_layout.h"

namespace engine {

struct TextDefinition {
    std::string text;
    std::string fontName;
    float fontSize = 12.f;  // points
    Size dimensions;        // points; zero width: no wrapping, zero height: fit the lines
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    float scale = 1.f;  // pixels per point
};

struct TextBitmap {
    int width = 0;  // pixels
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, premultiplied
    Size sizeInPoints;
    size_t lineCount = 0;
};

// False (with a log line) when no font can be opened or the text is not
// valid for the font engine. An empty text gives an empty bitmap.
bool renderText(const TextDefinition& definition, TextBitmap* out);

// Closes every cached font handle (they are reopened on demand).
void purgeFontCache();
size_t cachedFontCount();

}  // namespace engine
