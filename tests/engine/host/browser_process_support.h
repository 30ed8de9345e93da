#pragma once
// Runs an in-app browser helper in a test: the posted messages land in a
// queue the test waits on (blocking, no clock), then run on the test's thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/host/browser_helper_process.h"

namespace tapband_test {

class BrowserProcessDriver {
public:
    struct Event {
        bool closed = false;
        uint32_t id = 0;
        std::string url;
    };

    bool start(const std::vector<std::string>& argv) {
        engine::BrowserHelperProcess::Handlers h;
        h.navigate = [this](uint32_t id, const std::string& url) {
            events_.push_back({false, id, url});
        };
        h.closed = [this] { events_.push_back({true, 0, ""}); };
        return process_.start(argv, h, [this](std::function<void()> fn) {
            std::lock_guard<std::mutex> lock(mutex_);
            posted_.push_back(std::move(fn));
            cv_.notify_all();
        });
    }
    // The next event; blocks until the helper has said something (or ended).
    Event next() {
        while (events_.empty()) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return !posted_.empty(); });
                fn = std::move(posted_.front());
                posted_.pop_front();
            }
            fn();
        }
        Event e = events_.front();
        events_.pop_front();
        return e;
    }
    // Waits for count more posts and runs them.
    void runPosted(int count) {
        for (int i = 0; i < count; ++i) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return !posted_.empty(); });
                fn = std::move(posted_.front());
                posted_.pop_front();
            }
            fn();
        }
    }
    size_t pendingEvents() const { return events_.size(); }
    engine::BrowserHelperProcess& process() { return process_; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> posted_;
    std::deque<Event> events_;
    engine::BrowserHelperProcess process_;
};

}  // namespace tapband_test
