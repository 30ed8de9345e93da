#pragma once

#include <string>

namespace util {

class StringUtil {
public:
    // Form encoding: letters, digits and "-._*" pass, space becomes "+",
    // every other byte "%XX" (upper-case hex). out is cleared first; always true.
    // Safe on any thread.
    static bool urlEncode(std::string& out, const std::string& in);
};

}  // namespace util
