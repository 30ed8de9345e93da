#pragma once
// The line protocol between the game and its in-app browser helper
// (docs/browser-protocol.md). Plain C++ with no engine dependency: the helper
// program compiles this file too, so both sides parse with the same code.
//
// One message per line, "\n"-terminated; a word, then for some messages a
// space and arguments. A line longer than MAX_LINE, with a control character
// or with an unknown word is refused as a whole.

#include <cstdint>
#include <optional>
#include <string>

namespace engine::browser_protocol {

constexpr size_t MAX_LINE = 8192;

// Helper -> game.
struct HelperMessage {
    enum Kind {
        READY,     // "ready": the window is up
        NAVIGATE,  // "navigate ID URL": a page wants to go to URL; the helper waits for the verdict
        CLOSED,    // "closed": the window was closed (the helper exits next)
    };
    Kind kind = READY;
    uint32_t id = 0;
    std::string url;
};

// Game -> helper.
struct GameMessage {
    enum Kind {
        ALLOW,   // "allow ID": load the navigation
        CANCEL,  // "cancel ID": drop it (the game handles the address itself)
        CLOSE,   // "close": close the window and exit
    };
    Kind kind = ALLOW;
    uint32_t id = 0;
};

// line without its "\n" (a trailing "\r" is not accepted either).
std::optional<HelperMessage> parseHelperLine(const std::string& line);
std::optional<GameMessage> parseGameLine(const std::string& line);

// With the "\n". An address that cannot travel on one line (a control
// character, too long) gives an empty string: nothing is sent.
std::string formatHelperMessage(const HelperMessage& message);
std::string formatGameMessage(const GameMessage& message);

// Splits complete lines off a growing buffer: returns one line (without
// "\n") when the buffer holds one, and drops it from the buffer. A buffer
// that grows past MAX_LINE without a line end is cleared and the overlong
// line yields an empty line (which parses as nothing).
std::optional<std::string> takeLine(std::string& buffer);

}  // namespace engine::browser_protocol
