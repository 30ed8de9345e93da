// tapband-soundgen: renders the game's sounds from the text sources.
//   song <source.txt> <accompaniment.mp3> <preview.mp3> <chart.json>
//   music <source.txt> <out.mp3> [loop] [lead=timbre]
//   effects <dir>                      every effect and rhythm sound
//   instrument <id> <dir> <source.txt>...  the tap samples every song needs
//   check <source.txt>...             parses and arranges each source, renders nothing
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arrange.h"
#include "effects.h"
#include "mp3.h"
#include "song.h"

using namespace soundgen;

namespace {

constexpr double PREVIEW_SECONDS = 12.0;

int usage() {
    std::fprintf(stderr,
                 "usage: tapband-soundgen song SRC BGM.mp3 PREVIEW.mp3 CHART.json\n"
                 "       tapband-soundgen music SRC OUT.mp3 [loop] [lead=TIMBRE]\n"
                 "       tapband-soundgen effects DIR\n"
                 "       tapband-soundgen instrument ID DIR SRC...\n"
                 "       tapband-soundgen check SRC...\n");
    return 2;
}

bool load(const char* path, Song& song) {
    std::string error;
    if (!loadSongFile(path, song, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

int cmdSong(int argc, char** argv) {
    if (argc != 6) {
        return usage();
    }
    Song song;
    if (!load(argv[2], song)) {
        return 1;
    }
    RenderOptions full;
    Buffer bgm = renderSong(song, full);
    // The preview starts with the tune, without the count-in bar.
    Song previewSong = song;
    previewSong.countInBars = 0;
    RenderOptions preview;
    preview.countIn = false;
    preview.maxSeconds = PREVIEW_SECONDS;
    Buffer sample = renderSong(previewSong, preview);
    double duration = double(bgm.size()) / SAMPLE_RATE;
    bool ok = writeMp3File(argv[3], bgm, true) && writeMp3File(argv[4], sample, false) &&
              writeTextFile(argv[5], buildChartJson(song, duration));
    return ok ? 0 : 1;
}

int cmdMusic(int argc, char** argv) {
    if (argc < 4) {
        return usage();
    }
    Song song;
    if (!load(argv[2], song)) {
        return 1;
    }
    // Screen music starts at once: no count-in bar, no silence to loop over.
    song.countInBars = 0;
    RenderOptions o;
    o.countIn = false;
    for (int i = 4; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "loop") {
            o.loopable = true;
        } else if (a.rfind("lead=", 0) == 0) {
            // Character variants of a track: the same tune on another voice.
            if (!timbreFromName(a.substr(5), song.lead)) {
                std::fprintf(stderr, "unknown timbre %s\n", a.c_str());
                return 1;
            }
        } else {
            return usage();
        }
    }
    return writeMp3File(argv[3], renderSong(song, o), false) ? 0 : 1;
}

int cmdEffects(int argc, char** argv) {
    if (argc != 3) {
        return usage();
    }
    std::string dir = std::string(argv[2]) + "/";
    for (const auto& e : effectTable()) {
        if (!writeMp3File(dir + e.file, e.render(), false)) {
            return 1;
        }
    }
    for (const auto& r : rhythmTable()) {
        if (!writeMp3File(dir + "R" + std::to_string(r.number) + ".mp3", renderRhythm(r), false)) {
            return 1;
        }
    }
    return 0;
}

int cmdInstrument(int argc, char** argv) {
    if (argc < 5) {
        return usage();
    }
    const InstrumentSpec* inst = findInstrument(std::atoi(argv[2]));
    if (!inst) {
        std::fprintf(stderr, "unknown instrument %s\n", argv[2]);
        return 1;
    }
    std::string dir = std::string(argv[3]) + "/";
    // Every note name of the game over the octaves melodies use, plus
    // anything a chart asks for beyond them, keyed by the file name.
    std::map<std::string, int> used;
    for (int octave = SAMPLE_OCTAVE_LOW; octave <= SAMPLE_OCTAVE_HIGH; ++octave) {
        for (int type = 1; type <= 17; ++type) {
            MelodyNote n;
            std::string name = noteNameOfSoundType(type) + std::to_string(octave);
            parseNoteName(name, n);
            used["I" + std::to_string(inst->id) + "_" + name + ".mp3"] = n.midi;
        }
    }
    for (int i = 4; i < argc; ++i) {
        Song song;
        if (!load(argv[i], song)) {
            return 1;
        }
        for (const auto& n : song.melody) {
            used["I" + std::to_string(inst->id) + "_" + n.name + std::to_string(n.octave) +
                 ".mp3"] = n.midi;
        }
    }
    // Names that spell the same pitch ("C+4", "D-4") share one rendering.
    std::map<int, std::vector<uint8_t>> encoded;
    for (const auto& [file, midi] : used) {
        auto it = encoded.find(midi);
        if (it == encoded.end()) {
            it = encoded.emplace(midi, std::vector<uint8_t>()).first;
            if (!encodeMp3(renderInstrumentNote(*inst, midi), false, it->second)) {
                std::fprintf(stderr, "cannot encode %s\n", file.c_str());
                return 1;
            }
        }
        if (!writeFileBytes(dir + file, it->second.data(), it->second.size())) {
            return 1;
        }
    }
    std::string demo = dir + "I" + std::to_string(inst->id) + "T.mp3";
    return writeMp3File(demo, renderInstrumentDemo(*inst), false) ? 0 : 1;
}

// The parsing and chart arrangement of a song run without the slow audio
// rendering, so a sanitizer build can go over every source quickly.
int cmdCheck(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    for (int i = 2; i < argc; ++i) {
        Song song;
        if (!load(argv[i], song)) {
            return 1;
        }
        const double seconds = song.timeOfBeat(song.totalBeats) + 1.0;
        if (buildChartJson(song, seconds).empty()) {
            std::fprintf(stderr, "%s: no chart\n", argv[i]);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    std::string cmd = argv[1];
    if (cmd == "song") {
        return cmdSong(argc, argv);
    }
    if (cmd == "music") {
        return cmdMusic(argc, argv);
    }
    if (cmd == "effects") {
        return cmdEffects(argc, argv);
    }
    if (cmd == "instrument") {
        return cmdInstrument(argc, argv);
    }
    if (cmd == "check") {
        return cmdCheck(argc, argv);
    }
    return usage();
}
