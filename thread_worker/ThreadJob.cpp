/*
 * Keeps a job's callback targets retained until they are replaced or the job is destroyed, and
 * guards its success flag and progress with a lock when one is set.
 */
#include "thread_worker/ThreadJob.h"

namespace thread_worker {

namespace {

// Retains before releasing: if both are the same object and the slot holds its last reference, the
// other order would destroy it.
void retarget(engine::Ref*& slot, engine::Ref* target) {
    if (target) {
        target->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = target;
}

}  // namespace

ThreadJob::~ThreadJob() {
    retarget(progressTarget_, nullptr);
    retarget(endTarget_, nullptr);
}

void ThreadJob::setProgressCallback(engine::Ref* target, SEL_JOB_PROGRESS selector) {
    retarget(progressTarget_, target);
    progressSelector_ = selector;
}

void ThreadJob::setEndCallback(engine::Ref* target, SEL_JOB_END selector) {
    retarget(endTarget_, target);
    endSelector_ = selector;
}

bool ThreadJob::isSucceed() const {
    // Without a lock the field is accessed directly. The mutex is recursive, so a thread already
    // holding it may call these accessors.
    if (stateLock_) {
        std::lock_guard<std::recursive_mutex> lock(*stateLock_);
        return succeed_;
    }
    return succeed_;
}

void ThreadJob::setSucceed(bool succeed) {
    if (stateLock_) {
        std::lock_guard<std::recursive_mutex> lock(*stateLock_);
        succeed_ = succeed;
        return;
    }
    succeed_ = succeed;
}

float ThreadJob::getProgress() const {
    if (stateLock_) {
        std::lock_guard<std::recursive_mutex> lock(*stateLock_);
        return progress_;
    }
    return progress_;
}

void ThreadJob::setProgress(float progress) {
    if (stateLock_) {
        std::lock_guard<std::recursive_mutex> lock(*stateLock_);
        progress_ = progress;
        return;
    }
    progress_ = progress;
}

}  // namespace thread_worker
