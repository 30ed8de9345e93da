/*
 * Reads an XML property list into a Value tree by recursive descent over one buffer. The free
 * function parse builds a Parser, whose parseDocument skips the prolog, unwraps an optional plist
 * element and hands the root to parseValue; that calls parseDict and parseArray, which call it
 * back for their children. The methods share a single cursor and a single error string, and a
 * false return is passed straight up, so nothing resumes after a failure. The result reaches the
 * caller only when the whole document was accepted.
 */
#include "engine/platform/plist.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine::plist {

namespace {

// Works in place on the caller's bytes, which must outlive the parser. They need no terminating
// NUL, because reads are checked against end_. One object serves one document: neither the cursor
// nor the error is reset.
class Parser {
public:
    Parser(const char* data, size_t size) : p_(data), end_(data + size), start_(data) {}

    bool parseDocument(Value& out) {
        // The result needs no check here: a failed skip leaves the cursor at the end, so peekTag
        // fails next, and fail keeps the earlier, more exact message.
        skipMisc();
        std::string name;
        bool selfClosing = false;
        if (!peekTag()) {
            return fail("no root element");
        }
        // Remembered because the root's name must be read to know whether it is the plist wrapper;
        // a bare root is then read again from its '<' by parseValue.
        size_t mark = pos();
        if (!readOpenTag(name, selfClosing)) {
            return false;
        }
        if (name == "plist") {
            if (selfClosing) {
                return fail("empty plist");
            }
            skipMisc();
            // Depth starts at 1 for the root value; the plist wrapper itself is not counted.
            if (!parseValue(out, 1)) {
                return false;
            }
            skipMisc();
            if (!readCloseTag("plist")) {
                return false;
            }
        } else {
            // A bare value as the root is accepted too.
            rewind(mark);
            if (!parseValue(out, 1)) {
                return false;
            }
        }
        skipMisc();
        if (p_ != end_) {
            return fail("content after the root element");
        }
        return true;
    }

    const std::string& error() const { return error_; }

private:
    size_t pos() const { return static_cast<size_t>(p_ - start_); }
    void rewind(size_t mark) { p_ = start_ + mark; }

    // Returns false so that callers can write "return fail(...)". Only the first message is kept,
    // since it lies nearest the cause and outer levels may add their own. The offset is where the
    // cursor stands now, which can be past the offending text.
    bool fail(const std::string& why) {
        if (error_.empty()) {
            error_ = why + " at byte " + std::to_string(p_ - start_);
        }
        return false;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) {
            ++p_;
        }
    }

    bool startsWith(const char* s) const {
        size_t n = std::strlen(s);
        return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }

    // Leaves the cursor just behind the terminator, or at the end of the input when there is none.
    // Callers that go on without checking the result therefore fail at their next read.
    bool skipPast(const char* terminator) {
        size_t n = std::strlen(terminator);
        while (static_cast<size_t>(end_ - p_) >= n) {
            if (std::memcmp(p_, terminator, n) == 0) {
                p_ += n;
                return true;
            }
            ++p_;
        }
        p_ = end_;
        return false;
    }

