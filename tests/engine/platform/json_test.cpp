// The guarded JSON parse every outside document goes through.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/json.h"

using engine::kJsonMaxDepth;
using engine::parseJson;

namespace {

std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// n levels of the given opening, closed again.
std::string nested(size_t n, const std::string& open, const std::string& close) {
    return repeat(open, n) + "1" + repeat(close, n);
}

}  // namespace

TEST(Json, AcceptsOneWellFormedDocument) {
    const std::string good[] = {
        R"({"a":[1,2,{"b":"c"}]})",
        "  [true, null]\r\n\t ",
        "\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x8e\xb5\"",  // two-, three- and four-byte sequences
        R"("\u00e9 \ud83c\udfb5")",
        nested(kJsonMaxDepth, "{\"a\":", "}"),
        nested(kJsonMaxDepth, "[", "]"),
        "{\"t\":\"" + repeat("[{", 10000) + "\"}",  // brackets inside strings do not count
    };
    for (const std::string& text : good) {
        picojson::value v;
        std::string error;
        EXPECT_TRUE(parseJson(text, v, error)) << text.substr(0, 80) << ": " << error;
    }
}

TEST(Json, RefusesWithAReasonAndNeverOverflowsTheStack) {
    const std::string bad[] = {
        "", "{", "{\"a\":1}}", "{\"a\":1} {}", "[1] x", std::string("[1]") + '\0',
        nested(kJsonMaxDepth + 1, "{\"a\":", "}"), nested(kJsonMaxDepth + 1, "[", "]"),
        // Half a million levels: each one a stack frame inside the parser.
        nested(500000, "{\"a\":", "}"), nested(250000, "[{\"a\":", "}]"), "\"\xff\"",
        "\"\xc3\"",              // cut two-byte sequence
        "\"\xe6\x97\"",          // cut three-byte sequence
        "\"\xc0\xaf\"",          // overlong
        "\"\xed\xa0\x80\"",      // surrogate
        "\"\xf4\x90\x80\x80\"",  // past U+10FFFF
        "\"\x80\"",              // stray continuation byte
    };
    for (const std::string& text : bad) {
        picojson::value v;
        std::string error;
        EXPECT_FALSE(parseJson(text, v, error)) << text.substr(0, 80);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(v.is<picojson::null>());
    }
}
