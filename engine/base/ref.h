#pragma once
// Intrusive reference counting for engine objects. An object starts with one
// reference owned by its creator; autorelease() hands that reference to the
// current pool, which drops it at the end of the frame.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();  // deletes the object when the count reaches zero
    Ref* autorelease();
    uint32_t getReferenceCount() const { return referenceCount_; }

    // Live engine objects in the process; tests use it to find leaks.
    static int64_t liveObjectCount();

protected:
    Ref();

private:
    uint32_t referenceCount_ = 1;
};

// Pools nest: the innermost one receives autoreleased objects. The director
// owns the outermost pool and clears it after each frame.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object);
    void clear();  // releases every object once, in the order added
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

    static AutoreleasePool* current();  // never null: a process pool exists

private:
    std::vector<Ref*> objects_;
};

// Retaining smart pointer for engine objects held by plain C++ code.
// The second half of every two-phase create: a new object whose init
// succeeded is handed back autoreleased; one whose init failed is destroyed
// and null comes back. Use as `auto* x = new X(); return finishCreate(x, x->init());`.
template <typename T>
T* finishCreate(T* object, bool ok) {
    if (ok) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT(google-explicit-constructor)
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_)
            p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }

private:
    T* p_ = nullptr;
};

}  // namespace engine
