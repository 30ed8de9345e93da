// Starts the real tapband-devserver on a free port and talks to it through
// libcurl, as the game does.
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <picojson.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string CONTENT = std::string(TAPBAND_BINARY_DIR) + "/server";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One running devserver; stopped (SIGTERM, then waited for) on destruction.
class DevServer {
public:
    // Starts the server as a child process with its stdout on a pipe and returns once it has
    // printed "ready" or closed its output. Port 0 lets the system choose a free port, so servers
    // can run side by side; the real port is learnt from the printed lines. Tests must check
    // ready() before they use the addresses.
    explicit DevServer(std::vector<std::string> extra = {}) {
        // mkdtemp writes the chosen name into this text, so it has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/devserver-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        logFile_ = dir_ + "/requests.log";
        std::vector<std::string> args = {TAPBAND_DEVSERVER_BIN, "--port", "0",
                                         "--content",           CONTENT,  "--data",
                                         dir_ + "/data",        "--log",  logFile_};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        // On this return pid_ stays -1 and no line was read, so ready() is false and the
        // destructor has no process to stop.
        if (pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // The server never outlives a test binary that dies early.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // From here the child's stdout is the pipe. The two original descriptors are then
            // closed, so the pipe ends when the server's stdout does.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // execv wants a list of writable strings that ends with a null pointer. The pointers
            // lead into the child's own copy of args, which stays unchanged until the call.
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // that the child copied from the test program.
            _exit(127);
        }
        // The parent must give up its writing end; otherwise a server that dies before "ready"
        // would leave fgets waiting for an end of file that can't come.
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        char line[4096];
        while (f && std::fgets(line, sizeof line, f)) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') {
                l.pop_back();
            }
            lines_.push_back(l);
            if (l == "ready") {
                break;
            }
            size_t sp = l.find(' ');
            info_[l.substr(0, sp)] = sp == std::string::npos ? "" : l.substr(sp + 1);
        }
        if (f) {
            // Also closes the pipe's reading end, which fdopen took over.
            std::fclose(f);
        }
    }
    ~DevServer() {
        // The check matters because kill with -1 would signal every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            // Waiting reaps the child and makes sure that it has stopped using its folder before
            // that is removed.
            waitpid(pid_, &status, 0);
        }
        // With an error code remove_all reports trouble there instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Reading stops at "ready", so any other last line, or none, means that the start failed.
    bool ready() const { return !lines_.empty() && lines_.back() == "ready"; }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string base() const { return info("content-url"); }
    std::string api() const { return info("api-url"); }
    std::string infoUrl() const { return info("info-url"); }
    std::string caFile() const { return info("ca-file"); }
    std::string log() const { return readFile(logFile_); }
    const std::string& dir() const { return dir_; }

private:
    // A key the server did not print gives an empty string; caFile() relies on this when the
    // server runs without HTTPS.
    std::string info(const std::string& key) const {
        auto it = info_.find(key);
        return it == info_.end() ? "" : it->second;
    }
    pid_t pid_ = -1;
    std::string dir_;
    std::string logFile_;
    std::vector<std::string> lines_;
    std::map<std::string, std::string> info_;
};

// The result of one request. A transport failure shows in code and the HTTP answer in status, so a
// 404 still comes with CURLE_OK.
struct Fetch {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    long redirects = 0;
    curl_off_t length = -1;  // Content-Length, -1 when there was none
};

// The defaults are a plain GET with a ten second limit that does not follow redirects. The helpers
// below each change one member so that a call can name what it needs.
struct FetchOptions {
    bool follow = false;
    std::string caFile;
    long timeoutMs = 10000;
    bool head = false;
};

FetchOptions head() {
    FetchOptions o;
    o.head = true;
    return o;
}
FetchOptions follow(bool on = true) {
    FetchOptions o;
    o.follow = on;
    return o;
}
FetchOptions timeout(long ms) {
    FetchOptions o;
    o.timeoutMs = ms;
    return o;
}
FetchOptions trusting(const std::string& caFile) {
    FetchOptions o;
    o.caFile = caFile;
    return o;
}

