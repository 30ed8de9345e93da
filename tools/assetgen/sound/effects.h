// The game's sound effects, rhythm sounds and instrument samples.
#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace soundgen {

struct EffectSpec {
    std::string file;  // "se8811.mp3"
    std::string role;  // what the game plays it for, for the manifest
    Buffer (*render)();
};

// One entry per distinct effect file (slots that share a file share it).
const std::vector<EffectSpec>& effectTable();

struct RhythmSpec {
    int number;
    std::string role;
    Drum drum;
};
const std::vector<RhythmSpec>& rhythmTable();
Buffer renderRhythm(const RhythmSpec& r);

struct InstrumentSpec {
    int id;
    std::string name;
    Timbre timbre;
};
const std::vector<InstrumentSpec>& instrumentTable();
const InstrumentSpec* findInstrument(int id);
// Every note name is sampled over these octaves (charts may ask for more).
constexpr int SAMPLE_OCTAVE_LOW = 3;
constexpr int SAMPLE_OCTAVE_HIGH = 6;
// One tap sample: the note at full length with its natural ring-out.
Buffer renderInstrumentNote(const InstrumentSpec& inst, int midi);
// The instrument's demonstration phrase.
Buffer renderInstrumentDemo(const InstrumentSpec& inst);

}  // namespace soundgen
