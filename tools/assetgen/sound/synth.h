// A small deterministic synthesiser: every sound the game plays is rendered
// from these voices into mono 44.1 kHz float buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int SAMPLE_RATE = 44100;

using Buffer = std::vector<float>;

// xorshift32 with a caller-chosen seed: noise and plucks repeat exactly.
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    uint32_t next();
    float uniform();  // -1 .. 1
private:
    uint32_t state_;
};

enum class Timbre { Piano, Marimba, MusicBox, Flute, Guitar, Bell, Organ, Pad, Bass, Pluck };

bool timbreFromName(const std::string& name, Timbre& out);

double midiToHz(double midi);

// Adds one note of the timbre, starting at sample `start`, lasting `seconds`
// (the tail may ring past it), scaled by `gain`.
void addNote(Buffer& out, Timbre timbre, double midi, size_t start, double seconds, float gain,
             uint32_t seed = 1);

enum class Drum { Kick, Snare, HiHat, Shaker, Clap, Tom, Woodblock, Triangle };
void addDrum(Buffer& out, Drum drum, size_t start, float gain, uint32_t seed = 7);

// Building blocks for effects.
void addTone(Buffer& out, size_t start, double seconds, double hzFrom, double hzTo, float gain,
             double attack, double decay, int harmonics = 1);
void addNoise(Buffer& out, size_t start, double seconds, double lowHz, double highHz, float gain,
              double attack, double decay, uint32_t seed);

void ensureSize(Buffer& b, size_t n);
size_t secondsToSamples(double s);
// Scales the buffer so its peak is `peak` (nothing happens to silence).
void normalise(Buffer& b, float peak);
// A gentle soft clip so summed voices never wrap.
void softLimit(Buffer& b);
// Cuts the tail once it has decayed below `floor` of the peak, so long
// ringing partials do not leave seconds of inaudible sound in a file.
void trimTail(Buffer& b, float floor = 0.002f);
// Short fade at the end so files never end on a click.
void fadeTail(Buffer& b, double seconds);

}  // namespace soundgen
