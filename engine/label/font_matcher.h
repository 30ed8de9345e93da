#pragma once
// Maps the font names screens ask for ("Helvetica", "Helvetica-Bold",
// "MarkerFelt-Wide", a font file name) to a font file installed on this
// machine. Names follow "Family-Style"; the family is looked up through
// fontconfig, which substitutes a close installed family, and the style sets
// weight and slant. Anything that cannot be found ends at DejaVu Sans.

#include <string>
#include <vector>

namespace engine {

struct FontQuery {
    std::vector<std::string> families;  // in order of preference
    bool bold = false;
    bool italic = false;
};

// The fontconfig request for a name: "Helvetica-Bold" -> {"Helvetica"}, bold;
// a joined family name also gets its spaced form ("MarkerFelt" ->
// "MarkerFelt", "Marker Felt") and casual faces get an installed casual
// stand-in.
FontQuery parseFontName(const std::string& fontName);

// The font file for a name, never empty while any font is installed. Font
// file names (".ttf", ".otf", ".ttc") are resolved through FileUtils first.
// Results are cached per name.
std::string fontFileForName(const std::string& fontName);

// The last resort when a matched file cannot be opened.
std::string fallbackFontFile();

}  // namespace engine
