// The tapband executable: reads the options, picks the host and runs the game.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/shell/GameApp.h"
#include "app/shell/GameSceneQuickPlay.h"
#include "app/shell/HeadlessScript.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"
#include "server/ServerSettings.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

// Real seconds a headless frame waits, at most, for a background job.
constexpr double HEADLESS_JOB_GRACE = 3.0;

// Printed to stdout for --help and to stderr after an unknown option. The text is not tied to the
// code: a new option needs a branch in parse() and a line here.
const char* kUsage =
    "usage: tapband [options]\n"
    "  --size WxH         window size in pixels (default: portrait, fits the screen)\n"
    "  --headless         no window: offscreen rendering, virtual audio, a fast clock\n"
    "  --no-gl            with --headless: no rendering at all\n"
    "  --frames N         with --headless: stop after N frames\n"
    "  --screenshot FILE  with --headless: save the last frame as PNG\n"
    "  --render-every N   with --headless: draw every Nth frame; by default only a\n"
    "                     frame whose pixels are read (the screenshot) is drawn,\n"
    "                     the others run all their logic and draw nothing\n"
    "  --package DIR      where the packaged content is (default: next to the build)\n"
    "  --writable DIR     where downloads, settings and the database go\n"
    "  --seed N           every random choice follows from N (a reproducible run)\n"
    "  --script FILE      implies --headless: runs the commands of FILE, one a line\n"
    "                     (wait-scene, tap, drag, dump, screenshot, ...; see the\n"
    "                     README), then exits; a failed wait or expectation, or a\n"
    "                     bad line, exits with status 3\n"
    "servers (each also from the environment; the option wins; none = no server):\n"
    "  --api-url URL      the web API (TAPBAND_API_URL)\n"
    "  --information-url URL  the information pages (TAPBAND_INFORMATION_URL)\n"
    "  --content-url URL  the content files (TAPBAND_CONTENT_URL)\n"
    "  --ca-file FILE     certificates trusted for https (TAPBAND_CA_FILE;\n"
    "                     default: the system's)\n"
    "quick play (a packaged song straight away; home ends the session):\n"
    "  --play SONG        the song id, e.g. 16\n"
    "  --mode tap|play    tap mode or performance mode (default play)\n"
    "  --players 1|2      performance mode for one or two players (default 1)\n"
    "  --difficulty easy|normal|hard   (default easy)\n"
    "  --tutorial         the tutorial game\n"
    "  --timing-setting   the timing-offset setting run\n"
    "  --autoplay         every game plays itself, tapping every note at its time\n"
    "                     (quick play or games started from music select); with\n"
    "                     --play and --headless: ends once the result screen has\n"
    "                     opened and prints the result as one JSON line\n"
    "  --help             this text\n";

// Filled by parse() and read by main() afterwards. The quick-play callback keeps a reference to
// it, so it has to outlive the run of the game.
struct Options {
    // Headless runs draw only what is read unless --render-every says otherwise.
    engine::HostConfig host{.renderEvery = 0};
    bool headless = false;
    // -1 means the option was not given. 0 counts as given, so "--frames 0" is refused together
    // with --script too.
    long frames = -1;
    std::string screenshot;
    std::string package;
    std::string writable;
    // A flag of its own, because 0 is a seed like any other and cannot stand for "not given".
    bool seeded = false;
    std::string script;
    uint64_t seed = 0;
    // Server addresses given as options (they win over the environment).
    server::ServerSettings servers = server::ServerSettings::current();
    // Marks the addresses that came from options. main() copies just these over the environment's
    // values, so an unmarked one keeps what the environment set.
    bool serverSet[server::ServerSettings::BASE_NUM] = {};
    std::string caFile;
    bool quickPlay = false;
    bool autoplay = false;
    game::GameSceneQuickPlay::S_OPTIONS play;
};

// Path options are made absolute at once: the search paths take relative
// entries relative to the package root, so a relative writable folder would
// be written under the current folder but looked up under the package.
bool absolutePath(const char* name, const char* v, std::string* out) {
    if (!v) {
        return false;  // "needs a value" is already said
    }
    // In Options an empty path means "not given", so an empty value is refused here instead of
    // passing for a missing option.
    if (!*v) {
        std::fprintf(stderr, "tapband: %s wants a path, not an empty value\n", name);
        return false;
    }
    std::error_code ec;
    // The path need not exist: absolute() puts the current folder in front and lexically_normal()
    // folds the dots as text. With the current folder /work/run, "../data" becomes /work/data.
    const std::filesystem::path p = std::filesystem::absolute(v, ec);
    if (ec) {
        std::fprintf(stderr, "tapband: %s %s: %s\n", name, v, ec.message().c_str());
        return false;
    }
    *out = p.lexically_normal().string();
    return true;
}

