/*
 * Measures two costs of the game's background work: unpacking an archive, and polling the job
 * dispatcher while it has nothing to do. For the first it builds a test archive with the zip tool,
 * then lets walkArchive and the unzip program unpack it in turn and keeps the best time of each.
 * Memory growth is taken around our own extraction only, from the kernel's figures for this
 * process. The second puts one empty job through the shared manager before timing the poll.
 */
#include "bench/storage/extraction_figures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "thread_worker/ArchiveWalk.h"
#include "thread_worker/ThreadJob.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace storage_bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int FILES = 31;
constexpr size_t FILE_SIZE = 2 * 1024 * 1024;  // deflated to about 1.4 MiB each
constexpr int RUNS = 5;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Finds the line of /proc/self/status that starts with field and reads the number after it; atol
// skips the blanks and stops at the unit. The field needs its colon: "VmRSS:" on a line "VmRSS:
// 18000 kB" gives 18000. The result is -1 when no line matches.
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::string(field).size());
        }
    }
    return -1;
}

// Starts a new peak-resident measurement from the current size.
long resetPeakKiB() {
    // Writing 5 sets the kernel's peak mark, VmHWM, back to the current resident size. The
    // temporary stream closes at the end of the statement, so the reset is done before the size is
    // read.
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKiB("VmRSS:");
}

// Half of each file is incompressible (like sound), half compresses like
// pictures and sheets, so both the stored-copy and the inflate paths count.
fs::path makeArchive(const fs::path& root) {
    const fs::path src = root / "src";
    fs::create_directories(src);
    // The fixed seed gives the same file contents every time, so figures from different runs of
    // the bench are comparable.
    std::mt19937_64 rng(42);
    std::vector<char> buf(FILE_SIZE);
    for (int i = 0; i < FILES; ++i) {
        // Fills the first 1 MiB of the buffer eight random bytes at a time, 131,072 numbers per
        // file.
        for (size_t j = 0; j + 8 <= buf.size() / 2; j += 8) {
            const uint64_t v = rng();
            std::copy_n(reinterpret_cast<const char*>(&v), 8, &buf[j]);
        }
        for (size_t j = buf.size() / 2; j < buf.size(); ++j) {
            // About one byte in four is random and the others are one of the letters a to d, which
            // leaves deflate something to gain but not a trivial run.
            buf[j] = static_cast<char>(rng() % 4 == 0 ? rng() & 0xff : 'a' + rng() % 4);
        }
        std::ofstream(src / (std::to_string(i) + ".mp3"), std::ios::binary)
            .write(buf.data(), static_cast<std::streamsize>(buf.size()));
    }
    const fs::path zip = root / "bench.zip";
    // The cd keeps the temporary path out of the names stored in the archive.
    const std::string cmd = "cd '" + src.string() + "' && zip -q -r '" + zip.string() + "' .";
    if (std::system(cmd.c_str()) != 0) {
        return {};
    }
    return zip;
}

// Does no work: it only gives the manager a job to run before the idle poll is timed.
class NopJob : public thread_worker::ThreadJob {
public:
    bool ThreadExecute() override { return true; }
};

}  // namespace

int extractionFigures() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/tapband-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::printf("extraction: no temporary directory\n");
        return 1;
    }
    const fs::path root = tmpl;
    const fs::path zip = makeArchive(root);
    if (zip.empty()) {
        std::printf("extraction: zip is not installed (scripts/bootstrap installs it)\n");
        fs::remove_all(root);
        return 1;
    }
    const double mib = static_cast<double>(fs::file_size(zip)) / (1024.0 * 1024.0);

    double ours = 1e9;
    double theirs = 1e9;
    bool ok = true;
    long growthKiB = 0;
    for (int run = 0; run < RUNS && ok; ++run) {
        const fs::path a = root / ("ours" + std::to_string(run));
        const fs::path b = root / ("unzip" + std::to_string(run));
        fs::create_directories(a);
        fs::create_directories(b);
        std::vector<std::string> names;
        // Room for all 31 names is set aside before the memory baseline and the clock start.
        names.reserve(FILES);
        const long rssBefore = resetPeakKiB();
        auto t0 = Clock::now();
        // The count must match as well, so a walk that reports success with too few files still
        // fails the figure.
        ok = thread_worker::walkArchive(zip.string(), a.string() + "/", names) &&
             names.size() == static_cast<size_t>(FILES);
        auto t1 = Clock::now();
        // Peak minus the size just before the walk, and the worst run is kept: a peak of 21000 KiB
        // over a start of 18000 counts as 3000.
        growthKiB = std::max(growthKiB, statusKiB("VmHWM:") - rssBefore);
        const std::string cmd = "unzip -q -o '" + zip.string() + "' -d '" + b.string() + "'";
        ok = ok && std::system(cmd.c_str()) == 0;
        auto t2 = Clock::now();
        ours = std::min(ours, seconds(t0, t1));
        theirs = std::min(theirs, seconds(t1, t2));
        // Both outputs go after each run, so the disk never holds more than one pair of them.
        fs::remove_all(a);
        fs::remove_all(b);
    }
    fs::remove_all(root);
    if (!ok) {
        std::printf("extraction: FAILED (extraction or unzip did not succeed)\n");
        return 1;
    }
    const double ratio = theirs / ours;
    const bool fast = ratio >= 0.8;
    const bool lean = growthKiB < 8 * 1024;
    std::printf(
        "extraction of a %.1f MiB archive: %.0f MiB/s, unzip -q -o %.0f MiB/s: %.2fx the "
        "throughput (target >= 0.8x) %s\n",
        mib, mib / ours, mib / theirs, ratio, fast ? "ok" : "MISSED");
    std::printf("extraction memory growth: %ld KiB peak resident (target < 8192 KiB) %s\n",
                growthKiB, lean ? "ok" : "MISSED");
    // Speed and memory count separately, so the result is 0, 1 or 2.
    return (fast ? 0 : 1) + (lean ? 0 : 1);
}

int idlePollFigures() {
    auto* mgr = thread_worker::ThreadWorkerManager::shareObject();
    // The workers exist (the first job starts them) and are idle again.
    auto* job = new NopJob();
    mgr->addJobRequest(job);
    // Gives up this function's hold on the job, which is not touched again here.
    job->release();
    // One poll before the wait and one after it keep the handling of this job out of the timed
    // loop.
    mgr->checkThread(0.f);
    mgr->waitUntilSettled();
    mgr->checkThread(0.f);

    constexpr int POLLS = 2'000'000;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto t0 = Clock::now();
        for (int i = 0; i < POLLS; ++i) {
            mgr->checkThread(0.016f);
        }
        best = std::min(best, seconds(t0, Clock::now()));
    }
    // Seconds for the whole loop become microseconds per poll: 0.02 s over 2,000,000 polls is 0.01
    // us.
    const double us = best / POLLS * 1e6;
    const bool ok = us < 2.0;
    std::printf("idle dispatcher poll (3 workers, empty queue): %.3f us (target < 2 us) %s\n", us,
                ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}

}  // namespace storage_bench
