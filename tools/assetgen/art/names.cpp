/*
 * Decides whether the asset file names written in C++ source text exist in a set of known names.
 * The text passes through three steps: stringLiterals collects the quoted strings, classify cuts
 * each one down to a bare file name and gives it a kind, and provided looks the name up in the way
 * that kind demands. Nothing is remembered between calls, so provided needs the kind and the name
 * from the same classify call.
 */
#include "names.h"

#include <cctype>
#include <regex>

namespace art {

std::vector<std::string> stringLiterals(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            size_t e = s.find('\n', i);
            // The loop's ++i then steps over the newline, or over the closing slash in the block
            // comment case; an unterminated comment ends the scan.
            i = e == std::string::npos ? s.size() : e;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 1;
        } else if (c == '\'') {
            // Character literal: skip it so that '"' does not open a string.
            size_t j = i + 1;
            while (j < s.size() && s[j] != '\'' && s[j] != '\n') {
                // An escape counts as two characters, so the quote in '\'' does not close the
                // literal early.
                j += s[j] == '\\' ? 2 : 1;
            }
            i = j;
        } else if (c == '"') {
            std::string lit;
            size_t j = i + 1;
            while (j < s.size() && s[j] != '"' && s[j] != '\n') {
                // Copied as a pair, so an escaped quote stays inside the literal instead of ending
                // it.
                if (s[j] == '\\' && j + 1 < s.size()) {
                    lit += s[j];
                    lit += s[j + 1];
                    j += 2;
                } else {
                    lit += s[j++];
                }
            }
            out.push_back(lit);
            i = j;
        }
    }
    return out;
}

// The name can be trusted only when the result is not NONE. "img/pad_%d.png" gives PATTERN with
// "pad_%d.png".
NameKind classify(const std::string& literal, std::string& name) {
    static const std::regex asset(R"(.*\.(png|jpg|plist|sam|mp3|json|zip|db)$)");
    if (literal.find("http") == 0 || literal.find(' ') != std::string::npos ||
        !std::regex_match(literal, asset)) {
        return NameKind::NONE;
    }
    name = literal.substr(literal.find_last_of('/') + 1);
    size_t dot = name.rfind('.');
    if (dot == 0) {
        return NameKind::NONE;  // an extension alone
    }
    // Tested before the leading underscore, so "_%d.png" is a PATTERN, not a FRAGMENT.
    if (name.find('%') != std::string::npos) {
        return NameKind::PATTERN;
    }
    if (name[0] == '_' || name[0] == '.') {
        return NameKind::FRAGMENT;
    }
    return NameKind::LITERAL;
}

namespace {
// Turns each conversion into a regex piece and escapes the rest. Flags and width are dropped:
// "pad_%02d.png" becomes "pad_-?[0-9]+\.png", which accepts both "pad_07.png" and "pad_7.png".
std::string patternRegex(const std::string& p) {
    std::string r;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '%') {
            size_t j = i + 1;
            while (j < p.size() && (std::isdigit(static_cast<unsigned char>(p[j])) || p[j] == '-' ||
                                    p[j] == '.' || p[j] == 'l')) {
                ++j;
            }
            char k = j < p.size() ? p[j] : 0;
            if (k == 'd' || k == 'i' || k == 'u') {
                r += "-?[0-9]+";
            } else if (k == 'c') {
                r += ".";
            } else if (k == 's') {
                r += ".*";
            } else if (k == '%') {
                r += "%";
            } else {
                r += ".*";
            }
            i = j;
        } else if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            r += '\\';
            r += c;
        } else {
            r += c;
        }
    }
    return r;
}
}  // namespace

bool provided(NameKind kind, const std::string& name, const std::set<std::string>& names) {
    switch (kind) {
        case NameKind::LITERAL:
            return names.count(name) > 0;
        case NameKind::PATTERN: {
            std::regex re(patternRegex(name));
            for (const auto& n : names) {
                if (std::regex_match(n, re)) {
                    return true;
                }
            }
            return false;
        }
        case NameKind::FRAGMENT:
            for (const auto& n : names) {
                // Strictly longer, because a fragment needs something in front of it: "_clear.png"
                // is not provided by an asset of exactly that name.
                if (n.size() > name.size() &&
                    n.compare(n.size() - name.size(), name.size(), name) == 0) {
                    return true;
                }
            }
            return false;
        default:
            return true;
    }
}

}  // namespace art
