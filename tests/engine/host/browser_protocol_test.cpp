// Both ends of the in-app browser's pipes parse with the same code: every
// message survives formatting and parsing, and anything else is refused.

#include "engine/host/browser_protocol.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::browser_protocol;

// One line of each helper message is parsed, and the navigate line is also formatted back. Parsing
// takes the line without its newline, while formatting adds one, because the newline is what
// separates messages in the pipe.
TEST(BrowserProtocolTest, HelperLines) {
    auto nav = parseHelperLine("navigate 42 https://a.example/p?q=1#badge=2");
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->kind, HelperMessage::NAVIGATE);
    EXPECT_EQ(nav->id, 42u);
    EXPECT_EQ(nav->url, "https://a.example/p?q=1#badge=2");
    EXPECT_EQ(formatHelperMessage(*nav), "navigate 42 https://a.example/p?q=1#badge=2\n");
    ASSERT_TRUE(parseHelperLine("ready"));
    EXPECT_EQ(parseHelperLine("ready")->kind, HelperMessage::READY);
    EXPECT_EQ(parseHelperLine("closed")->kind, HelperMessage::CLOSED);

    // Fields are split by exactly one space, so a doubled or trailing space fails. The id must fit
    // 32 unsigned bits: 4294967296 is 2^32, one too many. Keywords are case-sensitive, and "allow"
    // belongs to the other direction.
    for (const char* bad : {"", "navigate", "navigate 1", "navigate 1 ", "navigate x http://a/",
                            "navigate -1 http://a/", "navigate 4294967296 http://a/",
                            "navigate 1 http://a/ b", "navigate  1 http://a/", "ready now",
                            "closed\r", "Ready", "allow 1", "navigate 1 http://a/\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseHelperLine(bad));
    }
    // 4294967295 is the largest id that fits and still passes. The next address alone is longer
    // than MAX_LINE, so its line is refused.
    EXPECT_TRUE(parseHelperLine("navigate 4294967295 http://a/"));
    EXPECT_FALSE(parseHelperLine("navigate 1 http://a/" + std::string(MAX_LINE, 'x')));

    // An address that cannot travel on one line is not sent at all.
    HelperMessage m;
    m.kind = HelperMessage::NAVIGATE;
    m.id = 1;
    // Written as it stands, the second address would put a line "closed" of its own into the pipe,
    // and the reader would take it for a message.
    for (const char* bad : {"", "http://a/\nclosed", "http://a/ b"}) {
        m.url = bad;
        EXPECT_EQ(formatHelperMessage(m), "");
    }
}

TEST(BrowserProtocolTest, GameLines) {
    for (auto kind : {GameMessage::ALLOW, GameMessage::CANCEL, GameMessage::CLOSE}) {
        GameMessage m;
        m.kind = kind;
        // CLOSE carries no id, so the round trip must give back 0, while the other two keep their
        // 7.
        m.id = kind == GameMessage::CLOSE ? 0 : 7;
        std::string line = formatGameMessage(m);
        ASSERT_EQ(line.back(), '\n');
        auto back = parseGameLine(line.substr(0, line.size() - 1));
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->kind, kind);
        EXPECT_EQ(back->id, m.id);
    }
    for (const char* bad : {"", "allow", "allow ", "allow x", "allow 1 2", "cancel -3", "close 1",
                            "CLOSE", "allow 1\r", "deny 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseGameLine(bad));
    }
}

TEST(BrowserProtocolTest, LinesAreSplitOffAsTheyArrive) {
    std::string buffer = "rea";
    // A line counts only once its newline has come; until then the buffer is left alone for the
    // next read to extend.
    EXPECT_FALSE(takeLine(buffer));
    buffer += "dy\nnavigate 1 http://a/\nclo";
    EXPECT_EQ(takeLine(buffer), "ready");
    EXPECT_EQ(takeLine(buffer), "navigate 1 http://a/");
    EXPECT_FALSE(takeLine(buffer));
    EXPECT_EQ(buffer, "clo");

    // An endless line is dropped as a whole; what follows is read again.
    std::string flood(MAX_LINE + 1, 'x');
    // The result is an empty line rather than nothing. It does not parse, so the reader sees a
    // refused message and the buffer cannot grow without end.
    EXPECT_EQ(takeLine(flood), "");
    EXPECT_TRUE(flood.empty());
    flood = "tail of it\nclosed\n";
    EXPECT_FALSE(parseHelperLine(*takeLine(flood)));
    EXPECT_EQ(takeLine(flood), "closed");
}

}  // namespace
