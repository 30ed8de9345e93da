// The configuration document, packaged or from the server: what each entry
// stores, where the walk stops, and numbers that must not be converted.

#include <gtest/gtest.h>

#include <picojson.h>

#include <climits>
#include <optional>
#include <string>

#include "app/title/InitialTask.h"
#include "engine/platform/user_default.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/install/AdditionalPacks.h"

namespace {

using title::InitialTask;

picojson::value parse(const std::string& text) {
    picojson::value v;
    std::string err = picojson::parse(v, text);
    EXPECT_TRUE(err.empty()) << err << " in " << text;
    return v;
}

// The value is pasted in unquoted, so a case can write any number form, such as 1e9 or 9.9. The
// string is quoted but not escaped, so it must not contain quotes or backslashes.
std::string entry(const std::string& key, const std::string& value, const std::string& str) {
    return "{\"conf_key\":\"" + key + "\",\"conf_value\":" + value + ",\"conf_str\":\"" + str +
           "\"}";
}

// Takes entries already joined with commas; the status is raw JSON text as well.
std::string doc(const std::string& entries, const std::string& status = "true") {
    return "{\"status\":" + status + ",\"config\":[" + entries + "]}";
}

// Model, OS version and device, in that order. Entries match by prefix, so "SH-01" fits this model
// and "SH-02" does not.
const InitialTask::S_DEVICE kDevice{"SH-01K", "8.0.1", "Pixel3a"};

struct Colour {
    int r, g, b;
};

// Tells a genre without a colour from one whose colour is black.
std::optional<Colour> colourOf(int genre) {
    const auto* g = music_select::GenreColorManager::getInstance()->getGenre(genre);
    if (!g) {
        return std::nullopt;
    }
    return Colour{g->r, g->g, g->b};
}

// Returned by startTime() when the key is absent. It cannot be mistaken for a stored offset, since
// the cases show that already -6 is refused.
constexpr double UNSET = -99.0;

// A fresh store: nothing from an earlier case (they flush to the same file).
void freshStore() {
    auto* store = engine::UserDefault::getInstance();
    store->deleteValueForKey(InitialTask::START_TIME_KEY);
    store->deleteValueForKey(InitialTask::INFORMATION_LOCK_KEY);
}

double startTime() {
    return engine::UserDefault::getInstance()->getDoubleForKey(InitialTask::START_TIME_KEY, UNSET);
}

TEST(ParseConfigJson, StartTimeTakesTheMostSpecificMatchingEntry) {
    struct Case {
        const char* name;
        std::string entries;
        double expected;  // UNSET: nothing stored
    };
    // An entry's string is model, OS and device separated by single blanks, so the two blanks in
    // "SH  Pixel3" leave the OS part empty. The longest model part wins, then the longest device
    // part, then the longest OS part: "SH-01K" with six characters beats "SH 8 Pixel", whose model
    // part has only two.
    const Case cases[] = {
        {"model alone", entry("start_time", "0.1", "SH-01"), 0.1},
        {"model and OS beat the model alone on this OS",
         entry("start_time", "0.1", "SH") + "," + entry("start_time", "0.2", "SH 8.0"), 0.2},
        {"another OS: the model alone",
         entry("start_time", "0.1", "SH") + "," + entry("start_time", "0.2", "SH 7"), 0.1},
        {"a longer model part beats a device part",
         entry("start_time", "0.3", "SH 8 Pixel") + "," + entry("start_time", "0.4", "SH-01K"),
         0.4},
        {"on a model tie the device part wins over the OS part",
         entry("start_time", "0.3", "SH  Pixel3") + "," + entry("start_time", "0.4", "SH 8.0.1"),
         0.3},
        {"a full tie: the later entry",
         entry("start_time", "0.5", "SH 8 Pix") + "," + entry("start_time", "0.6", "SH 8 Pix"),
         0.6},
        {"empty model part never matches", entry("start_time", "0.7", " 8.0"), UNSET},
        {"not a prefix of the model", entry("start_time", "0.7", "SH-02"), UNSET},
        {"not a prefix of the device", entry("start_time", "0.7", "SH 8 Nexus"), UNSET},
        {"beyond the bound it is ignored, a bounded one still wins",
         entry("start_time", "0.25", "SH") + "," + entry("start_time", "1e9", "SH-01K 8"), 0.25},
        {"a negative offset within the bound", entry("start_time", "-0.75", "SH"), -0.75},
        {"beyond the bound below", entry("start_time", "-6", "SH"), UNSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case: where nothing is to be stored, the value of the case before would
        // otherwise still be found.
        freshStore();
        InitialTask::parseConfigJson(parse(doc(c.entries)), kDevice);
        EXPECT_DOUBLE_EQ(startTime(), c.expected);
    }
}

TEST(ParseConfigJson, GenreColoursAndPackVersionsAreRangeCheckedBeforeConversion) {
    struct Case {
        const char* name;
        std::string entry;
        int genre;
        std::optional<Colour> colour;
    };
    // Colour parts keep their low 8 bits: 256 becomes 0, while 511 and -1 both become 255. A part
    // that is no number or does not fit an int drops the entire entry, not just that part.
    const Case cases[] = {
        {"three parts", entry("genre_color", "5", "10,20,30"), 5, Colour{10, 20, 30}},
        {"two parts: blue is 0", entry("genre_color", "6", "10,20"), 6, Colour{10, 20, 0}},
        {"empty parts are 0", entry("genre_color", "7", ",,9,extra"), 7, Colour{0, 0, 9}},
        {"low 8 bits", entry("genre_color", "8", "256,511,-1"), 8, Colour{0, 255, 255}},
        {"a fraction of an id is truncated", entry("genre_color", "9.9", "1,2,3"), 9,
         Colour{1, 2, 3}},
        {"a part that is not a number", entry("genre_color", "10", "1,x,3"), 10, std::nullopt},
        {"a part beyond an int", entry("genre_color", "11", "1,99999999999,3"), 11, std::nullopt},
        {"an id beyond an int", entry("genre_color", "3e10", "1,2,3"), INT_MIN, std::nullopt},
        {"a negative id", entry("genre_color", "-4", "1,2,3"), -4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Colours live in a shared manager, so one left by an earlier case would hide an entry
        // that was wrongly dropped.
        music_select::GenreColorManager::reset();
        InitialTask::parseConfigJson(parse(doc(c.entry)), kDevice);
        // INT_MIN marks the case whose id, 3e10, has no int to look up. INT_MAX is checked in its
        // place, as that is where a conversion clamped to the range would have put the colour.
        if (c.genre == INT_MIN) {
            EXPECT_FALSE(colourOf(INT_MAX).has_value());
            continue;
        }
        std::optional<Colour> got = colourOf(c.genre);
        // Once both sides are known to agree, testing got alone is enough to read c.colour as
        // well.
        ASSERT_EQ(got.has_value(), c.colour.has_value());
        if (got) {
            EXPECT_EQ(got->r, c.colour->r);
            EXPECT_EQ(got->g, c.colour->g);
            EXPECT_EQ(got->b, c.colour->b);
        }
    }

    struct PackCase {
        const char* value;
        int expected;  // -1: left as it was
    };
    // Fractions are cut off, so 4.7 gives 4, while a negative version and one beyond an int leave
    // the old value alone.
    for (const PackCase& c :
         {PackCase{"3", 3}, PackCase{"4.7", 4}, PackCase{"-2", -1}, PackCase{"1e12", -1}}) {
        SCOPED_TRACE(c.value);
        common::AdditionalBGM::reset();
        common::AdditionalPanel::reset();
        // Read after the reset and before the parse, so a refused value can be compared with what
        // the new instance started with.
        const int bgmBefore = common::AdditionalBGM::getInstance()->getServerVersion();
        const int padBefore = common::AdditionalPanel::getInstance()->getServerVersion();
        // One document carries both packs, so each value is tried on the "BGM" and the "P" entry
        // in the same walk.
        InitialTask::parseConfigJson(
            parse(doc(entry("BGM", c.value, "http://x/bgm.zip") + "," + entry("P", c.value, "p"))),
            kDevice);
        EXPECT_EQ(common::AdditionalBGM::getInstance()->getServerVersion(),
                  c.expected < 0 ? bgmBefore : c.expected);
        EXPECT_EQ(common::AdditionalPanel::getInstance()->getServerVersion(),
                  c.expected < 0 ? padBefore : c.expected);
    }
}

TEST(ParseConfigJson, TheGateFlagAndWhereTheWalkStops) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<bool> gate;  // nullopt: not stored
        bool colour7;              // the genre 7 entry after the gate was applied
    };
    const std::string gate0 = entry("info_gate", "0.0", "");
    const std::string gate2 = entry("info_gate", "2.0", "");
    // Placed after the gate or a broken entry, this shows how far the walk came: genre 7 has a
    // colour only if the walk reached it.
    const std::string colour = entry("genre_color", "7", "1,2,3");
    // In the mistyped case the gate entry is applied first, then "7" given as a string ends the
    // walk, so true stays stored and the colour behind it is not reached.
    const Case cases[] = {
        {"0 stores false", doc(gate0 + "," + colour), false, true},
        {"2 stores true", doc(gate2 + "," + colour), true, true},
        {"unknown keys are skipped", doc(entry("other", "1", "") + "," + gate2), true, false},
        {"status false: nothing", doc(gate2, "false"), std::nullopt, false},
        {"no status: nothing", "{\"config\":[" + gate2 + "]}", std::nullopt, false},
        {"config not an array", "{\"status\":true,\"config\":{}}", std::nullopt, false},
        {"not an object", "[1,2]", std::nullopt, false},
        {"a mistyped field ends the walk, earlier entries stay",
         doc(gate2 + ",{\"conf_key\":\"genre_color\",\"conf_value\":\"7\",\"conf_str\":\"1\"}," +
             colour),
         true, false},
        {"a missing field ends the walk", doc(gate0 + ",{\"conf_key\":\"info_gate\"}," + colour),
         false, false},
        {"a non-object element ends the walk", doc(gate2 + ",3," + colour), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the store and the colours are cleared, since either could carry a result over from
        // the case before.
        freshStore();
        music_select::GenreColorManager::reset();
        InitialTask::parseConfigJson(parse(c.text), kDevice);
        auto* store = engine::UserDefault::getInstance();
        // Tests whether a value is expected, not what it is: an expected false also takes this
        // branch.
        if (c.gate) {
            // Asserted first so that a stored false is told apart from a key that was never
            // written.
            ASSERT_TRUE(store->hasKey(InitialTask::INFORMATION_LOCK_KEY));
            EXPECT_EQ(store->getBoolForKey(InitialTask::INFORMATION_LOCK_KEY), *c.gate);
        } else {
            EXPECT_FALSE(store->hasKey(InitialTask::INFORMATION_LOCK_KEY));
        }
        EXPECT_EQ(colourOf(7).has_value(), c.colour7);
    }
}

}  // namespace
