#pragma once
// The one source of time. Everything that needs "now" (director, scheduler,
// the game's absolute time) asks the installed clock; the desktop host
// installs a real monotonic clock, tests and the headless host a manual one.

#include <cstdint>
#include <memory>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time in microseconds since an arbitrary origin.
    virtual int64_t nowMicros() const = 0;
    double nowSeconds() const { return static_cast<double>(nowMicros()) / 1e6; }
};

class MonotonicClock final : public Clock {
public:
    int64_t nowMicros() const override;
};

// Advanced by hand: a headless run steps it by one frame interval per frame.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMicros = 0) : now_(startMicros) {}
    int64_t nowMicros() const override { return now_; }
    void advanceMicros(int64_t us) { now_ += us; }
    void advanceSeconds(double s) { now_ += static_cast<int64_t>(s * 1e6 + (s >= 0 ? 0.5 : -0.5)); }
    void setMicros(int64_t us) { now_ = us; }

private:
    int64_t now_;
};

// Process-wide clock. Starts as a MonotonicClock; hosts replace it at start.
Clock& systemClock();
void setSystemClock(std::shared_ptr<Clock> clock);

// Wall-clock seconds since the epoch, for seeding and for dates stored on disk.
// Goes through the same hook so tests can pin it.
int64_t wallClockSeconds();
void setWallClockOverride(int64_t secondsOrMinusOne);

}  // namespace engine
