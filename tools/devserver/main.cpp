// tapband-devserver: a local stand-in for the content server and the web
// API, for development and tests. It listens on loopback only.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "server.h"

#ifndef TAPBAND_DEVSERVER_CONTENT
// Used when the build defines no content path. It is relative, so it then depends on the working
// directory.
#define TAPBAND_DEVSERVER_CONTENT "server"
#endif

namespace {

// A null why prints the text without a complaint line, which is how --help uses it. The returned 2
// is the exit status for a bad command line; --help ignores it and exits with 0.
int usage(const char* why) {
    if (why) {
        std::fprintf(stderr, "tapband-devserver: %s\n", why);
    }
    std::fprintf(stderr,
                 "usage: tapband-devserver [--port N] [--content DIR] [--config FILE] "
                 "[--data DIR] [--log FILE] [--https] [--notice-page NAME] [--mode PATH=MODE]...\n"
                 "  --port N          port on 127.0.0.1 (default 8080; 0 picks a free one)\n"
                 "  --content DIR     content tree served at / (default: the build's)\n"
                 "  --config FILE     the configuration reply (default: the packaged one)\n"
                 "  --data DIR        state database and TLS files (default: a temporary\n"
                 "                    folder removed on exit)\n"
                 "  --log FILE        request log (default: standard error)\n"
                 "  --https           serve TLS with a certificate made at start\n"
                 "  --notice-page NAME  the notice page the information reply names, below\n"
                 "                    info/ (default notice.html; journey.html walks through\n"
                 "                    the page commands)\n"
                 "  --mode PATH=MODE  answer PATH with MODE: 204, 304, 404, 500, redirect:N,\n"
                 "                    redirect-to:URL, loop, stall, cut, chunked, empty\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    devserver::Options options;
    // Set before the arguments are read, so that --content can replace it.
    options.content = TAPBAND_DEVSERVER_CONTENT;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the option's value and moves i past it. When none is
        // left it returns false, the option's branch fails, and the chain runs down to the last
        // else: a final "--port" is reported as incomplete there.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--https") {
            options.https = true;
        } else if (a == "--help" || a == "-h") {
            usage(nullptr);
            return 0;
        } else if (a == "--port" && value(v)) {
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            // An empty value needs its own test, because strtol would return 0 with end at the
            // terminator and pass it as port 0. A number too big for long is clamped to its limit
            // and fails the 65535 bound.
            if (v.empty() || *end != '\0' || p < 0 || p > 65535) {
                return usage("--port takes 0..65535");
            }
            options.port = int(p);
        } else if (a == "--content" && value(v)) {
            options.content = v;
        } else if (a == "--config" && value(v)) {
            options.config = v;
        } else if (a == "--notice-page" && value(v)) {
            options.noticePage = v;
        } else if (a == "--data" && value(v)) {
            options.dataDir = v;
        } else if (a == "--log" && value(v)) {
            options.log = v;
        } else if (a == "--mode" && value(v)) {
            // A path has no '=', while "redirect-to:URL" may.
            size_t eq = v.find('=');
            devserver::Mode mode;
            // Refuses a value with no '=', with nothing before it, or with an unknown mode.
            // "/a.json=404" splits into the path "/a.json" and the mode "404".
            if (eq == std::string::npos || eq == 0 ||
                !devserver::parseMode(v.substr(eq + 1), mode)) {
                return usage(("bad --mode " + v).c_str());
            }
            // Repeats for one path are kept in order; start() applies them in turn, so the last
            // one wins.
            options.modes.emplace_back(v.substr(0, eq), mode);
        } else {
            return usage(("unknown or incomplete option " + a).c_str());
        }
    }

    std::string tempDir;
    if (options.dataDir.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tapband-devserver-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so afterwards pattern holds the name of the
        // folder it created.
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "tapband-devserver: cannot make a data folder: %s\n",
                         std::strerror(errno));
            return 1;
        }
        // A non-empty tempDir marks the folder as created here, and thus to be deleted at the end.
        // A folder given with --data stays.
        tempDir = pattern;
        options.dataDir = tempDir;
    } else {
        std::error_code ec;
        // An existing folder is no error, and the overload taking ec does not throw on filesystem
        // errors.
        std::filesystem::create_directories(options.dataDir, ec);
    }

    // The connection threads inherit this mask, so only sigwait sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed would otherwise end the process; with the
    // signal ignored the write just returns an error.
    signal(SIGPIPE, SIG_IGN);

    int status = 0;
    {
        // The inner scope ends the server's lifetime before the temporary folder, which holds its
        // database and TLS files, is removed below.
        devserver::Server server;
        std::string error;
        if (!server.start(options, error)) {
            std::fprintf(stderr, "tapband-devserver: %s\n", error.c_str());
            status = 1;
        } else {
            // The port comes from the server, not from the options, since port 0 is replaced by
            // the one the system picked.
            std::printf("listening on 127.0.0.1:%d\n", server.port());
            std::printf("content-url %s\n", server.base().c_str());
            std::printf("api-url %sapi/\n", server.base().c_str());
            std::printf("info-url %sinfo/\n", server.base().c_str());
            if (options.https) {
                std::printf("ca-file %s\n", server.caFile().c_str());
            }
            // Printed last, after the addresses, so a script can read lines until it sees this
            // one. The flush matters when stdout is a pipe, where the text would otherwise sit in
            // the buffer while the process waits.
            std::printf("ready\n");
            std::fflush(stdout);
            int sig = 0;
            // The connection threads do the serving; this thread sleeps here until SIGINT, SIGTERM
            // or SIGHUP arrives.
            sigwait(&stopSignals, &sig);
        }
        // Also reached after a failed start, where it closes a log that start() had already
        // opened.
        server.stop();
    }
    if (!tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir, ec);
    }
    return status;
}
