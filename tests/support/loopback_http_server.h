#pragma once
// A very small HTTP/1.1 server on 127.0.0.1 for transfer tests that need
// exact bytes on the wire (cut bodies, no length, odd statuses): one thread,
// one connection at a time, each closed after its response. The handler gets
// the request line's method and target and returns the raw response.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace tapband_test {

class LoopbackHttpServer {
public:
    struct S_REQUEST {
        std::string method;
        std::string target;
        std::string headers;  // as received, one "Name: value\r\n" each
        std::string body;
    };
    using Handler = std::function<std::string(const S_REQUEST&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;
    // Requests answered so far.
    int hits() const { return hits_.load(); }

    // A whole response: status line, Content-Length, Connection: close.
    static std::string response(int status, const std::string& body,
                                const std::string& extraHeaders = "");

private:
    void serve();

    Handler handler_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> hits_{0};
    std::thread thread_;
};

}  // namespace tapband_test
