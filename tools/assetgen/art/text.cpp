/*
 * Turns UTF-8 text into filled polygons and fits blocks of lines into boxes. The first call that
 * needs a font loads the whole set through fonts(), and later calls share it. layout() does the
 * work for both measuring and drawing: it walks the code points, adds kerning and advances, and,
 * when given a path, has FreeType feed each outline through the callbacks into it. drawTextBox()
 * measures first, picks a size, then draws the lines as one path.
 */
#include "text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace art {

namespace {

// An empty error means that every wanted face was loaded; after a failure faces may hold just the
// earlier ones.
struct FontSet {
    FT_Library lib = nullptr;
    std::map<Face, FT_Face> faces;
    std::string error;
};

std::string findFont(const char* family, const char* style) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    std::string file;
    FcChar8* fam = nullptr;
    FcChar8* f = nullptr;
    // Fontconfig returns its closest match even when the family is not installed, so the name is
    // compared to reject substitutes. The strings belong to m, hence the copy before it is
    // destroyed.
    if (m && FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(fam)) == family &&
        FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch) {
        file = reinterpret_cast<char*>(f);
    }
    if (m) {
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return file;
}

FontSet& fonts() {
    static FontSet set;
    static std::once_flag once;
    // Only the loading is guarded. FreeType puts each loaded glyph into the single slot of its
    // face, so layouts with the same face must not run at the same time.
    std::call_once(once, [] {
        if (FT_Init_FreeType(&set.lib) != 0) {
            set.error = "FreeType did not start";
            return;
        }
        struct Want {
            Face face;
            const char* family;
            const char* style;
        };
        for (const Want& w : {Want{Face::ROUNDED, "Comic Neue", "Bold"},
                              Want{Face::ROUNDED_REGULAR, "Comic Neue", "Regular"},
                              Want{Face::SANS, "DejaVu Sans", "Bold"}}) {
            std::string file = findFont(w.family, w.style);
            FT_Face face = nullptr;
            if (file.empty() || FT_New_Face(set.lib, file.c_str(), 0, &face) != 0) {
                set.error = std::string("font not found: ") + w.family + " " + w.style;
                return;
            }
            FT_Set_Char_Size(face, 0, 64 * 64, 72, 72);  // 64 units an em, 26.6 fixed
            set.faces[w.face] = face;
        }
    });
    return set;
}

std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) {
            // Keeps the payload bits of the lead byte: C3 A9 has one extra byte, so C3 & 1F = 3,
            // and 3 * 64 + 29 (hex) makes E9.
            cp = c & (0x3F >> extra);
        }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        }
        out.push_back(cp);
    }
    return out;
}

struct Decomp {
    Path* path;
    double scale, ox, oy;
    Pt cur;
    Pt map(const FT_Vector* v) const {
        // FreeType's y runs up and the canvas's down, hence the minus. At size 16 the scale is
        // 0.25, so a y of 2048 is 32 units and lands 8 points above the baseline.
        return {ox + v->x / 64.0 * scale, oy - v->y / 64.0 * scale};
    }
};

// Returning 0 tells FreeType to go on. moveTo() also closes the contour before, as FreeType does
// not announce where one ends.
int moveCb(const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomp*>(u);
    d->cur = d->map(to);
    d->path->moveTo(d->cur.x, d->cur.y);
    return 0;
}
int lineCb(const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomp*>(u);
    d->cur = d->map(to);
    d->path->lineTo(d->cur.x, d->cur.y);
    return 0;
}
int conicCb(const FT_Vector* c, const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomp*>(u);
    Pt cp = d->map(c);
    d->cur = d->map(to);
    d->path->quadTo(cp.x, cp.y, d->cur.x, d->cur.y);
    return 0;
}
int cubicCb(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* d = static_cast<Decomp*>(u);
    Pt a = d->map(c1), b = d->map(c2);
    d->cur = d->map(to);
    d->path->cubicTo(a.x, a.y, b.x, b.y, d->cur.x, d->cur.y);
    return 0;
}

