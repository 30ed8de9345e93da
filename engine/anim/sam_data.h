#pragma once
// The ".sam" animation model (see docs/sam-format.md): a stage, named
// sections of frames and keyframed picture tracks. Parsing is strict: a file
// either loads completely or not at all. Evaluation is pure and needs no GL.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class SamEase { Linear, In, Out, InOut, Step };

struct SamKey {
    int frame = 0;
    float x = 0.f;
    float y = 0.f;
    float sx = 1.f;
    float sy = 1.f;
    float rot = 0.f;                 // degrees, clockwise
    float alpha = 255.f;             // 0..255
    SamEase ease = SamEase::Linear;  // towards the next key
};

struct SamTrack {
    std::string image;
    int z = 0;
    std::vector<SamKey> keys;  // at least one, frames strictly increasing
    int firstFrame() const { return keys.front().frame; }
    int lastFrame() const { return keys.back().frame; }
};

struct SamSection {
    std::string name;
    int from = 0;
    int to = 0;  // inclusive
    int frameCount() const { return to - from + 1; }
};

struct SamAnimation {
    float fps = 30.f;
    float width = 0.f;
    float height = 0.f;
    std::vector<SamSection> sections;
    std::vector<SamTrack> tracks;  // in drawing order: by z, then file order

    const SamSection* findSection(const std::string& name) const;
};

// A track's look at one frame.
struct SamTrackState {
    bool visible = false;
    float x = 0.f;
    float y = 0.f;
    float sx = 1.f;
    float sy = 1.f;
    float rot = 0.f;
    float alpha = 255.f;
};

// Hard limits of the format; larger files are refused.
struct SamLimits {
    static constexpr size_t kMaxBytes = 32u * 1024u * 1024u;
    static constexpr size_t kMaxTracks = 4096;
    static constexpr size_t kMaxKeys = 100000;
    static constexpr size_t kMaxSections = 4096;
    static constexpr int kMaxFrame = 1000000;
    static constexpr size_t kMaxNameLength = 255;
};

// Parses a ".sam" document. On failure returns null and, when error is
// given, a one-line reason. Never throws.
std::unique_ptr<SamAnimation> parseSamAnimation(const char* data, size_t size,
                                                std::string* error = nullptr);
inline std::unique_ptr<SamAnimation> parseSamAnimation(const std::string& text,
                                                       std::string* error = nullptr) {
    return parseSamAnimation(text.data(), text.size(), error);
}

// The eased fraction for u in 0..1.
float samEase(SamEase ease, float u);
// The state of a track at a frame (whole frames are what playback shows).
SamTrackState evaluateSamTrack(const SamTrack& track, float frame);

}  // namespace engine
