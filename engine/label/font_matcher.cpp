/*
 * Turns a requested font name into the path of a font file. fontFileForName looks in its cache,
 * then tries the name as a file through FileUtils, then splits it with parseFontName and lets
 * match ask fontconfig for the closest installed face. Between these steps an empty string means
 * nothing was found and moves the search on, ending at fallbackFontFile. The loaded configuration,
 * the fallback path and the cache are function-local statics, built on first use.
 */
#include "engine/label/font_matcher.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

namespace {

constexpr const char* FALLBACK_FAMILY = "DejaVu Sans";
constexpr const char* FALLBACK_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Installed instead of handwriting-style faces that no free package ships.
constexpr const char* CASUAL_FAMILY = "Comic Neue";

std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which non-ASCII
    // bytes would give where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isFontFileName(const std::string& name) {
    std::string l = lower(name);
    return endsWith(l, ".ttf") || endsWith(l, ".otf") || endsWith(l, ".ttc");
}

// "MarkerFelt" -> "Marker Felt"; names that already have spaces stay as they are.
std::string spacedFamily(const std::string& family) {
    // A space goes in only between a lower-case and an upper-case letter, so "ComicSansMS" becomes
    // "Comic Sans MS" with its last capitals together.
    std::string out;
    for (size_t i = 0; i < family.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(family[i]);
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(family[i - 1]))) {
            out += ' ';
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Expects the spaced form: "MarkerFelt" is on the list only once spacedFamily has made it "Marker
// Felt".
bool isCasualFamily(const std::string& spaced) {
    static const char* const casual[] = {"marker felt",   "chalkboard", "chalkboard se",
                                         "comic sans ms", "noteworthy", "chalkduster"};
    std::string l = lower(spaced);
    return std::any_of(std::begin(casual), std::end(casual), [&](const char* c) { return l == c; });
}

FcConfig* fontConfig() {
    // Loaded once for the life of the process; fontconfig's own global
    // configuration is left alone.
    static std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                        &FcConfigDestroy);
    return config.get();
}

std::string match(const FontQuery& query) {
    FcConfig* config = fontConfig();
    if (!config) {
        return "";
    }
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        return "";
    }
    for (const std::string& family : query.families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    // Added last, so it ranks behind the requested families.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FALLBACK_FAMILY));
    FcPatternAddInteger(pattern, FC_WEIGHT, query.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig expects both substitutions before FcFontMatch: the configuration's rules first,
    // then defaults for properties still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::string file;
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    if (found) {
        FcChar8* path = nullptr;
        // The path belongs to found, so it is copied before that pattern is destroyed.
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path) {
            file = reinterpret_cast<const char*>(path);
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

FontQuery parseFontName(const std::string& fontName) {
    FontQuery query;
    std::string family = fontName;
    std::string style;
    size_t dash = fontName.rfind('-');
    // The last dash splits off the style: "Foo-Bar-Bold" gives "Foo-Bar" and "bold". A dash at
    // either end splits nothing, so "-Bold" and "Arial-" stay whole as family names.
    if (dash != std::string::npos && dash > 0 && dash + 1 < fontName.size()) {
        family = fontName.substr(0, dash);
        style = lower(fontName.substr(dash + 1));
    }
    if (!family.empty()) {
        query.families.push_back(family);
        std::string spaced = spacedFamily(family);
        if (spaced != family) {
            query.families.push_back(spaced);
        }
        if (isCasualFamily(spaced)) {
            query.families.push_back(CASUAL_FAMILY);
        }
    }
    // Substring tests let one style set both flags: "boldoblique" is bold and italic, "wide"
    // neither.
    query.bold = style.find("bold") != std::string::npos ||
                 style.find("black") != std::string::npos ||
                 style.find("heavy") != std::string::npos;
    query.italic =
        style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos;
    return query;
}

std::string fallbackFontFile() {
    static const std::string file = [] {
        FontQuery q;
        q.families.push_back(FALLBACK_FAMILY);
        std::string f = match(q);
        return f.empty() ? std::string(FALLBACK_FILE) : f;
    }();
    return file;
}

std::string fontFileForName(const std::string& fontName) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> cache;
    // Held for the whole lookup, so a name is matched by one thread at a time. fallbackFontFile
    // does not take this mutex, so calling it below cannot deadlock.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(fontName);
    if (it != cache.end()) {
        return it->second;
    }
    std::string file;
    if (isFontFileName(fontName)) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (FileUtils::getInstance()->isFileExist(full)) {
            file = full;
        }
    }
    // A font file name that was not found goes on as a family name: "My-Bold.ttf" asks for a bold
    // "My".
    if (file.empty()) {
        file = match(parseFontName(fontName));
    }
    if (file.empty()) {
        log("Label: no installed font for \"%s\", using %s", fontName.c_str(),
            fallbackFontFile().c_str());
        file = fallbackFontFile();
    }
    // Fallback results are cached too, so the message above appears once per name.
    cache.emplace(fontName, file);
    return file;
}

}  // namespace engine
