/*
 * Reads the rows of a tab-separated manifest, turns a row's pattern and ids into concrete names,
 * and writes rows back as text. readManifest() checks just the column count and keeps the fields
 * as raw strings; expandRow() parses pattern and ids and checks them against each other, so a row
 * that reads well can still fail there. No state is kept between calls: results are appended to
 * the caller's vector, and a false return comes with a message in error.
 */
#include "manifest.h"

#include <fstream>
#include <sstream>

namespace art {

namespace {

// Empty fields are kept: "a;;b" gives three fields and an empty string gives one empty field, so
// the result has at least one element. expandRow() relies on this when it starts each value list
// at index 0.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Takes an optional '-' followed by digits up to the end; a '+', a space or an empty string fails.
// v may already be changed when this returns false.
bool parseInt(const std::string& s, long& v) {
    if (s.empty()) {
        return false;
    }
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) {
        return false;
    }
    v = 0;
    for (; i < s.size(); ++i) {
        // The limit is tested before the next digit is added, so 1000000009 is the largest result.
        // It fits a 32-bit long, and so does the difference of two such values in expandRow().
        if (s[i] < '0' || s[i] > '9' || v > 100000000) {
            return false;
        }
        v = v * 10 + (s[i] - '0');
    }
    if (s[0] == '-') {
        v = -v;
    }
    return true;
}

// Placeholders of a printf pattern: 'd', 's' or 'c'; "%%" is a literal.
bool placeholders(const std::string& p, std::vector<char>& kinds) {
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%') {
            continue;
        }
        if (i + 1 >= p.size()) {
            return false;
        }
        char k = p[++i];
        if (k == '%') {
            continue;
        }
        // Widths and flags are refused: "%02d" fails on the '0'.
        if (k != 'd' && k != 's' && k != 'c') {
            return false;
        }
        kinds.push_back(k);
    }
    return true;
}

}  // namespace

bool expandRow(const ManifestEntry& row, std::vector<std::string>& names, std::string& error) {
    std::vector<char> kinds;
    if (!placeholders(row.pattern, kinds)) {
        error = "bad placeholder in " + row.pattern;
        return false;
    }
    std::vector<std::vector<std::string>> values;
    // A pattern without placeholders ignores ids and yields exactly one name.
    if (!kinds.empty()) {
        std::vector<std::string> lists = split(row.ids, ';');
        if (lists.size() != kinds.size()) {
            error = row.pattern + ": " + std::to_string(kinds.size()) + " placeholders but " +
                    std::to_string(lists.size()) + " id lists";
            return false;
        }
        for (size_t k = 0; k < lists.size(); ++k) {
            std::vector<std::string> vals;
            for (const std::string& raw : split(lists[k], ',')) {
                std::string item = trim(raw);
                size_t dots = item.find("..");
                long a, b;
                // Just %d lists know ranges; for %s the text "a..b" is one ordinary value.
                if (kinds[k] == 'd' && dots != std::string::npos) {
                    if (!parseInt(item.substr(0, dots), a) || !parseInt(item.substr(dots + 2), b) ||
                        b < a || b - a > 100000) {
                        error = row.pattern + ": bad range " + item;
                        return false;
                    }
                    for (long v = a; v <= b; ++v) {
                        vals.push_back(std::to_string(v));
                    }
                } else if (kinds[k] == 'd') {
                    if (!parseInt(item, a)) {
                        error = row.pattern + ": bad number " + item;
                        return false;
                    }
                    // The number is printed afresh, so "007" becomes "7".
                    vals.push_back(std::to_string(a));
                } else {
                    std::string v = item == "~" ? "" : item;
                    // size() counts bytes, so a character of several bytes fails here, and so does
                    // "~", which is empty by now.
                    if (kinds[k] == 'c' && v.size() != 1) {
                        error = row.pattern + ": %c needs one character, got " + item;
                        return false;
                    }
                    vals.push_back(v);
                }
            }
            values.push_back(vals);
        }
    }
    // Cartesian product in placeholder order.
    std::vector<size_t> idx(values.size(), 0);
    // Each pass builds one name, then advances idx like an odometer whose last wheel turns
    // fastest: "%s_%d" with "a,b;1..2" gives a_1, a_2, b_1, b_2. The error returns all lie above,
    // so a failed row adds no names.
    while (true) {
        std::string out;
        size_t k = 0;
        for (size_t i = 0; i < row.pattern.size(); ++i) {
            if (row.pattern[i] == '%') {
                // placeholders() has refused a trailing '%', so a next character exists.
                char c = row.pattern[++i];
                if (c == '%') {
                    out += '%';
                } else {
                    out += values[k][idx[k]];
                    ++k;
                }
            } else {
                out += row.pattern[i];
            }
        }
        names.push_back(out);
        size_t d = values.size();
        while (d > 0) {
            --d;
            if (++idx[d] < values[d].size()) {
                break;
            }
            idx[d] = 0;
            if (d == 0) {
                return true;
            }
        }
        if (values.empty()) {
            return true;
        }
    }
}

bool readManifest(const std::string& path, std::vector<ManifestEntry>& out, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(f, line)) {
        // Skipped lines count too, which keeps the number in the message equal to the line in the
        // file.
        ++n;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> cols = split(line, '\t');
        if (cols.size() != 6) {
            error = path + ":" + std::to_string(n) + ": expected 6 columns";
            return false;
        }
        // Tested after the column count, so a header needs six columns as well.
        if (cols[0] == "pattern") {
            continue;  // header
        }
        out.push_back({cols[0], cols[1], cols[2], cols[3], cols[4], cols[5]});
    }
    return true;
}

// Starts with the header that readManifest() skips. Fields are written unescaped, so they must
// hold no tab or newline to be read back.
std::string manifestText(const std::vector<ManifestEntry>& rows) {
    std::ostringstream o;
    o << "pattern\tids\tfolder\tsize\tholder\tdescription\n";
    for (const auto& r : rows) {
        o << r.pattern << '\t' << r.ids << '\t' << r.folder << '\t' << r.size << '\t' << r.holder
          << '\t' << r.description << '\n';
    }
    return o.str();
}

}  // namespace art
