/*
 * Answers calls the game makes by class, method and signature name, using what a Linux desktop
 * offers. invoke picks the handler: nullopt means nothing matched, an empty Result means a void
 * call was handled. Answers that come later are posted to the main thread and go back through
 * NativeEntryPoints. The in-app browser hangs on browserOpen_: openBrowser sets it, browserClosed
 * clears it and resumes the game, and a close report that finds it already cleared does nothing.
 */
#include "engine/host/desktop_host_bridge.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <fstream>
#include <random>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/platform/file_utils.h"

#ifndef TAPBAND_VERSION
#define TAPBAND_VERSION "0.0.0"
#endif

// POSIX leaves this declaration to the program; spawnDetached passes it on so the child inherits
// the game's environment.
extern char** environ;

namespace engine {

namespace {

// The casts matter: std::isspace is undefined for negative char values. An all-blank string is
// emptied by the first loop, and substr(0) then returns "".
std::string trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.pop_back();
    }
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    return s.substr(i);
}

// A file that cannot be opened leaves line empty, so callers read "" as "nothing there".
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return trim(line);
}

// argv needs at least the program name. The pointers refer into argv's own strings, which outlive
// the spawn call, and the closing null marks the end of the list.
bool spawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    // No shell is involved, so characters such as "&" in an address reach the program untouched.
    // The name is searched on PATH, and the error comes back as the return value, not in errno.
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        log("host bridge: cannot start %s (error %d)", argv[0].c_str(), rc);
        return false;
    }
    // Reap the child whenever it ends, so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    // True means the program was started; how it ends is not reported.
    return true;
}

// Checks the 8-4-4-4-12 shape with hex digits of either case, not the version or variant bits.
bool isUuid(const std::string& s) {
    if (s.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Reads as: at a dash position the character must be "-", elsewhere it must be a hex
        // digit.
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

std::string newUuidV4() {
    std::random_device rd;
    uint8_t b[16];
    // Four 32-bit draws fill the 16 bytes, four bytes from each.
    for (int i = 0; i < 16; i += 4) {
        uint32_t r = rd();
        for (int k = 0; k < 4; ++k) {
            b[i + k] = static_cast<uint8_t>(r >> (8 * k));
        }
    }
    // The masks keep the random low bits: 0xab becomes 0x4b here, and 0xff becomes 0xbf in the
    // next line.
    b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Two digits per byte put the dashes at text positions 8, 13, 18 and 23, where isUuid
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += hex[b[i] >> 4];
        out += hex[b[i] & 0xf];
    }
    return out;
}

// Relies on invoke having matched the signature first: std::get throws if the argument holds
// another type. The reference is good as long as args lives.
const std::string& stringArg(const HostBridge::Args& args, size_t i) {
    return std::get<std::string>(args[i]);
}

}  // namespace

DesktopHostBridge::DesktopHostBridge()
    : launcher_(spawnDetached),
      keepScreen_([](bool on) {
          // The view is looked up at each call, so the bridge can be built before there is one;
          // without a view the request is dropped.
          if (GLView* view = Director::getInstance()->getOpenGLView()) {
              view->setKeepScreenOn(on);
          }
      }),
      helperPath_(BrowserHelperProcess::helperPath()) {}

std::string DesktopHostBridge::model() {
    std::string name = firstLine("/sys/class/dmi/id/product_name");
    return name.empty() ? "Desktop" : name;
}

std::string DesktopHostBridge::device() {
    struct utsname u;
    if (::uname(&u) == 0 && u.machine[0]) {
        return u.machine;
    }
    return "unknown";
}

std::string DesktopHostBridge::osVersion() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            std::string v = trim(line.substr(12));
            // Strips one matching pair of quotes. The size test keeps a lone quote from counting
            // as both ends.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
                v = v.substr(1, v.size() - 2);
            }
            if (!v.empty()) {
                return v;
            }
        }
    }
    // Reached when the file is missing or names no system; the kernel's name and release stand in.
    struct utsname u;
    if (::uname(&u) == 0) {
        return std::string(u.sysname) + " " + u.release;
    }
    return "unknown";
}

std::string DesktopHostBridge::appVersion() {
    return TAPBAND_VERSION;
}

// Keeps the identifier stable between runs by storing it in the writable folder. If writing fails,
// the new one is still returned, but the next call makes another.
std::string DesktopHostBridge::loadOrCreateUuid() {
    std::string path = FileUtils::getInstance()->getWritablePath() + UUID_FILE;
    std::string stored = firstLine(path);
    if (isUuid(stored)) {
        return stored;
    }
    if (!stored.empty()) {
        log("host bridge: %s does not hold an identifier; making a new one", path.c_str());
    }
    std::string uuid = newUuidV4();
    std::string text = uuid + "\n";
    if (!FileUtils::writeFileAtomically(path, text.data(), text.size())) {
        log("host bridge: cannot store the device identifier in %s", path.c_str());
    }
    return uuid;
}

bool DesktopHostBridge::isOpenableUrl(const std::string& url) {
    auto startsWithNoCase = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            // Only the address is lowered, so prefix must be given in lower case.
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    size_t rest;
    if (startsWithNoCase("http://")) {
        rest = 7;
    } else if (startsWithNoCase("https://")) {
        rest = 8;
    } else {
        return false;
    }
    if (url.size() > 8192 || rest >= url.size() || url[rest] == '/' || url[rest] == '?' ||
        url[rest] == '#') {
        return false;  // no host
    }
    // Refusing spaces also suits the helper protocol, where a space separates arguments.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool DesktopHostBridge::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        log("host bridge: refusing to open a non-web address");
        return false;
    }
    // Tests launcher_ first because calling an empty std::function throws.
    return launcher_ && launcher_({"xdg-open", url});
}

