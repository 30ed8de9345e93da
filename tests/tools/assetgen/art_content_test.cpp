// What a child or a parent sees of the generated pictures: every unlocked
// pad set looks new, figures are whole inside their pictures, a genre has
// one colour, the same in the art and in the configuration, and every
// character plays one instrument of its own wherever it is shown.
#include <gtest/gtest.h>

#include <picojson.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "asset_paths.h"
#include "engine/platform/plist.h"
#include "engine/render/image.h"
#include "tools/assetgen/art/groups.h"
#include "tools/assetgen/art/manifest.h"
#include "tools/assetgen/art/motifs.h"

namespace fs = std::filesystem;

namespace {

const fs::path kStaging = fs::path(TAPBAND_BINARY_DIR) / "server-staging";
const fs::path kPackage = fs::path(TAPBAND_BINARY_DIR) / "package";

// "{{x,y},{w,h}}" or "{w,h}" into numbers.
std::vector<int> numbers(const std::string& s) {
    std::vector<int> v;
    std::string cur;
    // The added comma ends the last number even when the string stops at a digit.
    // "{{2,3},{40,50}}" gives 2, 3, 40, 50. Any character but a digit or '-' separates, so "1.5"
    // would count as two numbers, and readFrames would refuse the rectangle for its wrong count.
    for (char c : s + ",") {
        if ((c >= '0' && c <= '9') || c == '-') {
            cur += c;
        } else if (!cur.empty()) {
            v.push_back(std::stoi(cur));
            cur.clear();
        }
    }
    return v;
}

// readFrames fills this by position, so the order of the fields matters. w and h serve both as the
// size in the texture and as the size of the trimmed rectangle.
struct Frame {
    int x, y, w, h;      // in the texture
    int sl, st, sw, sh;  // trimmed rectangle in the untrimmed picture, and its size
};

// A picture as the game gets it: untrimmed, straight RGBA bytes.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // The coordinates aren't checked: x must be below w and y below h.
    uint8_t a(int x, int y) const { return px[(size_t(y) * w + x) * 4 + 3]; }
};

// Adds to out without clearing it, so callers pass an empty map for each sheet. After false, out
// may already hold the frames read before the bad one.
bool readFrames(const fs::path& plist, std::map<std::string, Frame>& out, std::string& texture) {
    engine::Value v;
    if (!engine::plist::parse(asset_test::readText(plist.string()), v)) {
        return false;
    }
    const auto& root = v.asValueMap();
    texture = root.at("metadata").asValueMap().at("textureFileName").asString();
    for (const auto& [name, fv] : root.at("frames").asValueMap()) {
        const auto& f = fv.asValueMap();
        std::vector<int> r = numbers(f.at("frame").asString());
        std::vector<int> sr = numbers(f.at("sourceColorRect").asString());
        std::vector<int> ss = numbers(f.at("sourceSize").asString());
        if (r.size() != 4 || sr.size() != 4 || ss.size() != 2) {
            return false;
        }
        // Only the position is taken from sourceColorRect. Its width and height, sr[2] and sr[3],
        // are dropped in favour of those in the frame rectangle.
        out[name] = {r[0], r[1], r[2], r[3], sr[0], sr[1], ss[0], ss[1]};
    }
    return true;
}

Picture untrimmed(const engine::Image& tex, const Frame& f) {
    Picture p;
    p.w = f.sw;
    p.h = f.sh;
    // Starts fully transparent, so the border that was trimmed away comes back as alpha 0.
    p.px.assign(size_t(p.w) * p.h * 4, 0);
    for (int y = 0; y < f.h; ++y) {
        for (int x = 0; x < f.w; ++x) {
            engine::Color4B c = tex.pixelAt(f.x + x, f.y + y);
            // A frame with sl 3 and st 2 in a picture 16 wide starts at byte (2 * 16 + 3) * 4 =
            // 140. Nothing is clipped here: sl + w must not exceed sw, nor st + h exceed sh.
            uint8_t* d = &p.px[(size_t(f.st + y) * p.w + f.sl + x) * 4];
            d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
        }
    }
    return p;
}

