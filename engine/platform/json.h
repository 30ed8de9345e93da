#pragma once
// One JSON document from outside the program, parsed with picojson behind
// the checks picojson lacks. picojson recurses once per nesting level and its
// own depth limit counts arrays only, so a text nested deeply in objects
// overflows the stack; it also accepts any bytes inside strings and, through
// its iterator interface, whatever follows the document. Every JSON input of
// the program goes through here.

#include <picojson.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Deeper than any document the program reads, far below what the stack holds.
constexpr size_t kJsonMaxDepth = 64;

// The deepest nesting of arrays and objects together, outside strings.
size_t jsonNestingDepth(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

// Parses exactly one document: refuses invalid UTF-8, nesting deeper than
// maxDepth, a syntax error and anything but white space after the document.
// Never throws; false plus a one-line reason in error.
bool parseJson(std::string_view text, picojson::value& out, std::string& error,
               size_t maxDepth = kJsonMaxDepth);

}  // namespace engine
