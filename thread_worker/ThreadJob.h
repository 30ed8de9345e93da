#pragma once
// The base of every background job. A job is built and configured on the main
// thread, handed to ThreadWorkerManager, run once on a worker thread
// (ThreadExecute) and then reported back on the main thread through its end
// callback. Progress written by the worker is read by the main thread's poll;
// both go through the lock of the worker that holds the job, so the value
// never tears.

#include <mutex>

#include "engine/base/ref.h"

namespace thread_worker {

class ThreadJob;

// Callbacks are (target, member function) pairs; the target is retained by
// the job, so an owner stays alive until its job has been released.
using SEL_JOB_PROGRESS = int (engine::Ref::*)(ThreadJob*, float);
using SEL_JOB_END = int (engine::Ref::*)(ThreadJob*);

class ThreadJob : public engine::Ref {
public:
    ~ThreadJob() override;

    // The work, on a worker thread. Must not touch the scene graph, the
    // observers or the caller's state; true is success.
    virtual bool ThreadExecute() = 0;
    // On the main thread just before the job goes to a worker; false refuses
    // the job (it ends at once with isSucceed() false).
    virtual bool previousThreadExecute() { return true; }

    void setProgressCallback(engine::Ref* target, SEL_JOB_PROGRESS selector);
    void setEndCallback(engine::Ref* target, SEL_JOB_END selector);
    // The same for a target of a derived class and its own member function.
    template <typename T>
    void setProgressCallback(T* target, int (T::*selector)(ThreadJob*, float)) {
        setProgressCallback(static_cast<engine::Ref*>(target),
                            static_cast<SEL_JOB_PROGRESS>(selector));
    }
    template <typename T>
    void setEndCallback(T* target, int (T::*selector)(ThreadJob*)) {
        setEndCallback(static_cast<engine::Ref*>(target), static_cast<SEL_JOB_END>(selector));
    }
    engine::Ref* getProgressTarget() const { return progressTarget_; }
    SEL_JOB_PROGRESS getProgressSelector() const { return progressSelector_; }
    engine::Ref* getEndTarget() const { return endTarget_; }
    SEL_JOB_END getEndSelector() const { return endSelector_; }

    bool isSucceed() const;
    void setSucceed(bool succeed);
    float getProgress() const;
    void setProgress(float progress);

    // The state lock of the worker holding the job, or null when detached.
    void setMutex(std::recursive_mutex* mutex) { stateLock_ = mutex; }

protected:
    ThreadJob() = default;

private:
    std::recursive_mutex* stateLock_ = nullptr;
    engine::Ref* progressTarget_ = nullptr;
    SEL_JOB_PROGRESS progressSelector_ = nullptr;
    engine::Ref* endTarget_ = nullptr;
    SEL_JOB_END endSelector_ = nullptr;
    float progress_ = 0.f;
    bool succeed_ = false;
};

}  // namespace thread_worker