// Every picture of a class folder, loose or a sheet's frame, by name.
class Pictures {
public:
    explicit Pictures(std::vector<fs::path> dirs) : dirs_(std::move(dirs)) {}

    // Folders are searched in the order given, and the first one that has the name wins. False
    // means that no folder has it, or that a loose file of that name couldn't be read.
    bool find(const std::string& name, Picture& out) {
        for (const fs::path& d : dirs_) {
            fs::path loose = d / name;
            if (fs::exists(loose)) {
                engine::Image img;
                if (!img.initWithFile(loose.string())) {
                    return false;
                }
                out.w = img.getWidth();
                out.h = img.getHeight();
                // This may be only provisional: if a sheet in the same folder has a frame of this
                // name, the code below overwrites it.
                out.px.assign(img.getData(), img.getData() + img.getDataLen());
                // A sheet's texture may share the frame's name; a frame wins.
                if (!frameIndex(d).count(name)) {
                    return true;
                }
            }
            auto& index = frameIndex(d);
            auto it = index.find(name);
            if (it != index.end()) {
                // The texture name in a plist is relative to the folder of that plist.
                const engine::Image& tex = texture(d / it->second.first);
                out = untrimmed(tex, it->second.second);
                return true;
            }
        }
        return false;
    }

private:
    // Reads all the sheets of a folder on the first request and keeps the result, including an
    // empty one. A plist that readFrames refuses adds nothing. The returned reference stays valid
    // when other folders are added, because a std::map doesn't move its elements.
    std::map<std::string, std::pair<std::string, Frame>>& frameIndex(const fs::path& d) {
        auto [it, fresh] = index_.try_emplace(d.string());
        if (fresh) {
            for (const auto& e : fs::directory_iterator(d)) {
                if (e.path().extension() != ".plist") {
                    continue;
                }
                std::map<std::string, Frame> frames;
                std::string tex;
                if (readFrames(e.path(), frames, tex)) {
                    // If two sheets of a folder have a frame of the same name, the one read last
                    // stays, and directory_iterator promises no order.
                    for (const auto& [n, f] : frames) {
                        it->second[n] = {tex, f};
                    }
                }
            }
        }
        return it->second;
    }
    // Many frames share one sheet, so each texture is decoded once and kept for the life of this
    // object.
    const engine::Image& texture(const fs::path& p) {
        auto [it, fresh] = textures_.try_emplace(p.string());
        if (fresh) {
            it->second.initWithFile(p.string());
        }
        return it->second;
    }

    std::vector<fs::path> dirs_;
    // Folder, then frame name, to the texture's file name and the frame's place in it.
    std::map<std::string, std::map<std::string, std::pair<std::string, Frame>>> index_;
    std::map<std::string, engine::Image> textures_;
};

class ArtContent : public ::testing::Test {
protected:
    void SetUp() override {
        // One file stands for the whole build of the pictures. A FAIL in SetUp keeps the test body
        // from running, so a missing build gives this message instead of a series of unreadable
        // files.
        if (!fs::exists(kPackage / "images" / "iPhone" / "menu.plist")) {
            FAIL() << "no generated pictures in " << kPackage << "; build the target assets";
        }
    }
};

}  // namespace

