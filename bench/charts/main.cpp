// Loading a 2,000-note chart: the compiled file the game reads at the start of
// a game versus parsing the chart JSON it was compiled from. Both are timed in
// the same run on the same chart; the ratio is the figure that matters
// (target: the compiled file at least 20 x faster, and under 1 ms).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/platform/file_utils.h"
#include "game/chart/GameMusicData.h"

namespace {

constexpr int kNotes = 2000;
constexpr int kMusicId = 4242;

// A 4 x 4 chart: two notes per row on an eighth-note grid, a line every bar,
// a tempo change halfway and a special pair every 16 rows.
std::string makeChartJson() {
    static const char* notes[] = {"C4", "D4", "E-4", "F+5", "G4", "A4", "B-3", "R2"};
    std::string s = R"({"music":{"version":1},"master_score":[{"level":3,"duration":300,)"
                    R"("start_time":0}],"bpm":[{"bpm":120,"distance":0,"time":0},)"
                    R"({"bpm":96,"distance":240000,"time":250}],"score":[)";
    const int rows = kNotes / 2;
    for (int r = 0; r < rows; ++r) {
        const int distance = r * 240;
        const double time = distance / 960.0;
        char buf[256];
        const bool special = r % 16 == 0;
        std::snprintf(buf, sizeof buf,
                      R"(%s{"level":3,"distance":%d,"time":%.4f,"line":%d,"pitch":%d,)"
                      R"("panel_%d":"c%s%s","panel_%d":"p%s%s"})",
                      r ? "," : "", distance, time, r % 8 == 0 ? 1 : 0, 60 + r % 12, 1 + r % 8,
                      notes[r % 8], special ? "S" : "", 9 + (r * 3) % 8, notes[(r + 3) % 8],
                      special ? "S" : "");
        s += buf;
    }
    s += "]}";
    return s;
}

double nowSeconds() {
    static engine::MonotonicClock clock;
    return clock.nowSeconds();
}

// Median of several timed batches, seconds per call.
template <typename F>
double timePerCall(F&& f, int callsPerBatch, int batches) {
    std::vector<double> samples;
    for (int b = 0; b < batches; ++b) {
        const double t0 = nowSeconds();
        for (int i = 0; i < callsPerBatch; ++i) {
            f();
        }
        samples.push_back((nowSeconds() - t0) / callsPerBatch);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tapband_bench_charts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::FileUtils::getInstance()->setWritablePath(dir.string());

    const std::string json = makeChartJson();
    auto song = game::GameMusicData::loadMusicDataFromJsonText(kMusicId, json);
    if (!song || song->getScore(3)->notes.size() != static_cast<size_t>(kNotes) ||
        !song->saveToFile(dir.string() + "/")) {
        std::fprintf(stderr, "bench_charts: could not build the test chart\n");
        return 1;
    }
    const auto fileSize = fs::file_size(dir / game::GameMusicDataScore::getFilename(kMusicId, 3));

    size_t sink = 0;
    const double jsonSeconds = timePerCall(
        [&] {
            sink += game::GameMusicData::loadMusicDataFromJsonText(kMusicId, json)->scores.size();
        },
        5, 9);
    const double fileSeconds = timePerCall(
        [&] { sink += game::GameMusicDataScore::loadMusicData(kMusicId, 3)->notes.size(); }, 200,
        9);
    const auto bytes = song->getScore(3)->serialize();
    const double decodeSeconds = timePerCall(
        [&] {
            sink += game::GameMusicDataScore::loadFromBytes(bytes.data(), bytes.size(), kMusicId, 3)
                        ->notes.size();
        },
        200, 9);

    std::printf("chart: %d notes, JSON %zu bytes, compiled file %ju bytes\n", kNotes, json.size(),
                static_cast<uintmax_t>(fileSize));
    std::printf("parse JSON (all four levels): %9.3f ms\n", jsonSeconds * 1e3);
    std::printf("load compiled file (level 3): %9.3f ms   (target < 1 ms: %s)\n", fileSeconds * 1e3,
                fileSeconds < 1e-3 ? "met" : "MISSED");
    std::printf("  of which decoding in memory: %9.3f ms\n", decodeSeconds * 1e3);
    std::printf("ratio JSON / compiled:        %9.1f x  (target >= 20 x: %s)\n",
                jsonSeconds / fileSeconds, jsonSeconds / fileSeconds >= 20 ? "met" : "MISSED");
    fs::remove_all(dir);
    return sink == 0 ? 1 : 0;
}