// True lets the page load. An address the game claims is handed to it and cancelled in the
// browser, without asking nativeAllowNavigation.
bool DesktopHostBridge::decideNavigation(const std::string& url) {
    NativeEntryPoints* native = NativeEntryPoints::getInstance();
    if (native->nativeShouldOverrideUrlLoading(url)) {
        native->nativeRequestUrl(url);
        return false;
    }
    return native->nativeAllowNavigation(url);
}

void DesktopHostBridge::openBrowser(const std::string& url) {
    if (browserOpen_) {
        log("host bridge: the browser is open already");
        return;
    }
    // Set before anything can fail: browserClosed ignores reports while this is false, so a failed
    // opening would otherwise leave the game paused.
    browserOpen_ = true;
    auto poster = [](std::function<void()> fn) {
        Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
    };
    if (!isOpenableUrl(url)) {
        log("host bridge: refusing to open a non-web address");
        // Posted, not called, so the game is resumed after this call has returned, as with a real
        // close.
        poster([this] { browserClosed(); });
        return;
    }
    BrowserHelperProcess::Handlers handlers;
    handlers.navigate = [this](uint32_t id, const std::string& target) {
        browser_protocol::GameMessage verdict;
        // The helper waits for a verdict, and the id ties this one to its request.
        verdict.id = id;
        verdict.kind = decideNavigation(target) ? browser_protocol::GameMessage::ALLOW
                                                : browser_protocol::GameMessage::CANCEL;
        helper_.send(verdict);
    };
    handlers.closed = [this] { browserClosed(); };
    if (helperPath_.empty() || !helper_.start({helperPath_, url}, handlers, poster)) {
        log("host bridge: no in-app browser; the page is not shown");
        // Reported like a closed browser, so nothing waits for it.
        poster([this] { browserClosed(); });
    }
}

void DesktopHostBridge::browserClosed() {
    if (!browserOpen_) {
        return;
    }
    // Cleared before the game is told, so a new openBrowser made from that call is not turned
    // away.
    browserOpen_ = false;
    NativeEntryPoints::getInstance()->nativeResumePlayScene();
}

void DesktopHostBridge::closeBrowser() {
    if (!browserOpen_) {
        return;
    }
    // browserOpen_ stays true until the posted function runs. If the helper's own "closed" is
    // handled first, that function finds the flag cleared and does nothing.
    helper_.requestClose();
    // The host reports a closed web view asynchronously; so does this one,
    // whether or not the helper still answers.
    Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this] { browserClosed(); });
}

std::optional<HostBridge::Result> DesktopHostBridge::invoke(const std::string& cls,
                                                            const std::string& method,
                                                            const std::string& signature,
                                                            const Args& args) {
    if (cls == "DeviceUtil" && signature == "()Ljava/lang/String;") {
        if (method == "getModel") {
            return Result{model()};
        }
        if (method == "getDevice") {
            return Result{device()};
        }
        if (method == "getAppVersion") {
            return Result{appVersion()};
        }
        if (method == "getOsVersion") {
            return Result{osVersion()};
        }
        if (method == "getAccountID") {
            return Result{accountId_};
        }
        return std::nullopt;
    }
    if (cls == "Users" && method == "getUuidAsync" && signature == "()V") {
        // The identifier is read or made right away, but delivered later; the lambda holds a copy
        // because this local is gone by then.
        std::string uuid = loadOrCreateUuid();
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [uuid] { NativeEntryPoints::getInstance()->nativeStoreUuid(uuid); });
        return Result{};
    }
    if (cls != "TovaloActivity") {
        return std::nullopt;
    }
    if (method == "registGCM" && signature == "(I)V") {
        log("host bridge: no remote notifications on the desktop (user %d)",
            std::get<int>(args[0]));
        return Result{};
    }
    if (method == "fromNative_setKeepScreen" && signature == "(Z)V") {
        // With no hook set the call still counts as handled.
        if (keepScreen_) {
            keepScreen_(std::get<bool>(args[0]));
        }
        return Result{};
    }
    if (method == "fromNative_showMemory" && signature == "()V") {
        std::ifstream in("/proc/self/status");
        std::string line;
        std::string rss = "unknown";
        while (std::getline(in, line)) {
            // The value follows the six characters of "VmRSS:", and trim drops the padding around
            // it.
            if (line.rfind("VmRSS:", 0) == 0) {
                rss = trim(line.substr(6));
            }
        }
        log("memory: resident %s", rss.c_str());
        return Result{};
    }
    if (method == "browserIsOpen" && signature == "()Z") {
        return Result{browserOpen_};
    }
    if (method == "browserAddWebView" && signature == "(Ljava/lang/String;Z)V") {
        openBrowser(stringArg(args, 0));
        return Result{};
    }
    if (method == "browserCloseWebView" && signature == "()V") {
        closeBrowser();
        return Result{};
    }
    if (method == "go_app" &&
        signature == "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V") {
        // Another app cannot be started by package here; its address opens instead.
        openUrl(stringArg(args, 0));
        return Result{};
    }
    // The class is known, but no method matched with this exact signature.
    return std::nullopt;
}

}  // namespace engine