TEST_F(ArtContent, EveryPadSetLooksDifferentFromEveryOther) {
    // A set's sheets (both sides' note frames and the result bursts), each
    // frame untrimmed, compared pixel by pixel in premultiplied colour.
    const char* sheets[] = {"C", "P", "OK", "GOOD", "VGOOD"};
    std::vector<std::vector<float>> sets;
    for (int set = 0; set <= 8; ++set) {
        std::vector<float> all;
        for (const char* s : sheets) {
            // For example "panel_3_OK" for set 3.
            std::string base = "panel_" + std::to_string(set) + "_" + s;
            fs::path dir = kStaging / "iPhone";
            std::map<std::string, Frame> frames;
            std::string tex;
            ASSERT_TRUE(readFrames(dir / (base + ".plist"), frames, tex)) << base;
            engine::Image img;
            ASSERT_TRUE(img.initWithFile((dir / tex).string())) << tex;
            for (const auto& [name, f] : frames) {  // in name order
                Picture p = untrimmed(img, f);
                for (size_t i = 0; i < p.px.size(); i += 4) {
                    // Scaling by alpha keeps colours hidden under transparent pixels from counting
                    // as a difference. A red of 200 at alpha 51 counts as 200 * 0.2 = 40. Alpha
                    // itself is added as a fourth value, so a change of shape counts too.
                    float a = p.px[i + 3] / 255.f;
                    for (int k = 0; k < 3; ++k) {
                        all.push_back(p.px[i + k] * a);
                    }
                    all.push_back(p.px[i + 3]);
                }
            }
        }
        sets.push_back(std::move(all));
    }
    // No two values can differ by more than 255, so the first pair always lowers or equals this.
    double least = 255;
    for (size_t a = 0; a < sets.size(); ++a) {
        // b starts after a, so each pair is compared once: 36 pairs for the nine sets.
        for (size_t b = a + 1; b < sets.size(); ++b) {
            // The values are paired by index, so lists of different length can't be compared.
            // ASSERT stops before the loop below could read past the end of the shorter one.
            ASSERT_EQ(sets[a].size(), sets[b].size()) << "sets " << a << " and " << b;
            double sum = 0;
            for (size_t i = 0; i < sets[a].size(); ++i) {
                sum += std::abs(sets[a][i] - sets[b][i]);
            }
            // The mean is taken over all values, transparent areas included. Empty space that two
            // sets share therefore pulls it down.
            double mean = sum / double(sets[a].size());
            least = std::min(least, mean);
            EXPECT_GE(mean, 12.0) << "pad sets " << a << " and " << b << " look alike";
        }
    }
    std::printf("[pad sets] least mean pixel difference between two sets: %.1f / 255\n", least);
}

TEST_F(ArtContent, FiguresAreWholeInsideTheirPictures) {
    // Pictures of figures (not tiles or backgrounds, which run off their
    // edges on purpose) keep every visible pixel off the picture's edge.
    std::vector<art::ManifestEntry> rows;
    std::string err;
    ASSERT_TRUE(art::readManifest(std::string(TAPBAND_SOURCE_DIR) + "/content/manifest/figures.tsv",
                                  rows, err))
        << err;
    // The order decides which picture is checked when a name is in more than one of these folders:
    // find() returns the first.
    Pictures pics({kPackage / "images" / "iPadRetina", kPackage / "splash" / "iPadRetina",
                   kPackage / "string" / "iPadRetina", kStaging / "iPadRetina"});
    int checked = 0;
    for (const auto& row : rows) {
        std::vector<std::string> names;
        // One row of the list can stand for several pictures, and each name it expands to is
        // checked.
        ASSERT_TRUE(art::expandRow(row, names, err)) << err;
        for (const std::string& n : names) {
            Picture p;
            ASSERT_TRUE(pics.find(n, p)) << n << " is listed as a figure but was not made";
            ++checked;
            constexpr uint8_t kVisible = 24;  // of 255
            int touching = 0;
            for (int x = 0; x < p.w; ++x) {
                // Each comparison adds 0 or 1. A corner pixel is counted in both loops, which can
                // raise the number in the message but can't change whether it is zero.
                touching += p.a(x, 0) > kVisible;
                touching += p.a(x, p.h - 1) > kVisible;
            }
            for (int y = 0; y < p.h; ++y) {
                touching += p.a(0, y) > kVisible;
                touching += p.a(p.w - 1, y) > kVisible;
            }
            EXPECT_EQ(touching, 0) << n << " is cut at its edge (" << touching << " pixels)";
        }
    }
    // Without this, an empty or nearly empty list would pass, since the loop would have little to
    // check.
    EXPECT_GT(checked, 50);
}

