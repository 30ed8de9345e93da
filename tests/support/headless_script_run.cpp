#include "tests/support/headless_script_run.h"

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/dev_server_process.h"

extern char** environ;

namespace tapband_test {

std::string tapbandBinary() {
    return std::string(TAPBAND_BINARY_DIR) + "/main/tapband";
}

std::vector<std::string> serverOptions(const DevServerProcess& server) {
    return {"--api-url",      server.apiUrl(), "--information-url",
            server.infoUrl(), "--content-url", server.contentUrl()};
}

ScriptRun runTapband(std::vector<std::string> args, const BinaryLaunch& how) {
    args.insert(args.begin(), tapbandBinary());
    ScriptRun run;
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe(out) != 0) {
        return run;
    }
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    if (!how.cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, how.cwd.c_str());
    }
    // The limit and the ignored SIGXFSZ are what the child inherits; pipes
    // are not limited, so its output still arrives.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*savedSignal)(int) = SIG_DFL;
    if (how.noFileWrites) {
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
        savedSignal = signal(SIGXFSZ, SIG_IGN);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    if (how.noFileWrites) {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedSignal);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (rc == 0) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* sinks[2] = {&run.out, &run.err};
        int open = 2;
        bool sentKill = false;
        while (open > 0 && poll(fds, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                    continue;
                }
                char buf[4096];
                const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<size_t>(n));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
            if (how.killOnStdoutLine && !sentKill && run.out.find('\n') != std::string::npos) {
                kill(pid, SIGKILL);
                sentKill = true;
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    close(out[0]);
    close(err[0]);
    return run;
}

ScriptRun runScript(const std::string& script, const ScriptOptions& options) {
    const std::string scriptFile = options.folder + "/run.script";
    {
        std::ofstream f(scriptFile, std::ios::binary | std::ios::trunc);
        f << script;
        if (!f) {
            ScriptRun failed;
            failed.err = "could not write " + scriptFile;
            return failed;
        }
    }
    const std::string writable =
        options.writable.empty() ? options.folder + "/writable" : options.writable;
    std::error_code ec;
    std::filesystem::create_directories(writable, ec);
    std::vector<std::string> args = {"--script", scriptFile, "--writable", writable};
    if (!options.package.empty()) {
        args.insert(args.end(), {"--package", options.package});
    }
    if (options.seed) {
        args.insert(args.end(), {"--seed", std::to_string(*options.seed)});
    }
    args.insert(args.end(), options.servers.begin(), options.servers.end());
    args.insert(args.end(), options.extra.begin(), options.extra.end());
    BinaryLaunch how;
    how.cwd = options.folder;
    return runTapband(std::move(args), how);
}

bool readDump(const std::string& path, picojson::object* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) {
            *error = "no dump at " + path;
        }
        return false;
    }
    std::stringstream text;
    text << f.rdbuf();
    picojson::value v;
    const std::string why = picojson::parse(v, text.str());
    if (!why.empty() || !v.is<picojson::object>()) {
        if (error) {
            *error = path + ": " + (why.empty() ? "not a JSON object" : why);
        }
        return false;
    }
    *out = v.get<picojson::object>();
    return true;
}

}  // namespace tapband_test
