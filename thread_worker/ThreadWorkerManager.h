#pragma once
// The process-wide dispatcher of background jobs: a FIFO queue of pending
// jobs and exactly three worker threads that live as long as the process.
// Everything but ThreadExecute happens on the main thread: queueing,
// removing, the per-frame poll (checkThread), every previousThreadExecute
// and every callback. At most one job starts per worker per frame.

#include <condition_variable>
#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/ref.h"
#include "thread_worker/ThreadJob.h"

namespace thread_worker {

class ThreadWorkerManager;

// One worker thread and the job attached to it.
class ThreadData : public engine::Ref {
public:
    explicit ThreadData(ThreadWorkerManager* owner);
    ~ThreadData() override;

    void start();  // creates the thread, which runs threadLoop

    ThreadJob* getRequest() const;
    // Detaches the previous job's lock, attaches job (or none) and clears
    // running and ended.
    void setRequest(ThreadJob* job);
    bool isDownloading() const;
    void setIsDownloading(bool running);
    bool isEnd() const;
    void setIsEnd(bool ended);
    // Marks the attached job running and wakes the thread to run it.
    void startDownload();
    void threadLoop();

private:
    ThreadWorkerManager* owner_;
    std::thread thread_;
    mutable std::recursive_mutex stateMutex_;
    std::condition_variable wake_;
    std::mutex waitMutex_;
    bool pending_ = false;  // guarded by waitMutex_: attached and not yet run
    ThreadJob* request_ = nullptr;
    bool running_ = false;
    bool ended_ = false;
    bool stop_ = false;  // nothing sets it: workers live as long as the process
};

class ThreadWorkerManager : public engine::Ref {
public:
    static constexpr int WORKER_COUNT = 3;

    static ThreadWorkerManager* shareObject();

    // Queues the job (retained until it has ended or been removed). The first
    // call starts the three workers. Always true.
    bool addJobRequest(ThreadJob* job);
    // Only a job still waiting in the queue can be removed (released, no
    // callback); false for one that started, ended or was never queued.
    bool removeJobRequest(ThreadJob* job);
    // The per-frame poll: progress of running jobs, end callbacks of finished
    // ones, and the next queued job for each idle worker.
    void checkThread(float dt);

    size_t getPendingCount() const { return queue_.size(); }
    size_t getWorkerCount() const { return workers_.size(); }

    // Blocks until no worker is inside a ThreadExecute (for tests, benchmarks
    // and a clean exit; never called from a frame).
    void waitUntilSettled();
    // Blocks until some worker holds a job that has ended and awaits the
    // poll, or no worker is running at all.
    void waitUntilAnyEnded();
    // Headless runs advance a manual clock far faster than real time, so a
    // time limit on the game's clock would pass while a job is still doing
    // real work. With a grace of real seconds per job, each poll first waits
    // (within what the running jobs have left of their grace) until one of
    // them ends; a job that outlives its grace, such as a transfer from a
    // server that never answers, no longer holds frames up. 0, the default,
    // never waits. Main thread.
    static void setFrameGrace(double seconds);
    static double getFrameGrace();
    // Tests: waits for the running jobs, then drops every queued and attached
    // job without callbacks and schedules the poll again on the director's
    // current scheduler. The workers stay. Nothing happens when the
    // dispatcher was never created.
    static void resetShared();

private:
    friend class ThreadData;
    ThreadWorkerManager();
    ~ThreadWorkerManager() override;
    void schedulePoll();
    void createWorkers();
    void finish(ThreadJob* job);  // end callback, then the queue's release
    void workerSettled();
    void paceFrame();

    std::list<ThreadJob*> queue_;
    std::vector<ThreadData*> workers_;
    std::mutex settleMutex_;
    std::condition_variable settled_;
    std::map<const ThreadJob*, double> graceSpent_;  // real seconds waited per job
};

}  // namespace thread_worker
