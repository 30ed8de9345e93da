/*
 * Keeps one replaceable monotonic clock for the process, built on first use and swapped under a
 * mutex, plus a separate wall-clock reading that an override can pin.
 */
#include "engine/base/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

namespace engine {

namespace {
std::mutex g_clockMutex;
std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> slot = std::make_shared<MonotonicClock>();
    return slot;
}
int64_t g_wallOverride = -1;
}  // namespace

int64_t MonotonicClock::nowMicros() const {
    auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(t).count();
}

Clock& systemClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return *clockSlot();
}

void setSystemClock(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // Null puts a fresh MonotonicClock back, so the slot always has something for systemClock() to
    // dereference.
    clockSlot() = clock ? std::move(clock) : std::make_shared<MonotonicClock>();
}

int64_t wallClockSeconds() {
    if (g_wallOverride >= 0) {
        return g_wallOverride;
    }
    return static_cast<int64_t>(std::time(nullptr));
}

// Any negative value returns wallClockSeconds() to std::time.
void setWallClockOverride(int64_t secondsOrMinusOne) {
    g_wallOverride = secondsOrMinusOne;
}

}  // namespace engine
