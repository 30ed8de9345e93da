// The tapband executable: reads the options, picks the host and runs the game.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"

namespace {

const char* kUsage =
    "usage: tapband [options]\n"
    "  --size WxH         window size in pixels (default: portrait, fits the screen)\n"
    "  --headless         no window: offscreen rendering, virtual audio, a fast clock\n"
    "  --no-gl            with --headless: no rendering at all\n"
    "  --frames N         with --headless: stop after N frames\n"
    "  --screenshot FILE  with --headless: save the last frame as PNG\n"
    "  --package DIR      where the packaged content is (default: next to the build)\n"
    "  --writable DIR     where downloads, settings and the database go\n"
    "  --help             this text\n";

struct Options {
    engine::HostConfig host;
    bool headless = false;
    long frames = -1;
    std::string screenshot;
    std::string package;
    std::string writable;
};

bool parseSize(const char* s, int* w, int* h) {
    return std::sscanf(s, "%dx%d", w, h) == 2 && *w > 0 && *h > 0 && *w <= 16384 && *h <= 16384;
}

// 0 = go on, 1 = error, 2 = done (help printed)
int parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tapband: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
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
            if (!v || *end || o->frames < 0) {
                std::fprintf(stderr, "tapband: --frames wants a number\n");
                return 1;
            }
        } else if (a == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) {
                return 1;
            }
            o->screenshot = v;
        } else if (a == "--package") {
            const char* v = value("--package");
            if (!v) {
                return 1;
            }
            o->package = v;
        } else if (a == "--writable") {
            const char* v = value("--writable");
            if (!v) {
                return 1;
            }
            o->writable = v;
        } else {
            std::fprintf(stderr, "tapband: unknown option %s\n%s", a.c_str(), kUsage);
            return 1;
        }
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
    if (const char* env = std::getenv("TAPBAND_PACKAGE_ROOT"); env && *env) {
        return env;
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path p :
             {exe.parent_path() / "package", exe.parent_path().parent_path() / "package"}) {
            if (fs::is_directory(p, ec)) {
                return p.string();
            }
        }
    }
    return TAPBAND_DEFAULT_PACKAGE_ROOT;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int parsed = parse(argc, argv, &o);
    if (parsed != 0) {
        return parsed == 2 ? 0 : 2;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPackageRoot(findPackageRoot(o.package));
    if (!o.writable.empty()) {
        files->setWritablePath(o.writable);
    }

    GameApp app;
    if (o.headless) {
        engine::HeadlessHost host;
        if (!host.init(o.host)) {
            return 1;
        }
        host.setMaxFrames(o.frames);
        int rc = host.run(app);
        if (rc == 0 && !o.screenshot.empty() && !host.screenshot(o.screenshot)) {
            std::fprintf(stderr, "tapband: could not write %s\n", o.screenshot.c_str());
            rc = 1;
        }
        return rc;
    }
    engine::DesktopHost host;
    if (!host.init(o.host)) {
        return 1;
    }
    return host.run(app);
}
