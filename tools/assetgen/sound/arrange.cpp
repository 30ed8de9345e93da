#include "arrange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace soundgen {

namespace {

constexpr int TICKS_PER_BEAT = 480;

size_t at(const Song& s, double beat) {
    return secondsToSamples(s.timeOfBeat(beat));
}

std::vector<int> chordTones(const ChordEvent& c) {
    std::vector<int> t = {0, c.minor ? 3 : 4, 7};
    if (c.seventh) {
        t.push_back(10);
    }
    return t;
}

// Close voicing between G2 and E4 so the chords stay under the melody.
std::vector<int> voicing(const ChordEvent& c) {
    std::vector<int> notes;
    for (int iv : chordTones(c)) {
        int m = 48 + (c.root + iv) % 12;
        if (m < 53) {
            m += 12;
        }
        notes.push_back(m);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

void renderAccompaniment(const Song& s, Buffer& out) {
    double spb = s.secondsPerBeat();
    uint32_t seed = 100;
    for (const auto& c : s.chords) {
        if (c.rest) {
            continue;
        }
        int bass = 36 + c.root;  // C2 .. B2
        if (bass < 40) {
            bass += 12;
        }
        int fifth = bass + 7 > 52 ? bass - 5 : bass + 7;
        auto notes = voicing(c);
        // Beats inside this chord, relative to its bar.
        for (double b = 0; b < c.beats - 1e-9; b += 1.0) {
            double beat = c.beat + b;
            double inBar = std::fmod(beat + (s.meter - s.pickup), double(s.meter));
            bool downbeat = std::fabs(inBar) < 1e-6;
            bool mid = s.meter == 4 && std::fabs(inBar - 2) < 1e-6;
            if (s.style == "waltz") {
                if (downbeat || b == 0) {
                    addNote(out, Timbre::Bass, bass, at(s, beat), spb * 0.9, 0.32f);
                } else {
                    for (int m : notes) {
                        addNote(out, s.chordVoice, m, at(s, beat), spb * 0.7, 0.09f);
                    }
                }
            } else if (s.style == "march") {
                bool onRoot = downbeat || mid || b == 0;
                addNote(out, Timbre::Bass, onRoot ? bass : fifth, at(s, beat), spb * 0.45, 0.3f);
                for (int m : notes) {
                    addNote(out, s.chordVoice, m, at(s, beat + 0.5), spb * 0.35, 0.08f);
                }
            } else if (s.style == "lullaby") {
                if (b == 0) {
                    addNote(out, Timbre::Bass, bass, at(s, beat), spb * c.beats * 0.95, 0.25f);
                    for (int m : notes) {
                        addNote(out, s.chordVoice, m, at(s, beat), spb * c.beats * 0.95, 0.07f);
                    }
                }
            } else {  // pop
                if (downbeat || mid || b == 0) {
                    addNote(out, Timbre::Bass, (mid && !(b == 0)) ? fifth : bass, at(s, beat),
                            spb * 1.8, 0.3f);
                }
                if (b == 0) {
                    for (int m : notes) {
                        addNote(out, s.chordVoice, m, at(s, beat), spb * c.beats * 0.95, 0.08f);
                    }
                }
            }
            ++seed;
        }
    }
}

void renderDrums(const Song& s, Buffer& out) {
    uint32_t seed = 500;
    int beats = int(std::ceil(s.totalBeats - 1e-9));
    for (int b = 0; b < beats; ++b) {
        double inBar = std::fmod(b + (s.meter - s.pickup), double(s.meter));
        bool downbeat = std::fabs(inBar) < 1e-6;
        if (s.style == "lullaby") {
            if (downbeat) {
                addDrum(out, Drum::Shaker, at(s, b), 0.05f, seed++);
            }
            continue;
        }
        if (downbeat || (s.meter == 4 && std::fabs(inBar - 2) < 1e-6 && s.style != "waltz")) {
            addDrum(out, Drum::Kick, at(s, b), 0.35f, seed++);
        }
        addDrum(out, Drum::Shaker, at(s, b), 0.06f, seed++);
        addDrum(out, Drum::HiHat, at(s, b + 0.5), 0.04f, seed++);
    }
}

}  // namespace

double songDurationSeconds(const Song& s) {
    // One bar of ring-out after the melody, then a short silence.
    return s.timeOfBeat(s.totalBeats + s.meter) + 0.3;
}

Buffer renderSong(const Song& s, const RenderOptions& o) {
    Buffer out;
    double spb = s.secondsPerBeat();
    if (o.countIn) {
        for (int b = 0; b < s.countInBars * s.meter; ++b) {
            addDrum(out, Drum::Woodblock, secondsToSamples(s.silenceSeconds + b * spb),
                    b % s.meter == 0 ? 0.35f : 0.22f, 900u + uint32_t(b));
        }
    }
    renderAccompaniment(s, out);
    if (s.drums) {
        renderDrums(s, out);
    }
    // The tune is one voice: each note damps the one before it, as a
    // re-struck key does, so repeated notes sound afresh and neighbouring
    // notes do not ring into each other.
    uint32_t seed = 1000;
    const size_t damp = secondsToSamples(0.008);
    for (size_t i = 0; i < s.melody.size(); ++i) {
        const auto& n = s.melody[i];
        Buffer note;
        addNote(note, s.lead, n.midi, 0, n.beats * spb * 0.92, 0.42f, seed++);
        size_t begin = at(s, n.beat);
        // Round a loop the first note comes again after the last.
        bool next = i + 1 < s.melody.size() || o.loopable;
        if (next) {
            double nextBeat =
                i + 1 < s.melody.size() ? s.melody[i + 1].beat : s.melody[0].beat + s.totalBeats;
            size_t until = at(s, nextBeat) - begin + damp;
            if (note.size() > until) {
                note.resize(until);
                fadeTail(note, 0.008);
            }
        }
        ensureSize(out, begin + note.size());
        for (size_t k = 0; k < note.size(); ++k) {
            out[begin + k] += note[k];
        }
    }
    if (!o.loopable && !s.chords.empty()) {
        // Final chord rings out under the last note.
        const auto& last = s.chords.back();
        if (!last.rest) {
            for (int m : voicing(last)) {
                addNote(out, s.chordVoice, m, at(s, s.totalBeats), spb * s.meter * 0.8, 0.07f);
            }
            addNote(out, Timbre::Bass, 36 + last.root + (last.root < 4 ? 12 : 0),
                    at(s, s.totalBeats), spb * s.meter * 0.8, 0.28f);
        }
    }
    if (o.loopable) {
        // A loop is its bars and nothing else: what rings past the last bar
        // line sounds again over the first, as it does when the track goes
        // round, so there is neither a gap nor a fade at the loop point.
        size_t end = at(s, s.totalBeats);
        for (size_t i = end; i < out.size(); ++i) {
            out[i % end] += out[i];
        }
        out.resize(end, 0.0f);
        return out;
    }
    size_t end = secondsToSamples(songDurationSeconds(s));
    if (o.maxSeconds > 0) {
        end = std::min(end, secondsToSamples(o.maxSeconds));
    }
    out.resize(end, 0.0f);
    fadeTail(out, o.maxSeconds > 0 ? 1.0 : 0.05);
    return out;
}

namespace {

struct Placement {
    std::vector<int> c;  // master places of side C, left to right
    std::vector<int> p;  // master places of side P
};

// Pads per level and side, ordered so that higher notes sit further right.
Placement placesForLevel(int level) {
    switch (level) {
        case 1:
            return {{0, 2}, {8, 10}};
        case 2:
            return {{0, 1, 2, 4, 6}, {5, 8, 9, 10}};
        case 3:
            return {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
        default:
            return {{0}, {}};
    }
}

bool onBeatGrid(double beat, double grid) {
    double q = beat / grid;
    return std::fabs(q - std::round(q)) < 1e-6;
}

// Rising density: tap plays every note; 2x2 keeps notes on every second
// beat, 3x3 those on a beat, 4x4 every melody note.
bool keepNote(const Song& s, const MelodyNote& n, int level) {
    double fromBar = n.beat + (s.pickup > 0 ? s.meter - s.pickup : 0);
    switch (level) {
        case 1:
            return onBeatGrid(fromBar, s.meter == 3 ? 3.0 : 2.0) || n.phraseStart;
        case 2:
            return onBeatGrid(fromBar, 1.0) || n.phraseStart;
        default:
            return true;
    }
}

// A pad shows one note at a time: a note placed on a pad whose earlier note
// can still be tapped replaces it, and that note could never be played. A
// note appears 0.706 s before its time and can be tapped until 0.353 s after,
// so a pad takes a new note only when its previous one is over 1.06 s
// earlier. The pad nearest the pitch's own place that is free wins; when
// none is, the one left alone longest.
constexpr double MIN_SAME_PAD_GAP = 1.1;

int freePadNear(const std::vector<int>& places, int preferred, double time,
                std::map<int, double>& lastOnPlace) {
    int best = -1;
    int n = int(places.size());
    for (int d = 0; d < n && best < 0; ++d) {
        for (int cand : {preferred - d, preferred + d}) {
            if (cand < 0 || cand >= n) {
                continue;
            }
            auto it = lastOnPlace.find(places[size_t(cand)]);
            if (it == lastOnPlace.end() || time - it->second >= MIN_SAME_PAD_GAP) {
                best = cand;
                break;
            }
        }
    }
    if (best < 0) {
        best = preferred;
        double oldest = lastOnPlace[places[size_t(best)]];
        for (int cand = 0; cand < n; ++cand) {
            double last = lastOnPlace[places[size_t(cand)]];
            if (last < oldest) {
                oldest = last;
                best = cand;
            }
        }
    }
    lastOnPlace[places[size_t(best)]] = time;
    return best;
}

std::string fmt(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", v);
    return b;
}

}  // namespace

std::string buildChartJson(const Song& s, double duration) {
    int lo = 127, hi = 0;
    for (const auto& n : s.melody) {
        lo = std::min(lo, n.midi);
        hi = std::max(hi, n.midi);
    }
    std::string j = "{\n";
    j += "  \"music\": {\"id\": " + std::to_string(s.id) + ", \"version\": 1, \"title\": \"" +
         s.title + "\"},\n";
    j += "  \"master_score\": [\n";
    for (int level = 0; level < 4; ++level) {
        j += "    {\"level\": " + std::to_string(level) + ", \"duration\": " + fmt(duration) +
             ", \"start_time\": 0.0}" + (level < 3 ? ",\n" : "\n");
    }
    j += "  ],\n";
    j += "  \"bpm\": [{\"bpm\": " + fmt(s.bpm) +
         ", \"distance\": 0, \"time\": " + fmt(s.timeOfBeat(0)) + "}],\n";
    j += "  \"score\": [\n";
    bool firstRow = true;
    for (int level = 0; level < 4; ++level) {
        Placement pl = placesForLevel(level);
        std::map<int, double> lastOnPlace;  // place -> time of its latest note
        std::vector<const MelodyNote*> kept;
        for (const auto& n : s.melody) {
            if (keepNote(s, n, level)) {
                kept.push_back(&n);
            }
        }
        for (size_t i = 0; i < kept.size(); ++i) {
            const MelodyNote& n = *kept[i];
            // Phrases alternate between the two sides, so two players answer
            // each other; the tap level has a single pad.
            bool sideP = level > 0 && (n.phrase % 2 == 1) && !pl.p.empty();
            const auto& places = sideP ? pl.p : pl.c;
            int idx = hi > lo ? int((n.midi - lo) * int(places.size()) / (hi - lo + 1)) : 0;
            idx = std::clamp(idx, 0, int(places.size()) - 1);
            idx = freePadNear(places, idx, s.timeOfBeat(n.beat), lastOnPlace);
            // The last note of every second phrase, and of the song, is special.
            bool lastOfPhrase = i + 1 == kept.size() || kept[i + 1]->phrase != n.phrase;
            bool special = lastOfPhrase && (n.phrase % 2 == 1 || i + 1 == kept.size());
            long ticks = std::lround(n.beat * TICKS_PER_BEAT);
            std::string note = std::string(sideP ? "p" : "c") + n.name + std::to_string(n.octave) +
                               (special ? "S" : "");
            if (!firstRow) {
                j += ",\n";
            }
            firstRow = false;
            j += "    {\"level\": " + std::to_string(level) +
                 ", \"distance\": " + std::to_string(ticks) +
                 ", \"time\": " + fmt(s.timeOfBeat(n.beat)) +
                 ", \"line\": " + (n.phraseStart ? "1" : "0") +
                 ", \"pitch\": " + std::to_string(n.midi) + ", \"panel_" +
                 std::to_string(places[size_t(idx)] + 1) + "\": \"" + note + "\"}";
        }
    }
    j += "\n  ]\n}\n";
    return j;
}

}  // namespace soundgen
