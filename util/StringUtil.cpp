/*
 * Encodes text byte by byte for form data, so a multi-byte UTF-8 character becomes several %XX
 * groups.
 */
#include "util/StringUtil.h"

namespace util {

bool StringUtil::urlEncode(std::string& out, const std::string& in) {
    static const char hex[] = "0123456789ABCDEF";
    out.clear();
    out.reserve(in.size() * 3);
    for (char ch : in) {
        // Unsigned, so that byte 0xE9 gives hex[14] and hex[9], written %E9, and not a negative
        // index.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return true;
}

}  // namespace util
