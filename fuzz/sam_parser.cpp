// Feeds arbitrary bytes to the ".sam" parser; anything it accepts must also
// evaluate and play without faults.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/anim/sam_data.h"
#include "engine/anim/sam_timeline.h"

// The string behind error only receives the parser's message here; a null animation ends the run
// as an ordinary refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto anim = engine::parseSamAnimation(reinterpret_cast<const char*>(data), size, &error);
    if (!anim) {
        return 0;
    }
    // Samples each track on its first frame and half a frame before its last: a last frame of 10
    // is evaluated at 9.5.
    for (const engine::SamTrack& t : anim->tracks) {
        (void)engine::evaluateSamTrack(t, static_cast<float>(t.firstFrame()));
        (void)engine::evaluateSamTrack(t, static_cast<float>(t.lastFrame()) - 0.5f);
    }
    // Ownership moves to shared here, so anim must not be used below this line.
    std::shared_ptr<const engine::SamAnimation> shared(std::move(anim));
    engine::SamTimeline timeline(shared);
    for (const engine::SamSection& s : shared->sections) {
        timeline.play(s.name, true);
        int ends = 0;
        for (int i = 0; i < 8; ++i) {
            timeline.advance(0.25f, [&ends](const std::string&) { ++ends; });
        }
    }
    return 0;
}
