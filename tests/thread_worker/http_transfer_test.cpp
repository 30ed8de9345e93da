/*
 * Calls httpTransfer directly, without jobs or a dispatcher, against a loopback server whose
 * answer is chosen by the request path. The outcome is judged from several sides: the returned
 * bool, the curl result, status and body in S_HTTP_RESULT, and the files left on disk. Where it
 * matters that nothing was sent, or how much, the server's hit count decides. The server and a
 * temporary folder belong to the fixture, so each fixture test begins with no hits and an empty
 * folder.
 */
#include "thread_worker/HttpTransfer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/loopback_http_server.h"

namespace fs = std::filesystem;
using tapband_test::LoopbackHttpServer;
using thread_worker::httpTransfer;
using thread_worker::S_HTTP_REQUEST;
using thread_worker::S_HTTP_RESULT;

namespace {

// Curl's result codes as plain integers, as curlResult holds them. The trailing underscore keeps
// the names apart from curl's own.
constexpr int CURLE_OK_ = 0;
constexpr int CURLE_UNSUPPORTED_PROTOCOL_ = 1;
constexpr int CURLE_COULDNT_RESOLVE_HOST_ = 6;
constexpr int CURLE_COULDNT_CONNECT_ = 7;
constexpr int CURLE_PARTIAL_FILE_ = 18;
constexpr int CURLE_BAD_FUNCTION_ARGUMENT_ = 43;
constexpr int CURLE_TOO_MANY_REDIRECTS_ = 47;
constexpr int CURLE_FILESIZE_EXCEEDED_ = 63;

// Paths the server understands:
//   /ok/BODY         200 with BODY
//   /status/N        N with a short body
//   /hop/N           redirect to /hop/N-1; /hop/0 answers 200 "end"
//   /loop            redirect to itself
//   /to/URL          redirect to URL (the rest of the target, as is)
//   /nolength/N      200 with N bytes and no Content-Length (closed at the end)
//   /cut             declares 1000 bytes, sends 10
//   /echo            200 with the method, the request body and the headers
std::string transferAnswer(const LoopbackHttpServer::S_REQUEST& r) {
    const std::string& t = r.target;
    // Gives the rest of the target behind a prefix that has already matched: "/hop/3" with "/hop/"
    // gives "3".
    auto after = [&](const char* prefix) { return t.substr(std::string(prefix).size()); };
    if (t.rfind("/ok/", 0) == 0) {
        return LoopbackHttpServer::response(200, after("/ok/"));
    }
    if (t.rfind("/status/", 0) == 0) {
        const int code = std::stoi(after("/status/"));
        // HTTP allows no body on 204 and 304, so these two are sent without one.
        return code == 204 || code == 304 ? LoopbackHttpServer::response(code, "")
                                          : LoopbackHttpServer::response(code, "body");
    }
    if (t.rfind("/hop/", 0) == 0) {
        const int n = std::stoi(after("/hop/"));
        if (n == 0) {
            return LoopbackHttpServer::response(200, "end");
        }
        // Each answer counts down by one, so /hop/3 leads through 2 and 1 to 0: three redirects
        // and four requests.
        return LoopbackHttpServer::response(302, "moved",
                                            "Location: /hop/" + std::to_string(n - 1) + "\r\n");
    }
    if (t == "/loop") {
        return LoopbackHttpServer::response(301, "", "Location: /loop\r\n");
    }
    if (t.rfind("/to/", 0) == 0) {
        // The rest may be a full URL or a path: "/to//nolength/10" redirects to "/nolength/10" on
        // the same server.
        return LoopbackHttpServer::response(302, "", "Location: " + after("/to/") + "\r\n");
    }
    if (t.rfind("/nolength/", 0) == 0) {
        // Written by hand because the answer must not state a length; the closing connection is
        // what marks the end of the body.
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
               std::string(std::stoul(after("/nolength/")), 'n');
    }
    if (t == "/cut") {
        return "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n0123456789";
    }
    if (t == "/echo") {
        return LoopbackHttpServer::response(200, r.method + "|" + r.body + "|" + r.headers);
    }
    return LoopbackHttpServer::response(404, "no");
}

class HttpTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // folders.
        dir_ = fs::temp_directory_path() /
               ("tapband_http_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Without outName the request has no output path and the body is returned in the result; with
    // it the body goes to a file under dir_.
    S_HTTP_REQUEST get(const std::string& path, const std::string& outName = "") {
        S_HTTP_REQUEST r;
        r.url = server_.url(path);
        if (!outName.empty()) {
            r.outPath = (dir_ / outName).string();
        }
        return r;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    LoopbackHttpServer server_{transferAnswer};
    fs::path dir_;
};

TEST_F(HttpTransferTest, OnlyStatus200Succeeds) {
    struct Case {
        int status;
        bool ok;
    };
    // 206 is in the list because a partial answer is a success in HTTP terms but not the whole
    // file.
    for (const Case c : std::vector<Case>{
             {200, true}, {204, false}, {304, false}, {404, false}, {500, false}, {206, false}}) {
        SCOPED_TRACE(c.status);
        S_HTTP_RESULT res;
        EXPECT_EQ(httpTransfer(get("/status/" + std::to_string(c.status)), res), c.ok);
        EXPECT_EQ(res.curlResult, CURLE_OK_);  // the transfer itself went fine
        EXPECT_EQ(res.responseCode, c.status);
    }
}

TEST_F(HttpTransferTest, FileHoldsTheWholeBodyAndTheFolderIsMade) {
    S_HTTP_RESULT res;
    ASSERT_TRUE(httpTransfer(get("/ok/hello", "new/out.bin"), res));
    EXPECT_EQ(slurp(dir_ / "new/out.bin"), "hello");
    EXPECT_TRUE(res.body.empty());
    struct stat st {};
    ASSERT_EQ(stat((dir_ / "new").c_str(), &st), 0);
    // The mask drops the file type bits. What is left must be 0700: the created folder is open to
    // its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(HttpTransferTest, FailedFileDownloadLeavesNoFile) {
    for (const char* path : {"/cut", "/status/404", "/status/204", "/loop"}) {
        SCOPED_TRACE(path);
        // An older file is put in place before each path, so the check shows that a failed
        // download removes even that and no stale content can pass for the new one.
        std::ofstream(dir_ / "old.bin") << "what was there before";
        S_HTTP_RESULT res;
        EXPECT_FALSE(httpTransfer(get(path, "old.bin"), res));
        EXPECT_FALSE(fs::exists(dir_ / "old.bin"));
    }
    S_HTTP_RESULT res;
    httpTransfer(get("/cut", "x.bin"), res);
    EXPECT_EQ(res.curlResult, CURLE_PARTIAL_FILE_);
}

TEST_F(HttpTransferTest, UnopenableOutFileFailsWithoutContactingTheServer) {
    S_HTTP_RESULT res;
    // Two folder levels are missing here, unlike "new/out.bin" above, where only one was. The
    // missing parent is not created, so the file cannot be opened.
    EXPECT_FALSE(httpTransfer(get("/ok/x", "missing/parent/out.bin"), res));
    EXPECT_EQ(res.curlResult, thread_worker::CURL_RESULT_OPEN_FAILED);
    EXPECT_EQ(server_.hits(), 0);
}

TEST_F(HttpTransferTest, RedirectsAreFollowedUpToTen) {
    S_HTTP_RESULT res;
    ASSERT_TRUE(httpTransfer(get("/hop/3", "chain.bin"), res));
    EXPECT_EQ(slurp(dir_ / "chain.bin"), "end");  // the redirects' bodies are not in it
    EXPECT_EQ(res.redirects, 3);

    // Ten redirects are exactly the limit and still succeed.
    EXPECT_TRUE(httpTransfer(get("/hop/10"), res));
    EXPECT_EQ(res.body, "end");
    EXPECT_EQ(res.redirects, 10);

    const int before = server_.hits();
    EXPECT_FALSE(httpTransfer(get("/hop/11"), res));
    EXPECT_EQ(res.curlResult, CURLE_TOO_MANY_REDIRECTS_);
    // The first request and ten followed redirects ask for /hop/11 down to /hop/1. The redirect to
    // /hop/0 would be the eleventh and is not followed.
    EXPECT_EQ(server_.hits() - before, 11);
}

TEST_F(HttpTransferTest, RedirectLoopStops) {
    S_HTTP_RESULT res;
    EXPECT_FALSE(httpTransfer(get("/loop"), res));
    EXPECT_EQ(res.curlResult, CURLE_TOO_MANY_REDIRECTS_);
    EXPECT_EQ(server_.hits(), 1 + thread_worker::MAX_REDIRECTS);
}

TEST_F(HttpTransferTest, OnlyHttpAndHttpsAlsoAfterRedirects) {
    const std::string file = (dir_ / "secret.txt").string();
    // The file really exists, so an empty body means that the scheme was refused and not that
    // there was nothing to read.
    std::ofstream(file) << "local secret";
    for (const std::string& url :
         {std::string("file://") + file, std::string("ftp://127.0.0.1/x"),
          std::string("gopher://127.0.0.1/"), std::string("dict://127.0.0.1/")}) {
        SCOPED_TRACE(url);
        S_HTTP_RESULT res;
        S_HTTP_REQUEST req;
        // Set by hand because get() would put the server's address in front.
        req.url = url;
        EXPECT_FALSE(httpTransfer(req, res));
        EXPECT_EQ(res.curlResult, CURLE_UNSUPPORTED_PROTOCOL_);
        EXPECT_TRUE(res.body.empty());

        // The same URL again, now as the target of a redirect from an allowed http address.
        EXPECT_FALSE(httpTransfer(get("/to/" + url), res));
        EXPECT_EQ(res.curlResult, CURLE_UNSUPPORTED_PROTOCOL_);
        EXPECT_TRUE(res.body.empty());
    }
}

// A request that names its servers goes nowhere else, not by a redirect
// either (the same server under another name counts as another host).
TEST_F(HttpTransferTest, AllowedHostsHoldForEveryRedirect) {
    const std::string own = server_.url("/");
    const std::string otherName = "http://localhost:" + std::to_string(server_.port());
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {server_.url("/hop/2"), true},
        {server_.url("/to/" + server_.url("/hop/0")), true},
        {server_.url("/to/" + otherName + "/hop/0"), false},
        {otherName + "/hop/0", false},
        {server_.url("/to/http://127.0.0.1:1/hop/0"), false},  // another port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        S_HTTP_REQUEST req;
        req.url = c.url;
        // Two entries, of which only the second is the test server, so a URL has to match just one
        // of them.
        req.allowedHosts = {"https://content.example/", own};
        S_HTTP_RESULT res;
        EXPECT_EQ(httpTransfer(req, res), c.ok);
        if (!c.ok) {
            // For the port 1 case this code also shows that no connection was tried; an attempt
            // with nobody listening would give "could not connect" instead.
            EXPECT_EQ(res.curlResult, CURLE_UNSUPPORTED_PROTOCOL_);
            EXPECT_TRUE(res.body.empty());
        }
    }
}

TEST_F(HttpTransferTest, NoNetworkResults) {
    // A port that was just free: nothing listens there.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one and getsockname reports it. The socket never
    // listens and is closed before the request, which is then refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    close(fd);

    S_HTTP_RESULT res;
    S_HTTP_REQUEST req;
    // sin_port is in network byte order and has to be converted before it is printed.
    req.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";
    EXPECT_FALSE(httpTransfer(req, res));
    EXPECT_EQ(res.curlResult, CURLE_COULDNT_CONNECT_);

    req.url = "http://no-such-host.invalid/x";
    EXPECT_FALSE(httpTransfer(req, res));
    EXPECT_EQ(res.curlResult, CURLE_COULDNT_RESOLVE_HOST_);
}

TEST_F(HttpTransferTest, ProgressWithAndWithoutALength) {
    std::vector<float> seen;
    auto record = [&seen](float p) { seen.push_back(p); };
    S_HTTP_RESULT res;
    ASSERT_TRUE(httpTransfer(get("/ok/" + std::string(5000, 'k')), res, record));
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    // Equal neighbours are allowed: progress may repeat a value but must not go back.
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i], seen[i - 1]);
    }

    seen.clear();
    ASSERT_TRUE(httpTransfer(get("/nolength/200000"), res, record));
    EXPECT_EQ(res.body.size(), 200000u);
    EXPECT_TRUE(seen.empty());  // the caller's last value stands

    // A redirect's own length does not count as progress of the download.
    seen.clear();
    ASSERT_TRUE(httpTransfer(get("/to//nolength/10"), res, record));
    EXPECT_TRUE(seen.empty());
}

