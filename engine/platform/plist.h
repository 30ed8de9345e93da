#pragma once
// XML property lists: dict, array, string, integer, real, true, false;
// date and data come back as their text. The parser is strict: anything
// malformed (bad nesting, unknown elements, a key without a value, nesting
// deeper than kMaxDepth) fails as a whole with a message, never a crash.

#include <cstddef>
#include <string>

#include "engine/platform/value.h"

namespace engine {

namespace plist {

inline constexpr int kMaxDepth = 64;

// Parses a document; on failure returns false and, when error is given, why.
bool parse(const char* data, size_t size, Value& out, std::string* error = nullptr);
inline bool parse(const std::string& text, Value& out, std::string* error = nullptr) {
    return parse(text.data(), text.size(), out, error);
}

}  // namespace plist
}  // namespace engine
