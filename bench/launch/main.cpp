// bench_launch: a later launch (same version, packaged content installed)
// with 1,000 more songs in the database, run in this process on the headless
// host without GL, against the local server on loopback (with --offline, or
// in a build without it, against none).
//
// Printed: wall time from the start of the launch to the first frame of the
// scene the title hands over to, and the chain's wall time in each step,
// each also as a ratio to loading the same song list straight from the
// database (MusicDB::loadMusicList, median of 5) in the same run. The
// fixed-length animations (the splash section, its pause and veil, the
// title's fades) run on the headless manual clock, so they cost only the
// logic of their frames, not their length: the figure is the work a launch
// does. Their frame count is printed beside it.

#include <picojson.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/GameServices.h"
#include "app/shell/GameApp.h"
#include "app/title/InitialTask.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/scene.h"
#include "music_select/catalogue/ParseMusicListJson.h"
#include "music_select/db/MusicDB.h"
#include "server/ServerSettings.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

namespace fs = std::filesystem;
constexpr int EXTRA_SONGS = 1000;
constexpr int FIRST_EXTRA_ID = 20000;
constexpr long MAX_FRAMES = 20000;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A first launch by the real binary installs the packaged content and
// stores the version, as on a device that has started before.
// The local server as a child process; its addresses from what it prints.
struct DevServer {
    pid_t pid = -1;
    std::map<std::string, std::string> urls;
};

