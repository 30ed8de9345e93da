#pragma once
// Breaking text into lines: at every "\n", and, inside a width limit, at the
// last space that keeps the line inside it. A word wider than the limit on
// its own is split between characters (UTF-8 sequences stay whole).

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// measure returns the width of a string in the same unit as maxWidth;
// maxWidth <= 0 means no limit.
std::vector<std::string> breakTextIntoLines(
    const std::string& text, float maxWidth,
    const std::function<float(const std::string&)>& measure);

// Left edge of a line of width lineWidth inside a box of width boxWidth.
float alignedLineX(TextHAlignment alignment, float boxWidth, float lineWidth);
// Top edge of a block of height textHeight inside a box of height boxHeight
// (both measured downward from the box's top).
float alignedBlockY(TextVAlignment alignment, float boxHeight, float textHeight);

}  // namespace engine
