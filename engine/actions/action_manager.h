#pragma once
// Steps every running action once per frame. Actions are retained while they
// run; a target's actions can be paused and resumed together.

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Entry {
        std::vector<Action*> actions;  // retained; null marks a removed slot
        bool paused = false;
    };
    void compact(Entry& e);
    std::unordered_map<const Node*, Entry> targets_;
    std::vector<const Node*> order_;  // targets in the order they first got an action
    bool inUpdate_ = false;
};

}  // namespace engine
