#pragma once
// The Back and Menu keys. Every registered delegate hears every key, in
// registration order; changes made while dispatching apply afterwards.

#include <vector>

namespace engine {

class Ref;

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

enum class KeypadKey { BACK, MENU };

class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool isRegistered(const KeypadDelegate* delegate) const;
    // Returns whether any delegate was there to hear it.
    bool dispatchKeypad(KeypadKey key);
    void applyPendingChanges();

private:
    struct Entry {
        KeypadDelegate* delegate;
        Ref* retained;
        bool removed = false;
    };
    std::vector<Entry> delegates_;
    std::vector<Entry> toAdd_;
    int locked_ = 0;  // dispatch depth: a callback may dispatch again
};

}  // namespace engine
