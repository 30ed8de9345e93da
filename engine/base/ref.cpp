/*
 * Counts references inside each object and defers releases through a stack of pools. Pools enter
 * the stack when constructed and leave it when destroyed; autorelease() goes to the top one, which
 * later gives back one reference per entry.
 */
#include "engine/base/ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {

namespace {
std::atomic<int64_t> g_liveObjects{0};

std::vector<AutoreleasePool*>& poolStack() {
    static std::vector<AutoreleasePool*> stack;
    return stack;
}
}  // namespace

Ref::Ref() {
    ++g_liveObjects;
}

Ref::~Ref() {
    --g_liveObjects;
}

void Ref::retain() {
    assert(referenceCount_ > 0);
    ++referenceCount_;
}

void Ref::release() {
    // Catches a release after the count has already reached zero, in builds with assertions.
    assert(referenceCount_ > 0);
    if (--referenceCount_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::current()->addObject(this);
    return this;
}

int64_t Ref::liveObjectCount() {
    return g_liveObjects.load();
}

AutoreleasePool::AutoreleasePool() {
    poolStack().push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
    // Runs while this pool is still on the stack, so objects autoreleased by the destructors it
    // triggers can still land here and be drained.
    clear();
    auto& stack = poolStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

void AutoreleasePool::addObject(Ref* object) {
    // No retain: the pool takes over a reference the caller already holds. An object added twice
    // is released twice.
    objects_.push_back(object);
}

void AutoreleasePool::clear() {
    // Releasing can autorelease more objects into this pool; take the list first.
    while (!objects_.empty()) {
        std::vector<Ref*> releasing;
        releasing.swap(objects_);
        for (Ref* r : releasing) {
            r->release();
        }
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

AutoreleasePool* AutoreleasePool::current() {
    auto& stack = poolStack();
    if (stack.empty()) {
        // The process pool: lives as long as the program, drained by the director.
        static AutoreleasePool* processPool = new AutoreleasePool();
        (void)processPool;
    }
    return stack.back();
}

}  // namespace engine
