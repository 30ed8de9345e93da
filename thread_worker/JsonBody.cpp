/*
 * Measures the nesting with a flat scan before the recursive parser sees the text, then checks
 * what follows the parsed document. The output is reset first and filled only on full success, and
 * exceptions end up as an error text.
 */
#include "thread_worker/JsonBody.h"

#include <exception>

namespace thread_worker {

size_t jsonBodyDepth(std::string_view text) {
    // Brackets count only outside strings: {"a":["["]} has depth 2. Closers are not matched by
    // kind, since the parser judges the syntax.
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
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
            ++depth;
            if (depth > deepest) {
                deepest = depth;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool parseJsonBody(std::string_view text, picojson::value& out, std::string& error,
                   size_t maxDepth) {
    out = picojson::value();
    error.clear();
    if (text.empty()) {
        error = "empty body";
        return false;
    }
    if (jsonBodyDepth(text) > maxDepth) {
        error = "nested deeper than " + std::to_string(maxDepth);
        return false;
    }
    try {
        // Parsed into a local, so a document refused halfway never reaches out.
        picojson::value v;
        const char* end = picojson::parse(v, text.data(), text.data() + text.size(), &error);
        if (!error.empty()) {
            return false;
        }
        for (const char* p = end; p != text.data() + text.size(); ++p) {
            if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
                error = "bytes after the document";
                return false;
            }
        }
        out = std::move(v);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "parser failure";
    }
    out = picojson::value();
    return false;
}

}  // namespace thread_worker
