/*
 * Holds the current application object and passes life-cycle changes on to its hooks, then to
 * notification observers. Launching happens once and its result is kept for later run calls, while
 * a shared background flag makes repeated enter calls do nothing.
 */
#include "engine/app/application.h"

#include "engine/base/log.h"
#include "engine/base/notification_center.h"

namespace engine {

namespace {
Application* s_instance = nullptr;
}

Application* Application::getInstance() {
    return s_instance;
}

Application::Application() {
    if (s_instance) {
        log("Application: a second application object replaces the first");
    }
    s_instance = this;
}

Application::~Application() {
    // An object that has been replaced must not clear the pointer to its successor.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool Application::run() {
    if (!launched_) {
        // Set before the hook, so a nested run call cannot launch twice.
        launched_ = true;
        launchResult_ = applicationDidFinishLaunching();
    }
    return launchResult_;
}

void Application::enterBackground() {
    if (inBackground_) {
        return;
    }
    inBackground_ = true;
    applicationDidEnterBackground();
    NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_BACKGROUND);
}

void Application::enterForeground() {
    if (!inBackground_) {
        return;
    }
    inBackground_ = false;
    applicationWillEnterForeground();
    NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_FOREGROUND);
}

}  // namespace engine
