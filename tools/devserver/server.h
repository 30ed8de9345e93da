#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "store.h"

struct MHD_Daemon;

namespace devserver {

// How a path answers instead of its real reply, for testing clients.
struct Mode {
    enum Kind {
        NONE,
        STATUS,       // 204, 304, 404 or 500 with no real body
        REDIRECT,     // a chain of `count` redirects ending at the real reply
        REDIRECT_TO,  // one redirect to `target`, whatever it is
        LOOP,         // redirects that never end
        STALL,        // half the body, then nothing until the client gives up
        CUT,          // half the body, then the connection closes
        CHUNKED,      // the whole body, chunked, with no length
        EMPTY,        // 200 with an empty body
    };
    Kind kind = NONE;
    int count = 0;  // status code for STATUS, hops for REDIRECT
    std::string target;
};

// Parses "204", "redirect:3", "redirect-to:URL", "loop", "stall", "cut",
// "chunked", "empty"; false for anything else.
bool parseMode(const std::string& text, Mode& out);

// Replaces the value of every "user_id" and "udid" parameter of a raw query.
std::string redactQuery(const std::string& query);

struct Options {
    std::string content;  // the content tree served at the root
    std::string config;   // the configuration reply; empty: beside the content tree
    std::string dataDir;  // state database and TLS files
    std::string log;      // request log file; empty: standard error
    int port = 8080;
    bool https = false;
    // The notice page the information reply names, below info/.
    std::string noticePage = "notice.html";
    std::vector<std::pair<std::string, Mode>> modes;
};

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool start(const Options& options, std::string& error);
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" (or https): the content base URL.
    const std::string& base() const { return base_; }
    const std::string& caFile() const { return caFile_; }

    void setMode(const std::string& path, const Mode& mode);
    void clearModes();

    struct Request;
    struct Reply;
    // One request in, one reply out (called on the connection's thread).
    void handle(const Request& req, Reply& reply);
    void logLine(const std::string& line);
    bool stopping() const { return stopping_; }

private:
    void handleApi(const std::string& endpoint, const Request& req, Reply& reply);
    void handleInfo(const std::string& name, const Request& req, Reply& reply);
    void handleControl(const std::string& name, const Request& req, Reply& reply);
    void serveFile(const std::string& path, Reply& reply);
    bool modeFor(const std::string& path, Mode& out);
    std::string songList() const;
    std::string config() const;

    Options options_;
    Store store_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    std::string base_;
    std::string caFile_;
    std::string tlsKey_;
    std::string tlsCert_;
    std::string contentRoot_;
    std::mutex modesLock_;
    std::map<std::string, Mode> modes_;
    std::mutex logLock_;
    FILE* log_ = nullptr;
    std::atomic<bool> stopping_{false};
};

}  // namespace devserver
