#pragma once
// Section playback over time, without any drawing: which frame of a ".sam"
// animation shows now, and when a section has ended. SamNode drives one of
// these from its scheduled update.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/sam_data.h"

namespace engine {

class SamTimeline {
public:
    using EndCallback = std::function<void(const std::string& section)>;

    explicit SamTimeline(std::shared_ptr<const SamAnimation> animation);

    // Starts a section at its first frame; false (and nothing changes) when
    // there is no section of that name.
    bool play(const std::string& section, bool loop);
    void stop();  // holds the current frame, no further end callbacks
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Playing: a section is running (paused or not) and has not ended.
    bool isPlaying() const { return playing_; }
    void setSpeedFactor(float factor) { speed_ = factor > 0.f ? factor : 0.f; }
    float getSpeedFactor() const { return speed_; }

    // Advances by dt seconds of real time (times the speed factor). Calls
    // onEnd once for every pass that ended: each wrap of a looping section,
    // or the one end of a plain section, after which it holds its last
    // frame. When onEnd starts, stops or pauses playback, the rest of this
    // advance is dropped: a section started from onEnd starts at its first
    // frame.
    void advance(float dt, const EndCallback& onEnd);

    int currentFrame() const { return frame_; }
    const std::string& currentSection() const { return section_; }
    const SamAnimation& animation() const { return *anim_; }

private:
    std::shared_ptr<const SamAnimation> anim_;
    std::string section_;
    int from_ = 0;
    int count_ = 1;
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float speed_ = 1.f;
    double position_ = 0.0;  // seconds into the current pass
    int frame_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace engine