    // Whitespace, the XML declaration, processing instructions, comments, DOCTYPE.
    bool skipMisc() {
        // Loops because these items may come in any order and number. The byte order mark is
        // matched as its three UTF-8 bytes.
        for (;;) {
            skipSpace();
            if (startsWith("\xEF\xBB\xBF")) {
                p_ += 3;
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) {
                    return fail("unterminated processing instruction");
                }
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return fail("unterminated comment");
                }
            } else if (startsWith("<!DOCTYPE")) {
                if (!skipPast(">")) {
                    return fail("unterminated DOCTYPE");
                }
            } else {
                return true;
            }
        }
    }

    bool peekTag() const { return p_ < end_ && *p_ == '<'; }

    // Reads "<name attr=...>" or "<name/>".
    bool readOpenTag(std::string& name, bool& selfClosing) {
        if (!peekTag()) {
            return fail("expected an element");
        }
        ++p_;
        const char* s = p_;
        // The name ends at the first other character, so in <string/> the slash is left for the
        // attribute scan below, which detects self-closing.
        while (p_ < end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_')) {
            ++p_;
        }
        if (p_ == s) {
            return fail("bad element name");
        }
        name.assign(s, p_);
        // Attributes are skipped; quoted values may hold '>'.
        char quote = 0;
        while (p_ < end_) {
            char c = *p_;
            if (quote) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                // The slash must stand directly before '>'. An attribute such as a="x/" does not
                // count, because there the preceding character is the quote.
                selfClosing = p_ > s && p_[-1] == '/';
                ++p_;
                return true;
            } else if (c == '<') {
                return fail("'<' inside a tag");
            }
            ++p_;
        }
        return fail("unterminated tag");
    }

    bool readCloseTag(const char* name) {
        skipComments();
        std::string expect = std::string("</") + name;
        // Matches only the start of the name; the check for '>' below rejects longer ones. With
        // "string" expected, </string > passes and </strings> fails.
        if (!startsWith(expect.c_str())) {
            return fail(std::string("expected </") + name + ">");
        }
        p_ += expect.size();
        skipSpace();
        if (p_ >= end_ || *p_ != '>') {
            return fail(std::string("bad </") + name + ">");
        }
        ++p_;
        return true;
    }

    // Used between elements inside the root, where declarations and DOCTYPE are not allowed. An
    // unterminated comment moves the cursor to the end, and the caller's next tag read reports the
    // failure.
    void skipComments() {
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                skipPast("-->");
            } else {
                return;
            }
        }
    }

    // Character data up to the next '<', with entities and CDATA decoded.
    bool readText(std::string& out) {
        // Stops on the '<' without consuming it, so that readCloseTag can check it. A comment in
        // the middle splits nothing: a<!--x-->b yields "ab". CDATA and comments are tested first
        // because they too begin with '<'.
        out.clear();
        while (p_ < end_) {
            if (startsWith("<![CDATA[")) {
                p_ += 9;
                const char* s = p_;
                if (!skipPast("]]>")) {
                    return fail("unterminated CDATA");
                }
                // The cursor is already past the three-byte terminator, hence the step back. The
                // content is copied raw, so &amp; inside CDATA stays five characters.
                out.append(s, p_ - 3);
                continue;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->")) {
                    return fail("unterminated comment");
                }
                continue;
            }
            char c = *p_;
            if (c == '<') {
                return true;
            }
            if (c == '&') {
                if (!readEntity(out)) {
                    return false;
                }
                continue;
            }
            out.push_back(c);
            ++p_;
        }
        return fail("unexpected end of document");
    }

    bool readEntity(std::string& out) {
        // The search for ';' covers 12 bytes counted from the '&', or fewer near the end of the
        // input. A stray ampersand is thus refused quickly instead of swallowing text up to a
        // distant semicolon. The longest name that fits has 10 characters.
        const char* semi =
            static_cast<const char*>(std::memchr(p_, ';', std::min<size_t>(12, end_ - p_)));
        if (!semi) {
            return fail("bad entity");
        }
        std::string ent(p_ + 1, semi);
        p_ = semi + 1;
        if (ent == "lt") {
            out.push_back('<');
        } else if (ent == "gt") {
            out.push_back('>');
        } else if (ent == "amp") {
            out.push_back('&');
        } else if (ent == "quot") {
            out.push_back('"');
        } else if (ent == "apos") {
            out.push_back('\'');
        } else if (ent.size() > 1 && ent[0] == '#') {
            bool hex = ent[1] == 'x' || ent[1] == 'X';
            // Points into ent, which is NUL-terminated as strtoul requires; the input buffer need
            // not be.
            const char* digits = ent.c_str() + (hex ? 2 : 1);
            if (*digits == '\0') {
                return fail("bad character reference");
            }
            char* stop = nullptr;
            errno = 0;
            unsigned long cp = std::strtoul(digits, &stop, hex ? 16 : 10);
            // Refuses trailing junk, overflow, NUL, surrogates and values beyond Unicode, so
            // appendUtf8 only gets code points it can encode.
            if (*stop != '\0' || errno != 0 || cp == 0 || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp <= 0xDFFF)) {
                return fail("bad character reference");
            }
            appendUtf8(out, static_cast<uint32_t>(cp));
        } else {
            return fail("unknown entity &" + ent + ";");
        }
        return true;
    }

    // Expects a code point already checked by the caller. For example 0x20AC takes the three-byte
    // branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // Text of a leaf element whose open tag was just read.
    bool readLeaf(const std::string& name, bool selfClosing, std::string& text) {
        // A self-closed element counts as empty text. Child elements are impossible here: readText
        // stops at their '<' and readCloseTag then fails.
        text.clear();
        if (selfClosing) {
            return true;
        }
        if (!readText(text)) {
            return false;
        }
        return readCloseTag(name.c_str());
    }

    static std::string trim(const std::string& s) {
        size_t a = 0;
        size_t b = s.size();
        while (a < b && isSpace(s[a])) {
            ++a;
        }
        while (b > a && isSpace(s[b - 1])) {
            --b;
        }
        return s.substr(a, b - a);
    }

    bool parseValue(Value& out, int depth) {
        // Scalars count as a level too. With a limit of 64, an array nested 64 deep is accepted
        // when the innermost is empty, but a string inside it would be level 65 and fails. The
        // check bounds the recursion and so the stack.
        if (depth > kMaxDepth) {
            return fail("nesting too deep");
        }
        skipComments();
        std::string name;
        bool selfClosing = false;
        if (!readOpenTag(name, selfClosing)) {
            return false;
        }
        std::string text;
        if (name == "dict") {
            return parseDict(out, selfClosing, depth);
        }
        if (name == "array") {
            return parseArray(out, selfClosing, depth);
        }
        if (name == "true" || name == "false") {
            if (!selfClosing && !readLeaf(name, false, text)) {
                return false;
            }
            // Both <true/> and <true></true> are accepted; white space between the tags is
            // tolerated.
            if (!trim(text).empty()) {
                return fail("text inside <" + name + ">");
            }
            out = Value(name == "true");
            return true;
        }
        if (name == "string" || name == "date" || name == "data") {
            if (!readLeaf(name, selfClosing, text)) {
                return false;
            }
            // White space in a string is content and is kept, while date and data lose it at both
            // ends only. None of the three is validated further.
            out = Value(name == "string" ? text : trim(text));
            return true;
        }
        if (name == "integer") {
            if (!readLeaf(name, selfClosing, text)) {
                return false;
            }
            std::string t = trim(text);
            char* stop = nullptr;
            errno = 0;
            long long v = std::strtoll(t.c_str(), &stop, 10);
            // The empty test is needed because strtoll on "" stops at the terminating NUL and
            // would pass as 0. errno was zeroed before the call, so a nonzero value here means the
            // number is out of range. The base is fixed at 10, so "010" reads as 10.
            if (t.empty() || *stop != '\0' || errno != 0) {
                return fail("bad integer '" + t + "'");
            }
            out = Value(static_cast<int64_t>(v));
            return true;
        }
        if (name == "real") {
            if (!readLeaf(name, selfClosing, text)) {
                return false;
            }
            std::string t = trim(text);
            char* stop = nullptr;
            double v = std::strtod(t.c_str(), &stop);
            // As with integers, empty text would otherwise pass as 0.
            if (t.empty() || *stop != '\0') {
                return fail("bad real '" + t + "'");
            }
            out = Value(v);
            return true;
        }
        return fail("unknown element <" + name + ">");
    }

    // Collects into a local map and assigns out only after the closing tag. A self-closed dict
    // gives an empty map.
    bool parseDict(Value& out, bool selfClosing, int depth) {
        ValueMap map;
        if (!selfClosing) {
            for (;;) {
                skipComments();
                // Any closing tag ends the loop, and readCloseTag then insists that it is the
                // dict's own.
                if (startsWith("</")) {
                    if (!readCloseTag("dict")) {
                        return false;
                    }
                    break;
                }
                std::string name;
                bool keyClosed = false;
                if (!readOpenTag(name, keyClosed)) {
                    return false;
                }
                if (name != "key") {
                    return fail("expected <key> in <dict>, found <" + name + ">");
                }
                std::string key;
                // Keys are not trimmed, so white space inside the key element becomes part of the
                // key.
                if (!readLeaf(name, keyClosed, key)) {
                    return false;
                }
                Value v;
                skipComments();
                // Checked here to give a message that names the key; parseValue would fail too,
                // but only with "bad element name".
                if (startsWith("</")) {
                    return fail("key '" + key + "' has no value");
                }
                if (!parseValue(v, depth + 1)) {
                    return false;
                }
                // A repeated key replaces the earlier value.
                map[key] = std::move(v);
            }
        }
        out = Value(std::move(map));
        return true;
    }

    // Same scheme as parseDict, without keys: elements are appended in document order, and a
    // self-closed array is empty.
    bool parseArray(Value& out, bool selfClosing, int depth) {
        ValueVector vec;
        if (!selfClosing) {
            for (;;) {
                skipComments();
                if (startsWith("</")) {
                    if (!readCloseTag("array")) {
                        return false;
                    }
                    break;
                }
                Value v;
                if (!parseValue(v, depth + 1)) {
                    return false;
                }
                vec.push_back(std::move(v));
            }
        }
        out = Value(std::move(vec));
        return true;
    }

    // Next byte to read; stays between start_ and end_, and equals end_ at the end of the input.
    const char* p_;
    const char* end_;
    // Kept for the byte offsets in messages and for rewind.
    const char* start_;
    std::string error_;
};

}  // namespace

// On failure out is left untouched, because the tree is built in a local and moved over only at
// the end. Null data is refused even with size 0; an empty but non-null buffer fails as having no
// root element.
bool parse(const char* data, size_t size, Value& out, std::string* error) {
    if (!data) {
        if (error) {
            *error = "no data";
        }
        return false;
    }
    Parser parser(data, size);
    Value result;
    if (!parser.parseDocument(result)) {
        if (error) {
            *error = parser.error();
        }
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace engine::plist
