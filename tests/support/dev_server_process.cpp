/*
 * Runs the server as a child process and learns its addresses from what it prints. The constructor
 * makes a scratch folder, forks and reads the child's output up to "ready"; the lines before that
 * become the keys and values that info() looks up. When a step fails it simply returns and ready()
 * stays false, so check that before using an address.
 */
#include "tests/support/dev_server_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tapband_test {

namespace {

const char* binary() {
#ifdef TAPBAND_DEVSERVER_BIN
    return TAPBAND_DEVSERVER_BIN;
#else
    return nullptr;
#endif
}

}  // namespace

bool DevServerProcess::available() {
    return binary() && access(binary(), X_OK) == 0;
}

DevServerProcess::DevServerProcess(const std::vector<std::string>& extra) {
    if (!available()) {
        return;
    }
    char tmpl[] = "/tmp/tapband-devserver-XXXXXX";
    if (!mkdtemp(tmpl)) {
        return;
    }
    dir_ = tmpl;
    std::vector<std::string> args = {
        binary(), "--port",       "0",     "--content",           TAPBAND_SERVER_CONTENT_DIR,
        "--data", dir_ + "/data", "--log", dir_ + "/requests.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that dies
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers copied from the test
        // process.
        _exit(127);
    }
    // With this end left open, the loop below would never see the end of the output if the child
    // died before "ready".
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[4096];
    while (f && std::fgets(line, sizeof line, f)) {
        std::string l(line);
        if (!l.empty() && l.back() == '\n') {
            l.pop_back();
        }
        lines_.push_back(l);
        if (l == "ready") {
            ready_ = true;
            break;
        }
        const size_t sp = l.find(' ');
        info_[l.substr(0, sp)] = sp == std::string::npos ? "" : l.substr(sp + 1);
    }
    if (f) {
        std::fclose(f);
    }
}

DevServerProcess::~DevServerProcess() {
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

void DevServerProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Makes a second call do nothing, as when the destructor follows an explicit stop().
        pid_ = -1;
    }
}

std::string DevServerProcess::requestLog() const {
    std::ifstream in(dir_ + "/requests.log", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DevServerProcess::info(const std::string& key) const {
    const auto it = info_.find(key);
    return it == info_.end() ? "" : it->second;
}

}  // namespace tapband_test
