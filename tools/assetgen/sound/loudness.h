// Level analysis and mastering: loudness after ITU-R BS.1770 (K-weighted,
// gated), true peak from 4x oversampling, and the gain and peak limiting
// that put every sound on its level.
#pragma once

#include "synth.h"

namespace soundgen {

// Integrated loudness in LUFS of mono audio at SAMPLE_RATE: K-weighting,
// 400 ms blocks every 100 ms, the -70 LUFS absolute gate and the -10 LU
// relative gate. A sound shorter than one block counts as that block padded
// with silence, so short taps and clicks get a loudness too. Silence (every
// block under the absolute gate) reads as SILENCE_LUFS.
constexpr double SILENCE_LUFS = -200.0;
double integratedLoudness(const Buffer& pcm);

// The largest magnitude of the signal between its samples as well as on
// them, from a 4x windowed-sinc interpolation (linear, not dB).
double truePeak(const Buffer& pcm);

double toDb(double linear);
double fromDb(double db);

// Lowers the gain around every place whose true peak would pass `ceiling`
// (linear), with a smooth look-ahead envelope so the limiting does not
// crackle. With `circular` the buffer is a loop: its end runs into its start.
void limitTruePeak(Buffer& pcm, double ceiling, bool circular);

struct LevelTarget {
    double lufs;            // integrated loudness to reach
    double ceilingDbtp;     // true peak never above this
    bool limit = true;      // false: a sound too peaky for the target is turned down instead
    bool circular = false;  // the buffer loops
};

// Gain to the target loudness, then peaks under the ceiling.
void masterToLevel(Buffer& pcm, const LevelTarget& target);

// The levels of the game's sounds. Songs and screen music share one
// loudness, so nothing jumps when a screen changes. A tap sample sits a
// little over it, so the player hears their own note above the guide
// melody, and every note of an instrument reaches it. Effects and rhythm sounds sit clearly under
// the music, their peaks well below the ceiling, so a tap on top of music and an effect still has
// room. Limiting and encoding leave some margin under the final ceiling (MAX_TRUE_PEAK_DBTP in
// mp3.h).
constexpr double MUSIC_LUFS = -16.0;
constexpr double INSTRUMENT_LUFS = -14.0;
// How far under its instrument's level a note too peaky for it may stay.
constexpr double INSTRUMENT_SPREAD_LU = 1.5;
constexpr double EFFECT_LUFS = -20.0;
constexpr double MUSIC_CEILING_DBTP = -1.5;
constexpr double EFFECT_CEILING_DBTP = -4.0;

}  // namespace soundgen