TEST_F(ArtContent, EveryGenreHasOneColourInTheArtAndTheConfiguration) {
    std::vector<art::Song> songs;
    std::string err;
    ASSERT_TRUE(art::parseSongList(
        asset_test::readText(std::string(TAPBAND_SOURCE_DIR) + "/content/songs/songs.json"), songs,
        err))
        << err;
    std::map<int, art::Col> byGenre;
    for (const auto& s : songs) {
        // An alpha of 0 marks a song that has no genre colour.
        ASSERT_GT(s.genreColour.a, 0.f) << "song " << s.id << " has no genre colour";
        // The first song of a genre sets its colour, and each later song of that genre is compared
        // with it.
        auto [it, fresh] = byGenre.try_emplace(s.genreId, s.genreColour);
        EXPECT_TRUE(it->second.r == s.genreColour.r && it->second.g == s.genreColour.g &&
                    it->second.b == s.genreColour.b)
            << "song " << s.id << " gives genre " << s.genreId << " another colour";
    }
    byGenre[0] = art::genreColour(songs, 0);  // the samples' shelf

    picojson::value v;
    ASSERT_TRUE(
        picojson::parse(v, asset_test::readText((kPackage / "musics" / "configs.json").string()))
            .empty());
    std::map<int, std::string> configured;
    for (const auto& e : v.get("config").get<picojson::array>()) {
        // The configuration list holds other keys too. For this one, conf_value is the genre's id
        // and conf_str its colour as "r,g,b".
        if (e.get("conf_key").get<std::string>() == "genre_color") {
            configured[int(e.get("conf_value").get<double>())] =
                e.get("conf_str").get<std::string>();
        }
    }
    // Channels run from 0 to 1 and are rounded to whole steps of 255, so (0.5, 1, 0) becomes
    // "128,255,0". Comparing text avoids tiny differences between floats.
    auto text = [](art::Col c) {
        return std::to_string(std::lround(c.r * 255)) + "," +
               std::to_string(std::lround(c.g * 255)) + "," +
               std::to_string(std::lround(c.b * 255));
    };
    // Must come before the loop, because configured[id] adds an empty text for an id that isn't
    // there. With equal sizes and a match for every id, the configuration can't have a genre that
    // the songs lack.
    EXPECT_EQ(configured.size(), byGenre.size());
    for (const auto& [id, c] : byGenre) {
        EXPECT_EQ(configured[id], text(art::genreColour(songs, id))) << "genre " << id;
        EXPECT_EQ(text(art::genreColour(songs, id)), text(c)) << "genre " << id;
    }
    // Told apart at a glance: some channel differs by a quarter of its range.
    for (auto a = byGenre.begin(); a != byGenre.end(); ++a) {
        for (auto b = std::next(a); b != byGenre.end(); ++b) {
            // The largest gap in any one channel. (1, 0.5, 0) and (0.8, 0.5, 0.2) differ by only
            // 0.2, and so count as too alike.
            float d =
                std::max({std::abs(a->second.r - b->second.r), std::abs(a->second.g - b->second.g),
                          std::abs(a->second.b - b->second.b)});
            EXPECT_GE(d, 0.25f) << "genres " << a->first << " and " << b->first << " look alike";
        }
    }
}

