/*
 * Feeds property-list text to engine::plist::parse and checks the values it produces, the input it
 * refuses and the state it leaves behind on failure. Fragments pass through plistDocument first,
 * so each case spells out little more than its own body. The value test and the truncation test
 * share one document, so an edit to it affects both. The last test takes the same format through
 * files on disk and FileUtils.
 */
#include <string>

#include "engine/platform/file_utils.h"
#include "engine/platform/plist.h"
#include "tests/engine/render/render_fixtures.h"

using engine::Value;
using engine::ValueMap;
using tapband_test::plistDocument;

namespace {

// The name entry mixes named entities with a hexadecimal and a decimal character reference: &#x41;
// is A and &#66; is B, hence the "AB" expected at its end.
const char* const kDocument = R"(<dict>
  <key>name</key><string>a &amp; b &lt;c&gt; &#x41;&#66;</string>
  <key>empty</key><string/>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>2.5e1</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>when</key><date>2020-01-02T03:04:05Z</date>
  <key>blob</key><data>
    AAEC
  </data>
  <!-- a comment between entries -->
  <key>list</key><array><integer>1</integer><dict/><array/></array>
  <key>nested</key><dict><key>deep</key><dict><key>x</key><string>y</string></dict></dict>
</dict>)";

}  // namespace

TEST(PlistTest, ParsesEveryValueType) {
    Value root;
    std::string error;
    ASSERT_TRUE(engine::plist::parse(plistDocument(kDocument), root, &error)) << error;
    const ValueMap& m = root.asValueMap();
    EXPECT_EQ(m.at("name").asString(), "a & b <c> AB");
    EXPECT_EQ(m.at("empty").getType(), Value::Type::STRING);
    EXPECT_EQ(m.at("empty").asString(), "");
    EXPECT_EQ(m.at("count").getType(), Value::Type::INTEGER);
    EXPECT_EQ(m.at("count").asInt(), -42);
    EXPECT_DOUBLE_EQ(m.at("ratio").asDouble(), 25.0);
    EXPECT_TRUE(m.at("yes").asBool());
    EXPECT_EQ(m.at("no").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(m.at("no").asBool());
    EXPECT_EQ(m.at("when").asString(), "2020-01-02T03:04:05Z");
    // Data stays the base64 text with the surrounding whitespace trimmed; it is not decoded to
    // bytes.
    EXPECT_EQ(m.at("blob").asString(), "AAEC");
    const auto& list = m.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].getType(), Value::Type::MAP);
    EXPECT_EQ(list[2].getType(), Value::Type::VECTOR);
    EXPECT_EQ(m.at("nested").asValueMap().at("deep").asValueMap().at("x").asString(), "y");
}

TEST(PlistTest, RejectsMalformedDocuments) {
    const char* cases[] = {
        "",
        "<dict>",
        "<dict><key>a</key></dict>",             // key without value
        "<dict><string>a</string></dict>",       // value without key
        "<dict><key>a</key><string>b</dict>",    // mismatched close
        "<array><integer>1x</integer></array>",  // bad integer
        "<array><integer>99999999999999999999</integer></array>",
        "<array><real>abc</real></array>",
        "<array><string>&bogus;</string></array>",  // unknown entity
        "<array><string>&#0;</string></array>",     // NUL reference
        "<array><unknown/></array>",
        "<array><true>x</true></array>",
        "<dict></dict><dict></dict>",  // two roots
        "<array><string>a</string>",   // truncated
        "<array><!-- never closed",
    };
    for (const char* body : cases) {
        // The 7 is a marker: a failed parse must leave its output argument as it was, so 7 has to
        // be readable afterwards.
        Value out(7);
        std::string error;
        EXPECT_FALSE(engine::plist::parse(plistDocument(body), out, &error)) << body;
        EXPECT_FALSE(error.empty()) << body;
        EXPECT_EQ(out.asInt(), 7) << "output touched on failure: " << body;
    }
}

TEST(PlistTest, SurvivesDeepNestingAndEveryTruncation) {
    std::string deep;
    // Ten thousand unclosed arrays must come back as an ordinary failure, not exhaust the stack.
    for (int i = 0; i < 10000; ++i) {
        deep += "<array>";
    }
    Value out;
    EXPECT_FALSE(engine::plist::parse(plistDocument(deep), out));

    std::string ok;
    // Depth alone is no error: properly closed arrays nested one short of kMaxDepth still have to
    // parse.
    for (int i = 0; i < engine::plist::kMaxDepth - 1; ++i) {
        ok += "<array>";
    }
    for (int i = 0; i < engine::plist::kMaxDepth - 1; ++i) {
        ok += "</array>";
    }
    EXPECT_TRUE(engine::plist::parse(plistDocument(ok), out));

    std::string full = plistDocument(kDocument);
    // The length is passed separately and the rest of the document still follows in memory, so
    // reading past n could turn a failure into a success. The range starts at empty input and ends
    // at size - 2, leaving out the prefix that lacks only the last character.
    for (size_t n = 0; n + 1 < full.size(); ++n) {
        EXPECT_FALSE(engine::plist::parse(full.data(), n, out)) << n;
    }
}

TEST(PlistTest, ValueMapFromFileNeedsADictionaryRoot) {
    tapband_test::TempDir dir;
    auto* fu = engine::FileUtils::getInstance();
    tapband_test::writeFile(dir.file("d.plist"),
                            plistDocument("<dict><key>k</key><integer>3</integer></dict>"));
    tapband_test::writeFile(dir.file("a.plist"), plistDocument("<array/>"));
    tapband_test::writeFile(dir.file("bad.plist"), "<plist><dict><key>");
    // Only a dictionary root yields entries. An array root, a broken document and a missing file
    // all give an empty map, so the result alone cannot tell them apart.
    EXPECT_EQ(fu->getValueMapFromFile(dir.file("d.plist")).at("k").asInt(), 3);
    EXPECT_TRUE(fu->getValueMapFromFile(dir.file("a.plist")).empty());
    EXPECT_TRUE(fu->getValueMapFromFile(dir.file("bad.plist")).empty());
    EXPECT_TRUE(fu->getValueMapFromFile(dir.file("missing.plist")).empty());
}
