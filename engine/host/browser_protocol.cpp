/*
 * Turns lines of the browser protocol into message structs and back, holding no state between
 * calls. takeLine cuts one line at a time off a buffer its caller owns, and a parse function then
 * takes that line whole or gives nullopt. The format functions build the opposite direction, line
 * end included.
 */
#include "engine/host/browser_protocol.h"

namespace engine::browser_protocol {

namespace {

// Works on bytes: tab, carriage return and line feed fail along with the other controls, while
// bytes from 0x80 up pass, so UTF-8 gets through. The loop variable is unsigned because a signed
// char would make those bytes negative and fail them.
bool isCleanText(const std::string& s) {
    if (s.size() > MAX_LINE) {
        return false;
    }
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// A decimal id of 1..10 digits that fits 32 bits; nothing else.
std::optional<uint32_t> parseId(const std::string& s) {
    if (s.empty() || s.size() > 10) {
        return std::nullopt;
    }
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // Ten digits cannot overflow 64 bits, so the range is checked once at the end: 4294967295
    // passes, while 4294967296 is refused instead of wrapping to 0.
    if (v > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// word, then (when there is a space) the rest.
void splitWord(const std::string& line, std::string& word, std::string& rest, bool& hasRest) {
    size_t sp = line.find(' ');
    hasRest = sp != std::string::npos;
    word = line.substr(0, sp);
    rest = hasRest ? line.substr(sp + 1) : std::string();
}

}  // namespace

std::optional<HelperMessage> parseHelperLine(const std::string& line) {
    if (!isCleanText(line)) {
        return std::nullopt;
    }
    std::string word, rest;
    bool hasRest = false;
    splitWord(line, word, rest, hasRest);
    HelperMessage m;
    if (word == "ready" && !hasRest) {
        m.kind = HelperMessage::READY;
        return m;
    }
    if (word == "closed" && !hasRest) {
        m.kind = HelperMessage::CLOSED;
        return m;
    }
    if (word == "navigate" && hasRest) {
        std::string idText, url;
        bool hasUrl = false;
        splitWord(rest, idText, url, hasUrl);
        auto id = parseId(idText);
        // "navigate 7 " has a second space but no address, so hasUrl alone is not enough.
        if (!id || !hasUrl || url.empty() || url.find(' ') != std::string::npos) {
            return std::nullopt;
        }
        m.kind = HelperMessage::NAVIGATE;
        m.id = *id;
        m.url = url;
        return m;
    }
    return std::nullopt;
}

std::optional<GameMessage> parseGameLine(const std::string& line) {
    if (!isCleanText(line)) {
        return std::nullopt;
    }
    std::string word, rest;
    bool hasRest = false;
    splitWord(line, word, rest, hasRest);
    GameMessage m;
    if (word == "close" && !hasRest) {
        m.kind = GameMessage::CLOSE;
        return m;
    }
    if ((word == "allow" || word == "cancel") && hasRest) {
        // The id parser gets everything after the word, so "allow 7 x" fails on the space.
        auto id = parseId(rest);
        if (!id) {
            return std::nullopt;
        }
        m.kind = word == "allow" ? GameMessage::ALLOW : GameMessage::CANCEL;
        m.id = *id;
        return m;
    }
    return std::nullopt;
}

std::string formatHelperMessage(const HelperMessage& message) {
    switch (message.kind) {
        case HelperMessage::READY:
            return "ready\n";
        case HelperMessage::CLOSED:
            return "closed\n";
        case HelperMessage::NAVIGATE: {
            std::string line = "navigate " + std::to_string(message.id) + " " + message.url;
            // Applies the rules parseHelperLine will apply, to the line without its "\n", so its
            // length counts the word and id too.
            if (message.url.empty() || message.url.find(' ') != std::string::npos ||
                !isCleanText(line)) {
                return std::string();
            }
            return line + "\n";
        }
    }
    return std::string();
}

std::string formatGameMessage(const GameMessage& message) {
    switch (message.kind) {
        case GameMessage::ALLOW:
            return "allow " + std::to_string(message.id) + "\n";
        case GameMessage::CANCEL:
            return "cancel " + std::to_string(message.id) + "\n";
        case GameMessage::CLOSE:
            return "close\n";
    }
    return std::string();
}

std::optional<std::string> takeLine(std::string& buffer) {
    size_t nl = buffer.find('\n');
    if (nl == std::string::npos) {
        // Exactly MAX_LINE bytes may still be a full line awaiting its "\n". The empty string
        // differs from nullopt, which means "wait for more input".
        if (buffer.size() > MAX_LINE) {
            buffer.clear();
            return std::string();
        }
        return std::nullopt;
    }
    std::string line = buffer.substr(0, nl);
    buffer.erase(0, nl + 1);
    // The overlong line has already left the buffer, so the lines behind it survive.
    if (line.size() > MAX_LINE) {
        return std::string();
    }
    return line;
}

}  // namespace engine::browser_protocol