// libcurl may deliver a body in several pieces, so this appends. It must return the full byte
// count, since a different number makes libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// Makes one request on a handle of its own, so no connection or option carries over from an
// earlier call. The body is gathered in the returned struct.
Fetch fetch(const std::string& url, const FetchOptions& o = {}) {
    Fetch f;
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &f.body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, o.timeoutMs);
    // Keeps libcurl from using signals for its timeouts, which could disturb the test process.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (o.follow) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        // This limit decides the redirect count of the loop mode: ten are followed and the next
        // one is an error.
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
        // Redirect targets are limited to the same two schemes, so a redirect to a file address
        // ends in CURLE_UNSUPPORTED_PROTOCOL.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (!o.caFile.empty()) {
        // Replaces the default authorities with this file. Without it a certificate from the
        // server's own authority is not accepted.
        curl_easy_setopt(c, CURLOPT_CAINFO, o.caFile.c_str());
    }
    if (o.head) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    }
    f.code = curl_easy_perform(c);
    // These values belong to the handle, so they are read before the cleanup. They are read after
    // a failed transfer too: the loop case expects status 302 along with its error.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &f.status);
    curl_easy_getinfo(c, CURLINFO_REDIRECT_COUNT, &f.redirects);
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &f.length);
    curl_easy_cleanup(c);
    return f;
}

// Malformed text becomes a null value, which then fails the callers' type checks.
picojson::value parse(const std::string& text) {
    picojson::value v;
    std::string err = picojson::parse(v, text);
    return err.empty() ? v : picojson::value();
}

// The order counts: picojson can look up a member only in an object, so the type is tested first.
// An error page or a broken reply thus gives false and no exception.
bool statusTrue(const picojson::value& v) {
    return v.is<picojson::object>() && v.contains("status") && v.get("status").is<bool>() &&
           v.get("status").get<bool>();
}

// Registers a device and returns its user id.
std::string addUser(const DevServer& s, const std::string& udid) {
    picojson::value v =
        parse(fetch(s.api() + "users/add/?platform=1&application=116&udid=" + udid).body);
    return statusTrue(v) && v.get("user_id").is<std::string>() ? v.get("user_id").get<std::string>()
                                                               : "";
}

class DevServerTest : public ::testing::Test {
protected:
    // libcurl's global setup runs once, before the first handle of the suite is made, and is
    // undone after the last test.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    static void TearDownTestSuite() { curl_global_cleanup(); }
    void SetUp() override {
        if (!fs::exists(CONTENT + "/musics.json")) {
            // A skip in SetUp also leaves out the test body, so no server is started without
            // content.
            GTEST_SKIP() << "the content tree is generated by the content build";
        }
    }
};

TEST_F(DevServerTest, PrintsItsPortFirstAndTheBaseUrls) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    const std::string& first = s.lines().front();
    ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << first;
    std::string port = first.substr(std::string("listening on 127.0.0.1:").size());
    // The server was asked for port 0, so a printed 0 would mean that it repeats the request and
    // not the port it got.
    EXPECT_GT(std::stoi(port), 0);
    EXPECT_EQ(s.base(), "http://127.0.0.1:" + port + "/");
    EXPECT_EQ(s.api(), s.base() + "api/");
    EXPECT_EQ(s.infoUrl(), s.base() + "info/");
    // No authority file is announced without HTTPS.
    EXPECT_EQ(s.caFile(), "");
}

