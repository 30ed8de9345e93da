// Turns a parsed song into audio (melody, bass, chords, drums) and into the
// chart JSON, both from the same note times.
#pragma once

#include <string>

#include "song.h"
#include "synth.h"

namespace soundgen {

struct RenderOptions {
    bool countIn = true;    // woodblock clicks before the first bar
    double maxSeconds = 0;  // >0: stop (with a fade) after this much, for previews
    bool loopable = false;  // background music: whole bars, its ring-out wrapped to the start
};

// Unmastered: the level is set afterwards (loudness.h).
Buffer renderSong(const Song& song, const RenderOptions& options);

// Length of the rendered accompaniment in seconds, as heard.
double songDurationSeconds(const Song& song);

// The chart JSON of all four data levels.
std::string buildChartJson(const Song& song, double durationSeconds);

}  // namespace soundgen
