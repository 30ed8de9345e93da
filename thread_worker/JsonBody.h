#pragma once
// A JSON body from a server, parsed with picojson behind the checks picojson
// lacks: its recursion has no bound on nested objects (a deep enough text
// overflows a worker's stack), it throws on some inputs, and its iterator
// interface accepts whatever follows the document.
//
// Same contract as the engine's guarded parse of outside documents
// (engine::parseJson), which this becomes a call to once the engine has it.

#include <picojson.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace thread_worker {

// Deeper than any reply or song list, far below what a worker's stack holds.
constexpr size_t JSON_BODY_MAX_DEPTH = 64;

// The deepest nesting of arrays and objects together, outside strings.
size_t jsonBodyDepth(std::string_view text);

// Exactly one document: refuses an empty text, nesting deeper than maxDepth,
// a syntax error and anything but white space after the document. Never
// throws; false plus a one-line reason in error.
bool parseJsonBody(std::string_view text, picojson::value& out, std::string& error,
                   size_t maxDepth = JSON_BODY_MAX_DEPTH);

}  // namespace thread_worker