DevServer startDevServer(const std::string& dataDir) {
    DevServer server;
#ifdef TAPBAND_DEVSERVER_BIN
    int out[2];
    if (pipe(out) != 0) {
        return server;
    }
    server.pid = fork();
    if (server.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (!freopen("/dev/null", "w", stderr)) {
            _exit(127);
        }
        execl(TAPBAND_DEVSERVER_BIN, TAPBAND_DEVSERVER_BIN, "--port", "0", "--data",
              dataDir.c_str(), "--log", "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512];
    while (lines && std::fgets(line, sizeof line, lines)) {
        std::string l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) {
            l.pop_back();
        }
        if (l == "ready") {
            break;
        }
        if (size_t sp = l.find(' '); sp != std::string::npos) {
            server.urls[l.substr(0, sp)] = l.substr(sp + 1);
        }
    }
#else
    (void)dataDir;
#endif
    return server;
}

bool firstLaunch(const std::string& writable) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stderr)) {
            _exit(127);
        }
        execl(TAPBAND_BIN, TAPBAND_BIN, "--headless", "--no-gl", "--frames", "3000", "--writable",
              writable.c_str(), "--package", TAPBAND_PACKAGE_DIR, "--api-url", "none",
              "--information-url", "none", "--content-url", "none", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The packaged list with EXTRA_SONGS more songs on its shelves, their
// pictures and data taken as installed.
bool addCatalogue(const std::string& writable) {
    picojson::value doc;
    if (!picojson::parse(doc, readText(fs::path(TAPBAND_PACKAGE_DIR) / "musics/musics.json"))
             .empty()) {
        return false;
    }
    auto& root = doc.get<picojson::object>();
    auto& musics = root["musics"].get<picojson::array>();
    auto& shelf = root["shelf"].get<picojson::object>();
    const picojson::object model = musics.front().get<picojson::object>();
    std::vector<std::string> genres;
    for (const auto& [g, ids] : shelf) {
        genres.push_back(g);
    }
    for (int i = 0; i < EXTRA_SONGS; ++i) {
        const int id = FIRST_EXTRA_ID + i;
        picojson::object song = model;
        const std::string& genre = genres[i % genres.size()];
        song["id"] = picojson::value(static_cast<double>(id));
        song["genre"] = picojson::value(genre);
        song["name"] = picojson::value("Catalogue song " + std::to_string(id));
        musics.push_back(picojson::value(song));
        shelf[genre].get<picojson::array>().push_back(picojson::value(static_cast<double>(id)));
    }
    music_select::ParseMusicListJson list;
    if (!list.parseText(doc.serialize())) {
        return false;
    }
    engine::FileUtils::getInstance()->setWritablePath(writable);
    music_select::MusicDB* db = music_select::MusicDB::getInstance();
    bool ok = db->margeSongList(list.musics, list.genres, list.instruments);
    music_select::MusicDB::reset();
    if (!ok) {
        return false;
    }
    // Installed as a device that has shown them would have them.
    sqlite3* handle = nullptr;
    ok = sqlite3_open((writable + "musics.db").c_str(), &handle) == SQLITE_OK &&
         sqlite3_exec(handle,
                      "update musics set image_inner_version = image_version;"
                      "update genres set image_inner_version = image_version;",
                      nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

double loadListSeconds(const std::string& writable, size_t* songs) {
    engine::FileUtils::getInstance()->setWritablePath(writable);
    music_select::MusicDB* db = music_select::MusicDB::getInstance();
    std::vector<double> samples;
    for (int run = 0; run < 5; ++run) {
        std::vector<music_select::ShopMusic::S_MUSIC_DATA*> musics;
        std::vector<music_select::ShopGenre::S_GENRE_DATA*> genres;
        std::vector<int> myMusic;
        std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> instruments;
        const double t0 = now();
        db->loadMusicList(musics, genres, myMusic, instruments);
        samples.push_back(now() - t0);
        *songs = musics.size();
        for (auto* m : musics) {
            delete m;
        }
        for (auto* g : genres) {
            delete g;
        }
        for (auto* i : instruments) {
            delete i;
        }
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

const char* stepName(int step) {
    switch (step) {
        case 0:
            return "0 version check";
        case 1:
            return "1 catalogue from the database";
        case 2:
            return "2 user";
        case 3:
            return "3 access log";
        case 5:
            return "5 configuration";
        case 6:
            return "6 song list download";
        case 7:
            return "7 instruments";
        case 8:
            return "8 song list save";
        case 9:
            return "9 icons";
        case 10:
            return "10 result synchronisation";
        case 11:
            return "11 notices";
        case 12:
            return "12 app links";
        default:
            return "?";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool offline = argc > 1 && std::string(argv[1]) == "--offline";
    const fs::path dir = fs::temp_directory_path() / ("bench_launch_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string writable = dir.string() + "/";
    if (!firstLaunch(writable) || !addCatalogue(writable)) {
        std::fprintf(stderr, "bench_launch: could not prepare %s\n", writable.c_str());
        return 1;
    }
    size_t songs = 0;
    const double listSeconds = loadListSeconds(writable, &songs);
    music_select::MusicDB::reset();

    DevServer server;
    if (!offline) {
        fs::create_directories(dir / "server");
        server = startDevServer((dir / "server").string());
    }
    const bool online = server.urls.count("api-url") > 0;

    // The timed launch, as main() does it for a headless run.
    const double t0 = now();
    std::string error;
    using S = server::ServerSettings;
    S::current().setBaseUrl(S::BASE_API, online ? server.urls["api-url"] : "", error);
    S::current().setBaseUrl(S::BASE_INFORMATION, online ? server.urls["info-url"] : "", error);
    S::current().setBaseUrl(S::BASE_CONTENT, online ? server.urls["content-url"] : "", error);
    thread_worker::ThreadWorkerManager::setFrameGrace(3.0);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPackageRoot(std::string(TAPBAND_PACKAGE_DIR) + "/");
    files->setWritablePath(writable);
    GameApp app;
    app.setRandomSeed(1);
    engine::HeadlessHost host;
    engine::HostConfig config;
    config.gl = false;
    config.renderEvery = 0;
    if (!host.init(config) || !host.launch(app)) {
        std::fprintf(stderr, "bench_launch: the headless host did not start\n");
        return 1;
    }
    std::map<int, double> stepSeconds;
    int step = -1;
    double stepStart = 0.0;
    double titleAt = 0.0;
    long titleFrame = -1;
    std::string home;
    for (long frame = 0; frame < MAX_FRAMES; ++frame) {
        host.stepFrame();
        const double t = now();
        if (title::InitialTask::isInstance()) {
            const int s = title::InitialTask::getInstance()->getStep();
            if (s != step) {
                if (step >= 0 && step < title::InitialTask::STEP_END) {
                    stepSeconds[step] += t - stepStart;
                }
                step = s;
                stepStart = t;
            }
        }
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        const std::string name = running ? running->getName() : "";
        if (name == "TitleScene" && titleFrame < 0) {
            titleFrame = frame;
            titleAt = t;
        } else if (titleFrame >= 0 && name != "TitleScene") {
            home = name;
            const double total = t - t0;
            std::printf("bench_launch: later launch, %zu songs in the database, %s\n", songs,
                        online ? "the local server on loopback" : "no servers");
            std::printf("  song list straight from the database: %.4f s (median of 5)\n",
                        listSeconds);
            std::printf(
                "  start to the first frame of %s: %.3f s = %.1f x the list load "
                "(%ld frames, %ld of them on the splash)\n",
                home.c_str(), total, total / listSeconds, frame + 1, titleFrame);
            std::printf("  of which the title: %.3f s = %.1f x\n", t - titleAt,
                        (t - titleAt) / listSeconds);
            for (const auto& [s, seconds] : stepSeconds) {
                std::printf("    step %-30s %.4f s = %.2f x\n", stepName(s), seconds,
                            seconds / listSeconds);
            }
            if (server.pid > 0) {
                kill(server.pid, SIGTERM);
                waitpid(server.pid, nullptr, 0);
            }
            fs::remove_all(dir);
            // Workers may still hold jobs of the abandoned steps.
            std::fflush(stdout);
            std::_Exit(0);
        }
    }
    std::fprintf(stderr, "bench_launch: the title did not hand over in %ld frames\n", MAX_FRAMES);
    fs::remove_all(dir);
    return 1;
}