// Each endpoint answers an object with "status" true and the members its
// client reads, given the parameters the client sends.
TEST_F(DevServerTest, EveryEndpointAnswersTheShapeItsClientReads) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    std::string user = addUser(s, "device-1");
    ASSERT_FALSE(user.empty());
    // Registering again must find the existing user, while another device gets an id of its own.
    EXPECT_EQ(addUser(s, "device-1"), user) << "one user per device";
    EXPECT_NE(addUser(s, "device-2"), user);

    std::string common = "user_id=" + user + "&application=116&app_version=1.0";
    std::string device = "&device_name=Pixel+7&os=14";
    struct Case {
        std::string url;
        std::vector<std::string> members;
    };
    // The members are those expected besides "status"; an empty list means that the status alone
    // is checked.
    std::vector<Case> cases = {
        {s.api() + "log/access?" + common + device, {}},
        {s.api() + "app/configs?" + common, {"config"}},
        {s.api() + "information/app?" + common, {"link"}},
        {s.infoUrl() + "handler?location=2&" + common + device, {"information"}},
        {s.infoUrl() + "handler?location=4&" + common + device, {}},
        {s.api() + "musics/list?" + common + "&device_name=x&screen_size_w=1080&screen_size_h=1920",
         {"musics", "genres", "instrument"}},
        {s.api() + "log/play?" + common +
             "&content_id=16&is_start=1&type=2&extra_val_01=3&extra_val_02=12",
         {}},
        {s.api() + "game/result?" + common + "&content_id=16&device_name=x&level=1&status=12" +
             "&score=80&type=2",
         {}},
        {s.api() + "users/update_game_status?" + common, {"update"}},
        {s.api() + "users/token/", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Fetch f = fetch(c.url);
        ASSERT_EQ(f.code, CURLE_OK);
        EXPECT_EQ(f.status, 200);
        picojson::value v = parse(f.body);
        ASSERT_TRUE(statusTrue(v)) << f.body;
        for (const auto& m : c.members) {
            EXPECT_TRUE(v.contains(m)) << m;
        }
    }

    picojson::value config = parse(fetch(s.api() + "app/configs?" + common).body);
    ASSERT_TRUE(config.get("config").is<picojson::array>());
    // An entry must carry all three members with these types, whichever of the values it is about.
    for (const auto& e : config.get("config").get<picojson::array>()) {
        EXPECT_TRUE(e.get("conf_key").is<std::string>());
        EXPECT_TRUE(e.get("conf_value").is<double>());
        EXPECT_TRUE(e.get("conf_str").is<std::string>());
    }
    picojson::value link = parse(fetch(s.api() + "information/app?" + common).body).get("link");
    // Looking up an absent member gives a null value, so a missing name fails the check instead of
    // throwing.
    for (const char* k : {"image1", "image2", "schema", "url", "package_name", "class_name"}) {
        EXPECT_TRUE(link.get(k).is<std::string>()) << k;
    }
    picojson::value info =
        parse(fetch(s.infoUrl() + "handler?location=2&" + common + device).body).get("information");
    EXPECT_TRUE(info.get("url").is<std::string>());
    EXPECT_TRUE(info.get("badge").is<double>());
    // The notice pictures are names the client turns into content-server files.
    for (const char* k : {"button_image", "animation_image1_1", "animation_image2_2"}) {
        ASSERT_TRUE(info.get(k).is<std::string>()) << k;
        // The reply holds bare names; folder and extension are added here. A HEAD request is
        // enough because only the status is of interest.
        EXPECT_EQ(fetch(s.base() + "img/iPhone/" + info.get(k).get<std::string>() + ".png", head())
                      .status,
                  200)
            << k;
    }
    EXPECT_EQ(fetch(info.get("url").get<std::string>()).status, 200);
}

TEST_F(DevServerTest, RefusesMissingParametersUnknownUsersAndBadValues) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    std::string user = addUser(s, "device-1");
    std::string common = "user_id=" + user + "&application=116&app_version=1.0";
    // In order: the device id left out and left empty, a user that was not registered, no user at
    // all, level 4 where 1 to 3 exist, a status whose last digit is 5, a score written as 1e3, and
    // a play log with type 3. Then come a status list one number short, one with a trailing comma,
    // one with the value 99, and an unknown endpoint.
    std::vector<std::string> urls = {
        s.api() + "users/add/?platform=1&application=116",
        s.api() + "users/add/?platform=1&application=116&udid=",
        s.api() + "log/access?user_id=999&application=116&app_version=1&device_name=x&os=1",
        s.api() + "app/configs?application=116&app_version=1",
        s.api() + "game/result?" + common + "&content_id=16&device_name=x&level=4&status=12" +
            "&score=80&type=2",
        s.api() + "game/result?" + common + "&content_id=16&device_name=x&level=1&status=15" +
            "&score=80&type=2",
        s.api() + "game/result?" + common + "&content_id=16&device_name=x&level=1&status=12" +
            "&score=1e3&type=2",
        s.api() + "log/play?" + common + "&content_id=16&is_start=1&type=3&extra_val_01=1",
        s.api() + "users/update_game_status?" + common + "&status=16,1,2",
        s.api() + "users/update_game_status?" + common + "&status=16,1,2,3,",
        s.api() + "users/update_game_status?" + common + "&status=16,1,2,99",
        s.api() + "no/such/endpoint",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        Fetch f = fetch(url);
        ASSERT_EQ(f.code, CURLE_OK);
        // A refusal must show both in the HTTP status and in the body, which stays a JSON object
        // with an error text.
        EXPECT_GE(f.status, 400);
        picojson::value v = parse(f.body);
        ASSERT_TRUE(v.is<picojson::object>()) << f.body;
        EXPECT_FALSE(statusTrue(v));
        EXPECT_TRUE(v.get("error").is<std::string>());
    }
    // A refused list changes nothing that was stored.
    picojson::value v = parse(fetch(s.api() + "users/update_game_status?" + common).body);
    // The refused requests spoke of song 16, so an entry here would mean that part of one was
    // stored before it was refused.
    EXPECT_TRUE(v.get("update").get<picojson::array>().empty());
}

