/*
 * Turns a text definition into a bitmap of white, premultiplied pixels. renderText picks a font
 * handle through openFont, wraps the text with breakTextIntoLines using textWidth as the measure,
 * fixes the bitmap size, then draws each line with SDL_ttf and merges it in with blitLine. Layout
 * is done in pixels; points appear only in the input and in sizeInPoints. Font handles live in one
 * process-wide FontCache and are reused between calls.
 */
#include "engine/label/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/base/log.h"
#include "engine/label/font_matcher.h"

namespace engine {

namespace {

// Limits one bitmap to what any GL ES 2 device can hold as a texture.
constexpr int MAX_TEXT_PIXELS = 4096;

// Owns one handle per file and pixel size, so a file used at 24 and 48 pixels is open twice.
// Callers borrow the pointers and must not close them; purge makes every pointer handed out
// earlier invalid.
class FontCache {
public:
    static FontCache& instance() {
        static FontCache cache;
        return cache;
    }

    TTF_Font* font(const std::string& file, int pixelSize) {
        if (!ensureInit()) {
            return nullptr;
        }
        auto key = std::make_pair(file, pixelSize);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) {
            return it->second;
        }
        TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
        // Failures are not stored, so the next request tries the file again.
        if (!f) {
            log("Label: cannot open font %s: %s", file.c_str(), TTF_GetError());
            return nullptr;
        }
        fonts_.emplace(key, f);
        return f;
    }

    void purge() {
        for (auto& [key, f] : fonts_) {
            TTF_CloseFont(f);
        }
        fonts_.clear();
    }

    size_t size() const { return fonts_.size(); }

    // The font engine itself stays up: other statics may still use it.
    ~FontCache() { purge(); }

private:
    FontCache() = default;

    bool ensureInit() {
        // The font engine needs no video subsystem, only its own start-up.
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            log("Label: font engine failed to start: %s", TTF_GetError());
            return false;
        }
        return true;
    }

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

TTF_Font* openFont(const std::string& fontName, int pixelSize) {
    FontCache& cache = FontCache::instance();
    TTF_Font* font = cache.font(fontFileForName(fontName), pixelSize);
    // Covers a matched file that SDL_ttf cannot open. Null comes back only when the fallback fails
    // as well.
    if (!font) {
        font = cache.font(fallbackFontFile(), pixelSize);
    }
    return font;
}

int textWidth(TTF_Font* font, const std::string& s) {
    if (s.empty()) {
        return 0;
    }
    int w = 0;
    int h = 0;
    // A string that cannot be measured counts as 0 wide, which the line breaker takes as fitting.
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

// Copies a rendered line's coverage into the bitmap at (x, y), clipped.
void blitLine(SDL_Surface* line, int x, int y, TextBitmap* out) {
    SDL_Surface* argb = line;
    // Only a converted copy is freed at the end; line itself stays with the caller.
    if (line->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) {
            return;
        }
    }
    SDL_LockSurface(argb);
    for (int row = 0; row < argb->h; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= out->height) {
            continue;
        }
        // Rows are pitch bytes apart, which can be more than four times the width, so the row
        // address is computed in bytes.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + row * argb->pitch);
        for (int col = 0; col < argb->w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= out->width) {
                continue;
            }
            uint8_t a = static_cast<uint8_t>(src[col] >> 24);
            if (a == 0) {
                continue;
            }
            uint8_t* dst = &out->rgba[(static_cast<size_t>(ty) * out->width + tx) * 4];
            uint8_t v = std::max(dst[3], a);  // overlapping lines keep the stronger ink
            // White premultiplied by its alpha has four equal channels: a coverage of 128 is
            // stored as 128, 128, 128, 128.
            dst[0] = dst[1] = dst[2] = dst[3] = v;
        }
    }
    SDL_UnlockSurface(argb);
    if (argb != line) {
        SDL_FreeSurface(argb);
    }
}

int pixels(float points, float scale) {
    // Rounds up so the box holds the full size, while the small allowance absorbs float error:
    // 100.5 becomes 101, but 100.0004 stays 100.
    return static_cast<int>(std::ceil(points * scale - 0.001f));
}

}  // namespace

bool renderText(const TextDefinition& def, TextBitmap* out) {
    if (!out) {
        return false;
    }
    *out = TextBitmap();
    float scale = def.scale > 0.f ? def.scale : 1.f;
    // Rounded to whole pixels and at least 1: 12 points at scale 1.5 open the font at 18.
    int pixelSize = std::max(1, static_cast<int>(std::lround(def.fontSize * scale)));
    TTF_Font* font = openFont(def.fontName, pixelSize);
    if (!font) {
        return false;
    }

    // The limit stays unrounded while the bitmap width is rounded up, so a line within the limit
    // also fits the bitmap.
    float maxWidth = def.dimensions.width > 0.f ? def.dimensions.width * scale : 0.f;
    std::vector<std::string> lines = breakTextIntoLines(
        def.text, maxWidth, [font](const std::string& s) { return float(textWidth(font, s)); });
    // The line breaker returns one empty line for empty text; clearing it gives a line count and
    // text height of 0.
    if (def.text.empty()) {
        lines.clear();
    }
    out->lineCount = lines.size();

    int lineSkip = TTF_FontLineSkip(font);
    int fontHeight = TTF_FontHeight(font);
    std::vector<int> widths;
    int widest = 0;
    for (const std::string& line : lines) {
        widths.push_back(textWidth(font, line));
        widest = std::max(widest, widths.back());
    }
    // The last line needs its full height, not a skip: three lines with skip 20 and height 24 take
    // 64 pixels.
    int textHeight = lines.empty() ? 0 : int(lines.size() - 1) * lineSkip + fontHeight;

    int width = def.dimensions.width > 0.f ? pixels(def.dimensions.width, scale) : widest;
    int height = def.dimensions.height > 0.f ? pixels(def.dimensions.height, scale) : textHeight;
    if (width > MAX_TEXT_PIXELS || height > MAX_TEXT_PIXELS) {
        log("Label: text of %dx%d pixels is too large, clipped", width, height);
        width = std::min(width, MAX_TEXT_PIXELS);
        height = std::min(height, MAX_TEXT_PIXELS);
    }
    out->width = width;
    out->height = height;
    out->sizeInPoints = Size(def.dimensions.width > 0.f ? def.dimensions.width : width / scale,
                             def.dimensions.height > 0.f ? def.dimensions.height : height / scale);
    out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (width == 0 || height == 0) {
        return true;
    }

    // floor moves negative offsets up to a whole pixel, where a plain cast would round them toward
    // zero; blitLine then clips what lies outside.
    int top = static_cast<int>(
        std::floor(alignedBlockY(def.vAlignment, float(height), float(textHeight))));
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank and failed lines draw nothing but keep their place, because the vertical position
        // comes from the index i.
        if (lines[i].empty()) {
            continue;
        }
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
        if (!surface) {
            log("Label: cannot render \"%s\": %s", lines[i].c_str(), TTF_GetError());
            continue;
        }
        int x = static_cast<int>(
            std::floor(alignedLineX(def.hAlignment, float(width), float(widths[i]))));
        blitLine(surface, x, top + int(i) * lineSkip, out);
        SDL_FreeSurface(surface);
    }
    return true;
}

// Must not run while a renderText call is still using its font.
void purgeFontCache() {
    FontCache::instance().purge();
}

size_t cachedFontCount() {
    return FontCache::instance().size();
}

}  // namespace engine
