#pragma once
// The real tapband-devserver as a child process on a free loopback port, for
// tests that talk to it as the game does. Stopped (and its folder removed) on
// destruction. available() is false in builds without the tools: tests skip.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tapband_test {

class DevServerProcess {
public:
    // extra: more options, e.g. {"--https", "--mode", "/a.json=204"}.
    explicit DevServerProcess(const std::vector<std::string>& extra = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    static bool available();
    bool ready() const { return ready_; }
    // Stops the server now (its address then refuses connections).
    void stop();

    // What the server printed: "http://127.0.0.1:PORT/" and friends.
    std::string contentUrl() const { return info("content-url"); }
    std::string apiUrl() const { return info("api-url"); }
    std::string infoUrl() const { return info("info-url"); }
    std::string caFile() const { return info("ca-file"); }
    const std::string& folder() const { return dir_; }
    // What the server printed as it started, up to "ready".
    const std::vector<std::string>& startupLines() const { return lines_; }
    // The request log so far.
    std::string requestLog() const;

private:
    std::string info(const std::string& key) const;

    pid_t pid_ = -1;
    bool ready_ = false;
    std::vector<std::string> lines_;
    std::string dir_;
    std::map<std::string, std::string> info_;
};

}  // namespace tapband_test