// Both numbers must be read and lie in 1 to 16384: "432x768" gives 432 and 768, while "432" yields
// one number and fails. The outputs may be written even on failure, so the caller must not go on
// with them.
bool parseSize(const char* s, int* w, int* h) {
    return std::sscanf(s, "%dx%d", w, h) == 2 && *w > 0 && *h > 0 && *w <= 16384 && *h <= 16384;
}

// 0 = go on, 1 = error, 2 = done (help printed)
int parse(int argc, char** argv, Options* o) {
    const char* gameOption = nullptr;  // the last option that shapes a quick-play game
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i onto it, so the loop does not read it as an option.
        // For "--frames 10" at i = 1 it returns "10" with i = 2, and the loop goes on at 3. The
        // next argument is taken even when it starts with dashes.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tapband: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        // Ends the parsing at once: what stands after --help is not looked at, but a bad option
        // before it has already failed.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 2;
        } else if (a == "--size") {
            const char* v = value("--size");
            if (!v || !parseSize(v, &o->host.width, &o->host.height)) {
                std::fprintf(stderr, "tapband: --size wants WIDTHxHEIGHT, e.g. 432x768\n");
                return 1;
            }
        } else if (a == "--headless") {
            o->headless = true;
        } else if (a == "--no-gl") {
            o->host.gl = false;
        } else if (a == "--frames") {
            const char* v = value("--frames");
            char* end = nullptr;
            o->frames = v ? std::strtol(v, &end, 10) : -1;
            // end stays null without a value, so !v has to be tested before *end. Text after the
            // digits is refused: for "12x" end points at the "x".
            if (!v || *end || o->frames < 0) {
                std::fprintf(stderr, "tapband: --frames wants a number\n");
                return 1;
            }
        } else if (a == "--render-every") {
            const char* v = value("--render-every");
            char* end = nullptr;
            const long n = v ? std::strtol(v, &end, 10) : -1;
            // 0 is allowed and equals the default set in Options. The upper limit also keeps the
            // cast to int below from losing anything.
            if (!v || !*v || *end || n < 0 || n > 1'000'000) {
                std::fprintf(stderr, "tapband: --render-every wants a number of frames\n");
                return 1;
            }
            o->host.renderEvery = static_cast<int>(n);
        } else if (a == "--screenshot") {
            if (!absolutePath("--screenshot", value("--screenshot"), &o->screenshot)) {
                return 1;
            }
        } else if (a == "--script") {
            if (!absolutePath("--script", value("--script"), &o->script)) {
                return 1;
            }
            o->headless = true;
        } else if (a == "--package") {
            if (!absolutePath("--package", value("--package"), &o->package)) {
                return 1;
            }
        } else if (a == "--writable") {
            if (!absolutePath("--writable", value("--writable"), &o->writable)) {
                return 1;
            }
        } else if (a == "--seed") {
            const char* v = value("--seed");
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so a leftover
            // ERANGE would make a good seed look too large.
            errno = 0;
            o->seed = v ? std::strtoull(v, &end, 10) : 0;
            // The minus sign needs its own test because strtoull accepts it and wraps around: "-1"
            // would become 18446744073709551615.
            if (!v || !*v || *end || errno == ERANGE || *v == '-') {
                std::fprintf(stderr, "tapband: --seed wants a whole number\n");
                return 1;
            }
            o->seeded = true;
        } else if (a == "--api-url" || a == "--information-url" || a == "--content-url") {
            using server::ServerSettings;
            // The three address options share this branch. The condition above lets no other name
            // in, so the last case can only be --content-url.
            const ServerSettings::BASE base = a == "--api-url" ? ServerSettings::BASE_API
                                              : a == "--information-url"
                                                  ? ServerSettings::BASE_INFORMATION
                                                  : ServerSettings::BASE_CONTENT;
            const char* v = value(a.c_str());
            std::string error;
            // The address is tried on the copy inside Options; the process-wide settings stay
            // untouched until main() has applied the environment. Without a value the lambda has
            // already printed its message, so error is printed only when there was one.
            if (!v || !o->servers.setBaseUrl(base, v, error)) {
                if (v) {
                    std::fprintf(stderr, "tapband: %s: %s\n", a.c_str(), error.c_str());
                }
                return 1;
            }
            o->serverSet[base] = true;
        } else if (a == "--ca-file") {
            if (!absolutePath("--ca-file", value("--ca-file"), &o->caFile)) {
                return 1;
            }
        } else if (a == "--play") {
            const char* v = value("--play");
            char* end = nullptr;
            const long id = v ? std::strtol(v, &end, 10) : -1;
            if (!v || *end || id < 0 || id > 1000000) {
                std::fprintf(stderr, "tapband: --play wants a song id\n");
                return 1;
            }
            o->quickPlay = true;
            o->play.musicId = static_cast<int>(id);
        } else if (a == "--mode") {
            // Only noted here and judged after the loop, since --play may still follow: "--mode
            // tap --play 16" works like the reverse order.
            gameOption = "--mode";
            const char* v = value("--mode");
            if (!v || !game::GameSceneQuickPlay::parseMode(v, o->play.type)) {
                std::fprintf(stderr, "tapband: --mode wants tap or play\n");
                return 1;
            }
        } else if (a == "--players") {
            gameOption = "--players";
            const char* v = value("--players");
            if (!v || (std::strcmp(v, "1") != 0 && std::strcmp(v, "2") != 0)) {
                std::fprintf(stderr, "tapband: --players wants 1 or 2\n");
                return 1;
            }
            // v is known to be "1" or "2" at this point, so whatever is not "2" means one player.
            o->play.players = std::strcmp(v, "2") == 0 ? game::GameDefine::GAME_PLAYER_2P
                                                       : game::GameDefine::GAME_PLAYER_1P;
        } else if (a == "--difficulty") {
            gameOption = "--difficulty";
            const char* v = value("--difficulty");
            if (!v || !game::GameSceneQuickPlay::parseDifficulty(v, o->play.difficulty)) {
                std::fprintf(stderr, "tapband: --difficulty wants easy, normal or hard\n");
                return 1;
            }
        } else if (a == "--tutorial") {
            gameOption = "--tutorial";
            o->play.tutorial = true;
        } else if (a == "--timing-setting") {
            gameOption = "--timing-setting";
            o->play.timingSetting = true;
        } else if (a == "--autoplay") {
            o->autoplay = true;
        } else {
            std::fprintf(stderr, "tapband: unknown option %s\n%s", a.c_str(), kUsage);
            return 1;
        }
    }
    // Without a song these would be silently dropped and the run would start
    // as a normal launch, which is not what was asked for.
    if (gameOption && !o->quickPlay) {
        std::fprintf(stderr, "tapband: %s goes with --play SONG\n", gameOption);
        return 1;
    }
    // Tested after the loop for the same reason: either option may come first on the command line.
    if (!o->script.empty() && o->frames >= 0) {
        std::fprintf(stderr,
                     "tapband: --frames does not go with --script: the script says how "
                     "long the run goes\n");
        return 1;
    }
    return 0;
}

