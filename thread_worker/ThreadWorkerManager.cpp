/*
 * Moves jobs from a queue through three worker threads and back to the main thread. addJobRequest
 * retains a job and appends it; the poll in checkThread attaches it to an idle ThreadData, whose
 * thread runs it and marks it ended; a later poll detaches it, calls its end callback and releases
 * it. Per-worker state is guarded by stateMutex_, the wake-up flag by waitMutex_, and settleMutex_
 * lets blocked main-thread waits hear of finished jobs. The queue has no lock, so it must be
 * touched from the main thread alone.
 */
#include "thread_worker/ThreadWorkerManager.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "engine/base/scheduler.h"
#include "engine/director/director.h"

namespace thread_worker {

namespace {

ThreadWorkerManager* g_shared = nullptr;
constexpr const char* POLL_KEY = "thread_worker.checkThread";
double g_frameGrace = 0.0;

}  // namespace

// --- ThreadData

ThreadData::ThreadData(ThreadWorkerManager* owner) : owner_(owner) {}

ThreadData::~ThreadData() {
    // Never reached while the process runs; a worker that was started is
    // stopped and joined so that no thread outlives its record.
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(waitMutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
}

void ThreadData::start() {
    thread_ = std::thread([this] { threadLoop(); });
}

ThreadJob* ThreadData::getRequest() const {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    return request_;
}

void ThreadData::setRequest(ThreadJob* job) {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    // The outgoing job loses its pointer to stateMutex_ before the swap, so a job that lives on in
    // a callback no longer locks a worker that has moved to other work. No reference is taken or
    // dropped here; the queue's retain covers the attached job too.
    if (request_) {
        request_->setMutex(nullptr);
    }
    request_ = job;
    if (request_) {
        request_->setMutex(&stateMutex_);
    }
    running_ = false;
    ended_ = false;
}

bool ThreadData::isDownloading() const {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    return running_;
}

void ThreadData::setIsDownloading(bool running) {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    running_ = running;
}

bool ThreadData::isEnd() const {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    return ended_;
}

void ThreadData::setIsEnd(bool ended) {
    std::lock_guard<std::recursive_mutex> lock(stateMutex_);
    ended_ = ended;
}

void ThreadData::startDownload() {
    // Set on the main thread before the wake-up, so a job posted but not yet picked up already
    // counts as running for the poll and for waitUntilSettled.
    setIsDownloading(true);
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        pending_ = true;
    }
    wake_.notify_one();
}

void ThreadData::threadLoop() {
    for (;;) {
        {
            // The flag is tested under the lock: a wake-up sent before the
            // wait began is not lost, and a spurious one runs nothing.
            std::unique_lock<std::mutex> lock(waitMutex_);
            wake_.wait(lock, [this] { return pending_ || stop_; });
            if (stop_) {
                return;
            }
            pending_ = false;
        }
        ThreadJob* job = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(stateMutex_);
            job = request_;
            running_ = true;
        }
        bool ok = false;
        if (job) {
            // Nothing a job throws may end the process from a worker thread.
            try {
                // Runs with no lock held, so the main thread can read progress and state
                // meanwhile.
                ok = job->ThreadExecute();
            } catch (...) {
                ok = false;
            }
        }
        {
            std::lock_guard<std::recursive_mutex> lock(stateMutex_);
            if (ok && job) {
                job->setSucceed(true);
            }
            // Both flags change under one lock, together with the success flag: whoever sees
            // ended_ also sees the final result.
            running_ = false;
            ended_ = true;
        }
        // Called after stateMutex_ is let go: waiters hold settleMutex_ while they take
        // stateMutex_, so calling with it held could deadlock.
        owner_->workerSettled();
    }
}

// --- ThreadWorkerManager

ThreadWorkerManager* ThreadWorkerManager::shareObject() {
    if (!g_shared) {
        // curl's global setup runs before a worker exists, since workers are first made in
        // addJobRequest; it is not guaranteed to be thread-safe.
        curl_global_init(CURL_GLOBAL_ALL);
        g_shared = new ThreadWorkerManager();
        g_shared->schedulePoll();
    }
    return g_shared;
}

ThreadWorkerManager::ThreadWorkerManager() = default;

ThreadWorkerManager::~ThreadWorkerManager() {
    engine::Director::getInstance()->getScheduler()->unschedule(this, POLL_KEY);
    for (ThreadJob* job : queue_) {
        job->release();
    }
    queue_.clear();
    for (ThreadData* w : workers_) {
        w->release();
    }
}

void ThreadWorkerManager::schedulePoll() {
    engine::Scheduler* s = engine::Director::getInstance()->getScheduler();
    s->unschedule(this, POLL_KEY);
    s->schedule(
        this, POLL_KEY, [this](float dt) { checkThread(dt); }, 0.f,
        engine::Scheduler::REPEAT_FOREVER, 0.f, false);
}

void ThreadWorkerManager::createWorkers() {
    for (int i = 0; i < WORKER_COUNT; ++i) {
        auto* w = new ThreadData(this);
        workers_.push_back(w);
        w->start();
    }
}

bool ThreadWorkerManager::addJobRequest(ThreadJob* job) {
    if (!job) {
        return false;
    }
    if (workers_.empty()) {
        createWorkers();
    }
    job->retain();
    queue_.push_back(job);
    return true;
}

