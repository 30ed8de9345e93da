/*
 * Times the game's download of a 64 MiB file against curl fetching the same file from a local
 * server. The server runs as a child process that reports its address through a pipe, and its life
 * is bounded by the measurement: it starts once the file is written and is stopped before the
 * folder is removed. The two downloads alternate over five rounds, and the best time of each gives
 * the ratio. A build without the server skips the figure and counts no miss.
 */
#include "bench/storage/download_figures.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "thread_worker/DownloadRequest.h"

namespace storage_bench {

namespace {

namespace fs = std::filesystem;

constexpr size_t FILE_BYTES = 64u << 20;
constexpr int ROUNDS = 5;
// The ratio is curl's best time over ours, so higher is better: 0.10 s against curl's 0.09 s gives
// 0.90 and passes, while 0.12 s gives 0.75 and misses.
constexpr double TARGET_RATIO = 0.8;

// The devserver on a free port serving dir; its content URL, or empty.
std::string startServer(const fs::path& dir, pid_t& pid) {
#ifdef TAPBAND_DEVSERVER_BIN
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    pid = fork();
    if (pid == 0) {
        // Asks the kernel to end the server if the bench dies before it reaches its own kill. The
        // setting survives the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string content = (dir / "content").string();
        const std::string data = (dir / "data").string();
        const std::string log = (dir / "requests.log").string();
        execl(TAPBAND_DEVSERVER_BIN, TAPBAND_DEVSERVER_BIN, "--port", "0", "--content",
              content.c_str(), "--data", data.c_str(), "--log", log.c_str(), nullptr);
        // Reached only when the exec failed. _exit leaves out the exit handlers and the stdio
        // buffers inherited from the parent, which would otherwise be printed twice.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or the read loop below would never see the
    // end of the pipe when the child exits early.
    close(out[1]);
    std::string url;
    FILE* f = fdopen(out[0], "r");
    char line[4096];
    while (f && std::fgets(line, sizeof line, f)) {
        std::string l(line);
        if (l.rfind("content-url ", 0) == 0) {
            url = l.substr(12, l.find_last_not_of("\n") - 11);
        }
        if (l == "ready\n") {
            break;
        }
    }
    if (f) {
        std::fclose(f);
    }
    return url;
#else
    (void)dir;
    pid = -1;
    return {};
#endif
}

double seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int downloadFigures() {
    const fs::path dir =
        fs::temp_directory_path() / ("tapband-bench-dl-" + std::to_string(getpid()));
    fs::create_directories(dir / "content");
    {
        // The inner block closes the stream, so the whole file is on disk before the server
        // starts. One 1 MiB block is written 64 times.
        std::ofstream big(dir / "content" / "big.bin", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        for (size_t done = 0; done < FILE_BYTES; done += block.size()) {
            big.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    // The kill below is reached only with a non-empty address, which can only have come from a
    // child that was really started, so it never runs with -1.
    pid_t pid = -1;
    const std::string base = startServer(dir, pid);
    if (base.empty()) {
        std::printf("download: no devserver in this build, figure skipped\n");
        fs::remove_all(dir);
        return 0;
    }
    const std::string url = base + "big.bin";
    const std::string ours = (dir / "ours.bin").string();
    const std::string theirs = (dir / "theirs.bin").string();

    double best = 1e9;
    double bestCurl = 1e9;
    bool ok = true;
    for (int round = 0; round < ROUNDS && ok; ++round) {
        engine::RefPtr<thread_worker::DownloadRequest> job(
            thread_worker::DownloadRequest::create());
        job->setUrl(url);
        job->setOutPath(ours);
        auto t0 = std::chrono::steady_clock::now();
        // The size is asked for only after a successful transfer, as file_size throws on a missing
        // file. A short file counts as a failure.
        ok = job->ThreadExecute() && fs::file_size(ours) == FILE_BYTES;
        best = std::min(best, seconds(t0));

        // With -f curl exits with an error on an HTTP error status instead of saving the error
        // page.
        const std::string cmd = "curl -s -f -o '" + theirs + "' '" + url + "'";
        t0 = std::chrono::steady_clock::now();
        ok = ok && std::system(cmd.c_str()) == 0 && fs::file_size(theirs) == FILE_BYTES;
        bestCurl = std::min(bestCurl, seconds(t0));
    }
    // The server is stopped and reaped first, since its content, data and log all lie in the
    // folder removed next.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir);
    if (!ok) {
        std::printf("download: a loopback download failed\n");
        return 1;
    }
    const double mib = static_cast<double>(FILE_BYTES) / (1 << 20);
    const double ratio = bestCurl / best;
    std::printf(
        "download: %.0f MiB over loopback: %.0f MiB/s, curl -o %.0f MiB/s, ratio %.2fx "
        "(target >= %.1fx) %s\n",
        mib, mib / best, mib / bestCurl, ratio, TARGET_RATIO,
        ratio >= TARGET_RATIO ? "ok" : "MISSED");
    return ratio >= TARGET_RATIO ? 0 : 1;
}

}  // namespace storage_bench