// The synchronisation keeps, per song and difficulty, the highest tap and
// play result of all results and lists the client sent.
TEST_F(DevServerTest, GameStatusKeepsTheHighestResultPerSongAndDifficulty) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    std::string user = addUser(s, "device-1");
    std::string other = addUser(s, "device-2");
    std::string common = "user_id=" + user + "&application=116&app_version=1.0";
    // Reports one play. The status holds two results in one number, the tap result in the tens and
    // the play result in the units: 12 is tap 1 and play 2.
    auto result = [&](int song, int level, int status) {
        return statusTrue(
            parse(fetch(s.api() + "game/result?" + common + "&content_id=" + std::to_string(song) +
                        "&device_name=x&level=" + std::to_string(level) +
                        "&status=" + std::to_string(status) + "&score=50&type=2")
                      .body));
    };
    ASSERT_TRUE(result(16, 1, 3));   // play 3
    ASSERT_TRUE(result(16, 1, 12));  // tap 1, play 2: play stays 3
    ASSERT_TRUE(result(52, 3, 4));
    // The list comes in groups of four: song, easy, normal, hard. Here song 16 gets 21 for normal,
    // while its 0 for easy must not lower what is stored, and song 53 is new.
    picojson::value v = parse(fetch(s.api() + "users/update_game_status?user_id=" + user +
                                    "&status=16,0,21,0,53,1,0,0" + "&application=116")
                                  .body);
    ASSERT_TRUE(statusTrue(v));
    std::map<int, std::vector<int>> got;
    for (const auto& e : v.get("update").get<picojson::array>()) {
        got[int(e.get("music_id").get<double>())] = {int(e.get("easy_status").get<double>()),
                                                     int(e.get("normal_status").get<double>()),
                                                     int(e.get("hard_status").get<double>())};
    }
    // Song 16 easy had 3 and 12. The larger tens digit is 1 and the larger units digit 3, which
    // gives 13, a value that neither play reported. Levels 1 and 3 land in easy and hard.
    std::map<int, std::vector<int>> want = {{16, {13, 21, 0}}, {52, {0, 0, 4}}, {53, {1, 0, 0}}};
    EXPECT_EQ(got, want);
    // Another user's results are apart.
    picojson::value w = parse(
        fetch(s.api() + "users/update_game_status?user_id=" + other + "&application=116").body);
    ASSERT_TRUE(statusTrue(w));
    EXPECT_TRUE(w.get("update").get<picojson::array>().empty());
}

