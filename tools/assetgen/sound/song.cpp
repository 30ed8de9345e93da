/*
 * Reads a song's text form into a Song: header values, then a melody and chords laid out in bars.
 * The parser goes line by line and keeps running positions in beats, so each note and chord gets
 * its start from the lengths before it. Small helpers parse lengths, note names and chords; the
 * main loop checks every bar against the meter. Both tracks must end on the same beat. Failures
 * come back as false with a message that names the line, to which the file loader adds the path.
 */
#include "song.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace soundgen {

namespace {

// soundType is unique to a spelling, while semitone, counted from C, is shared by two spellings of
// one pitch: D+ and E- are types 5 and 6, both semitone 3.
struct NoteName {
    const char* name;
    int soundType;
    int semitone;
};

// The game's note names with the semitone each stands for.
const NoteName NOTE_NAMES[] = {
    {"C", 1, 0},   {"C+", 2, 1}, {"D-", 3, 1},   {"D", 4, 2},    {"D+", 5, 3}, {"E-", 6, 3},
    {"E", 7, 4},   {"F", 8, 5},  {"F+", 9, 6},   {"G-", 10, 6},  {"G", 11, 7}, {"G+", 12, 8},
    {"A-", 13, 8}, {"A", 14, 9}, {"A+", 15, 10}, {"B-", 16, 10}, {"B", 17, 11}};

// Reads a length in beats as a number or a fraction: "2" gives 2, "3/2" gives 1.5. Only positive
// results are accepted, but out may have been changed even when false is returned.
bool parseBeats(const std::string& s, double& out) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    auto slash = s.find('/');
    if (slash != std::string::npos) {
        // end points into the text it parsed: keep each part alive while it is read.
        const std::string top = s.substr(0, slash);
        const std::string bottom = s.substr(slash + 1);
        double a = std::strtod(top.c_str(), &end);
        // The first test catches a part without a number, as in "/2", the second catches trailing
        // characters, as in "1x/2".
        if (end == top.c_str() || *end) {
            return false;
        }
        double b = std::strtod(bottom.c_str(), &end);
        if (end == bottom.c_str() || *end || b <= 0) {
            return false;
        }
        out = a / b;
    } else {
        out = std::strtod(s.c_str(), &end);
        // One test is enough here: s is not empty, so if no number was read, end still points at
        // its first character.
        if (*end) {
            return false;
        }
    }
    return out > 0;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

// Reads root, sign, "m" and "7" in that order, the last three optional: "F+m7" gives root 6, minor
// and seventh. Flags are set but not cleared, so c must be a fresh event.
bool parseChord(const std::string& text, ChordEvent& c) {
    if (text == "r") {
        c.rest = true;
        return true;
    }
    static const int ROOTS[] = {9, 11, 0, 2, 4, 5, 7};  // A .. G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') {
        return false;
    }
    c.root = ROOTS[text[0] - 'A'];
    size_t i = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // Adding 11 modulo 12 goes down a semitone without turning negative: C- becomes 11, and B+
        // wraps round to 0.
        c.root = (c.root + (text[i] == '+' ? 1 : 11)) % 12;
        ++i;
    }
    if (i < text.size() && text[i] == 'm') {
        c.minor = true;
        ++i;
    }
    if (i < text.size() && text[i] == '7') {
        c.seventh = true;
        ++i;
    }
    // Leftover text makes the chord invalid: "Cm9" stops at the 9, "C7m" at the m.
    return i == text.size();
}

}  // namespace

const char* noteNameOfSoundType(int soundType) {
    for (const auto& n : NOTE_NAMES) {
        if (n.soundType == soundType) {
            return n.name;
        }
    }
    // An empty string stands for a number outside the table. All results are string literals, so
    // callers may keep the pointer.
    return "";
}

