#pragma once
// The desktop's in-app browser: a separate program (tapband-browser) started
// with an argument vector, its standard input and output connected to the
// game by pipes (docs/browser-protocol.md). A reader thread takes the
// helper's lines; every message is handed to the main thread through the
// poster given at start, so the handlers run there.
//
// When the helper exits, crashes, or cannot be started at all, "closed" is
// reported exactly once, so a cover laid over the game never stays. The
// helper's standard input is the game's only link to it: when the game ends,
// the pipe closes and the helper exits too.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/browser_protocol.h"

namespace engine {

class BrowserHelperProcess {
public:
    struct Handlers {
        std::function<void(uint32_t id, const std::string& url)> navigate;
        std::function<void()> closed;
    };
    // Runs a function on the main thread later.
    using Poster = std::function<void(std::function<void()>)>;

    BrowserHelperProcess() = default;
    ~BrowserHelperProcess();
    BrowserHelperProcess(const BrowserHelperProcess&) = delete;
    BrowserHelperProcess& operator=(const BrowserHelperProcess&) = delete;

    // False when the program cannot be started (nothing is reported then:
    // the caller reports "closed" itself).
    bool start(const std::vector<std::string>& argv, Handlers handlers, Poster poster);
    bool isRunning() const;
    void send(const browser_protocol::GameMessage& message);
    // Asks the helper to close; its "closed" (or its exit) follows.
    void requestClose();

    // Where the helper program is: TAPBAND_BROWSER in the environment, else
    // "tapband-browser" next to the running program.
    static std::string helperPath();

    // The state the reader thread shares with the owner.
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace engine