TEST_F(DevServerTest, ServesContentFilesByteIdenticalAndNothingOutsideTheTree) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    int served = 0;
    for (const char* dir : {"musics", "img/iPhone", "zips/iPhone"}) {
        for (const auto& e : fs::directory_iterator(CONTENT + "/" + dir)) {
            if (!e.is_regular_file()) {
                continue;
            }
            std::string rel = std::string(dir) + "/" + e.path().filename().string();
            Fetch f = fetch(s.base() + rel);
            ASSERT_EQ(f.code, CURLE_OK) << rel;
            EXPECT_EQ(f.status, 200) << rel;
            // Compared inside EXPECT_TRUE so that a difference does not print two whole binary
            // files.
            EXPECT_TRUE(f.body == readFile(e.path())) << rel << " differs";
            ++served;
        }
    }
    // Keeps the test from passing on folders that are almost empty.
    EXPECT_GT(served, 10);
    Fetch whole = fetch(s.base() + "musics.json");
    EXPECT_EQ(whole.body, readFile(CONTENT + "/musics.json"));
    // The first three point to a file beside the content folder. The others are a folder, the bare
    // root, a name that doesn't exist and a name that starts with a dot; all must give the same
    // 404.
    for (const char* bad :
         {"../CMakeCache.txt", "%2e%2e/CMakeCache.txt", "musics/../../CMakeCache.txt", "musics", "",
          "no-such-file.zip", ".hidden"}) {
        EXPECT_EQ(fetch(s.base() + bad).status, 404) << bad;
    }
}

// Every address in the served song list is on this server and answers.
TEST_F(DevServerTest, SongListUrlsPointAtTheServerAndResolve) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    std::string user = addUser(s, "device-1");
    Fetch f = fetch(s.api() + "musics/list?user_id=" + user +
                    "&app_version=1&application=116&device_name=x&screen_size_w=1&screen_size_h=1");
    picojson::value v = parse(f.body);
    ASSERT_TRUE(statusTrue(v)) << f.body;
    std::vector<std::string> urls;
    // Collects strings that contain "://" at whatever depth, so addresses in members added later
    // are checked too. It is a std::function because the lambda has to call itself by name.
    std::function<void(const picojson::value&)> walk = [&](const picojson::value& x) {
        if (x.is<std::string>() && x.get<std::string>().find("://") != std::string::npos) {
            urls.push_back(x.get<std::string>());
        } else if (x.is<picojson::array>()) {
            for (const auto& e : x.get<picojson::array>()) {
                walk(e);
            }
        } else if (x.is<picojson::object>()) {
            for (const auto& [k, e] : x.get<picojson::object>()) {
                walk(e);
            }
        }
    };
    walk(v);
    ASSERT_GT(urls.size(), 20u);
    for (const auto& u : urls) {
        // Stops at the first foreign address, so the request below can't leave this server.
        ASSERT_EQ(u.rfind(s.base(), 0), 0u) << u;
        EXPECT_EQ(fetch(u, head()).status, 200) << u;
    }
    // Same songs as the generated list, only the addresses differ.
    picojson::value raw = parse(readFile(CONTENT + "/musics.json"));
    // Compares the number of songs with the list on disk, so the server may not drop an entry
    // while it rewrites addresses.
    EXPECT_EQ(v.get("musics").get<picojson::array>().size(),
              raw.get("musics").get<picojson::array>().size());
}

TEST_F(DevServerTest, TestModesAnswerAsTold) {
    const std::string file = "musics/16_sample.mp3";
    std::string bytes = readFile(CONTENT + "/" + file);
    // The cut reply has to be shorter than the file, which needs a file of some length.
    ASSERT_GT(bytes.size(), 100u);
    struct Case {
        std::string mode;
        bool follow;
        CURLcode code;
        long status;
        std::string body;  // expected body, "*" for any
        long redirects;
    };
    // A followed chain of three redirects must end at the real bytes; with following off the 302
    // itself is the result. The loop stops at the limit set in fetch(). The cut reply keeps status
    // 200 and fails only as a transfer.
    std::vector<Case> cases = {
        {"204", false, CURLE_OK, 204, "", 0},
        {"304", false, CURLE_OK, 304, "", 0},
        {"404", false, CURLE_OK, 404, "*", 0},
        {"500", false, CURLE_OK, 500, "*", 0},
        {"redirect:3", true, CURLE_OK, 200, bytes, 3},
        {"redirect:1", false, CURLE_OK, 302, "*", 0},
        {"loop", true, CURLE_TOO_MANY_REDIRECTS, 302, "*", 10},
        {"cut", false, CURLE_PARTIAL_FILE, 200, "*", 0},
        {"chunked", false, CURLE_OK, 200, bytes, 0},
        {"empty", false, CURLE_OK, 200, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new server for each mode, so no mode can affect the next case.
        DevServer s({"--mode", "/" + file + "=" + c.mode});
        ASSERT_TRUE(s.ready());
        Fetch f = fetch(s.base() + file, follow(c.follow));
        EXPECT_EQ(f.code, c.code) << curl_easy_strerror(f.code);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.redirects, c.redirects);
        if (c.body != "*") {
            EXPECT_TRUE(f.body == c.body) << f.body.size() << " bytes";
        }
        if (c.mode == "cut") {
            // The full length is announced although fewer bytes follow, which is how libcurl can
            // tell that the file is partial.
            EXPECT_EQ(f.length, curl_off_t(bytes.size()));
            EXPECT_LT(f.body.size(), bytes.size());
        }
        if (c.mode == "chunked") {
            EXPECT_EQ(f.length, -1) << "no length announced";
        }
        // Other paths keep their real replies.
        EXPECT_EQ(fetch(s.base() + "musics/52_sample.mp3").status, 200);
    }
}