// Splits "F+4" into the name F+ and the octave 4, then looks the name up. Spellings that the table
// lacks, such as E+ or C-, are rejected, and out changes only on success.
bool parseNoteName(const std::string& text, MelodyNote& out) {
    size_t i = 0;
    if (text.empty() || text[0] < 'A' || text[0] > 'G') {
        return false;
    }
    std::string name(1, text[0]);
    i = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        name += text[i];
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return false;
    }
    int octave = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        octave = octave * 10 + (text[i] - '0');
    }
    for (const auto& n : NOTE_NAMES) {
        if (name == n.name) {
            out.name = n.name;
            out.soundType = n.soundType;
            out.octave = octave;
            // MIDI numbering with C4 as 60, so F+4 is 12 * 5 + 6 = 66.
            out.midi = 12 * (octave + 1) + n.semitone;
            return true;
        }
    }
    return false;
}

// Appends notes and chords to song, so it expects a fresh one; after a failure song holds whatever
// was read up to then.
bool parseSong(const std::string& text, Song& song, std::string& error) {
    enum class Section { Header, Melody, Chords } section = Section::Header;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // These live outside the line loop, so melody bars may run over several lines and a note
    // length carries on into the next line.
    double melodyBeat = 0, melodyBarStart = 0, lastBeats = 1;
    double chordBarStart = 0;
    int barIndex = 0, chordBarIndex = 0;
    int phrase = -1;
    auto fail = [&](const std::string& msg) {
        error = "line " + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    // Only the first bar can be short: with meter 4 and pickup 1 it holds 1 beat and all later
    // ones 4. Melody and chords share this rule, and the header has to come before them because
    // its values are read at the time of the call.
    auto barLength = [&](int index) {
        return index == 0 && song.pickup > 0 ? song.pickup : double(song.meter);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        auto words = splitWords(line);
        if (words.empty()) {
            continue;
        }
        if (words.size() == 1 && words[0] == "melody") {
            section = Section::Melody;
            continue;
        }
        if (words.size() == 1 && words[0] == "chords") {
            section = Section::Chords;
            continue;
        }
        if (section == Section::Header) {
            if (words.size() < 2) {
                return fail("header needs a value: " + words[0]);
            }
            const std::string& key = words[0];
            // Taken from the line and not from words, so that blanks inside a title are kept as
            // written.
            std::string value = line.substr(line.find(key) + key.size());
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t\r") + 1);
            if (key == "title") {
                song.title = value;
            } else if (key == "id") {
                // atoi and atof give 0 for text that is not a number; for bpm and meter the range
                // check below then rejects it.
                song.id = std::atoi(value.c_str());
            } else if (key == "bpm") {
                song.bpm = std::atof(value.c_str());
            } else if (key == "meter") {
                song.meter = std::atoi(value.c_str());
            } else if (key == "pickup") {
                song.pickup = std::atof(value.c_str());
            } else if (key == "countin") {
                song.countInBars = std::atoi(value.c_str());
            } else if (key == "style") {
                song.style = value;
            } else if (key == "drums") {
                song.drums = value != "off";
            } else if (key == "lead" || key == "chordvoice") {
                Timbre t;
                if (!timbreFromName(value, t)) {
                    return fail("unknown timbre " + value);
                }
                (key == "lead" ? song.lead : song.chordVoice) = t;
            } else if (key == "key") {
                // Informational only.
            } else {
                return fail("unknown header " + key);
            }
            // Runs after every header line over all the values so far, defaults included. A pickup
            // must therefore be shorter than the meter known at that point, and a long one has to
            // follow the line that raises the meter.
            if (song.bpm < 30 || song.bpm > 240 || song.meter < 2 || song.meter > 6 ||
                song.countInBars < 0 || song.pickup < 0 || song.pickup >= song.meter) {
                return fail("header value out of range: " + key);
            }
            continue;
        }
        if (section == Section::Melody) {
            // Each text line with at least one note is one phrase. It starts at the first note, so
            // leading rests and bar lines do not open it.
            bool first = true;
            for (const auto& w : words) {
                if (w == "|") {
                    double len = melodyBeat - melodyBarStart;
                    // Compared with a tolerance because fractions such as 1/3 do not add up
                    // exactly in a double.
                    if (std::fabs(len - barLength(barIndex)) > 1e-6) {
                        return fail("bar " + std::to_string(barIndex + 1) + " holds " +
                                    std::to_string(len) + " beats");
                    }
                    melodyBarStart = melodyBeat;
                    ++barIndex;
                    continue;
                }
                std::string head = w, dur;
                auto colon = w.find(':');
                if (colon != std::string::npos) {
                    head = w.substr(0, colon);
                    dur = w.substr(colon + 1);
                    // Goes straight into lastBeats, so the length holds until the next one is
                    // given: in "C5:1/2 D5 E5" all three notes last half a beat.
                    if (!parseBeats(dur, lastBeats)) {
                        return fail("bad length in " + w);
                    }
                }
                // A rest only moves the position and leaves no entry; a length given on it carries
                // on to the following notes too.
                if (head == "r") {
                    melodyBeat += lastBeats;
                    continue;
                }
                MelodyNote n;
                if (!parseNoteName(head, n)) {
                    return fail("bad note " + w);
                }
                n.beat = melodyBeat;
                n.beats = lastBeats;
                if (first) {
                    ++phrase;
                    n.phraseStart = true;
                    first = false;
                }
                n.phrase = phrase;
                song.melody.push_back(n);
                melodyBeat += lastBeats;
            }
            continue;
        }
        // Chords: one bar per "|"; chords without a length share their bar.
        std::vector<std::string> bar;
        // Checks and places the chords gathered for one bar. They reach the song only after the
        // whole bar has been accepted. An empty bar fails, because its lengths add up to 0.
        auto flush = [&]() -> bool {
            double len = barLength(chordBarIndex);
            double fixed = 0;
            int open = 0;
            std::vector<ChordEvent> events;
            for (const auto& t : bar) {
                ChordEvent c;
                std::string head = t;
                auto colon = t.find(':');
                double beats = 0;
                if (colon != std::string::npos) {
                    head = t.substr(0, colon);
                    if (!parseBeats(t.substr(colon + 1), beats)) {
                        return false;
                    }
                    fixed += beats;
                } else {
                    ++open;
                }
                if (!parseChord(head, c)) {
                    return false;
                }
                c.beats = beats;
                events.push_back(c);
            }
            // Chords without a length split what the others leave: in a bar of 4, "C:2 F G7" gives
            // C two beats and F and G7 one each.
            double share = open ? (len - fixed) / open : 0;
            // Open chords need some room left over; without any, the given lengths must fill the
            // bar exactly.
            if ((open && share <= 0) || (!open && std::fabs(fixed - len) > 1e-6)) {
                return false;
            }
            double pos = chordBarStart;
            for (auto& c : events) {
                // 0 can only mean that no length was given, since parseBeats rejects it.
                if (c.beats == 0) {
                    c.beats = share;
                }
                c.beat = pos;
                pos += c.beats;
                song.chords.push_back(c);
            }
            chordBarStart += len;
            ++chordBarIndex;
            bar.clear();
            return true;
        };
        for (const auto& w : words) {
            if (w == "|") {
                if (!flush()) {
                    return fail("bad chord bar " + std::to_string(chordBarIndex + 1));
                }
            } else {
                bar.push_back(w);
            }
        }
        // The end of the line closes the last bar, so its "|" is optional, and a chord bar cannot
        // run on to the next line as a melody bar can.
        if (!bar.empty() && !flush()) {
            return fail("bad chord bar " + std::to_string(chordBarIndex + 1));
        }
    }
    // Beats after the last "|" have not been checked against the bar length, so they are refused.
    if (std::fabs(melodyBeat - melodyBarStart) > 1e-6) {
        return fail("the melody must end with a bar line");
    }
    if (song.melody.empty()) {
        return fail("no melody");
    }
    // Chords may be left out altogether, but if present they must cover exactly the beats of the
    // melody.
    if (!song.chords.empty() && std::fabs(chordBarStart - melodyBeat) > 1e-6) {
        return fail("chords cover " + std::to_string(chordBarStart) + " beats, melody " +
                    std::to_string(melodyBeat));
    }
    song.totalBeats = melodyBeat;
    return true;
}

bool loadSongFile(const std::string& path, Song& song, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    // Binary mode may leave carriage returns in the text; splitting into words drops them as white
    // space, and header values have them trimmed.
    ss << f.rdbuf();
    if (!parseSong(ss.str(), song, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace soundgen