bool ThreadWorkerManager::removeJobRequest(ThreadJob* job) {
    auto it = std::find(queue_.begin(), queue_.end(), job);
    if (it == queue_.end()) {
        return false;
    }
    queue_.erase(it);
    job->release();
    return true;
}

void ThreadWorkerManager::finish(ThreadJob* job) {
    // Erased by address before the release; a new job allocated at the same address would
    // otherwise inherit the spent time.
    graceSpent_.erase(job);
    engine::Ref* target = job->getEndTarget();
    SEL_JOB_END selector = job->getEndSelector();
    if (target && selector) {
        (target->*selector)(job);
    }
    job->release();
}

void ThreadWorkerManager::setFrameGrace(double seconds) {
    // A negative or NaN value fails the comparison and becomes 0, which turns waiting off.
    g_frameGrace = seconds > 0.0 ? seconds : 0.0;
}

double ThreadWorkerManager::getFrameGrace() {
    return g_frameGrace;
}

// Holds the frame back while jobs run, but returns at once if one has already ended. The wait is
// the longest grace left: with 2.0 s of grace and jobs that have spent 0.5 and 1.8, left is 1.5;
// after a full wait the totals are 2.0 and 3.3, and neither job delays a later frame.
void ThreadWorkerManager::paceFrame() {
    std::vector<const ThreadJob*> running;
    for (const ThreadData* w : workers_) {
        const ThreadJob* job = w->getRequest();
        if (job && w->isEnd()) {
            return;  // something to deliver now
        }
        if (job && w->isDownloading()) {
            running.push_back(job);
        }
    }
    std::erase_if(graceSpent_, [&](const auto& entry) {
        return std::find(running.begin(), running.end(), entry.first) == running.end();
    });
    double left = 0.0;
    for (const ThreadJob* job : running) {
        left = std::max(left, g_frameGrace - graceSpent_[job]);
    }
    if (left <= 0.0) {
        return;
    }
    // Real time on purpose: this is how long the work itself takes.
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lock(settleMutex_);
        settled_.wait_for(lock, std::chrono::duration<double>(left), [this] {
            bool busy = false;
            for (const ThreadData* w : workers_) {
                if (w->getRequest() && w->isEnd()) {
                    return true;
                }
                busy = busy || w->isDownloading();
            }
            return !busy;
        });
    }
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const ThreadJob* job : running) {
        graceSpent_[job] += waited;
    }
}

void ThreadWorkerManager::checkThread(float /*dt*/) {
    if (g_frameGrace > 0.0) {
        paceFrame();
    }
    // By index: a callback may queue more jobs, never more workers.
    for (size_t i = 0; i < workers_.size(); ++i) {
        ThreadData* w = workers_[i];
        ThreadJob* job = w->getRequest();
        if (job && w->isDownloading()) {
            engine::Ref* target = job->getProgressTarget();
            SEL_JOB_PROGRESS selector = job->getProgressSelector();
            if (target && selector) {
                (target->*selector)(job, job->getProgress());
            }
        }
        if (job && w->isEnd()) {
            // Detaching clears ended_, so the job is reported once, and leaves the worker free to
            // take the next job further down in the same pass.
            w->setRequest(nullptr);
            finish(job);
        }
        if (!w->isDownloading() && !w->getRequest() && !queue_.empty()) {
            ThreadJob* next = queue_.front();
            queue_.pop_front();
            if (next->previousThreadExecute()) {
                w->setRequest(next);
                w->startDownload();
            } else {
                next->setSucceed(false);
                // A refused job ends here with its callback, and the worker stays idle until the
                // next poll, as one job is taken per worker and pass.
                finish(next);
            }
        }
    }
}

void ThreadWorkerManager::workerSettled() {
    // The lock matters though no data changes under it: a waiter that has just found its condition
    // false still holds settleMutex_ until it sleeps, so the notify cannot slip in between and be
    // lost.
    std::lock_guard<std::mutex> lock(settleMutex_);
    settled_.notify_all();
}

void ThreadWorkerManager::waitUntilSettled() {
    std::unique_lock<std::mutex> lock(settleMutex_);
    settled_.wait(lock, [this] {
        return std::none_of(workers_.begin(), workers_.end(),
                            [](const ThreadData* w) { return w->isDownloading(); });
    });
}

void ThreadWorkerManager::waitUntilAnyEnded() {
    std::unique_lock<std::mutex> lock(settleMutex_);
    settled_.wait(lock, [this] {
        bool running = false;
        for (const ThreadData* w : workers_) {
            if (w->getRequest() && w->isEnd()) {
                return true;
            }
            running = running || w->isDownloading();
        }
        return !running;
    });
}

void ThreadWorkerManager::resetShared() {
    ThreadWorkerManager* m = g_shared;
    if (!m) {
        return;
    }
    // Once settled, no worker is inside a job, so detaching and releasing below cannot pull one
    // from under a running thread.
    m->waitUntilSettled();
    // A dropped job lets go of its callback targets: an owner that holds its
    // job (an install holds its download) would otherwise keep both alive.
    auto drop = [](ThreadJob* job) {
        job->setEndCallback(nullptr, nullptr);
        job->setProgressCallback(nullptr, nullptr);
        job->release();
    };
    for (ThreadData* w : m->workers_) {
        if (ThreadJob* job = w->getRequest()) {
            w->setRequest(nullptr);
            drop(job);
        }
    }
    for (ThreadJob* job : m->queue_) {
        drop(job);
    }
    m->queue_.clear();
    m->schedulePoll();
}

}  // namespace thread_worker
