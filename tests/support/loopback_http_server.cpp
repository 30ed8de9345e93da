#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace tapband_test {

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe(stopPipe_) != 0) {
        std::abort();  // a test machine without loopback cannot run these tests
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    (void)!write(stopPipe_[1], "x", 1);
    thread_.join();
    close(listenFd_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackHttpServer::response(int status, const std::string& body,
                                         const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

void LoopbackHttpServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) {
            return;
        }
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::string in;
        char buf[4096];
        size_t headEnd = std::string::npos;
        while (headEnd == std::string::npos) {
            const ssize_t n = read(fd, buf, sizeof(buf));
            if (n <= 0) {
                break;
            }
            in.append(buf, static_cast<size_t>(n));
            headEnd = in.find("\r\n\r\n");
        }
        if (headEnd != std::string::npos) {
            S_REQUEST req;
            const size_t sp1 = in.find(' ');
            const size_t sp2 = in.find(' ', sp1 + 1);
            const size_t eol = in.find("\r\n");
            req.method = in.substr(0, sp1);
            req.target = in.substr(sp1 + 1, sp2 - sp1 - 1);
            req.headers = in.substr(eol + 2, headEnd - eol);
            size_t want = 0;
            if (const size_t cl = in.find("Content-Length: "); cl < headEnd) {
                want = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
            }
            req.body = in.substr(headEnd + 4);
            while (req.body.size() < want) {
                const ssize_t n = read(fd, buf, sizeof(buf));
                if (n <= 0) {
                    break;
                }
                req.body.append(buf, static_cast<size_t>(n));
            }
            ++hits_;
            const std::string out = handler_(req);
            for (size_t sent = 0; sent < out.size();) {
                const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
        }
        shutdown(fd, SHUT_WR);
        close(fd);
    }
}

}  // namespace tapband_test
