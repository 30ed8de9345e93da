#pragma once
// Delivers touches to delegates. Targeted delegates come first, lowest
// priority value first (equal priorities: the latest registered first); a claiming
// delegate that swallows hides the touch from everyone after it. Standard
// delegates then get what is left. Registrations, removals and priority
// changes made while a dispatch runs take effect when it is over; a delegate
// removed during a dispatch is not called again in it.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/base/types.h"

namespace engine {

class Event;
class Ref;
class StandardTouchDelegate;
class TargetedTouchDelegate;
class Touch;

class TouchDispatcher {
public:
    TouchDispatcher() = default;
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    void addStandardDelegate(StandardTouchDelegate* delegate, int priority);
    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(const void* delegate);  // either kind
    void removeAllDelegates();
    void setPriority(int priority, const void* delegate);
    bool isRegistered(const void* delegate) const;
    void setDispatchEvents(bool on) { dispatchEvents_ = on; }
    bool isDispatchEvents() const { return dispatchEvents_; }

    // Host side: window pixels, one call per phase with every touch in it,
    // and the engine-clock instant the input happened (NOW: as it is handled).
    static constexpr int64_t NOW = INT64_MIN;
    void handleTouchesBegin(const std::vector<std::pair<int, Vec2>>& touches,
                            int64_t timeMicros = NOW);
    void handleTouchesMove(const std::vector<std::pair<int, Vec2>>& touches,
                           int64_t timeMicros = NOW);
    void handleTouchesEnd(const std::vector<std::pair<int, Vec2>>& touches,
                          int64_t timeMicros = NOW);
    void handleTouchesCancel(const std::vector<std::pair<int, Vec2>>& touches,
                             int64_t timeMicros = NOW);
    // Ends every touch still down as cancelled (focus loss, going to background).
    void cancelAllTouches();
    size_t activeTouchCount() const { return active_.size(); }

    void applyPendingChanges();

private:
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };
    struct Handler {
        void* key;  // the delegate's address as registered
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        Ref* retained = nullptr;  // the delegate as a Ref, kept alive while registered
        int priority = 0;
        bool swallows = false;
        bool removed = false;
        std::set<Touch*> claimed;
    };
    struct Pending {
        enum { ADD, REMOVE, PRIORITY, REMOVE_ALL } op;
        Handler handler;
        const void* key = nullptr;
        int priority = 0;
    };

    void dispatch(std::vector<Touch*>& touches, Phase phase);
    void insert(std::vector<Handler>& list, Handler h);
    void doRemove(const void* key);
    void doSetPriority(const void* key, int priority);
    void releaseHandler(Handler& h);

    std::vector<Handler> targeted_;
    std::vector<Handler> standard_;
    std::vector<Pending> pending_;
    std::map<int, Touch*> active_;  // retained
    int locked_ = 0;                // dispatch depth: a callback may dispatch again
    bool dispatchEvents_ = true;
};

}  // namespace engine
