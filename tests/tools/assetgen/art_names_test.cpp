// The manifest's id expansion and the check of the names the code asks for.
#include <gtest/gtest.h>

#include "tools/assetgen/art/manifest.h"
#include "tools/assetgen/art/names.h"

using namespace art;

TEST(Manifest, ExpandsEveryPlaceholderInOrder) {
    std::vector<std::string> out;
    std::string err;
    // Four placeholders take four lists separated by semicolons. A list mixes single values and
    // ranges, so 0,2..3 means 0, 2 and 3.
    ASSERT_TRUE(
        expandRow({"panel_%d_%s_%d%s.png", "0,2..3;C,P;1..2;~,_B", "", "", "", ""}, out, err))
        << err;
    // 3 numbers, 2 letters, 2 numbers and 2 suffixes make 24 names.
    EXPECT_EQ(out.size(), 3u * 2 * 2 * 2);
    EXPECT_EQ(out.front(), "panel_0_C_1.png");
    // The last placeholder varies fastest, and ~ stands for empty text, so the second name differs
    // from the first only by its _B.
    EXPECT_EQ(out[1], "panel_0_C_1_B.png");
    EXPECT_EQ(out.back(), "panel_3_P_2_B.png");
    // The next check compares the whole vector, so the 24 earlier names have to go first.
    out.clear();
    ASSERT_TRUE(expandRow({"round.png", "", "", "", "", ""}, out, err));
    EXPECT_EQ(out, std::vector<std::string>{"round.png"});
}

TEST(Manifest, RejectsIdsThatDoNotFitThePattern) {
    struct Case {
        const char* pattern;
        const char* ids;
    };
    // In turn: two placeholders with one list, a word for a number, a range that runs backwards,
    // two letters for %c, and the placeholder %f.
    for (const Case& c :
         {Case{"a_%d_%d.png", "1..3"}, Case{"a_%d.png", "x"}, Case{"a_%d.png", "5..2"},
          Case{"a_%c.png", "ab"}, Case{"a_%f.png", "1"}}) {
        std::vector<std::string> out;
        std::string err;
        EXPECT_FALSE(expandRow({c.pattern, c.ids, "", "", "", ""}, out, err)) << c.pattern;
        EXPECT_FALSE(err.empty());
    }
}

TEST(Names, FindsLiteralsButNotCommentsOrCharacters) {
    std::string src = R"(// "commented.png"
        const char q = '"'; auto a = "menu_home.png"; /* "b.png" */
        sprintf(buf, "panel_%d_%s.plist", id, s); std::string t = "say \"hi\"";)";
    std::vector<std::string> lits = stringLiterals(src);
    // The third literal holds escaped quotes. Ending it at the first of them, or opening a string
    // at the quoted character '"', would change this count.
    ASSERT_EQ(lits.size(), 3u);
    EXPECT_EQ(lits[0], "menu_home.png");
    EXPECT_EQ(lits[1], "panel_%d_%s.plist");
}

TEST(Names, ChecksEachKindOfName) {
    std::set<std::string> names = {"menu_home.png", "panel_3_C.plist", "1_result_clear.png",
                                   "score16.json"};
    struct Case {
        const char* literal;
        bool ok;
    };
    // A folder in front is ignored, and a pattern passes when some name fits it, as
    // panel_3_C.plist does. A literal that starts with an underscore may be the tail of a name.
    // Text that names no picture passes too.
    for (const Case& c :
         {Case{"menu_home.png", true}, Case{"images/menu_home.png", true},
          Case{"menu_away.png", false}, Case{"panel_%d_%s.plist", true},
          Case{"panel_%d_%s_B.plist", false}, Case{"score%d.json", true},
          Case{"_result_clear.png", true}, Case{"_result_other.png", false}, Case{".png", true},
          Case{"not an asset", true}, Case{"http://host/x.png", true}}) {
        std::string name;
        NameKind k = classify(c.literal, name);
        EXPECT_EQ(provided(k, name, names), c.ok) << c.literal;
    }
}