TEST_F(HttpTransferTest, BodiesAboveTheCapFail) {
    // Both bodies are above the cap of 8, in two ways: 16 bytes with a length the client can read
    // beforehand, and 5000 bytes whose size only shows as they arrive.
    for (const char* path : {"/ok/0123456789ABCDEF", "/nolength/5000"}) {
        SCOPED_TRACE(path);
        S_HTTP_REQUEST req = get(path, "big.bin");
        req.maxBodySize = 8;
        S_HTTP_RESULT res;
        EXPECT_FALSE(httpTransfer(req, res));
        EXPECT_EQ(res.curlResult, CURLE_FILESIZE_EXCEEDED_);
        EXPECT_FALSE(fs::exists(req.outPath));

        // Clearing the path repeats the request with the body kept in memory, where the cap has to
        // hold as well.
        req.outPath.clear();
        EXPECT_FALSE(httpTransfer(req, res));
        EXPECT_EQ(res.curlResult, CURLE_FILESIZE_EXCEEDED_);
        // Bytes that came in before the limit was hit may remain, so the size is bounded and not
        // expected to be zero.
        EXPECT_LE(res.body.size(), 8u);
    }
}

TEST_F(HttpTransferTest, PostBodyAndHeaderLines) {
    S_HTTP_REQUEST req = get("/echo");
    req.post = true;
    // The length is given because the body contains a zero byte. Without it the string would end
    // after the 6 characters "a=1&b=" and the test would not show that all 10 are sent.
    req.body = std::string("a=1&b=\0two", 10);
    req.headers = {"X-Tapband: yes"};
    S_HTTP_RESULT res;
    ASSERT_TRUE(httpTransfer(req, res));
    // /echo answers method, body and headers joined by "|"; rfind at position 0 checks that the
    // answer begins with the first two.
    EXPECT_EQ(res.body.rfind("POST|" + req.body + "|", 0), 0u);
    EXPECT_NE(res.body.find("X-Tapband: yes\r\n"), std::string::npos);

    // A header line cannot smuggle a second header or a request in.
    req.headers = {"X-A: 1\r\nX-B: 2"};
    const int before = server_.hits();
    EXPECT_FALSE(httpTransfer(req, res));
    EXPECT_EQ(res.curlResult, CURLE_BAD_FUNCTION_ARGUMENT_);
    // The hit count has not moved, so the header was refused before a request was sent.
    EXPECT_EQ(server_.hits(), before);
}

TEST(UrlForLogTest, KeepsNoQueryFragmentOrCredentials) {
    using thread_worker::urlForLog;
    EXPECT_EQ(urlForLog("https://api.example/log/play?user_id=42&udid=abc"),
              "https://api.example/log/play");
    EXPECT_EQ(urlForLog("http://me:pw@127.0.0.1:8080/a/b?x=1#frag"), "http://127.0.0.1:8080/a/b");
    // The scheme is written in lower case, the host keeps its spelling and an empty path becomes
    // "/".
    EXPECT_EQ(urlForLog("HTTPS://Host.Example"), "https://Host.Example/");
    // For text that is no URL the exact output is left open; only the part behind the "?" must not
    // appear.
    EXPECT_EQ(urlForLog("not a url?udid=abc").find("udid"), std::string::npos);
}

}  // namespace