// The packaged content: the option, else the environment, else the build's
// package folder next to the executable, else where the build made it.
std::string findPackageRoot(const std::string& option) {
    namespace fs = std::filesystem;
    if (!option.empty()) {
        return option;
    }
    // A variable that is set but empty counts as not set, and the search goes on.
    if (const char* env = std::getenv("TAPBAND_PACKAGE_ROOT"); env && *env) {
        return env;
    }
    std::error_code ec;
    // This link leads to the running executable, so the result does not depend on the current
    // folder. If it cannot be read, the search falls through to the built-in path.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/tb/bin/tapband this tries /opt/tb/bin/package and then /opt/tb/package. The
        // first one that is a folder wins.
        for (fs::path p :
             {exe.parent_path() / "package", exe.parent_path().parent_path() / "package"}) {
            if (fs::is_directory(p, ec)) {
                return p.string();
            }
        }
    }
    // Fixed at build time and returned without a look at the disk, as are the option and the
    // environment value above.
    return TAPBAND_DEFAULT_PACKAGE_ROOT;
}

}  // namespace

// Settles everything the game reads at start (options, script, server addresses, folders) before
// GameApp is built, then hands the app to one of two hosts. Exit status 2 stands for bad options
// or server settings, 1 for a run that could not start or finish properly; a script brings its
// own.
int main(int argc, char** argv) {
    Options o;
    int parsed = parse(argc, argv, &o);
    if (parsed != 0) {
        // The two numberings differ: parse() returns 2 for printed help, which is a success here,
        // and 1 for an error, which becomes exit status 2.
        return parsed == 2 ? 0 : 2;
    }
    // A bad script fails before anything starts.
    HeadlessScript script;
    if (!o.script.empty()) {
        std::string error;
        if (!script.load(o.script, &error)) {
            std::fprintf(stderr, "tapband: %s\n", error.c_str());
            return HeadlessScript::EXIT_SCRIPT_FAILED;
        }
    }
    {
        // The order makes the options win: the environment is applied first and the marked option
        // values go over it. With both TAPBAND_API_URL and --api-url given, the second call
        // replaces the first value.
        server::ServerSettings& servers = server::ServerSettings::current();
        std::string error;
        if (!servers.applyEnvironment(error)) {
            std::fprintf(stderr, "tapband: %s\n", error.c_str());
            return 2;
        }
        for (int b = 0; b < server::ServerSettings::BASE_NUM; ++b) {
            const auto base = static_cast<server::ServerSettings::BASE>(b);
            if (o.serverSet[b] && !servers.setBaseUrl(base, o.servers.baseUrl(base), error)) {
                return 2;  // already checked while parsing
            }
        }
        if (!o.caFile.empty()) {
            servers.setCaFile(o.caFile);
        }
        // Has to stay after setCaFile(), because it passes on the file that is finally in force.
        thread_worker::DownloadRequest::setDefaultCaFile(servers.caFile());
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPackageRoot(findPackageRoot(o.package));
    if (!o.writable.empty()) {
        files->setWritablePath(o.writable);
    }
    // Asked after --writable has been applied, so the option alone is enough on a system without a
    // home folder.
    if (files->getWritablePath().empty()) {
        std::fprintf(stderr,
                     "tapband: no home folder to keep settings in; set HOME or --writable\n");
        return 1;
    }

    // Declared before either host, so the host is destroyed first and the app is still there while
    // it goes.
    GameApp app;
    if (o.seeded) {
        app.setRandomSeed(o.seed);
    }
    // The scene callback cannot return an exit status. It sets this flag while the host runs, and
    // main() turns it into status 1 afterwards.
    bool quickPlayFailed = false;
    // Every game of the run plays itself, quick play or one started from
    // music select.
    app.services().autoplay = o.autoplay;
    if (o.quickPlay) {
        // A quick-play session is this one song: home ends it.
        GameServices& services = app.services();
        // Going home asks the director to end and returns no scene, so a quick-play run has no
        // home screen to show.
        services.createHomeScene = []() -> SceneWithPreload* {
            engine::Director::getInstance()->end();
            return nullptr;
        };
        // Runs later, from inside the host. The references are good because o and quickPlayFailed
        // live in main() until it returns.
        services.createFirstScene = [&o, &quickPlayFailed]() -> SceneWithPreload* {
            SceneWithPreload* s = game::GameSceneQuickPlay::createLauncherScene(o.play);
            if (!s) {
                std::fprintf(stderr, "tapband: song %d cannot be played\n", o.play.musicId);
                quickPlayFailed = true;
                engine::Director::getInstance()->end();
            }
            return s;
        };
        if (o.headless) {
            const bool scripted = !o.script.empty();
            // scripted is captured by value: it belongs to this block and is gone by the time the
            // result screen opens.
            services.onResultOpened = [scripted] {
                std::printf("%s\n", game::GameSceneQuickPlay::resultJson().c_str());
                // Output into a pipe or file is buffered, so without the flush a reader would get
                // the line only later.
                std::fflush(stdout);
                if (scripted) {
                    return;  // the script goes on from the result screen
                }
                // The result and play log still on their way reach the server first.
                game::GameSceneQuickPlay::flushServerReports();
                engine::Director::getInstance()->end();
            };
        }
    }
    if (o.headless) {
        // The fast clock waits for real work, but not for a server that
        // never answers.
        thread_worker::ThreadWorkerManager::setFrameGrace(HEADLESS_JOB_GRACE);
        engine::HeadlessHost host;
        if (!host.init(o.host)) {
            return 1;
        }
        int rc = 0;
        if (!o.script.empty()) {
            // With a script the host is only launched, and the script takes the place of
            // host.run(). No frame limit is set on this path, as parse() refuses --frames with
            // --script.
            if (!host.launch(app)) {
                return 1;
            }
            rc = script.run(host);
            if (o.quickPlay) {
                // Reports still on their way reach the server before the exit.
                game::GameSceneQuickPlay::flushServerReports();
            }
            // A negative value is not an exit status: it tells that the game ended before the
            // script did. A failed quick play then gives 1, anything else 0.
            if (rc < 0) {
                rc = quickPlayFailed ? 1 : 0;  // the game ended first: its own status
            }
        } else {
            host.setMaxFrames(o.frames);
            rc = host.run(app);
            // A song that cannot be played ends the director in the normal way, so the host's own
            // status would not show the failure.
            if (quickPlayFailed) {
                rc = 1;
            }
        }
        // The picture is taken after the last frame and only from a run that went well. A failed
        // write turns status 0 into 1, while an earlier failure keeps its own status.
        if (rc == 0 && !o.screenshot.empty() && !host.screenshot(o.screenshot)) {
            std::fprintf(stderr, "tapband: could not write %s\n", o.screenshot.c_str());
            rc = 1;
        }
        return rc;
    }
    // The windowed run uses the size and the other host settings; --frames and --screenshot are
    // read only in the headless branch.
    engine::DesktopHost host;
    if (!host.init(o.host)) {
        return 1;
    }
    const int rc = host.run(app);
    return quickPlayFailed ? 1 : rc;
}
