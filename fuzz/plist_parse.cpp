// Property lists arrive from downloaded archives (sprite sheets): any bytes
// must parse or fail cleanly, and a document that parses must survive the
// lenient conversions the sheet loader applies to it.

#include <cstddef>
#include <cstdint>

#include "engine/platform/plist.h"
#include "engine/platform/value.h"

namespace {

void walk(const engine::Value& v, int depth) {
    (void)v.asBool();
    (void)v.asInt();
    (void)v.asFloat();
    (void)v.asString();
    if (depth > engine::plist::kMaxDepth + 1) {
        __builtin_trap();  // the parser's depth limit was not enforced
    }
    for (const auto& child : v.asValueVector()) {
        walk(child, depth + 1);
    }
    for (const auto& [key, child] : v.asValueMap()) {
        walk(child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Value root;
    if (engine::plist::parse(reinterpret_cast<const char*>(data), size, root)) {
        walk(root, 0);
        engine::Value copy = root;
        if (copy != root) {
            __builtin_trap();
        }
    }
    return 0;
}