TEST(ArtCharacters, EachCharacterPlaysItsOwnInstrumentWhereverItIsShown) {
    // Every group drawn once at 1x, nothing kept; each character drawn with
    // an instrument is recorded with the picture it is in.
    art::Options opt;
    opt.sketch = true;
    opt.writeTrees = false;
    std::string picture;
    // Remembers the picture being drawn, so that the watcher below can file each character under
    // it. This relies on onDraw being called before the characters of that picture are drawn.
    opt.onDraw = [&](const std::string& name) { picture = name; };
    std::map<std::string, std::map<int, std::set<int>>> playing;  // picture -> id -> instruments
    art::watchCritters([&](int id, int instrument) {
        // Instrument 0 means that the character is drawn without one, and such drawings aren't
        // recorded.
        if (instrument != 0) {
            playing[picture][id].insert(instrument);
        }
    });
    art::Gen gen(opt);
    art::Ctx ctx{gen, {}, {}, {}, {1, 2, 3, 4, 5}, {}};
    std::string err;
    // The songs and genres must be in ctx before the groups run, since each group is handed only
    // ctx.
    ASSERT_TRUE(art::parseSongList(
        asset_test::readText(std::string(TAPBAND_SOURCE_DIR) + "/content/songs/songs.json"),
        ctx.songs, err))
        << err;
    for (const art::Song& s : ctx.songs) {
        ctx.genres[s.genreId] = s.genre;
    }
    for (const art::Group& g : art::groups()) {
        g.run(ctx);
    }
    // The watcher refers to local variables of this test, so it must be taken off before they go
    // out of scope.
    art::watchCritters({});

    std::set<int> kinds;
    for (int id = 0; id <= 8; ++id) {
        kinds.insert(art::critterInstrument(id));
    }
    // A set drops duplicates, so nine different values for ids 0 to 8 mean that no two characters
    // share one.
    EXPECT_EQ(kinds.size(), 9u) << "two characters share an instrument";
    for (const auto& [name, ids] : playing) {
        for (const auto& [id, drawn] : ids) {
            // The whole set is compared. A character drawn twice in one picture with different
            // instruments fails, even if one of them is its own.
            EXPECT_EQ(drawn, std::set<int>{art::critterInstrument(id)})
                << "character " << id << " in " << name;
        }
    }
    // Where the band is seen playing: a character and the pictures that must show it so.
    auto plays = [&](int id, const std::string& name) {
        // Uses find rather than [], so asking about a picture that was never recorded doesn't add
        // it to the map.
        auto it = playing.find(name);
        return it != playing.end() && it->second.count(id) > 0;
    };
    for (int id = 0; id <= 8; ++id) {
        std::string d = std::to_string(id);
        EXPECT_TRUE(plays(id, "gakki_play_" + d + "R_1.png")) << id << " in the band, play mode";
        EXPECT_TRUE(plays(id, "gakki_tap_" + d + "L_1_B.png")) << id << " in the band, tap mode";
    }
    // Starts at 1: character 0 is expected in the band above, but not in these pictures.
    for (int id = 1; id <= 8; ++id) {
        std::string d = std::to_string(id);
        EXPECT_TRUE(plays(id, "frame_" + d + "_3.png")) << id << " joining in the story";
        EXPECT_TRUE(plays(id, "ed_4.png")) << id << " in the ending";
        EXPECT_TRUE(plays(id, "credit_character.png")) << id << " in the credits";
    }
    for (int m = 1; m <= 7; ++m) {
        // The pictures count from 1 while their characters start at 2, so result_sac_1_chara.png
        // must show character 2 and result_sac_7_chara.png character 8.
        EXPECT_TRUE(plays(m + 1, "result_sac_" + std::to_string(m) + "_chara.png"))
            << "result manga " << m;
    }
    // The opening comes before anyone has joined: only character 1 is in it.
    for (int n = 1; n <= 4; ++n) {
        // Here [] is fine, as nothing reads the map afterwards. An opening picture in which nobody
        // plays an instrument gives an empty map and no checks.
        for (const auto& [id, drawn] : playing["op_" + std::to_string(n) + ".png"]) {
            EXPECT_EQ(id, 1) << "character " << id << " in the opening before joining";
        }
    }
}