TEST_F(DevServerTest, StalledReplySendsPartThenNothing) {
    const std::string file = "musics/16_sample.mp3";
    // The path is given without its leading slash here, and the mode must apply all the same.
    DevServer s({"--mode", file + "=stall"});
    ASSERT_TRUE(s.ready());
    Fetch f = fetch(s.base() + file, timeout(500));
    // The reply does not finish, so the client's own limit of 500 ms has to end the request.
    EXPECT_EQ(f.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(f.body.size(), readFile(CONTENT + "/" + file).size());
    // The stalled connection does not hold up others.
    EXPECT_EQ(fetch(s.base() + "musics/52_sample.mp3").status, 200);
}

TEST_F(DevServerTest, RedirectToAnotherSchemeAndModesThroughTheControlEndpoint) {
    DevServer s({"--mode", "/api/users/add/=redirect-to:file:///etc/passwd"});
    ASSERT_TRUE(s.ready());
    Fetch refused = fetch(s.api() + "users/add/?platform=1&application=116&udid=x", follow());
    // The redirect is followed, but its target has a scheme that fetch() does not allow, so the
    // transfer ends there.
    EXPECT_EQ(refused.code, CURLE_UNSUPPORTED_PROTOCOL);

    std::string path = "/api/users/add/";
    // Sets a mode while the server runs; it replaces the one given for the same path at the start,
    // as the 500 below shows.
    EXPECT_TRUE(
        statusTrue(parse(fetch(s.base() + "_control/mode?path=" + path + "&mode=500").body)));
    EXPECT_EQ(fetch(s.api() + "users/add/?platform=1&application=116&udid=x").status, 500);
    // An empty mode takes the setting away, after which the endpoint registers users again.
    EXPECT_TRUE(statusTrue(parse(fetch(s.base() + "_control/mode?path=" + path + "&mode=").body)));
    EXPECT_EQ(addUser(s, "x").empty(), false);
    EXPECT_TRUE(statusTrue(parse(fetch(s.base() + "_control/mode?path=/x&mode=404").body)));
    EXPECT_TRUE(statusTrue(parse(fetch(s.base() + "_control/clear").body)));
    // An unknown mode and a missing path are both refused with 400.
    EXPECT_EQ(fetch(s.base() + "_control/mode?path=/x&mode=teapot").status, 400);
    EXPECT_EQ(fetch(s.base() + "_control/mode?mode=404").status, 400);
}

TEST_F(DevServerTest, HttpsVerifiesWithItsOwnCaOnly) {
    DevServer s({"--https"});
    ASSERT_TRUE(s.ready());
    ASSERT_EQ(s.base().rfind("https://127.0.0.1:", 0), 0u);
    ASSERT_TRUE(fs::exists(s.caFile()));
    Fetch good = fetch(s.base() + "musics.json", trusting(s.caFile()));
    EXPECT_EQ(good.code, CURLE_OK) << curl_easy_strerror(good.code);
    EXPECT_EQ(good.body, readFile(CONTENT + "/musics.json"));
    // The same port under another host name: the certificate has to be valid for localhost as well
    // as for 127.0.0.1.
    std::string localhost =
        "https://localhost:" + s.base().substr(std::string("https://127.0.0.1:").size());
    EXPECT_EQ(fetch(localhost + "musics.json", trusting(s.caFile())).code, CURLE_OK);

    // Without the authority file the check runs against libcurl's default authorities, which don't
    // know this one.
    EXPECT_EQ(fetch(s.base() + "musics.json").code, CURLE_PEER_FAILED_VERIFICATION);
    // A second server has an authority of its own, so its file must not vouch for the first
    // server.
    DevServer other({"--https"});
    ASSERT_TRUE(other.ready());
    EXPECT_EQ(fetch(s.base() + "musics.json", trusting(other.caFile())).code,
              CURLE_PEER_FAILED_VERIFICATION);

    // addUser() passes no authority file and would fail here, so the registration is written out.
    Fetch list =
        fetch(s.api() + "users/add/?platform=1&application=116&udid=x", trusting(s.caFile()));
    ASSERT_TRUE(statusTrue(parse(list.body)));
    std::string id = parse(list.body).get("user_id").get<std::string>();
    Fetch songs = fetch(s.api() + "musics/list?user_id=" + id +
                            "&app_version=1&application=116&device_name=x&screen_size_w=1"
                            "&screen_size_h=1",
                        trusting(s.caFile()));
    // The raw JSON text is searched, where slashes are written with a backslash in front. Song
    // addresses must use HTTPS, and none may be left with plain HTTP.
    EXPECT_NE(songs.body.find("\"https:\\/\\/127.0.0.1:"), std::string::npos);
    EXPECT_EQ(songs.body.find("http:\\/\\/"), std::string::npos);
}

TEST_F(DevServerTest, RequestLogRedactsDeviceAndUserIds) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    std::string user = addUser(s, "secret-device-42");
    ASSERT_FALSE(user.empty());
    // The replies don't matter here; the two requests are made for the lines they leave in the
    // log.
    fetch(s.api() + "log/access?user_id=" + user +
          "&device_name=Pixel&os=14&app_version=1&application=116");
    fetch(s.api() + "users/update_game_status?user_id=" + user +
          "&status=16,1,0,0&application=116");
    std::string log = s.log();
    // The first check covers the device id from the registration, the second the user id in the
    // later requests.
    EXPECT_EQ(log.find("secret-device-42"), std::string::npos) << log;
    EXPECT_EQ(log.find("user_id=" + user), std::string::npos) << log;
    EXPECT_NE(log.find("udid=[redacted]"), std::string::npos) << log;
    // Only the value is replaced; the parameter's name and its neighbours stay in place.
    EXPECT_NE(log.find("user_id=[redacted]&device_name=Pixel"), std::string::npos) << log;
    EXPECT_NE(log.find("status=16,1,0,0"), std::string::npos) << "other values stay readable";
}

