/*
 * Keeps a position in seconds within the current pass of a section and derives the frame from it.
 * play resets that state, and advance adds scaled time, reports the passes that ended and then
 * sets the frame. play and stop both raise generation_, which tells advance that a callback has
 * changed playback.
 */
#include "engine/anim/sam_timeline.h"

#include <cmath>

namespace engine {

namespace {
// Tolerance for frame boundaries hit exactly by accumulated float steps.
constexpr double kFrameEpsilon = 1e-6;
// Upper bound on end callbacks of one advance (a huge dt on a short loop).
constexpr int kMaxPassesPerAdvance = 1000;
}  // namespace

SamTimeline::SamTimeline(std::shared_ptr<const SamAnimation> animation)
    : anim_(std::move(animation)) {}

bool SamTimeline::play(const std::string& section, bool loop) {
    const SamSection* s = anim_ ? anim_->findSection(section) : nullptr;
    if (!s) {
        return false;
    }
    section_ = s->name;
    from_ = s->from;
    count_ = s->frameCount();
    loop_ = loop;
    playing_ = true;
    paused_ = false;
    position_ = 0.0;
    frame_ = from_;
    ++generation_;
    return true;
}

void SamTimeline::stop() {
    playing_ = false;
    ++generation_;
}

void SamTimeline::advance(float dt, const EndCallback& onEnd) {
    if (!playing_ || paused_ || dt <= 0.f || speed_ <= 0.f) {
        return;
    }
    const double fps = anim_->fps;
    const double length = static_cast<double>(count_) / fps;
    position_ += static_cast<double>(dt) * static_cast<double>(speed_);
    // Each round consumes one pass. A looping section of 10 frames at 30 fps advanced by 0.7 s
    // covers 21 frames: two wraps, then offset 1.
    for (int passes = 0; position_ * fps + kFrameEpsilon >= count_; ++passes) {
        if (!loop_) {
            playing_ = false;
            frame_ = from_ + count_ - 1;
            position_ = length;
            if (onEnd) {
                // Copied because the callback may call play, which overwrites section_ while the
                // name is still in use.
                std::string name = section_;
                onEnd(name);
            }
            return;
        }
        position_ -= length;
        if (position_ < 0.0) {
            position_ = 0.0;
        }
        // Past the cap, fmod drops the remaining whole passes at once, without a callback for
        // each.
        if (passes >= kMaxPassesPerAdvance) {
            position_ = std::fmod(position_, length);
        }
        if (onEnd) {
            uint64_t gen = generation_;
            std::string name = section_;
            onEnd(name);
            if (gen != generation_ || paused_ || !playing_) {
                return;
            }
        }
    }
    int offset = static_cast<int>(std::floor(position_ * fps + kFrameEpsilon));
    frame_ = from_ + std::min(offset, count_ - 1);
}

}  // namespace engine
