#pragma once
// The game's face of the host's in-app browser: whether it is open, opening it
// on an address, closing it, starting another app. Screens that open it
// observe it and hear notification 0 once it has closed (the host reports
// that through the native entry point, and the shell passes it on here).
//
// Nothing here checks addresses: callers open only what their own rules
// allow (the information pages, the parents' gate before anything a child's
// tap would open).
//
// Main thread only.

#include <string>

#include "engine/base/ref.h"
#include "util/ObserverManager.h"

namespace util {

class BrowserLauncher : public engine::Ref {
public:
    enum NOTIFICATION_TYPE { NOTIFICATION_CLOSED = 0 };
    using Callback = int (engine::Ref::*)(BrowserLauncher*, NOTIFICATION_TYPE);

    static BrowserLauncher* getInstance();
    // Forgets the singleton (tests).
    static void reset();

    // False when the host cannot tell.
    bool isWebView();
    // The flag is passed to the host unchanged.
    void openWebView(const std::string& url, bool flag);
    void closeWebView();
    // The schema is not passed on: the host starts the app by its package
    // and class, or opens the address.
    void goApp(const std::string& url, const std::string& schema, const std::string& packageName,
               const std::string& className);

    void addObserver(engine::Ref* target, Callback callback) {
        observers_.addObserver(target, callback);
    }
    void deleteObserver(engine::Ref* target) { observers_.deleteObserver(target); }
    void resetObserver() { observers_.resetObserver(); }
    void callObserver(NOTIFICATION_TYPE notification) {
        observers_.callObserver(this, notification);
    }

    static constexpr const char* HOST_CLASS = "TovaloActivity";

private:
    BrowserLauncher() = default;
    util::ObserverManager<BrowserLauncher, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace util