// The status list names every played song, so its request line grows with
// the catalogue.
TEST_F(DevServerTest, AcceptsARequestLineOfMoreThan256KiB) {
    DevServer s;
    ASSERT_TRUE(s.ready());
    std::string user = addUser(s, "device-1");
    std::string list;
    int songs = 0;
    // 300 KiB is 307200 bytes, above the 262144 of 256 KiB. A group such as 100000,1,2,3 takes 13
    // bytes with its comma, so this makes about 23600 songs.
    while (list.size() < 300 * 1024) {
        list += (songs ? "," : "") + std::to_string(100000 + songs) + ",1,2,3";
        ++songs;
    }
    Fetch f = fetch(s.api() + "users/update_game_status?user_id=" + user + "&status=" + list +
                    "&application=116");
    ASSERT_EQ(f.code, CURLE_OK);
    EXPECT_EQ(f.status, 200);
    picojson::value v = parse(f.body);
    ASSERT_TRUE(statusTrue(v));
    // Each group has a song id of its own, so none may be merged or lost and the counts must
    // agree.
    EXPECT_EQ(v.get("update").get<picojson::array>().size(), size_t(songs));
    // The limit holds for the whole log, the registration's line included, although the second
    // request alone is over 300 KiB long.
    EXPECT_LE(s.log().size(), 4096u) << "long targets are shortened in the log";
}

}  // namespace
