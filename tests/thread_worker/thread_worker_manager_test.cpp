// The dispatcher: queue order, one start per idle worker per poll, progress
// and end callbacks on the polling thread, removal of pending jobs only, and
// refusals. Jobs wait on gates the test opens, so every step is decided by
// the test and not by thread timing.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "thread_worker/ThreadJob.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using thread_worker::ThreadJob;
using thread_worker::ThreadWorkerManager;

class Latch {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

class GatedJob : public ThreadJob {
public:
    static GatedJob* create(bool result = true, bool refuse = false) {
        auto* job = new GatedJob();
        job->result_ = result;
        job->refuse_ = refuse;
        return engine::finishCreate(job, true);
    }
    bool ThreadExecute() override {
        ++runs;
        setProgress(0.5f);
        started.open();
        gate.wait();
        if (throws) {
            throw std::runtime_error("job failed");
        }
        return result_;
    }
    bool previousThreadExecute() override {
        ++dispatches;
        return !refuse_;
    }

    Latch started;
    Latch gate;
    std::atomic<int> runs{0};
    int dispatches = 0;
    bool throws = false;

private:
    bool result_ = true;
    bool refuse_ = false;
};

class ManagerOwner : public engine::Ref {
public:
    ManagerOwner() = default;
    int onProgress(ThreadJob* job, float progress) {
        progressCalls.emplace_back(job, progress);
        return 0;
    }
    int onEnd(ThreadJob* job) {
        ends.push_back(job);
        succeeded.push_back(job->isSucceed());
        return 0;
    }
    std::vector<std::pair<ThreadJob*, float>> progressCalls;
    std::vector<ThreadJob*> ends;
    std::vector<bool> succeeded;
};

class ThreadWorkerManagerTest : public tapband_test::EngineTest {
protected:
    void TearDown() override {
        for (GatedJob* job : held_) {
            job->gate.open();
        }
        mgr()->waitUntilSettled();
        for (GatedJob* job : held_) {
            job->release();
        }
        owner_->release();
        tapband_test::EngineTest::TearDown();
    }
    ThreadWorkerManager* mgr() { return ThreadWorkerManager::shareObject(); }
    // A queued job the test keeps a reference to, with callbacks to owner_.
    GatedJob* queue(bool result = true, bool refuse = false) {
        GatedJob* job = GatedJob::create(result, refuse);
        job->retain();
        held_.push_back(job);
        job->setProgressCallback(owner_, &ManagerOwner::onProgress);
        job->setEndCallback(owner_, &ManagerOwner::onEnd);
        EXPECT_TRUE(mgr()->addJobRequest(job));
        return job;
    }
    // Lets the job finish and waits until its worker reports it ended.
    void finish(GatedJob* job) {
        job->gate.open();
        mgr()->waitUntilAnyEnded();
    }
    ManagerOwner* owner_ = new ManagerOwner();
    std::vector<GatedJob*> held_;
};

TEST_F(ThreadWorkerManagerTest, ThreeWorkersStartInQueueOrderAndTheFourthWaitsForAFreeOne) {
    GatedJob* a = queue();
    GatedJob* b = queue();
    GatedJob* c = queue();
    GatedJob* d = queue();
    EXPECT_EQ(mgr()->getWorkerCount(), 3u);
    EXPECT_EQ(mgr()->getPendingCount(), 4u);

    mgr()->checkThread(0.f);
    EXPECT_EQ(a->dispatches + b->dispatches + c->dispatches, 3);
    EXPECT_EQ(d->dispatches, 0);
    EXPECT_EQ(mgr()->getPendingCount(), 1u);
    for (GatedJob* j : {a, b, c}) {
        j->started.wait();
    }

    // Nothing ended: the fourth still waits, however often the poll runs.
    mgr()->checkThread(0.f);
    mgr()->checkThread(0.f);
    EXPECT_EQ(d->dispatches, 0);

    finish(b);
    mgr()->checkThread(0.f);
    ASSERT_EQ(owner_->ends.size(), 1u);
    EXPECT_EQ(owner_->ends[0], b);
    EXPECT_TRUE(owner_->succeeded[0]);
    EXPECT_EQ(d->dispatches, 1);  // started on the worker b freed, in the same poll
    EXPECT_EQ(mgr()->getPendingCount(), 0u);
    d->started.wait();
    for (GatedJob* j : {a, b, c, d}) {
        EXPECT_EQ(j->runs.load(), 1);
    }
}

TEST_F(ThreadWorkerManagerTest, ProgressWhileRunningThenOneEndCallbackAndNoLaterProgress) {
    GatedJob* job = queue(false);
    mgr()->checkThread(0.f);  // starts it: not yet running when the worker was polled
    EXPECT_TRUE(owner_->progressCalls.empty());
    job->started.wait();
    mgr()->checkThread(0.f);
    ASSERT_EQ(owner_->progressCalls.size(), 1u);
    EXPECT_EQ(owner_->progressCalls[0].first, job);
    EXPECT_FLOAT_EQ(owner_->progressCalls[0].second, 0.5f);

    finish(job);
    mgr()->checkThread(0.f);
    EXPECT_EQ(owner_->progressCalls.size(), 1u);
    ASSERT_EQ(owner_->ends.size(), 1u);
    EXPECT_FALSE(owner_->succeeded[0]);  // ThreadExecute returned false

    for (int i = 0; i < 5; ++i) {
        mgr()->checkThread(0.f);
    }
    EXPECT_EQ(owner_->ends.size(), 1u);
    EXPECT_EQ(owner_->progressCalls.size(), 1u);
    EXPECT_EQ(job->runs.load(), 1);
    EXPECT_EQ(job->getReferenceCount(), 2u);  // the pool's and the test's: the dispatcher let go
}

TEST_F(ThreadWorkerManagerTest, OnlyPendingJobsCanBeRemoved) {
    GatedJob* a = queue();
    GatedJob* b = queue();
    GatedJob* c = queue();
    GatedJob* d = queue();
    mgr()->checkThread(0.f);
    a->started.wait();

    EXPECT_FALSE(mgr()->removeJobRequest(a));  // running
    EXPECT_TRUE(mgr()->removeJobRequest(d));   // still queued
    EXPECT_EQ(d->getReferenceCount(), 2u);
    EXPECT_FALSE(mgr()->removeJobRequest(d));  // already removed

    GatedJob* never = GatedJob::create();
    EXPECT_FALSE(mgr()->removeJobRequest(never));

    for (GatedJob* j : {a, b, c}) {
        j->gate.open();
    }
    mgr()->waitUntilSettled();
    mgr()->checkThread(0.f);
    EXPECT_EQ(owner_->ends.size(), 3u);  // a's end callback still comes
    EXPECT_EQ(d->dispatches, 0);
    EXPECT_EQ(d->runs.load(), 0);
}

TEST_F(ThreadWorkerManagerTest, ARefusedJobEndsInTheSameFrameAndNeverRuns) {
    GatedJob* refused = queue(true, true);
    GatedJob* next = queue();
    mgr()->checkThread(0.f);
    ASSERT_EQ(owner_->ends.size(), 1u);
    EXPECT_EQ(owner_->ends[0], refused);
    EXPECT_FALSE(owner_->succeeded[0]);
    EXPECT_EQ(refused->getReferenceCount(), 2u);
    EXPECT_EQ(next->dispatches, 1);  // the next worker took the next job
    finish(next);
    mgr()->checkThread(0.f);
    EXPECT_EQ(refused->runs.load(), 0);
    EXPECT_EQ(owner_->ends.size(), 2u);
}

TEST_F(ThreadWorkerManagerTest, CallbackTargetsStayAliveWhileTheirJobIsHeld) {
    auto* owner = new ManagerOwner();
    GatedJob* job = GatedJob::create();
    job->setEndCallback(owner, &ManagerOwner::onEnd);
    EXPECT_EQ(owner->getReferenceCount(), 2u);
    job->setEndCallback(owner, &ManagerOwner::onEnd);  // setting it again holds it once
    EXPECT_EQ(owner->getReferenceCount(), 2u);
    mgr()->addJobRequest(job);
    owner->release();  // the owner's own reference is gone
    mgr()->checkThread(0.f);
    job->gate.open();
    mgr()->waitUntilSettled();
    mgr()->checkThread(0.f);  // would touch a freed owner otherwise
}

TEST_F(ThreadWorkerManagerTest, AThrowingJobFailsWithoutEndingTheProcess) {
    GatedJob* job = queue();
    job->throws = true;
    mgr()->checkThread(0.f);
    finish(job);
    mgr()->checkThread(0.f);
    ASSERT_EQ(owner_->ends.size(), 1u);
    EXPECT_FALSE(owner_->succeeded[0]);
}

// Many short jobs writing progress while the main thread reads it: the
// thread sanitizer run checks that nothing is shared without a lock.
class CountingJob : public ThreadJob {
public:
    bool ThreadExecute() override {
        for (int i = 1; i <= 200; ++i) {
            setProgress(static_cast<float>(i) / 200.f);
        }
        return true;
    }
};

TEST_F(ThreadWorkerManagerTest, ManyJobsAllEndOnceWithTheirProgressIntact) {
    constexpr int N = 40;
    for (int i = 0; i < N; ++i) {
        auto* job = new CountingJob();
        job->setProgressCallback(owner_, &ManagerOwner::onProgress);
        job->setEndCallback(owner_, &ManagerOwner::onEnd);
        mgr()->addJobRequest(job);
        job->release();
    }
    while (owner_->ends.size() < static_cast<size_t>(N)) {
        mgr()->checkThread(0.f);
        mgr()->waitUntilAnyEnded();
    }
    mgr()->checkThread(0.f);
    EXPECT_EQ(owner_->ends.size(), static_cast<size_t>(N));
    for (bool ok : owner_->succeeded) {
        EXPECT_TRUE(ok);
    }
    for (const auto& [job, p] : owner_->progressCalls) {
        EXPECT_GE(p, 0.f);
        EXPECT_LE(p, 1.f);
    }
}

TEST_F(ThreadWorkerManagerTest, TheDirectorsFramesRunThePoll) {
    GatedJob* job = queue();
    step();  // dispatches
    job->gate.open();
    mgr()->waitUntilSettled();
    step();
    ASSERT_EQ(owner_->ends.size(), 1u);
    EXPECT_TRUE(owner_->succeeded[0]);
}

}  // namespace
