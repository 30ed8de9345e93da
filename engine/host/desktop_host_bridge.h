#pragma once
// The host bridge of the desktop program. It answers the host calls from the
// operating system:
//   DeviceUtil.getModel / getDevice / getAppVersion / getOsVersion / getAccountID
//   Users.getUuidAsync            a random UUID v4, made once and kept in the
//                                 writable directory, delivered through
//                                 Users.nativeStoreUuid on the main thread a frame later
//   TovaloActivity.registGCM      logged (no remote notifications here)
//   TovaloActivity.fromNative_setKeepScreen   the keep-screen hook (the view: screen saver off/on)
//   TovaloActivity.fromNative_showMemory      logs the resident memory
//   TovaloActivity.browserIsOpen / browserAddWebView / browserCloseWebView
//   TovaloActivity.go_app
// The web view is the small browser program beside the game (tapband-browser,
// see BrowserHelperProcess): every navigation in it is put to the game
// (nativeShouldOverrideUrlLoading: a command, handed to nativeRequestUrl and
// not loaded; else nativeAllowNavigation decides whether it loads). When it
// closes, or cannot be started, nativeResumePlayScene follows on the main
// thread. Another app cannot be started by its package here: go_app opens
// its http or https address in the user's browser via xdg-open, started
// directly with an argument vector (no shell).

#include <functional>
#include <string>
#include <vector>

#include "engine/host/browser_helper_process.h"
#include "engine/host/host_bridge.h"

namespace engine {

class DesktopHostBridge final : public HostBridge {
public:
    static constexpr const char* UUID_FILE = "device_uuid.txt";

    DesktopHostBridge();

    // Starts a program; the default uses posix_spawnp and reaps the child.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // Called with true/false for fromNative_setKeepScreen; by default the
    // director's view keeps the screen on (or lets it sleep).
    void setKeepScreenHook(std::function<void(bool)> hook) { keepScreen_ = std::move(hook); }
    void setAccountId(std::string id) { accountId_ = std::move(id); }

    // The browser program; empty: there is none (an open reports "closed"
    // at once). Defaults to BrowserHelperProcess::helperPath().
    void setBrowserHelperPath(std::string path) { helperPath_ = std::move(path); }
    bool isBrowserOpen() const { return browserOpen_; }
    // What the game answers to a navigation of the browser: true to load it.
    // A command goes to nativeRequestUrl instead.
    static bool decideNavigation(const std::string& url);

    // Device facts, as the bridge reports them.
    static std::string model();
    static std::string device();
    static std::string osVersion();
    static std::string appVersion();
    // The stored identifier, creating and storing one first when there is none.
    static std::string loadOrCreateUuid();
    static bool isOpenableUrl(const std::string& url);

protected:
    std::optional<Result> invoke(const std::string& cls, const std::string& method,
                                 const std::string& signature, const Args& args) override;

private:
    bool openUrl(const std::string& url);
    void openBrowser(const std::string& url);
    void closeBrowser();
    void browserClosed();

    Launcher launcher_;
    std::function<void(bool)> keepScreen_;
    std::string accountId_;
    bool browserOpen_ = false;
    std::string helperPath_;
    BrowserHelperProcess helper_;
};

}  // namespace engine
