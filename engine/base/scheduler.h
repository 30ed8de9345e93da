#pragma once
// Frame-driven callbacks. Per-frame updates run in priority order (lower
// first; equal priorities in the order they were scheduled), then timers.
// Changes made from inside a callback are safe: removals take effect at once
// (a removed callback is not called again), additions run from the next tick.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;
    // Priority the director uses for the action manager: before everything else.
    static constexpr int PRIORITY_SYSTEM = -0x7fffffff;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One tick; dt in seconds (scaled by the time scale).
    void update(float dt);
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void scheduleUpdate(const void* target, int priority, bool paused,
                        std::function<void(float)> callback);
    void unscheduleUpdate(const void* target);

    // interval 0 fires every tick; repeat is the number of extra firings
    // (0 = once), REPEAT_FOREVER for no limit; delay postpones the first firing.
    void schedule(const void* target, const std::string& key, std::function<void(float)> callback,
                  float interval, unsigned repeat, float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Thread-safe: the function runs on the main thread at the start of the next tick.
    void performFunctionInMainThread(std::function<void()> fn);
    // Runs queued main-thread functions now (the director calls it even when
    // the frame loop is stopped, so async loads still complete).
    void drainMainThreadQueue();

private:
    struct UpdateEntry {
        const void* target;
        int priority;
        uint64_t order;
        std::function<void(float)> callback;
        bool removed = false;
    };
    struct Timer {
        std::function<void(float)> callback;
        float interval = 0.f;
        unsigned repeat = REPEAT_FOREVER;
        float delay = 0.f;
        float elapsed = 0.f;
        unsigned timesExecuted = 0;
        bool useDelay = false;
        bool removed = false;
        uint64_t generation = 0;
        uint64_t order = 0;
    };
    struct TargetTimers {
        std::map<std::string, Timer> timers;
    };

    void purge();

    std::vector<UpdateEntry> updates_;
    std::vector<UpdateEntry> pendingUpdates_;
    std::unordered_map<const void*, TargetTimers> timers_;
    std::unordered_map<const void*, bool> paused_;
    bool inUpdate_ = false;
    float timeScale_ = 1.f;
    uint64_t orderCounter_ = 0;
    uint64_t generation_ = 0;

    std::mutex mainThreadMutex_;
    std::vector<std::function<void()>> mainThreadQueue_;
};

}  // namespace engine
