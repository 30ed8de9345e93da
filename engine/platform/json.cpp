/*
 * Screens a text as a whole before picojson sees it: parseJson runs the UTF-8 scan, then the
 * nesting count, and starts the recursive parser when both pass. The two scans are plain loops
 * that allocate nothing, so deep or broken input costs them no stack. No state is shared; a call
 * works on its arguments alone.
 */
#include "engine/platform/json.h"

#include <exception>
#include <new>

namespace engine {

// Brackets are only counted, not paired by kind, since syntax is left to picojson. {"a":["]"]}
// gives 2: the bracket inside the string is skipped. A closer at depth 0 is ignored, as the
// unsigned counter would otherwise wrap.
size_t jsonNestingDepth(std::string_view text) {
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        size_t extra;
        unsigned cp;
        // Smallest code point that needs this sequence length. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        unsigned min;
        if ((c & 0xe0) == 0xc0) {
            extra = 1, cp = c & 0x1f, min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, cp = c & 0x0f, min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // p still points at the lead byte, so the sequence needs extra + 1 bytes.
        if (static_cast<size_t>(end - p) <= extra) {
            return false;
        }
        for (size_t i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80) {
                return false;
            }
            cp = cp << 6 | (p[i] & 0x3f);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        p += extra + 1;
    }
    return true;
}

bool parseJson(std::string_view text, picojson::value& out, std::string& error, size_t maxDepth) {
    // Cleared first, so every failure leaves a null value rather than a stale one.
    out = picojson::value();
    if (text.empty()) {
        error = "empty document";
        return false;
    }
    if (!isValidUtf8(text)) {
        error = "not valid UTF-8";
        return false;
    }
    if (jsonNestingDepth(text) > maxDepth) {
        error = "nested too deeply";
        return false;
    }
    try {
        picojson::value root;
        std::string err;
        const char* end = text.data() + text.size();
        const char* stop = picojson::parse(root, text.data(), end, &err);
        if (!err.empty()) {
            // Cut at the first newline to keep the reason on one line.
            error = err.substr(0, err.find('\n'));
            return false;
        }
        for (; stop != end; ++stop) {
            if (*stop != ' ' && *stop != '\t' && *stop != '\n' && *stop != '\r') {
                error = "data after the document";
                return false;
            }
        }
        out = std::move(root);
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& e) {
        error = std::string("unreadable JSON (") + e.what() + ")";
    } catch (...) {
        error = "unreadable JSON";
    }
    return false;
}

}  // namespace engine