// Lays out one line; with path null only measures.
double layout(Face faceId, const std::string& utf8, double size, double x, double y, Path* path) {
    FontSet& fs = fonts();
    auto it = fs.faces.find(faceId);
    if (it == fs.faces.end()) {
        return 0;
    }
    FT_Face face = it->second;
    double scale = size / 64.0;  // font units are set to 64 an em
    double pen = 0;
    FT_UInt prev = 0;
    FT_Outline_Funcs funcs{moveCb, lineCb, conicCb, cubicCb, 0, 0};
    for (uint32_t cp : decodeUtf8(utf8)) {
        FT_UInt gi = FT_Get_Char_Index(face, cp);
        if (prev && gi && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, gi, FT_KERNING_UNFITTED, &k);
            pen += k.x / 64.0 * scale;
        }
        // Glyphs are loaded unhinted at 64 units and scaled afterwards, so widths grow in
        // proportion to size, which drawTextBox() relies on. A glyph that fails to load takes no
        // space.
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
            continue;
        }
        if (path && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            Path g;
            Decomp d{&g, scale, x + pen, y, {}};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
            // Finishes the last contour, which no further moveTo() will close.
            g.close();
            path->polys.insert(path->polys.end(), g.polys.begin(), g.polys.end());
        }
        pen += face->glyph->advance.x / 64.0 * scale;
        prev = gi;
    }
    return pen;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::stringstream ss(s);
    std::string l;
    while (std::getline(ss, l, '\n')) {
        lines.push_back(l);
    }
    // Keeps the result non-empty, so the line count in drawTextBox() is at least 1.
    if (lines.empty()) {
        lines.push_back("");
    }
    return lines;
}

}  // namespace

bool fontsAvailable(std::string& error) {
    FontSet& fs = fonts();
    error = fs.error;
    return error.empty();
}

// Glyph outlines may overlap in their own contours (holes wind the other
// way), so text is filled with non-zero winding per glyph: the rasteriser's
// same-winding union is applied only to stroke pieces, never to glyphs.
Path textPath(Face face, const std::string& utf8, double size, double x, double y) {
    Path p;
    layout(face, utf8, size, x, y, &p);
    // layout() adds only polygons, so the rule is set here. Without it coverage() would turn the
    // holes of letters round and fill them.
    p.nonzero = true;
    return p;
}

double textWidth(Face face, const std::string& utf8, double size) {
    return layout(face, utf8, size, 0, 0, nullptr);
}

void drawTextBox(Canvas& c, const std::string& utf8, double x, double y, double w, double h,
                 const TextStyle& st) {
    std::vector<std::string> lines = splitLines(utf8);
    double pad = st.outlineWidth;
    double widest = 0;
    for (const auto& l : lines) {
        // Measured at size 1, so widest is in ems and the fitting size is a plain division.
        widest = std::max(widest, textWidth(st.face, l, 1.0));
    }
    double n = static_cast<double>(lines.size());
    double blockH = (n - 1) * st.lineGap + 0.95;  // in ems: cap height plus line gaps
    double size = st.maxSize;
    if (widest > 0) {
        size = std::min(size, (w - 2 * pad) / widest);
    }
    // Two lines with gap 1.1 are 2.05 ems high, so a box of 45 with pad 2 allows 41 / 2.05 = 20.
    // The top is then 2 below y and the baselines 17 and 39 below it.
    size = std::min(size, (h - 2 * pad) / blockH);
    double top = y + (h - blockH * size) / 2;
    Path all;
    for (size_t i = 0; i < lines.size(); ++i) {
        double lw = textWidth(st.face, lines[i], size);
        double base = top + (0.75 + i * st.lineGap) * size;
        all.add(textPath(st.face, lines[i], size, x + (w - lw) / 2, base));
    }
    // add() does not copy the winding rule, so it is set again for the joined lines. One path for
    // all lines also keeps the outline of one from covering the fill of another.
    all.nonzero = true;
    c.fillOutlined(all, Paint::solid(st.fill), st.outline, st.outlineWidth);
}

}  // namespace art
