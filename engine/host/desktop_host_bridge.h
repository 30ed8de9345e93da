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
// A desktop has no embedded web view: pages open in the user's browser via
// xdg-open, started directly with an argument vector (no shell) and only for
// http and https addresses. The "web view" counts as open until the game
// closes it or the window gets the focus back (onWindowFocusGained); either
// way nativeResumePlayScene follows on the main thread.

#include <functional>
#include <string>
#include <vector>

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

    // The desktop host calls this when its window is focused again: a page
    // opened in the browser is taken as closed.
    void onWindowFocusGained();
    bool isBrowserOpen() const { return browserOpen_; }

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
    void closeBrowser();

    Launcher launcher_;
    std::function<void(bool)> keepScreen_;
    std::string accountId_;
    bool browserOpen_ = false;
};

}  // namespace engine
