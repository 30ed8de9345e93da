// tapband-songlist: checks a song list with the game's own parser.
//
//   tapband-songlist check FILE [--class 0|1|2]   the parsed catalogue as JSON,
//                                                  or why FILE is invalid

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "music_select/catalogue/ParseMusicListJson.h"

using music_select::ParseMusicListJson;

namespace {

// Returns the exit status for a wrong command line, so main can return the call directly;
// unreadable or invalid files give 1 instead.
int usage() {
    std::fprintf(stderr, "usage: tapband-songlist check FILE [--class 0|1|2]\n");
    return 2;
}

// The parser has checked every string as UTF-8; only JSON's own escapes remain.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: as a signed char, a UTF-8 byte such as 0xC3 would be negative,
    // pass the test below 0x20 and be escaped as a control character.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Collects one JSON object as text. Each add converts its value to JSON and hands it to raw, and
// returns the object so that calls can be chained; members appear in call order, and a repeated
// name would simply appear twice.
class Fields {
public:
    Fields& add(const char* name, const std::string& value) { return raw(name, quoted(value)); }
    Fields& add(const char* name, int value) { return raw(name, std::to_string(value)); }
    // A plain string literal passed as a value would choose this overload, since pointer to bool
    // is a built-in conversion, and print true; text must arrive as std::string.
    Fields& add(const char* name, bool value) { return raw(name, value ? "true" : "false"); }
    // The pointer carries no length, so count must not exceed the array. Values 4, 5, 6 give
    // [4,5,6], and a count of 0 gives [] without reading the pointer.
    Fields& add(const char* name, const int* values, size_t count) {
        std::string list = "[";
        for (size_t i = 0; i < count; ++i) {
            list += (i ? "," : "") + std::to_string(values[i]);
        }
        return raw(name, list + "]");
    }
    std::string str() const { return "{" + text_ + "}"; }

private:
    // The value must already be valid JSON, and the name is written without escaping. The comma
    // depends on text_ being empty, so adding id 7 and then sort 2 gives "id":7,"sort":2.
    Fields& raw(const char* name, const std::string& value) {
        text_ += (text_.empty() ? "\"" : ",\"") + std::string(name) + "\":" + value;
        return *this;
    }
    std::string text_;
};

// Writes songs, genres and instruments in the parser's own order. The list elements are
// dereferenced without a test, so call this only after parseText has succeeded.
std::string catalogueJson(const ParseMusicListJson& p) {
    std::string out = "{\"songs\":[";
    for (size_t i = 0; i < p.musics.size(); ++i) {
        const auto& m = *p.musics[i];
        out += (i ? "," : "") + Fields()
                                    .add("id", m.id)
                                    .add("genre", m.genre)
                                    .add("name", m.name)
                                    .add("version", m.version)
                                    .add("is_new", m.is_new)
                                    .add("preinstall", m.preinstall)
                                    .add("is_sample_music", m.is_sample_music)
                                    .add("sample_url", m.sample_url)
                                    .add("sample_inner_version", m.sample_inner_version)
                                    .add("zip_url", m.zip_url)
                                    .add("scores_url", m.scores_url)
                                    .add("data_inner_version", m.data_inner_version)
                                    .add("image_url", m.image_url)
                                    .add("image_version", m.image_version)
                                    .add("image_inner_version", m.image_inner_version)
                                    .add("game_result", m.game_result, 3)
                                    .add("tap_result", m.tap_result, 3)
                                    .add("hi_score", m.hi_score, 3)
                                    .str();
    }
    out += "],\"genres\":[";
    for (size_t i = 0; i < p.genres.size(); ++i) {
        const auto& g = *p.genres[i];
        out += (i ? "," : "") + Fields()
                                    .add("id", g.id)
                                    .add("name", g.name)
                                    .add("image_url", g.image_url)
                                    .add("image_version", g.image_version)
                                    .add("image_inner_version", g.image_inner_version)
                                    .add("sort", g.sort)
                                    .add("music_ids", g.music_ids.data(), g.music_ids.size())
                                    .str();
    }
    out += "],\"instruments\":[";
    for (size_t i = 0; i < p.instruments.size(); ++i) {
        const auto& in = *p.instruments[i];
        out += (i ? "," : "") + Fields()
                                    .add("id", in.id)
                                    .add("version", in.version)
                                    .add("inner_version", in.inner_version)
                                    .add("data_url", in.data_url)
                                    .str();
    }
    return out + "]}";
}

}  // namespace

// The catalogue goes to standard output and every complaint to standard error, so the output can
// be piped. Status 0 means the list is valid.
int main(int argc, char** argv) {
    if (argc < 3 || std::string(argv[1]) != "check") {
        return usage();
    }
    const std::string path = argv[2];
    int resolutionClass = 1;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // A --class at the end of the line has no value and falls through to the usage text. When
        // the option is repeated, the last value wins.
        if (a == "--class" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v != "0" && v != "1" && v != "2") {
                std::fprintf(stderr, "tapband-songlist: --class wants 0, 1 or 2\n");
                return 2;
            }
            // The check above leaves a single digit, so "2" becomes the number 2.
            resolutionClass = v[0] - '0';
        } else {
            return usage();
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        // Stream iterators read raw characters without skipping white space, and binary mode
        // leaves line ends as they are, so the parser sees the file's exact bytes.
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // An empty file passes this test and is left for the parser to judge.
    if (!in || in.bad()) {
        std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
        return 1;
    }
    ParseMusicListJson parser(resolutionClass);
    if (!parser.parseText(text)) {
        std::fprintf(stderr, "%s: invalid song list: %s\n", path.c_str(),
                     parser.getError().c_str());
        return 1;
    }
    std::printf("%s\n", catalogueJson(parser).c_str());
    return 0;
}
