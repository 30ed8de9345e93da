// Song sources: the text format of content/songs/*.txt (see the README
// there), parsed into a melody with phrases and a chord track.
#pragma once

#include <string>
#include <vector>

#include "synth.h"

namespace soundgen {

struct MelodyNote {
    double beat = 0;    // onset, in beats from the first bar of the melody
    double beats = 1;   // written length
    int midi = 60;      // pitch, 60 = middle C (C4)
    int soundType = 1;  // note-name index of the game (1 C .. 17 B)
    int octave = 4;     // the number written after the name
    std::string name;   // note name as the game spells it ("C", "F+", "B-")
    bool phraseStart = false;
    int phrase = 0;  // 0-based phrase index
};

struct ChordEvent {
    double beat = 0;
    double beats = 1;
    int root = 0;  // pitch class, 0 = C
    bool minor = false;
    bool seventh = false;
    bool rest = false;
};

struct Song {
    int id = -1;
    std::string title;
    double bpm = 100;
    int meter = 4;
    double pickup = 0;  // beats of a short first bar, 0 when the melody starts on a full bar
    int countInBars = 1;
    double silenceSeconds = 0.3;  // before the count-in; screen music has none
    std::string style = "pop";    // accompaniment pattern: pop, waltz, march, lullaby
    Timbre lead = Timbre::MusicBox;
    Timbre chordVoice = Timbre::Pad;
    int transposeBass = 0;
    bool drums = true;
    std::vector<MelodyNote> melody;
    std::vector<ChordEvent> chords;
    double totalBeats = 0;  // length of the melody in beats (bar lines included)

    double secondsPerBeat() const { return 60.0 / bpm; }
    // Silence plus count-in before beat 0 of the melody.
    double leadInSeconds() const { return silenceSeconds + countInBars * meter * secondsPerBeat(); }
    double timeOfBeat(double beat) const { return leadInSeconds() + beat * secondsPerBeat(); }
};

// Parses a note name such as "C4", "F+5", "B-3" into the game's note-name
// index, the octave number and a MIDI pitch. Names outside the game's
// table (E+, F-, B+, C-) are refused.
bool parseNoteName(const std::string& text, MelodyNote& out);

// Parses a whole source. On failure returns false and puts a line-numbered
// message in `error`.
bool parseSong(const std::string& text, Song& song, std::string& error);
bool loadSongFile(const std::string& path, Song& song, std::string& error);

const char* noteNameOfSoundType(int soundType);

}  // namespace soundgen
