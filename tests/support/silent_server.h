#pragma once
// A loopback address that takes connections and never answers: the kernel
// completes every handshake into the listen queue and nobody reads. Requests
// to it hang until the client gives up, as with a server that has stalled.
// Closing (on destruction) resets the connections, so nothing hangs after the
// test.

#include <string>

namespace tapband_test {

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool ready() const { return fd_ >= 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" followed by path.
    std::string url(const std::string& path = "") const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace tapband_test
