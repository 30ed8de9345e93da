/*
 * Forwards browser requests to static methods of the host activity through the engine's host
 * bridge. One shared object is created on first use and kept until reset; the requests themselves
 * hold no state here.
 */
#include "util/BrowserLauncher.h"

#include "engine/host/host_bridge.h"

namespace util {

namespace {

// Returns a reference to the pointer, so getInstance and reset can replace it.
BrowserLauncher*& instance() {
    static BrowserLauncher* launcher = nullptr;
    return launcher;
}

}  // namespace

BrowserLauncher* BrowserLauncher::getInstance() {
    if (!instance()) {
        instance() = new BrowserLauncher();
    }
    return instance();
}

void BrowserLauncher::reset() {
    // The pointer is cleared before the release, so code running during destruction cannot get the
    // old object from getInstance.
    if (BrowserLauncher* l = instance()) {
        instance() = nullptr;
        l->release();
    }
}

bool BrowserLauncher::isWebView() {
    return engine::HostBridge::current()
        ->callStaticBooleanMethod(HOST_CLASS, "browserIsOpen", "()Z")
        .value_or(false);
}

void BrowserLauncher::openWebView(const std::string& url, bool flag) {
    engine::HostBridge::current()->callStaticVoidMethod(HOST_CLASS, "browserAddWebView",
                                                        "(Ljava/lang/String;Z)V", {url, flag});
}

void BrowserLauncher::closeWebView() {
    engine::HostBridge::current()->callStaticVoidMethod(HOST_CLASS, "browserCloseWebView", "()V");
}

void BrowserLauncher::goApp(const std::string& url, const std::string& /*schema*/,
                            const std::string& packageName, const std::string& className) {
    engine::HostBridge::current()->callStaticVoidMethod(
        HOST_CLASS, "go_app", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        {url, packageName, className});
}

}  // namespace util
