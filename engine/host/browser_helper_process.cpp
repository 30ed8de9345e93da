/*
 * Runs a helper program as a child process and exchanges text lines with it over two pipes. send()
 * writes to the helper's stdin, while readLoop() reads its stdout on a separate thread and passes
 * results to the Poster, which decides where the handlers run. The object and the reader thread
 * share ownership of one Shared per session; posted tasks hold it weakly and do nothing once it is
 * gone. A session ends when the helper's stdout closes, after which the reader collects the exit
 * status and reports the close.
 */
#include "engine/host/browser_helper_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/base/log.h"

extern char** environ;

namespace engine {

struct BrowserHelperProcess::Shared {
    // Guards toHelper and the hand-over of reader. The handlers and the poster are set before the
    // thread starts, so the reader uses the poster without locking.
    std::mutex mutex;
    int toHelper = -1;  // write end of the helper's stdin
    pid_t pid = -1;
    // Atomic because the reader thread clears it while isRunning() may be asking from another
    // thread.
    std::atomic<bool> running{false};
    bool closedReported = false;  // main thread
    Handlers handlers;
    Poster poster;
    std::thread reader;
};

namespace {

// Resetting to -1 makes a second call harmless, so a descriptor number reused elsewhere is not
// closed by mistake.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Pipe ends the game keeps must not leak into other programs it starts.
bool cloexecPipe(int fds[2]) {
    if (::pipe(fds) != 0) {
        return false;
    }
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

// A pipe may take only part of the text, so writing goes on from where it stopped. A signal that
// interrupts the call is no failure and leads to another try.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Posts "closed" once; later reports of the same session are dropped.
void reportClosed(const std::shared_ptr<BrowserHelperProcess::Shared>& shared) {
    std::weak_ptr<BrowserHelperProcess::Shared> weak = shared;
    // The check sits inside the task, so a CLOSED message and the end of the stream can both post
    // while the handler runs once.
    shared->poster([weak] {
        auto s = weak.lock();
        if (!s || s->closedReported) {
            return;
        }
        s->closedReported = true;
        if (s->handlers.closed) {
            s->handlers.closed();
        }
    });
}

void readLoop(std::shared_ptr<BrowserHelperProcess::Shared> shared, int fromHelper, pid_t pid) {
    // Keeps an unfinished line between reads, since one read may end mid-line or bring several
    // lines at once.
    std::string buffer;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fromHelper, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that every write end of the helper's stdout is closed, usually because it
        // exited.
        if (n <= 0) {
            break;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        while (auto line = browser_protocol::takeLine(buffer)) {
            auto message = browser_protocol::parseHelperLine(*line);
            if (!message) {
                log("browser: the helper sent a line that is not understood; ignored");
                continue;
            }
            if (message->kind == browser_protocol::HelperMessage::NAVIGATE) {
                std::weak_ptr<BrowserHelperProcess::Shared> weak = shared;
                // The id and url are copied into the task, as message is gone by the time it runs.
                // A navigation that arrives after the close was reported is dropped.
                shared->poster([weak, id = message->id, url = message->url] {
                    auto s = weak.lock();
                    if (s && !s->closedReported && s->handlers.navigate) {
                        s->handlers.navigate(id, url);
                    }
                });
            } else if (message->kind == browser_protocol::HelperMessage::CLOSED) {
                // Reading goes on after this message, so the loop still reaches the end of the
                // stream and the child is still waited for.
                reportClosed(shared);
            }
        }
    }
    ::close(fromHelper);
    int status = 0;
    // Collects the exit status so that no zombie process stays behind; repeated only when a signal
    // interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Cleared before the report, so a closed handler triggered by it already finds start()
    // available.
    shared->running = false;
    // Exited without saying so (a crash): the game hears it all the same.
    reportClosed(shared);
}

}  // namespace

BrowserHelperProcess::~BrowserHelperProcess() {
    if (!shared_) {
        return;
    }
    std::thread reader;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // A closed stdin is the helper's sign to leave; it is waited for.
        closeFd(shared_->toHelper);
        // Moved out under the lock but joined outside it, so the mutex is not held during a wait
        // that lasts until the helper has exited.
        reader = std::move(shared_->reader);
    }
    if (reader.joinable()) {
        reader.join();
    }
}

std::string BrowserHelperProcess::helperPath() {
    if (const char* env = std::getenv("TAPBAND_BROWSER")) {
        // A variable that is set but empty counts as unset.
        if (*env) {
            return env;
        }
    }
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    // Without a known program location the bare name is used. posix_spawn() does not search PATH,
    // so it then refers to the current directory.
    if (n <= 0) {
        return "tapband-browser";
    }
    // readlink() adds no terminating zero, so the length has to come from n.
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // Keeps the slash, so a game at /opt/game/play looks for /opt/game/tapband-browser.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
           "tapband-browser";
}

bool BrowserHelperProcess::start(const std::vector<std::string>& argv, Handlers handlers,
                                 Poster poster) {
    if (argv.empty() || isRunning()) {
        return false;
    }
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (!cloexecPipe(in)) {
        return false;
    }
    if (!cloexecPipe(out)) {
        closeFd(in[0]);
        closeFd(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry the close-on-exec flag, so the helper keeps just these
    // as stdin and stdout while the original pipe ends close on exec.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) {
        // Points into argv's strings, which outlive the spawn call; the list has to end with a
        // null pointer.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The helper has its own copies now. If out[1] stayed open here, the reader would never see
    // the end of the stream.
    closeFd(in[0]);
    closeFd(out[1]);
    if (rc != 0) {
        log("browser: cannot start %s (error %d)", argv[0].c_str(), rc);
        closeFd(in[1]);
        closeFd(out[0]);
        return false;
    }
    // A helper that died must not take the game with it on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    if (shared_) {
        // The previous session's reader has ended (not running); let it go.
        std::thread old;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            // The reader ends without touching this descriptor, so a helper that left by itself
            // still has its write end open here.
            closeFd(shared_->toHelper);
            old = std::move(shared_->reader);
        }
        if (old.joinable()) {
            old.join();
        }
    }
    // A fresh Shared gives the new session its own closedReported flag and lets leftover tasks of
    // the old one expire.
    auto shared = std::make_shared<Shared>();
    shared->toHelper = in[1];
    shared->pid = pid;
    // Set before the thread starts; otherwise a helper that exits at once could have its false
    // overwritten by true.
    shared->running = true;
    shared->handlers = std::move(handlers);
    shared->poster = std::move(poster);
    shared->reader = std::thread(readLoop, shared, out[0], pid);
    shared_ = shared;
    return true;
}

bool BrowserHelperProcess::isRunning() const {
    return shared_ && shared_->running;
}

void BrowserHelperProcess::send(const browser_protocol::GameMessage& message) {
    if (!shared_) {
        return;
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Messages without an open pipe are dropped silently. After a failed write the descriptor is
    // closed, so later calls do not try again.
    if (shared_->toHelper >= 0 &&
        !writeAll(shared_->toHelper, browser_protocol::formatGameMessage(message))) {
        closeFd(shared_->toHelper);
    }
}

// Only asks: the session counts as running until the helper has exited and the reader has noticed.
void BrowserHelperProcess::requestClose() {
    browser_protocol::GameMessage m;
    m.kind = browser_protocol::GameMessage::CLOSE;
    send(m);
}

}  // namespace engine
