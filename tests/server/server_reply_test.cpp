/*
 * Checks how a server reply becomes values a caller may use. The whole body must first be accepted
 * as one object; single fields are then read by key and refused when their type or range does not
 * fit. The parsed document is held by each test itself and outlives the object pointer it reads
 * through.
 */
#include "server/ServerReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/json.h"

namespace {

// The verdict is taken from the pointer, which stays null unless the call sets it.
const picojson::object* accept(const std::string& body, picojson::value& doc) {
    const picojson::object* reply = nullptr;
    server::acceptedReplyText(body, doc, &reply);
    return reply;
}

TEST(ServerReplyTest, OnlyAnObjectWithStatusTrueCounts) {
    struct Case {
        const char* body;
        bool counts;
    };
    for (const Case c : std::vector<Case>{
             {R"({"status":true,"user_id":"12"})", true},
             {" {\"status\": true}\n", true},
             {R"({"status":false,"user_id":"12"})", false},
             {R"({"user_id":"12"})", false},
             {R"({"status":1})", false},
             {R"({"status":"true"})", false},
             {R"({"status":null})", false},
             {R"([{"status":true}])", false},
             {R"("status")", false},
             {"true", false},
             {"", false},
             {"   ", false},
             {R"({"status":true} {"status":true})", false},
             {R"({"status":true}x)", false},
             {R"({"status":true)", false},
             {R"({"status":true,"n":1e999})", false},
             {"{\"status\":true,\"s\":\"\xff\"}", false},
             {"\xef\xbb\xbf{\"status\":true}", false},
         }) {
        SCOPED_TRACE(c.body);
        picojson::value doc;
        EXPECT_EQ(accept(c.body, doc) != nullptr, c.counts);
    }
}

TEST(ServerReplyTest, DeepNestingIsRefusedBeforeParsing) {
    for (const char* open : {"[", "{\"a\":"}) {
        std::string deep = "{\"status\":true,\"x\":";
        for (int i = 0; i < 200000; ++i) {
            deep += open;
        }
        picojson::value doc;
        std::string error;
        EXPECT_FALSE(engine::parseJson(deep, doc, error));
        // The text is also never closed, so a plain syntax error would refuse it too; the word in
        // the message shows that depth was the reason.
        EXPECT_NE(error.find("nested"), std::string::npos) << error;
    }
    // Brackets inside strings are text, not nesting.
    picojson::value doc;
    // After the brackets come an escaped quote and a brace. That quote does not end the string, so
    // the brace is still text.
    EXPECT_NE(accept("{\"status\":true,\"s\":\"" + std::string(1000, '[') + "\\\"{\"}", doc),
              nullptr);
}

TEST(ServerReplyTest, NumbersOnlyWhenFiniteAndInRange) {
    picojson::value doc;
    const picojson::object* r = accept(R"({"status":true,"small":3,"frac":2.75,"big":1e300,
        "huge":4294967296,"neg":-2147483648,"text":"5","list":[1],"obj":{"a":1}})",
                                       doc);
    ASSERT_NE(r, nullptr);
    int i = -1;
    EXPECT_TRUE(server::readInt(*r, "small", i, 0, 4));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(server::readInt(*r, "frac", i));
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(server::readInt(*r, "neg", i));
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(i, -2147483647 - 1);
    i = 77;
    // 4294967296 is 2 to the 32nd, so a wrapping conversion would pass it off as 0.
    for (const char* key : {"big", "huge", "text", "list", "missing"}) {
        EXPECT_FALSE(server::readInt(*r, key, i)) << key;
    }
    EXPECT_FALSE(server::readInt(*r, "small", i, 0, 2));
    EXPECT_EQ(i, 77);  // untouched by every refusal

    double d = 0;
    EXPECT_TRUE(server::readNumber(*r, "big", d));
    EXPECT_FALSE(server::readNumber(*r, "big", d, 0, 1e6));
    std::string s;
    EXPECT_TRUE(server::readString(*r, "text", s));
    EXPECT_FALSE(server::readString(*r, "small", s));
    EXPECT_NE(server::readArray(*r, "list"), nullptr);
    EXPECT_EQ(server::readArray(*r, "obj"), nullptr);
    EXPECT_NE(server::readObject(*r, "obj"), nullptr);
}

}  // namespace
